/*
 * Checks that the rows a query copies out and the rows a recordset walks over hold the same
 * values. Each test builds its database file in the fixture's temporary directory: one has three
 * rows with a null, dates and flags, the other 6000 rows generated in SQL. Expected texts for the
 * large table come from nameOf(), which has to agree with the SQL that fills it.
 */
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

class RowsTest : public ::testing::Test {
protected:
    std::shared_ptr<Database> make(const QString& sql, const QString& name = QStringLiteral("q.mdb"))
    {
        return Database::open(ym::test::makeBase(tmp.path(), name, sql));
    }
    QTemporaryDir tmp;
};

// Row 2 has a NULL date, and row 3 stores 2 in the BIT field to show that a nonzero flag other
// than 1 also reads as true.
const char* const kGoods =
    "CREATE TABLE T (Код INTEGER PRIMARY KEY, Имя TEXT COLLATE NOCASE, Цена REAL, Дата DATETIME, Есть BIT);"
    "INSERT INTO T VALUES (1, 'Морковь', 10, '2024-03-05 00:00:00', 1), (2, 'Свёкла', 20, NULL, 0),"
    "(3, 'Лук', 30, '2024-03-07 10:30:00', 2);";

// "Имя 1", "Имя 2Ж", "Имя 3ЖЖ", ...: texts of many lengths.
QString nameOf(int key)
{
    // The tail has key % 20 letters: key 20 gets none and key 39 gets 19. The substr() call in
    // LargeResultsKeepEveryValue builds the same tail, so the two must change together.
    return QStringLiteral("Имя %1").arg(key) + QString(key % 20, QChar(u'Ж'));
}

} // namespace

// A query gives its rows as a recordset reads them, and leaves an open recordset as it was.
TEST_F(RowsTest, QueryCopiesRowsOut)
{
    const QString other = ym::test::makeBase(tmp.path(), "o.mdb", "CREATE TABLE t (n); INSERT INTO t VALUES (7);");
    auto db = make(kGoods);
    auto rs = Recordset::open(db, "SELECT * FROM T ORDER BY Код");
    rs->moveNext();

    const Rows rows = db->query("SELECT Имя, Дата, Есть, Цена * 2 FROM T WHERE Код >= ? ORDER BY Код", {2});
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.fieldNames(), QStringList({"Имя", "Дата", "Есть", "Expr1000"}));
    EXPECT_EQ(rows.value(0, "ИМЯ").toString(), "Свёкла");
    EXPECT_EQ(rows.value(1, "T.Имя").toString(), "Лук");
    EXPECT_TRUE(ym::isNull(rows.value(0, "Дата")));
    EXPECT_EQ(rows.value(1, "Дата"), QVariant(QDateTime(QDate(2024, 3, 7), QTime(10, 30))));
    EXPECT_EQ(rows.value(0, "Есть"), QVariant(false));
    EXPECT_EQ(rows.value(1, "Есть"), QVariant(true));
    EXPECT_EQ(rows.value(1, 3).toDouble(), 60.0);
    EXPECT_EQ(rows.fieldIndex("expr1000"), 3);
    EXPECT_EQ(rows.fieldIndex("Нет"), -1);
    EXPECT_EQ(errorOf([&] { rows.value(0, "Нет"); }), errNotFound);
    // With four columns and two rows, column 4 and row 2 are the first past the end; a bad column
    // and a bad row raise different errors.
    EXPECT_EQ(errorOf([&] { rows.value(0, 4); }), errNotFound);
    EXPECT_EQ(errorOf([&] { rows.value(2, 0); }), errNoCurrent);
    EXPECT_EQ(errorOf([&] { rows.value(-1, 0); }), errNoCurrent);

    // Positions count from 0, so the one moveNext() left the recordset on key 2, and the query on
    // the same connection must not move it.
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(rs->field("Имя").text(), "Свёкла");

    const Rows none = db->query("SELECT Код, Имя FROM T WHERE Код > 100");
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.fieldNames(), QStringList({"Код", "Имя"}));
    EXPECT_EQ(db->query("SELECT n FROM [" + other + "].t").value(0, 0).toInt(), 7);
    EXPECT_EQ(errorOf([&] { db->query("SELECT * FROM Нет"); }), errNoTable);
}

// A result larger than the blocks it is held in (cells, text bytes, a text longer than a block)
// keeps every value, also after a record is deleted from its middle and one is added.
TEST_F(RowsTest, LargeResultsKeepEveryValue)
{
    auto db = make("CREATE TABLE T (Код INTEGER PRIMARY KEY, Имя TEXT, Данные BLOB);"
                   "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 6000) "
                   "INSERT INTO T SELECT x, 'Имя ' || x || substr('ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ', 1, x % 20), NULL FROM n;");
    // Each letter takes two bytes in UTF-8, so this text is 140000 bytes long.
    const QString longText(70000, QChar(u'Ё'));
    const QByteArray longBlob(70000, '\x01');
    db->execute("UPDATE T SET Имя = ?, Данные = ? WHERE Код = 3000", {longText, longBlob});
    auto expected = [&](int key) { return key == 3000 ? longText : nameOf(key); };

    auto rs = Recordset::open(db, "T");
    ASSERT_EQ(rs->recordCount(), 6000);
    const Rows rows = db->query("SELECT Имя FROM T ORDER BY Код");
    for (int row = 0; row < 6000; ++row, rs->moveNext()) {
        ASSERT_EQ(rs->field("Имя").text(), expected(row + 1)) << row;
        ASSERT_EQ(rows.value(row, 0).toString(), expected(row + 1)) << row;
    }
    rs->setAbsolutePosition(2999);
    EXPECT_EQ(rs->field("Данные").value().toByteArray(), longBlob);

    rs->setAbsolutePosition(1000);
    rs->remove();
    // No key is set, so SQLite gives the record one more than the highest, 6001.
    rs->addNew();
    rs->setValue("Имя", longText);
    rs->update();
    ASSERT_EQ(rs->recordCount(), 6000);
    rs->moveFirst();
    // Position 1000 held key 1001, so row 999 still has key 1000 while row 1000 now has key 1002.
    // The last moveNext() of the loop lands on the added record, which the checks below read.
    for (int row = 0; row < 5999; ++row, rs->moveNext()) {
        const int key = row < 1000 ? row + 1 : row + 2;
        ASSERT_EQ(rs->field("Код").value().toInt(), key) << row;
        ASSERT_EQ(rs->field("Имя").text(), expected(key)) << row;
    }
    EXPECT_EQ(rs->field("Код").value().toInt(), 6001);
    EXPECT_EQ(rs->field("Имя").text(), longText);
    EXPECT_TRUE(ym::isNull(rs->field("Данные").value()));
}
