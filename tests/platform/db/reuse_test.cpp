#include "support/db_fixture.h"
#include "support/errors.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/rows.h"
#include "platform/values/values.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ym::db;
using ym::test::errorOf;

namespace {

class Reuse : public ::testing::Test {
protected:
    QString make(const QString& sql) { return ym::test::makeBase(tmp.path(), QStringLiteral("r.mdb"), sql); }
    QTemporaryDir tmp;
};

const char* const kGoods = "CREATE TABLE T (Код INTEGER PRIMARY KEY, Имя TEXT COLLATE NOCASE, Цена REAL);"
                           "INSERT INTO T VALUES (1, 'Морковь', 10), (2, 'Свёкла', 20), (3, 'Лук', 30);";

// Renames the row of key `key` through the result and tells which row of the file took the name.
QVariant renameAndFind(const std::shared_ptr<Database>& db, const QString& sql, int key)
{
    auto rs = Recordset::open(db, sql);
    EXPECT_TRUE(rs->findFirst("Код = ?", {key}));
    rs->edit();
    rs->setValue("Имя", "Новое");
    rs->update();
    return db->scalar("SELECT Код FROM T WHERE Имя = 'Новое'");
}

} // namespace

// A text opened again reuses what was learnt of it; a schema change on this connection or on
// another one (another copy of the program) is seen, and edits still reach their own rows.
TEST_F(Reuse, OpensAgainAfterSchemaChanges)
{
    const QString path = make(kGoods);
    auto db = Database::open(path);
    const QString sql = "SELECT Код, Имя FROM T ORDER BY Код";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(renameAndFind(db, sql, 2).toInt(), 2) << i;

    // A field added on this connection shows in a result of "*" opened before.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Recordset::open(db, "T")->fieldCount(), 3);
    FieldDef f;
    f.name = "Вес";
    f.type = dbDouble;
    db->addField("T", f);
    for (int i = 0; i < 2; ++i) {
        auto all = Recordset::open(db, "T");
        ASSERT_EQ(all->fieldCount(), 4) << i;
        EXPECT_EQ(all->fieldName(3), "Вес");
        all->edit();
        all->setValue("Вес", "2,5");
        all->update();
        EXPECT_EQ(all->field("Вес").value().toDouble(), 2.5);
    }

    // The key becomes a plain column whose values differ from the rowids.
    executeScript(path,
                  "DROP TABLE T; CREATE TABLE T (Код INTEGER, Имя TEXT COLLATE NOCASE, Цена REAL);"
                  "INSERT INTO T VALUES (30, 'Лук', 1), (20, 'Свёкла', 2), (10, 'Морковь', 3);",
                  false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(renameAndFind(db, sql, 20).toInt(), 20) << i;
        db->execute("UPDATE T SET Имя = 'Свёкла' WHERE Код = 20");
    }
    auto rs = Recordset::open(db, sql);
    rs->addNew();
    EXPECT_TRUE(ym::isNull(rs->field("Код").value())); // no key known before the record is stored
    rs->cancelUpdate();
}

// Results that cannot be written stay so when opened again, and failures are the same each time.
TEST_F(Reuse, ReadOnlyAndFailingTextsOpenedAgain)
{
    auto db = Database::open(make(QString::fromUtf8(kGoods) + "CREATE VIEW Дешёвые AS SELECT * FROM T WHERE Цена < 25;"));
    const QStringList readOnly{"SELECT Имя FROM T WHERE Код IN (SELECT Код FROM Дешёвые)",
                               "SELECT Имя FROM Дешёвые", "SELECT count(*) FROM T", "Дешёвые",
                               "SELECT Имя FROM (SELECT Имя FROM T)"};
    for (const QString& sql : readOnly) {
        for (int i = 0; i < 2; ++i) {
            auto rs = Recordset::open(db, sql);
            EXPECT_GT(rs->recordCount(), 0) << sql.toStdString();
            EXPECT_EQ(rs->updatable(), sql.startsWith("SELECT Имя FROM T WHERE")) << sql.toStdString();
        }
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errorOf([&] { Recordset::open(db, "SELECT Нет FROM T"); }), 3000);
        EXPECT_EQ(errorOf([&] { Recordset::open(db, "SELECT * FROM T WHERE Код = ?", {1, 2}); }), 3000);
    }
    // Values bound for one open are not left on the statement for the next.
    EXPECT_EQ(Recordset::open(db, "SELECT count(*) FROM T WHERE Код = ?", {1})->value(0).toInt(), 1);
    EXPECT_EQ(Recordset::open(db, "SELECT count(*) FROM T WHERE Код = ?")->value(0).toInt(), 0);
}

// A key declared DESC is no rowid: a changed key must not be taken for the row's new rowid.
TEST_F(Reuse, DescendingKeyIsNoRowid)
{
    auto db = Database::open(make("CREATE TABLE T (Код INTEGER PRIMARY KEY DESC, Имя TEXT);"
                                  "INSERT INTO T VALUES (5, 'а'), (6, 'б');"));
    auto rs = Recordset::open(db, "SELECT Код, Имя FROM T ORDER BY Код");
    rs->edit();
    rs->setValue("Код", 50);
    rs->update();
    rs->edit();
    rs->setValue("Имя", "в");
    rs->update();
    EXPECT_EQ(db->scalar("SELECT Имя FROM T WHERE Код = 50").toString(), "в");
    EXPECT_EQ(db->scalar("SELECT Имя FROM T WHERE Код = 6").toString(), "б");
}

// More texts than the connection keeps prepared: each still reads its own rows.
TEST_F(Reuse, MoreTextsThanAreKept)
{
    auto db = Database::open(make(kGoods));
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 50; ++k) {
            auto rs = Recordset::open(db, QString("SELECT Код, Имя FROM T WHERE Код = ? AND %1 = %1").arg(k), {k % 3 + 1});
            ASSERT_EQ(rs->recordCount(), 1) << k;
            EXPECT_EQ(rs->field("Код").value().toInt(), k % 3 + 1) << k;
            EXPECT_EQ(db->query(QString("SELECT %1 + Код FROM T WHERE Код = 1").arg(k)).value(0, 0).toInt(), k + 1);
        }
    }
}
