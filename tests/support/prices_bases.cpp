/*
 * Gives a test its own costing, product and recipe bases, opened through the program's global
 * connections. SetUp has the files made by a virtual step, so a derived fixture can swap their
 * contents, and only then opens them. The SQL helpers write to the files by path, so they need
 * makeBases to have filled in the three paths. TearDown resets the clock and the other shared
 * state.
 */
#include "prices_bases.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "core/startup.h"
#include "platform/db/database.h"
#include "platform/values/clock.h"

#include <QFile>

namespace ym::test {

namespace {

const char* const kCalcSchema = R"(
CREATE TABLE dt102 (ID INTEGER PRIMARY KEY AUTOINCREMENT, KodProd INTEGER, ID_Sel INTEGER,
  ID_Real INTEGER, Price REAL, Nac REAL, Kol REAL, Date DATETIME, EdI INTEGER);
CREATE TABLE dt103 (ID INTEGER PRIMARY KEY AUTOINCREMENT, l1 TEXT COLLATE NOCASE,
  l2 TEXT COLLATE NOCASE, Nac REAL DEFAULT 0);
CREATE TABLE dt105 (ID INTEGER, Pref TEXT COLLATE NOCASE, Koef REAL);
CREATE TABLE "Реестр_Калькуляций" ("Код" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  "Код_Карты" INTEGER, "Дата" DATETIME, "Имя_Карты" TEXT COLLATE NOCASE, "Код_Калькуляции" INTEGER);
)";

const char* const kProdSchema = R"(
CREATE TABLE dt010 ("Код" INTEGER PRIMARY KEY, "Имя" TEXT COLLATE NOCASE, "Имя2" TEXT COLLATE NOCASE,
  "Потери1" REAL, "Потери2" REAL, "Потери3" REAL, "Потери4" REAL, "Потери5" REAL, "Потери6" REAL,
  "Потери7" REAL, "Потери8" REAL, "Потери9" REAL, "Потери10" REAL, "Потери11" REAL, "Потери12" REAL,
  l72 INTEGER);
)";

} // namespace

void PricesBases::SetUp()
{
    DbTest::SetUp();
    settings = std::make_unique<TempSettings>();
    Reset_Perevod();
    // The default table names and recipe fields, in the base folder of the test.
    const QString bases = Path_Bases, db = Path_DB;
    // Both paths are saved above and put back below, so that whatever these calls leave in them,
    // the bases are made and opened in the test's folder.
    Read_Start_Settings();
    Init_Constants();
    Path_Bases = bases;
    Path_DB = db;
    makeBases();
    Connect_Init();
    // The returned numbers must be 1, 2 and 3 in this order; a failed ASSERT leaves SetUp at once,
    // with the clock not yet fixed.
    ASSERT_EQ(ConnectSet(QStringLiteral("db101.mdb"), QStringLiteral("dt103"), true), 1);
    ASSERT_EQ(ConnectSet(QStringLiteral("db011.mdb"), QStringLiteral("dt010"), true), 2);
    ASSERT_EQ(ConnectSet(QStringLiteral("bl_base.mdb"), QStringLiteral("Base_ID"), true), 3);
    ym::setClock(QDateTime(QDate(2026, 3, 15), QTime(10, 0, 0)));
}

QString PricesBases::costingSchema()
{
    // The literal holds Cyrillic names as bytes, so they are decoded as UTF-8 here.
    return QString::fromUtf8(kCalcSchema);
}

void PricesBases::makeBases()
{
    calcPath = base(QStringLiteral("db101.mdb"), costingSchema());
    prodPath = base(QStringLiteral("db011.mdb"), QString::fromUtf8(kProdSchema));
    // The one row of Base_ID pairs a dish group with bl_first, which the same script creates
    // empty.
    blPath = base(QStringLiteral("bl_base.mdb"),
                  QStringLiteral("CREATE TABLE Base_ID (BD_Name TEXT COLLATE NOCASE, BD_Table TEXT COLLATE NOCASE);"
                                 "INSERT INTO Base_ID VALUES ('Первые блюда', 'bl_first');") +
                      recipeTableSql(QStringLiteral("bl_first")));
}

void PricesBases::copyDemoBases()
{
    const QString demo = QStringLiteral(YM_DATA_DIR) + QStringLiteral("/DB/");
    calcPath = baseDir() + QStringLiteral("/db101.mdb");
    prodPath = baseDir() + QStringLiteral("/db011.mdb");
    blPath = baseDir() + QStringLiteral("/bl_base.mdb");
    // QFile::copy does not overwrite, so this fails if the bases already exist: call it instead of
    // the default makeBases, not after it. The capitals in the source name db011.MDB matter on a
    // case-sensitive file system.
    ASSERT_TRUE(QFile::copy(demo + QStringLiteral("db101.mdb"), calcPath));
    ASSERT_TRUE(QFile::copy(demo + QStringLiteral("db011.MDB"), prodPath));
    ASSERT_TRUE(QFile::copy(demo + QStringLiteral("bl_base.mdb"), blPath));
}

void PricesBases::TearDown()
{
    ym::setClock(QDateTime());
    Reset_Perevod();
    settings.reset();
    DbTest::TearDown();
}

void PricesBases::calc(const QString& sql)
{
    ym::db::executeScript(calcPath, sql, false);
}

void PricesBases::prod(const QString& sql)
{
    ym::db::executeScript(prodPath, sql, false);
}

void PricesBases::bl(const QString& sql)
{
    ym::db::executeScript(blPath, sql, false);
}

void PricesBases::option(const QString& key, const QString& value)
{
    Reg_Save(15, key, value);
}

QStringList PricesBases::texts() const
{
    QStringList t;
    for (const auto& b : dlg->boxes())
        t.append(b.text);
    return t;
}

} // namespace ym::test
