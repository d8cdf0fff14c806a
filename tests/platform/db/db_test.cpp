/*
 * Runs the database layer against real SQLite files and pins the behaviour that callers rely on:
 * Russian text order, old-style LIKE patterns, record navigation, type conversion on write and
 * schema changes. Two tests call the text functions directly; the others build a small base in a
 * temporary directory, open it as a Database and read or edit it through a Recordset. A Recordset
 * keeps its own copy of the rows, so tests of writes also ask Database::scalar what reached the
 * file. Expected failures go through errorOf, whose result is compared with an error number, or
 * with 0 where any error will do. Steps inside a test build on each other, so their order matters.
 */
#include "support/errors.h"
#include "support/makebase.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/values/values.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ym::db;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its direction and not its
// size: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int sign(int x)
{
    return (x > 0) - (x < 0);
}

using ym::test::errorOf;

// GoogleTest builds a new fixture for each test, so no test sees another's files. The bases and
// recordsets are locals of the test body and are released before tmp removes the directory.
class DbLayer : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no base is built under an invalid
    // path.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    // Two bases in one test need different names, because both go into the same directory;
    // MovesAndPositions passes "e.mdb" for its second one.
    std::shared_ptr<Database> make(const QString& sql, const QString& name = QStringLiteral("t.mdb"))
    {
        return Database::open(ym::test::makeBase(tmp.path(), name, sql));
    }
    // The text may be a SELECT or a bare table name, as in query(db, "Товары"). The params fill
    // the ? marks in order.
    std::shared_ptr<Recordset> query(const std::shared_ptr<Database>& db, const QString& sql,
                                     const QVariantList& params = {})
    {
        return Recordset::open(db, sql, params);
    }
    QTemporaryDir tmp;
};

// The rows get the keys 1, 2 and 3 in the order written; Дата stays NULL and Есть takes its
// default of 1. Many expected values below follow from this. AUTOINCREMENT matters too: it keeps
// the key of a deleted last row from being given out again.
const char* const kGoods = "CREATE TABLE Товары (Код INTEGER PRIMARY KEY AUTOINCREMENT, Имя TEXT COLLATE NOCASE, "
                           "Цена REAL DEFAULT 0, Дата DATETIME, Есть INTEGER DEFAULT 1);"
                           "INSERT INTO Товары (Имя, Цена) VALUES ('Морковь', 10), ('ёж', 20), ('Жёлудь', 30);";

} // namespace

// Ё has its own place between Е and Ж, which plain code point order would not give: Я is U+042F
// and ё is U+0451, so "Яблоко" would come before "ёлка", while 1 is expected here. Latin text
// sorts before Cyrillic, and a prefix before the longer text.
TEST(DbText, RussianOrderWithoutCase)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"Ёж", "ёж", 0},   {"Е", "Ё", -1},     {"Ё", "Ж", -1},   {"е", "Ё", -1},  {"ИМЯ", "имя", 0},
        {"Яблоко", "ёлка", 1}, {"abc", "ABD", -1}, {"а", "аа", -1}, {"Zebra", "апельсин", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(compareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.expected) << c.a << " " << c.b;
}

// Here * stands for any run of characters, even an empty one, ? for exactly one, # for a digit,
// and [..] or [!..] for one character in or outside a set. The SQL wildcards % and _ are ordinary
// characters, so "a_c" does not match "abc". A wildcard in brackets stands for itself, and a
// bracket that is never closed is plain text. Case is ignored, but е and ё stay different letters.
TEST(DbText, OldLikeWildcards)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"Морковь", "мор*", true},  {"Морковь", "*КОВЬ", true}, {"Кот", "К?т", true},   {"Кт", "К?т", false},
        {"A1", "A#", true},         {"Ab", "A#", false},        {"Сыр", "[С-Т]ыр", true}, {"Сыр", "[!С]ыр", false},
        {"Пыр", "[!С]ыр", true},    {"50%", "50%", true},       {"abc", "a%", false},  {"a_c", "a_c", true},
        {"abc", "a_c", false},      {"ёж", "Е*", false},        {"ЁЖ", "ё*", true},    {"", "*", true},
        {"x*y", "x[*]y", true},     {"aXbXc", "*X*c", true},    {"[a", "[a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.expected)
            << c.text << " LIKE " << c.pattern;
}

TEST_F(DbLayer, QueriesCompareAndSortAsTheOldEngine)
{
    // The two extra rows get the keys 4 and 5. Only names are given, so their prices are the
    // default 0.
    auto db = make(QString::fromUtf8(kGoods) + "INSERT INTO Товары (Имя) VALUES ('Ель'), ('ЁЖ');");
    // Код breaks the tie between "ёж" (2) and "ЁЖ" (5), which are equal under the case-blind
    // order; without it their sequence would not be fixed.
    auto rs = query(db, "SELECT Имя FROM Товары ORDER BY Имя, Код");
    QStringList names;
    // The last round steps from the final record to the end, which is allowed; only a further
    // moveNext would raise an error.
    for (int i = 0; i < rs->recordCount(); ++i, rs->moveNext())
        names << rs->field("Имя").text();
    EXPECT_EQ(names, QStringList({"Ель", "ёж", "ЁЖ", "Жёлудь", "Морковь"}));

    // An ordinal keeps naming the caller's column in an updatable result.
    rs = query(db, "SELECT Имя, Код FROM Товары WHERE Код <= 3 ORDER BY 1");
    EXPECT_TRUE(rs->updatable());
    // Of the keys 1 to 3 the names sort as ёж, Жёлудь, Морковь, so the first record shows that
    // ordinal 1 meant Имя and not Код.
    EXPECT_EQ(rs->field("Имя").text(), "ёж");

    // The equality in the SQL itself ignores Cyrillic case: the bound "ЁЖ" finds both "ёж" and
    // "ЁЖ".
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Товары WHERE Имя = ?", {"ЁЖ"}).toInt(), 2);
    // Five rows give four distinct names, because DISTINCT uses the same comparison and merges the
    // two hedgehogs.
    EXPECT_EQ(db->scalar("SELECT count(DISTINCT Имя) FROM Товары").toInt(), 4);
    // LIKE inside a query follows the rules of likeMatch, so * is the wildcard and case is
    // ignored.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Товары WHERE Имя LIKE 'мор*'").toInt(), 1);
    // A bound pattern, and a pattern that changes from row to row, are each matched as written.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Товары WHERE Имя LIKE ?", {"*Ж*"}).toInt(), 3);
    // The pattern is built from each row's own first letter: "ёж" is tested against "ёЖ*" and
    // matches, "Морковь" against "МЖ*" and does not. A pattern prepared for the first row and kept
    // for the rest would give a wrong list.
    EXPECT_EQ(db->scalar("SELECT group_concat(Имя, ',') FROM (SELECT Имя FROM Товары "
                         "WHERE Имя LIKE substr(Имя, 1, 1) || 'Ж*' ORDER BY Код)")
                  .toString(),
              "ёж,ЁЖ");
}

TEST_F(DbLayer, OpenRefusesWhatIsNoBase)
{
    // No file has this name, so the open must fail; SQLite would make an empty base here if it
    // were opened with leave to create one.
    const QString missing = tmp.filePath("none.mdb");
    EXPECT_EQ(errorOf([&] { Database::open(missing); }), errCannotOpen);
    EXPECT_FALSE(QFile::exists(missing)); // never created

    QFile junk(tmp.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file is long enough to hold a SQLite header but does not start with one, so the refusal
    // comes from its content and not from its size.
    junk.write(QByteArray(4096, 'x'));
    // Closing flushes QFile's buffer, so the bytes are on disk before the base is opened.
    junk.close();
    EXPECT_EQ(errorOf([&] { Database::open(junk.fileName()); }), errCannotOpen);

    auto db = make(kGoods);
    // A bare name and a SELECT are two ways to reach a missing table, and callers get the same
    // error number from both.
    EXPECT_EQ(errorOf([&] { query(db, "Нет_такой"); }), errNoTable);
    EXPECT_EQ(errorOf([&] { query(db, "SELECT * FROM Нет_такой"); }), errNoTable);
}

TEST_F(DbLayer, ScriptRunsWhollyOrNotAtAll)
{
    const QString path = tmp.filePath("s.mdb");
    // Table b is the state that the failing script below must leave as it was.
    executeScript(path, "CREATE TABLE b (z);", true);
    // The first statement is valid and the second fails because a already exists. The script must
    // then undo the first as well, so the list below holds b and no a.
    EXPECT_NE(errorOf([&] { executeScript(path, "CREATE TABLE a (x INTEGER); CREATE TABLE a (y);", false); }), 0);
    EXPECT_EQ(Database::open(path)->tableNames(), QStringList{"b"});
}

TEST_F(DbLayer, FieldsByNameAndExpressionNames)
{
    auto db = make(QString::fromUtf8(kGoods) + "CREATE TABLE Группы (Код INTEGER, Имя TEXT); INSERT INTO Группы VALUES (1, 'Овощи');");
    // The first two columns have no alias and get the made-up names Expr1000 and Expr1001. An
    // alias is kept whether or not AS comes before it.
    auto rs = query(db, "SELECT MAX(Код), Цена * 2, Цена * 3 AS Тройная, count(*) cnt FROM Товары");
    EXPECT_EQ(rs->fieldName(0), "Expr1000");
    EXPECT_EQ(rs->fieldName(1), "Expr1001");
    EXPECT_EQ(rs->fieldName(2), "Тройная");
    EXPECT_EQ(rs->fieldName(3), "cnt");
    // Made-up names are looked up without case too; the value is MAX(Код) over the keys 1 to 3.
    EXPECT_EQ(rs->field("expr1000").value().toInt(), 3);
    // A row of aggregates matches no single stored row, so there is nothing an edit could be
    // written to.
    EXPECT_FALSE(rs->updatable());

    // Группы holds only the key 1, so the join gives one row, with the column name Имя in it
    // twice.
    rs = query(db, "SELECT т.Код, т.Имя, г.Имя FROM Товары т JOIN Группы г ON г.Код = т.Код");
    // A bare name that occurs twice means the first such column, here the one from Товары.
    EXPECT_EQ(rs->field("ИМЯ").text(), "Морковь");
    // The qualifier is the table's real name, although the query uses the aliases т and г.
    EXPECT_EQ(rs->field("Группы.Имя").text(), "Овощи");
    EXPECT_EQ(rs->field("Товары.Имя").text(), "Морковь");
    EXPECT_FALSE(rs->updatable());
    // The refusal comes at edit(), before a value could be set and lost.
    EXPECT_EQ(errorOf([&] { rs->edit(); }), errReadOnly);

    // Asking for an unknown field raises nothing by itself, so a caller can test exists() first;
    // reading its value is what raises errNotFound.
    const Field missing = rs->field("Нет");
    EXPECT_FALSE(missing.exists());
    EXPECT_EQ(errorOf([&] { missing.value(); }), errNotFound);
}

// A program reads the fields of a row in one order; names asked in another order, in another
// case or as C strings must still find their own field.
TEST_F(DbLayer, FieldsAskedInAnyOrder)
{
    auto rs = query(make(kGoods), "SELECT Имя, Цена, Код FROM Товары ORDER BY Код");
    const QStringList names{"Имя", "Цена", "Код"};
    // The orders cover the natural one, one that starts at the last column, one in mixed case that
    // asks for Цена twice, and a single name. They run one after another on the same row, so a
    // look-up that counts on the previous order would be caught.
    const QList<QStringList> orders{{"Имя", "Цена", "Код"}, {"Код", "Имя"}, {"цена", "КОД", "имя", "Цена"}, {"Код"}};
    for (int row = 0; row < rs->recordCount(); ++row) {
        rs->setAbsolutePosition(row);
        for (const QStringList& order : orders) {
            for (const QString& name : order) {
                int index = 0;
                // Finds the expected column independently of the recordset. The loop has no bound
                // of its own: every name in orders must also be in names.
                while (names[index].compare(name, Qt::CaseInsensitive) != 0)
                    ++index;
                EXPECT_EQ(rs->field(name).value(), rs->value(index)) << row << ' ' << name.toStdString();
                // Repeats the look-up through a C string in UTF-8, which must reach the same
                // column as the QString.
                const QByteArray utf8 = name.toUtf8();
                EXPECT_EQ(rs->field(utf8.constData()).value(), rs->value(index)) << row << ' ' << name.toStdString();
            }
        }
    }
    EXPECT_FALSE(rs->field("Нет").exists());
    EXPECT_EQ(rs->field("Код").value(), rs->value(2)); // a miss in between leaves the others found
}

// Stored texts read back as QString::fromUtf8 makes them, malformed bytes included.
TEST_F(DbLayer, TextsReadBackAsUtf8)
{
    // Covers empty text, characters of two to four bytes, a byte order mark, an overlong form, a
    // lone continuation byte and sequences cut short. "\xD0" "A" is written as two literals
    // because A is a hex digit, and the escape would otherwise take it in.
    const QList<QByteArray> texts{"",
                                  "Морковь 12",
                                  "plain",
                                  "Ёж €5",
                                  "\xF0\x9F\x98\x80 smile",
                                  "\xEF\xBB\xBFwith mark",
                                  "\xC0\xAF overlong",
                                  "\x80 lone",
                                  "cut \xD0",
                                  "\xD0" "A",
                                  "\xD0\x9F\xFF"};
    auto db = make("CREATE TABLE T (Код INTEGER PRIMARY KEY, Текст TEXT);");
    // CAST makes SQLite store the bytes as text without changing them. Passing them as a QString
    // would replace the malformed ones before they reached the file, and the test would check
    // nothing.
    for (int i = 0; i < int(texts.size()); ++i)
        db->execute("INSERT INTO T VALUES (?, CAST(? AS TEXT))", {i, texts[i]});
    auto rs = query(db, "SELECT Текст FROM T ORDER BY Код");
    // The loop below walks the rows in step with texts, so a different count would make every
    // later comparison meaningless.
    ASSERT_EQ(rs->recordCount(), int(texts.size()));
    for (const QByteArray& t : texts) {
        const QVariant v = rs->field("Текст").value();
        // The type is checked apart from the content, because an invalid QVariant also converts to
        // an empty string and would pass for the empty text.
        EXPECT_EQ(v.typeId(), QMetaType::QString) << t.toHex().toStdString();
        EXPECT_EQ(v.toString(), QString::fromUtf8(t)) << t.toHex().toStdString();
        rs->moveNext();
    }
}

TEST_F(DbLayer, MovesAndPositions)
{
    auto rs = query(make(kGoods), "Товары");
    EXPECT_EQ(rs->recordCount(), 3);
    // Positions count from 0, and a recordset with rows opens on its first record.
    EXPECT_EQ(rs->absolutePosition(), 0);
    rs->moveLast();
    // Stepping off the last record is allowed and sets eof; the position is then -1. Reading a
    // field or stepping further raises errNoCurrent.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs->field("Имя").value(); }), errNoCurrent);
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), errNoCurrent);
    rs->moveFirst();
    // The same rule holds at the front: one step before the first record sets bof, and a second
    // one is an error.
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }), errNoCurrent);
    rs->moveFirst();
    // move() is relative: from position 0, two steps lead to the third record.
    rs->move(2);
    EXPECT_EQ(rs->field("Имя").text(), "Жёлудь");
    // A jump past the end stops at eof and raises nothing, unlike moveNext from eof.
    rs->move(5);
    EXPECT_TRUE(rs->eof());

    auto empty = query(make(kGoods, "e.mdb"), "SELECT * FROM Товары WHERE Код > 100");
    // An empty result is at both ends at once, which is how a caller can tell it from one that has
    // merely been walked through.
    EXPECT_TRUE(empty->bof() && empty->eof());
    EXPECT_EQ(errorOf([&] { empty->moveFirst(); }), errNoCurrent);
}

TEST_F(DbLayer, FindFirstOnOldCriteria)
{
    auto rs = query(make(kGoods), "SELECT * FROM Товары ORDER BY Код");
    // All cases use one recordset without going back to the start. "Код = 2" leaves it on the
    // second record, yet the next case must find "Морковь" in the first, so each search has to
    // begin at the top.
    struct Case {
        const char* criteria;
        QVariantList params;
        const char* expected;
    } cases[] = {
        {"Код = 2", {}, "ёж"},
        {"Имя = 'МОРКОВЬ'", {}, "Морковь"},
        {"[Имя] = ?", {"ЁЖ"}, "ёж"},
        {"Цена > 15 AND Имя <> 'ёж'", {}, "Жёлудь"},
        {"Цена >= 25.5 OR Код = 1", {}, "Морковь"},
        {"Имя LIKE 'ж*'", {}, "Жёлудь"},
        {"Дата IS NULL AND NOT (Код < 3)", {}, "Жёлудь"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(rs->findFirst(c.criteria, c.params)) << c.criteria;
        EXPECT_EQ(rs->field("Имя").text(), QString::fromUtf8(c.expected)) << c.criteria;
    }
    EXPECT_FALSE(rs->findFirst("Код = 99"));
    EXPECT_EQ(rs->field("Имя").text(), "Жёлудь"); // a miss leaves the position
    // A criterion that cannot be parsed raises an error, while one that matches nothing returns
    // false as above. Callers must not treat the two alike.
    EXPECT_NE(errorOf([&] { rs->findFirst("Код = = 1"); }), 0);
    EXPECT_EQ(errorOf([&] { rs->findFirst("Нет = 1"); }), errNotFound);
}

TEST_F(DbLayer, WritesConvertToTheDeclaredType)
{
    auto db = make(kGoods);
    // An error of 0 means that the write must succeed and read back as expected; for the other
    // cases expected is not looked at. Decimal text is taken with a comma or a point, and a number
    // written to a text field gets a comma. Halves go to the even integer: 2.5 gives 2 and 3.5
    // gives 4. A time without a date falls on 30.12.1899.
    struct Case {
        const char* field;
        QVariant value;
        int error;
        QVariant expected;
    } cases[] = {
        {"Цена", "12,5", 0, 12.5},
        {"Цена", "12.5", 0, 12.5},
        {"Цена", "abc", errConvert, {}},
        {"Цена", "", errConvert, {}},
        {"Цена", QVariant(), 0, QVariant()},
        {"Есть", 2.5, 0, 2},
        {"Есть", "3,5", 0, 4},
        {"Есть", true, 0, 1},
        {"Есть", false, 0, 0},
        {"Имя", 12.5, 0, "12,5"},
        {"Дата", "05.03.2024", 0, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"Дата", "05.03.2024 10:30:15", 0, QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))},
        {"Дата", "10:30:00", 0, QDateTime(QDate(1899, 12, 30), QTime(10, 30))},
        {"Дата", "когда-то", errConvert, {}},
    };
    for (const Case& c : cases) {
        // Each case opens a new recordset on the first record, so an edit left open by a refused
        // value does not reach the next case. The stored values do carry over.
        auto rs = query(db, "Товары");
        rs->edit();
        // The conversion and its error belong to setValue; nothing waits until update().
        EXPECT_EQ(errorOf([&] { rs->setValue(c.field, c.value); }), c.error) << c.field << " " << c.value.toString().toStdString();
        if (c.error)
            continue;
        rs->update();
        // Reads the row again through a second recordset. The first column, Код, is an INTEGER
        // PRIMARY KEY, which in SQLite is the rowid itself, so value(0) picks out the same row.
        const QVariant stored = query(db, "SELECT * FROM Товары WHERE rowid = ?", {rs->value(0)})->field(c.field).value();
        if (ym::isNull(c.expected))
            EXPECT_TRUE(ym::isNull(stored)) << c.field;
        else
            EXPECT_EQ(stored, c.expected) << c.field << " " << stored.toString().toStdString();
    }
    // What went into the file, not only the held copy.
    auto rs = query(db, "Товары");
    rs->edit();
    rs->setValue("Цена", "7,5");
    rs->update();
    // SQLite would keep "7,5" as text even in a REAL column, so the type shows that the value was
    // converted before it was stored.
    EXPECT_EQ(db->scalar("SELECT typeof(Цена) FROM Товары WHERE Код = 1").toString(), "real");
    // The last date accepted in the loop was "10:30:00", and the refused "когда-то" after it
    // changed nothing. The file holds the full date and time as text.
    EXPECT_EQ(db->scalar("SELECT Дата FROM Товары WHERE Код = 1").toString(), "1899-12-30 10:30:00");
}

TEST_F(DbLayer, AddEditDeleteAsADynaset)
{
    auto db = make(kGoods);
    // A condition, a bound value and an ordinal in ORDER BY do not stop the result from being
    // updatable, as long as its rows come from one table.
    auto rs = query(db, "SELECT Код, Имя, Цена, Есть FROM Товары WHERE Цена < ? ORDER BY 1", {100});
    ASSERT_TRUE(rs->updatable());

    rs->addNew();
    EXPECT_EQ(rs->field("Код").value().toInt(), 4); // the key is known before the record is stored
    rs->setValue("Имя", "Свёкла");
    // The new record goes to the end of the held rows: the count grows to 4, and moveLast finds
    // it.
    rs->update();
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->absolutePosition(), 0); // adding leaves the position
    rs->moveLast();
    EXPECT_EQ(rs->field("Код").value().toInt(), 4);
    EXPECT_EQ(rs->field("Цена").value().toDouble(), 0.0); // defaults read back
    EXPECT_EQ(rs->field("Есть").value().toInt(), 1);

    rs->moveFirst();
    rs->edit();
    rs->setValue("Цена", "11,25");
    // During an edit the field already shows the converted new value, before update() has stored
    // it.
    EXPECT_EQ(rs->field("Цена").value().toDouble(), 11.25);
    rs->update();
    EXPECT_EQ(rs->field("Цена").value().toDouble(), 11.25);
    EXPECT_EQ(db->scalar("SELECT Цена FROM Товары WHERE Код = 1").toDouble(), 11.25);
    // The edit ended with the update above, so a second update has nothing to store and raises
    // errNoUpdate.
    EXPECT_EQ(errorOf([&] { rs->update(); }), errNoUpdate);

    rs->moveNext();
    // The recordset stays on the deleted record, which can no longer be read, until the next move.
    // That is why moveNext lands on "Жёлудь" and does not skip it.
    rs->remove();
    EXPECT_EQ(errorOf([&] { rs->field("Имя").value(); }), errNoCurrent);
    rs->moveNext();
    EXPECT_EQ(rs->field("Имя").text(), "Жёлудь"); // the record after the deleted one
    // Three rows, one added and one removed: 3 + 1 - 1 = 3.
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Товары WHERE Код = 2").toInt(), 0);

    // A key number is not reused after the last record was deleted.
    rs->moveLast();
    rs->remove();
    rs->addNew();
    // The record just removed had the key 4, the highest so far. AUTOINCREMENT remembers it, so
    // the next key is 5 although the largest one left in the table is 3.
    EXPECT_EQ(rs->field("Код").value().toInt(), 5);
    rs->cancelUpdate();
}

TEST_F(DbLayer, EditsFollowAChangedKey)
{
    auto db = make(kGoods);
    auto rs = query(db, "SELECT Код, Имя FROM Товары ORDER BY 1");
    rs->edit();
    // The edited field is the key by which the record is found again. After the update the
    // recordset must look for 10; if it still used 1, the second edit and the removal would touch
    // no row.
    rs->setValue("Код", 10);
    rs->update();
    rs->edit();
    rs->setValue("Имя", "Морковь мытая");
    rs->update();
    EXPECT_EQ(db->scalar("SELECT Имя FROM Товары WHERE Код = 10").toString(), "Морковь мытая");
    // Exactly one row carries the new name, so the second edit neither missed its record nor added
    // another.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Товары WHERE Имя = 'Морковь мытая'").toInt(), 1);
    rs->remove();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Товары").toInt(), 2);
}

TEST_F(DbLayer, AttachedReferenceWithBoundPath)
{
    // The name holds a space and a quote. The quote would end a string literal if the path were
    // pasted into the ATTACH statement.
    const QString prod = ym::test::makeBase(tmp.path(), "prod 'o.mdb",
                                            "CREATE TABLE dt010 (ID INTEGER, Имя TEXT COLLATE NOCASE);"
                                            "INSERT INTO dt010 VALUES (1, 'Соль'), (2, 'Сахар');");
    auto db = make("CREATE TABLE Меню (ID INTEGER, Кол REAL); INSERT INTO Меню VALUES (2, 1.5);");
    // The first reference writes the path with backslashes and the later one with slashes; both
    // must lead to the same file.
    QString ref = prod;
    ref.replace('/', '\\');
    auto rs = query(db, "SELECT п.Имя, м.Кол FROM Меню м JOIN [" + ref + "].dt010 п ON п.ID = м.ID WHERE п.Имя LIKE 'сах*'");
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->field("Имя").text(), "Сахар");
    // Reused, not attached twice.
    EXPECT_EQ(query(db, "SELECT count(*) FROM [" + prod + "].dt010")->value(0).toInt(), 2);

    const QString none = tmp.filePath("none.mdb");
    // A reference to a missing file must fail without leaving an empty base behind, which a plain
    // ATTACH could create.
    EXPECT_NE(errorOf([&] { query(db, "SELECT * FROM [" + none + "].dt010"); }), 0);
    EXPECT_FALSE(QFile::exists(none));

    // More files than SQLite attaches at once (a recipe tree walking its files).
    for (int i = 0; i < 12; ++i) {
        // Each file holds its own number, so reading i back shows that the query reached this file
        // and not one attached earlier under the same table name.
        const QString p = ym::test::makeBase(tmp.path(), QString("r%1.mdb").arg(i), QString("CREATE TABLE t (n); INSERT INTO t VALUES (%1);").arg(i));
        EXPECT_EQ(query(db, "SELECT n FROM [" + p + "].t")->value(0).toInt(), i);
    }
}

TEST_F(DbLayer, SchemaChanges)
{
    auto db = make(kGoods);
    // The first field is given only a name, so it also checks the default type: the column must be
    // TEXT.
    FieldDef f;
    f.name = "Примечание";
    db->addField("товары", f); // the stored name is found without case
    f.name = "Вес";
    f.type = dbDouble;
    // The default is written with a decimal comma and must become the number 1.5 in the column
    // definition, as the new row below shows.
    f.defaultValue = "1,5";
    db->addField("Товары", f);
    // The table starts with five columns, so mid(5) leaves just the added ones, in the order they
    // were added.
    EXPECT_EQ(db->fieldNames("Товары").mid(5), QStringList({"Примечание", "Вес"}));
    EXPECT_EQ(db->scalar("SELECT type FROM pragma_table_info('Товары') WHERE name = 'Примечание'").toString(), "TEXT");
    db->execute("INSERT INTO Товары (Имя) VALUES ('x')");
    EXPECT_EQ(db->scalar("SELECT Вес FROM Товары WHERE Имя = 'x'").toDouble(), 1.5);
    EXPECT_EQ(errorOf([&] { db->addField("Нет", f); }), errNoTable);
    // f still describes "Вес", which now exists, so adding it again must fail.
    EXPECT_NE(errorOf([&] { db->addField("Товары", f); }), 0);

    // A quote in a default text stays inside the literal.
    f.name = "Заметка";
    f.type = dbText;
    f.defaultValue = "a'); DROP TABLE Товары; --";
    db->addField("Товары", f);
    EXPECT_TRUE(db->hasTable("Товары"));

    TableDef t;
    t.name = "товары";
    t.fields.append(f);
    // SQLite itself would accept "товары" beside "Товары", as the next test shows with plain SQL;
    // createTable refuses it, so that look-ups without case stay unambiguous.
    EXPECT_EQ(errorOf([&] { db->createTable(t); }), 3010); // differs only in Cyrillic case
}

// The names found are kept between look-ups; every change of the schema, by this connection or
// by another one, shows in the next answer (another's once this connection has read again).
TEST_F(DbLayer, TableNamesFollowTheSchema)
{
    auto db = make(kGoods);
    // A second connection to the same file, through which the schema can change without db taking
    // part.
    auto other = Database::open(db->path());
    // Turns an error into text, so that a found name and a failure fit in the same column of the
    // table below.
    const auto stored = [&](const QString& name) {
        try {
            return db->checkedTable(name);
        } catch (const ym::VbError& e) {
            return QString("error %1").arg(e.number());
        }
    };
    // The steps run in order, and each starts from the schema the previous one left. When Товары
    // and товары both exist, an exact match wins over one without case. A view passes checkedTable
    // but does not count for hasTable.
    struct Step {
        const char* what;
        // Not owned: db and other above outlive the steps. A null pointer means that nothing is
        // run, only asked.
        Database* by;
        const char* sql;
        const char* asked;
        const char* expected; // checkedTable's answer
        bool table;           // hasTable without case
    } steps[] = {
        {"as created", nullptr, "", "товары", "Товары", true},
        {"a name differing in Cyrillic case only", db.get(), "CREATE TABLE товары (x)", "товары", "товары", true},
        {"dropped again", db.get(), "DROP TABLE товары", "товары", "Товары", true},
        {"renamed", db.get(), "ALTER TABLE Товары RENAME TO Запасы", "товары", "error 3078", false},
        {"under its new name", nullptr, "", "запасы", "Запасы", true},
        {"a view", db.get(), "CREATE VIEW Вид AS SELECT * FROM Запасы", "вид", "Вид", false},
        {"made by another connection", other.get(), "CREATE TABLE Остатки (x)", "остатки", "Остатки", true},
        {"dropped by another connection, then a read", other.get(), "DROP TABLE Остатки", "остатки", "error 3078",
         false},
        {"renamed by another connection, then a read", other.get(), "ALTER TABLE Запасы RENAME TO Склад", "запасы",
         "error 3078", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.by)
            s.by->execute(s.sql);
        // A change made elsewhere shows on db once it reads the file again, so any read will do
        // here.
        if (s.by == other.get())
            db->scalar("SELECT count(*) FROM sqlite_master");
        EXPECT_EQ(stored(s.asked), s.expected);
        EXPECT_EQ(db->hasTable(s.asked, Qt::CaseInsensitive), s.table);
        // Asked again, from what was kept.
        EXPECT_EQ(stored(s.asked), s.expected);
    }
    // Neither the view nor the sqlite_sequence table that SQLite adds for AUTOINCREMENT is listed.
    EXPECT_EQ(db->tableNames(), QStringList({"Склад"}));
}

TEST_F(DbLayer, StatementsKeptForReuseFollowTheBase)
{
    auto db = make(kGoods);
    // The same SQL text is run three times with new values, which lets a prepared statement be
    // used again.
    for (int i = 0; i < 3; ++i)
        db->execute("INSERT INTO Товары (Имя, Цена) VALUES (?, ?)", {QString("Лук %1").arg(i), i});
    // A column added after the statements were kept: the kept ones see it.
    FieldDef f;
    f.name = "Сорт";
    f.type = dbText;
    f.defaultValue = "первый";
    db->addField("Товары", f);
    // The same text as in the loop, now after the table has changed. A statement that still held
    // the old column list would miss the default for Сорт.
    db->execute("INSERT INTO Товары (Имя, Цена) VALUES (?, ?)", {"Лук 3", 3});
    EXPECT_EQ(db->scalar("SELECT Сорт FROM Товары WHERE Имя = 'Лук 3'").toString(), "первый");

    // Rows added with every field written hold what was written and the key they got; a field
    // left out reads back its default.
    auto rs = query(db, "SELECT * FROM Товары WHERE 0");
    const QDateTime when(QDate(2027, 1, 2), QTime(8, 15, 0));
    // The second round leaves Сорт out, so the two rows show a written value and a default side by
    // side.
    for (const char* sort : {"второй", ""}) {
        rs->addNew();
        rs->setValue("Имя", "Укроп");
        rs->setValue("Цена", "2,5");
        rs->setValue("Дата", when);
        rs->setValue("Есть", 0);
        if (*sort)
            rs->setValue("Сорт", sort);
        rs->update();
    }
    ASSERT_EQ(rs->recordCount(), 2);
    rs->moveFirst();
    // No other rows were added in between, so the second new row has the largest key and the first
    // has the one before it.
    const qlonglong key = db->scalar("SELECT max(Код) FROM Товары").toLongLong();
    EXPECT_EQ(rs->field("Код").value().toLongLong(), key - 1);
    EXPECT_EQ(rs->field("Дата").value().toDateTime(), when);
    EXPECT_EQ(rs->field("Цена").value().toDouble(), 2.5);
    EXPECT_EQ(rs->field("Сорт").text(), "второй");
    rs->moveNext();
    EXPECT_EQ(rs->field("Код").value().toLongLong(), key);
    EXPECT_EQ(rs->field("Сорт").text(), "первый");
    // Checks the text in the file: the recordset would show the same date even if it had been
    // stored in another form.
    EXPECT_EQ(db->scalar("SELECT Дата FROM Товары WHERE Код = ?", {key}).toString(), "2027-01-02 08:15:00");
}
