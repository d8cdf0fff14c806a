// What the layer says about a base that cannot be used, its write transactions and the key
// index of text look-ups.
#include "support/errors.h"
#include "support/makebase.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/values/values.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ym::db;

namespace {

// The fault of the failure f throws; None when it throws no DbError.
BaseFault faultOf(const std::function<void()>& f)
{
    // None covers both no exception and a plain VbError. An exception of another type passes
    // through and fails the test.
    try {
        f();
    } catch (const DbError& e) {
        return e.fault();
    } catch (const ym::VbError&) {
    }
    return BaseFault::None;
}

// A connection as the plain sqlite3 tool makes it: none of the program's functions.
class Plain {
public:
    // Without SQLITE_OPEN_CREATE the tool cannot make a file by mistake; it works only on a base
    // that is already there.
    explicit Plain(const QString& path) { sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Plain() { sqlite3_close(m_db); }
    // Runs several statements parted by semicolons and stops at the first that fails, whose code
    // it returns.
    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // Gives the first column of the first row, or an empty string when there is none or the SQL
    // fails. The text is copied before the statement is finalized, because SQLite's pointer does
    // not outlive it; finalizing a null statement does nothing.
    QString text(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        QString out;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

class BaseFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Keeps the tests that meet a locked base short. It is set before a base is opened.
        setBusyTimeout(50);
    }
    // The setting names no connection, so it would otherwise stay in force for the tests that run
    // afterwards.
    void TearDown() override { setBusyTimeout(3000); }
    QString make(const QString& sql, const QString& name = QStringLiteral("t.mdb"))
    {
        return ym::test::makeBase(tmp.path(), name, sql);
    }
    QTemporaryDir tmp;
};

// l2 numbers the rows so that tests can name them. The set holds spellings that differ only in
// case (1 and 2), a longer text with the same beginning (3), Ё beside Е (4 and 5), Latin, Cyrillic
// letters outside the Russian alphabet (7) and a NULL.
const char* const kNames = "CREATE TABLE r (l1 TEXT COLLATE NOCASE, l2 TEXT);"
                           "INSERT INTO r VALUES ('Омлет', '1'), ('ОМЛЕТ', '2'), ('омлет натуральный', '3'),"
                           " ('Ёжики', '4'), ('ЕЖИКИ', '5'), ('Soup', '6'), ('Ѐ-Ђ', '7'), (NULL, '8');";

// Puts the condition from keyMatch into a query as callers do. Its SQL and its params belong
// together and must be passed on together. Ordering by rowid makes the result comparable with a
// fixed list.
QStringList found(const std::shared_ptr<Database>& db, const QString& value)
{
    const KeyMatch m = keyMatch(QStringLiteral("l1"), value);
    auto rs = Recordset::open(db, QStringLiteral("SELECT l2 FROM r WHERE ") + m.sql + QStringLiteral(" ORDER BY rowid"),
                              m.params);
    QStringList out;
    for (int i = 0; i < rs->recordCount(); ++i, rs->moveNext())
        out << rs->field("l2").text();
    return out;
}

} // namespace

TEST_F(BaseFaults, FailuresSayWhatIsWrongWithTheBase)
{
    QFile junk(tmp.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(faultOf([&] { Database::open(junk.fileName()); }), BaseFault::NotADatabase);
    // An empty file would be taken for an empty base, and the first write would make it one.
    QFile empty(tmp.filePath("empty.mdb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(faultOf([&] { Database::open(empty.fileName()); }), BaseFault::NotADatabase);
    // The refusal must leave the file as it was, still with no bytes in it.
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
    EXPECT_EQ(faultOf([&] { Database::open(tmp.filePath("none.mdb")); }), BaseFault::CannotOpen);

    // A base cut short: its schema still reads, its rows do not.
    QString rows = "CREATE TABLE t (x TEXT);";
    // 400 rows of 200 letters make about 80,000 bytes, many pages of 4096, so the cut below is
    // sure to take rows away.
    for (int i = 0; i < 400; ++i)
        rows += QStringLiteral("INSERT INTO t VALUES ('%1');").arg(QString(200, QChar('a' + i % 26)));
    const QString cut = make(rows, "cut.mdb");
    QFile f(cut);
    // Halves the size and rounds down to a whole page: 94208 / 2 = 47104, which holds 11 pages, so
    // 45056 bytes stay. The first page with the schema survives.
    ASSERT_TRUE(f.resize(f.size() / 2 / 4096 * 4096));
    // Opening succeeds, and the count then fails because it has to visit pages that are gone.
    EXPECT_EQ(faultOf([&] { Recordset::open(Database::open(cut), "SELECT count(*) FROM t"); }), BaseFault::Damaged);

    // Locked by another program's write: waited for, then refused as busy.
    const QString path = make("CREATE TABLE t (x TEXT);", "busy.mdb");
    Plain other(path);
    // An exclusive lock also keeps readers out, so even opening the base, which has to read it,
    // cannot succeed.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES ('x')"), SQLITE_OK);
    try {
        Database::open(path);
        ADD_FAILURE() << "a locked base opened";
    } catch (const DbError& e) {
        // The fault tells the cause, while the number stays the general errCannotOpen, so code
        // that looks only at the number still works.
        EXPECT_EQ(e.fault(), BaseFault::Busy);
        EXPECT_EQ(e.number(), errCannotOpen);
        EXPECT_EQ(e.file(), path);
    }
    // Releases the lock; the open below would otherwise fail as busy too.
    other.exec("COMMIT");

    // Written to while it can only be read.
    auto db = Database::open(path);
    // Makes SQLite refuse writes on this connection only, which stands in for a file that can only
    // be read.
    db->execute("PRAGMA query_only = 1");
    EXPECT_EQ(faultOf([&] { db->execute("INSERT INTO t VALUES ('y')"); }), BaseFault::ReadOnly);
    // A mistake in the SQL says nothing about the state of the base, so it carries no fault.
    EXPECT_EQ(faultOf([&] { db->execute("SELECT * FROM t WHERE"); }), BaseFault::None);
}

TEST_F(BaseFaults, StatementFailuresAreToldInTheUsersWords)
{
    // This base lacks dt010 while the main one has it. The last check relies on that: a look-up
    // that fell back to the main base would succeed.
    const QString other = make("CREATE TABLE dt105 (ID INTEGER);", "other.mdb");
    const QString path = make("CREATE TABLE dt010 (\"Код\" INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
                              "INSERT INTO dt010 VALUES (1, 'Соль');",
                              "prod.mdb");
    auto db = Database::open(path);
    const QString base = "«" + path + "»";
    // Whole messages are compared, so the field, the table and the file named in them must each be
    // right.
    struct Case {
        const char* sql;
        QString text;
    } cases[] = {
        {"SELECT p.Price FROM dt010 p", "В базе данных " + base + " нет поля «Price»."},
        {"INSERT INTO dt010 VALUES (1, 'Сахар')",
         "В таблице «dt010» базы данных " + base + " уже есть запись с тем же значением поля «Код»."},
        {"INSERT INTO dt010 (\"Код\") VALUES (2)", "Поле «Name» таблицы «dt010» базы данных " + base + " должно быть заполнено."},
        {"SELECT * FROM dt010 WHERE", "Запрос к базе данных " + base + " не выполнен: в нём ошибка."},
    };
    for (const Case& c : cases) {
        try {
            db->execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const ym::VbError& e) {
            EXPECT_EQ(e.description(), c.text) << c.sql;
        }
    }
    // A table of another base, named by its path: the base's file, not the engine's alias.
    try {
        // The message must give the path from the brackets, since the name under which the file is
        // attached means nothing to the user.
        db->query("SELECT * FROM [" + other + "].dt010");
        ADD_FAILURE() << "a missing table was read";
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), errNoTable);
        EXPECT_EQ(e.description(), "Не найдена входная таблица или запрос \"dt010\" в базе данных «" + other + "»");
    }
}

TEST_F(BaseFaults, WriteTransactionHoldsTheBaseFromItsStart)
{
    const QString path = make("CREATE TABLE t (n INTEGER);");
    auto a = Database::open(path);
    auto b = Database::open(path);
    // While a's transaction runs, b can neither start its own nor write.
    a->transaction([&] {
        a->execute("INSERT INTO t VALUES (1)");
        EXPECT_EQ(faultOf([&] { b->transaction([&] { b->execute("INSERT INTO t VALUES (2)"); }); }), BaseFault::Busy);
    });
    // Only a's row is there: b's insert never ran.
    EXPECT_EQ(b->scalar("SELECT group_concat(n) FROM t").toString(), "1");
    // A failure inside leaves nothing behind, nested ones included.
    EXPECT_NE(ym::test::errorOf([&] {
                  a->transaction([&] {
                      a->execute("INSERT INTO t VALUES (3)");
                      // The inner transaction finishes without an error, yet its row 4 must go
                      // when the outer one fails on the missing table. Row 3 goes with it.
                      a->transaction([&] { a->execute("INSERT INTO t VALUES (4)"); });
                      a->execute("INSERT INTO nothing VALUES (5)");
                  });
              }),
              0);
    EXPECT_EQ(b->scalar("SELECT group_concat(n) FROM t").toString(), "1");
}

TEST_F(BaseFaults, KeyIsOneForEveryLetterAndItsFoldedForm)
{
    // Qt's folding decides: every letter the key serves has the key of its folded form, in texts
    // of one letter and inside longer ones.
    auto db = Database::open(make("CREATE TABLE t (x TEXT);"));
    QStringList letters, folded;
    for (char32_t c = 1; c < 0x110000; ++c) {
        // Surrogates are halves of UTF-16 pairs and not characters, so they are left out.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString t = QString::fromUcs4(&c, 1);
        const char32_t f = QChar::toCaseFolded(c);
        // A letter that folds to itself would be compared with itself, and the key promises
        // nothing for letters it does not serve.
        if (f == c || !keyServes(t))
            continue;
        letters << t;
        folded << QString::fromUcs4(&f, 1);
    }
    // Makes sure that the loop below has work to do: were keyServes to refuse everything, the
    // lists would be empty and the test would pass without a comparison. 26 + 48 + 9 is 83
    // letters.
    EXPECT_EQ(letters.size(), 26 + 48 + 9);
    const QString key = "SELECT " + keySql("?");
    for (qsizetype i = 0; i < letters.size(); ++i)
        ASSERT_EQ(db->scalar(key, {letters[i]}), db->scalar(key, {folded[i]})) << letters[i].toStdString();
    EXPECT_EQ(db->scalar(key, {"ЩИ ИЗ ſвежей KАПУСТЫ № 5"}), db->scalar(key, {"щи из sвежей kапусты № 5"}));
    // Equal keys alone would prove little, since a constant would pass; different words must also
    // get different keys.
    EXPECT_NE(db->scalar(key, {"Щи"}), db->scalar(key, {"Суп"}));
    EXPECT_FALSE(keyServes("Äpfel"));
    EXPECT_TRUE(keyServes("Щи «Суточные» № 5"));
}

TEST_F(BaseFaults, KeyMatchFindsWhatTheComparisonFindsThroughTheIndex)
{
    auto db = Database::open(make(kNames));
    // The table is named in another case than it was created with, and is found all the same.
    ASSERT_TRUE(db->ensureKeyIndex("R", "l1"));
    EXPECT_TRUE(db->ensureKeyIndex("r", "l1")); // asked again: known
    // The key must find just what the comparison finds: "омлет" gives both spellings but not the
    // longer text in row 3, and "ёжики" gives row 4 but not "ЕЖИКИ" in row 5.
    struct Case {
        const char* value;
        QStringList rows;
    } cases[] = {
        {"омлет", {"1", "2"}}, {"ОМЛЕТ НАТУРАЛЬНЫЙ", {"3"}}, {"ёжики", {"4"}}, {"SOUP", {"6"}},
        {"ѐ-ђ", {"7"}},        {"Омлеты", {}},               {"Äpfel", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(db, QString::fromUtf8(c.value)), c.rows) << c.value;

    // Right rows could also come from a scan of the whole table, so the query plan is asked as
    // well. The ? in the condition may stay unbound, because only the plan is read.
    const QByteArray plan = ("EXPLAIN QUERY PLAN SELECT * FROM r WHERE " + keyMatch("l1", "омлет").sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->handle(), plan.constData(), -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // In the output of EXPLAIN QUERY PLAN the fourth column, number 3, holds the readable text
    // that names the index used.
    const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    EXPECT_TRUE(detail.contains("ym_key_r_l1")) << detail.toStdString();
}

TEST_F(BaseFaults, PlainToolKeepsTheKeyIndexRight)
{
    const QString path = make(kNames);
    // The connection is a temporary and is released at the end of the statement, so only the index
    // in the file remains when the tool opens it.
    Database::open(path)->ensureKeyIndex("r", "l1");
    {
        Plain tool(path);
        // SQLite has to work out the index entries for each change on a connection without the
        // program's functions. An index that needed one of them would make these statements fail.
        ASSERT_EQ(tool.exec("INSERT INTO r VALUES ('Щи ЗЕЛЁНЫЕ', '9'); UPDATE r SET l1 = 'ОМЛЕТ С СЫРОМ' WHERE l2 = '3';"
                            " DELETE FROM r WHERE l2 = '5'"),
                  SQLITE_OK);
        // integrity_check also compares the index entries with the rows, so "ok" means that the
        // tool left none missing or stale.
        EXPECT_EQ(tool.text("PRAGMA integrity_check"), "ok");
    }
    auto db = Database::open(path);
    // The program now looks up, by their keys, the rows that the tool inserted, changed and
    // deleted.
    EXPECT_EQ(found(db, "щи зелёные"), QStringList{"9"});
    EXPECT_EQ(found(db, "Омлет с сыром"), QStringList{"3"});
    EXPECT_EQ(found(db, "ежики"), QStringList{});
}
