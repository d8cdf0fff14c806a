/*
 * Extends the price bases to the state a running program works with: globals naming the files and
 * folders, fixed connection numbers and additional bases in subfolders. makeBases replaces the
 * product base by one with the program's schema, and SetUp adds the missing tables, sets the
 * globals and creates the additional files. Ref_Prod is built from the path that makeBases stores.
 */
#include "dop_bases.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/startup.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>

namespace ym::test {

namespace {

// What the price tables of PricesBases lack of a costing base.
const char* const kCostingRest = R"(
CREATE TABLE dt101 (ID INTEGER PRIMARY KEY AUTOINCREMENT, l1 TEXT COLLATE NOCASE, l2 TEXT COLLATE NOCASE);
CREATE TABLE "Группы_ЕдИ" ("Код" INTEGER PRIMARY KEY AUTOINCREMENT, "Наименование" TEXT COLLATE NOCASE);
CREATE TABLE Menu (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Real INTEGER, Date TEXT COLLATE NOCASE,
  NameMenu TEXT COLLATE NOCASE);
)";

// Creates the table as well as its first row, so it can be used only once per base; SetUp adds
// "Обед" with a plain insert.
QString kinds(const QString& kind)
{
    return QStringLiteral("CREATE TABLE menu_name (id INTEGER PRIMARY KEY AUTOINCREMENT, menu_name TEXT COLLATE "
                          "NOCASE, Nac REAL); INSERT INTO menu_name (menu_name, Nac) VALUES ('%1', 20);")
        .arg(kind);
}

QString productSchema()
{
    QFile f(QStringLiteral(YM_SOURCE_DIR "/data/demo/schema/prod.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void DopBases::makeBases()
{
    PricesBases::makeBases();
    // The old file goes first, so that none of its tables remain beside the program's schema.
    QFile::remove(prodPath);
    prodPath = base(QStringLiteral("db011.mdb"), productSchema());
}

void DopBases::SetUp()
{
    PricesBases::SetUp();
    calc(QString::fromUtf8(kCostingRest) + kinds(QStringLiteral("Завтрак")) +
         QStringLiteral("INSERT INTO menu_name (menu_name, Nac) VALUES ('Обед', 25);"
                        "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', '10');"));
    Conn_Sklad = ConnectSet(QStringLiteral("db101.mdb"), Tb_GroupEdI, true);
    // Connection numbers are fixed in this fixture, so a change in the order of opening stops the
    // set-up here.
    ASSERT_EQ(Conn_Sklad, 4);
    Conn_Prod = 2;
    File_Calc = QStringLiteral("db101.mdb");
    File_Prod = QStringLiteral("db011.mdb");
    File_Bl = QStringLiteral("bl_base.mdb");
    // Gives the path in brackets, a dot and the quoted table name, as in
    // [folder/db011.mdb]."table".
    Ref_Prod = QStringLiteral("[") + prodPath + QStringLiteral("].") + ym::db::quoteIdentifier(Tb_Prod);
    // Comes after both menu kinds are in the base.
    Load_Menu_Names();

    // The folders must exist before the files below are made in them.
    for (const QString* folder : {&Path_DopCalc, &Path_DopBP, &Path_DopBB})
        QDir(baseDir()).mkpath(*folder);
    costingBase(Path_DopCalc + QStringLiteral("/kafe.mdb"), QStringLiteral("Кафе «Уют»"), QStringLiteral("Бизнес-ланч"));
    costingBase(Path_DopCalc + QStringLiteral("/bar.mdb"), QStringLiteral("Бар"), QString());
    base(Path_DopBP + QStringLiteral("/opt.mdb"),
         productSchema() + QStringLiteral("INSERT INTO dt010 (\"Код\", \"Имя\", \"Имя2\") VALUES "
                                          "(1, 'Картофель', 'Картофель мытый, опт');"));
    base(Path_DopBB + QStringLiteral("/school.mdb"),
         QStringLiteral("CREATE TABLE Base_ID (BD_Name TEXT, BD_Table TEXT);"
                        "INSERT INTO Base_ID VALUES ('Школьные завтраки', 'sch_first');"));
}

QString DopBases::costingBase(const QString& file, const QString& outlet, const QString& kind)
{
    // arg applies only to the last literal, so percent signs in the schema text are left alone.
    return base(file, costingSchema() + kCostingRest + (kind.isEmpty() ? QString() : kinds(kind)) +
                          QStringLiteral("INSERT INTO dt103 (ID, l1, l2) VALUES (1, '%1', '5');").arg(outlet));
}

} // namespace ym::test
