/*
 * Checks the connection layer as the rest of the program uses it: a table of numbered entries, a
 * current connection chosen by number or path, and a current result that the Rec_ and Fld calls
 * work on. The tests write small bases into baseDir(), open them with ConnectSet after
 * Connect_Init, and compare Conn_Table, Conn_Current and Conn_Pos with the boxes recorded by dlg.
 * The order of the ConnectSet calls decides the numbers. A failure is either shown in a box or
 * thrown, and callers depend on which; errorOf gives the thrown number, or 0 when nothing was
 * thrown.
 */
#include "support/db_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <QFile>
#include <gtest/gtest.h>

using ym::ui::ScriptedDialogs;

namespace {

const char* const kNoConnection = "Нет такого подключения к базе";

// The codes are given out as 1, 2 and 3 in the order of the names, and many tests below count on
// these three rows.
const char* const kCosting = "CREATE TABLE dt104 (Код INTEGER PRIMARY KEY AUTOINCREMENT, Имя TEXT COLLATE NOCASE, "
                             "Цена REAL);"
                             "INSERT INTO dt104 (Имя, Цена) VALUES ('Первая', 1), ('Вторая', 2), ('Третья', 3);"
                             "CREATE TABLE Code_Dish (ID INTEGER, Code_Dish TEXT);";
// Kept apart from the costing tables so that startUp can leave it out and make the fourth
// connection fail.
const char* const kUnitGroups = "CREATE TABLE Группы_ЕдИ (ID INTEGER, Имя TEXT COLLATE NOCASE);"
                                "INSERT INTO Группы_ЕдИ VALUES (7, 'Штуки');";

using ym::test::errorOf;

// Builds the bases afresh for each test. startUp fills the program's own globals Conn_Prod and
// Conn_Sklad, as later calls read them.
class Conn : public ym::test::DbTest {
protected:
    // The four connections of start-up on three bases.
    void startUp(bool unitGroups = true)
    {
        base("db101.mdb", QString::fromUtf8(kCosting) + (unitGroups ? kUnitGroups : ""));
        base("db011.MDB", "CREATE TABLE dt010 (ID INTEGER, Имя TEXT COLLATE NOCASE); INSERT INTO dt010 VALUES (1, 'Соль');");
        base("bl_base.mdb", "CREATE TABLE Base_ID (ID INTEGER, Name TEXT); INSERT INTO Base_ID VALUES (1, 'Супы');");
        Connect_Init();
        // The last argument is "quiet": with false a failure asks the user in a box, with true it
        // shows in the returned number alone.
        EXPECT_EQ(ConnectSet("db101.mdb", "dt104", false), 1);
        Conn_Prod = ConnectSet("db011.MDB", "dt010", false);
        EXPECT_EQ(ConnectSet("bl_base.mdb", "Base_ID", false), 3);
        // Gives 4 with the unit groups table and -2 without it, so it is stored unchecked and left
        // to the tests.
        Conn_Sklad = ConnectSet("db101.mdb", "Группы_ЕдИ", true);
    }
    // Comparing the whole list checks the number of boxes and their texts in one go.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : dlg->boxes())
            out << b.text;
        return out;
    }
    QString costing() const { return baseDir() + "/db101.mdb"; }
};

} // namespace

TEST_F(Conn, StartUpMakesFourEntriesWithOneAndFourOnOneFile)
{
    startUp();
    ASSERT_EQ(Conn_Table().size(), 4);
    const QStringList files{"db101.mdb", "db011.MDB", "bl_base.mdb", "db101.mdb"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Conn_Table()[i].Path, baseDir() + '/' + files[i]);
        // Numbers are texts counted from 1, while the table is indexed from 0: connection 4 is
        // Conn_Table()[3].
        EXPECT_EQ(Conn_Table()[i].Number, QString::number(i + 1));
    }
    EXPECT_EQ(Conn_Prod, 2);
    EXPECT_EQ(Conn_Sklad, 4);
    // The current connection is held as a path, which entries 1 and 4 share, so it does not tell
    // the two apart.
    EXPECT_EQ(Conn_Current, costing());
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // Connection 4 re-opened entry 1 on the unit groups: both numbers share that result.
    Base_Select("1");
    EXPECT_EQ(Fld("Имя").text(), "Штуки");
    Base_Select("4");
    Rec_Open("SELECT Имя FROM dt104 WHERE Код = ?", {2});
    Base_Select("1");
    EXPECT_EQ(Fld("Имя").text(), "Вторая");
}

TEST_F(Conn, MissingUnitGroupsTableGivesMinusTwoQuietly)
{
    startUp(false);
    EXPECT_EQ(Conn_Sklad, -2);
    EXPECT_TRUE(dlg->boxes().isEmpty());
    EXPECT_EQ(Conn_Current, baseDir() + "/bl_base.mdb"); // not changed by the failed connection
    // The failed connection still takes up an entry, so the table has four although three are
    // usable.
    EXPECT_EQ(Conn_Table().size(), 4);

    // Selecting by a number without an entry both shows the box and throws. Selecting by an
    // unknown path, tested further down, shows the box and returns.
    EXPECT_NE(errorOf([] { Base_Select(QString::number(Conn_Sklad)); }), 0);
    EXPECT_EQ(boxTexts(), QStringList{kNoConnection});
    EXPECT_EQ(Conn_Current, baseDir() + "/bl_base.mdb");
}

TEST_F(Conn, MissingFileAndNumbering)
{
    base("a.mdb", kCosting);
    Connect_Init();
    // The very first connection missing: the next one still takes number 1.
    EXPECT_EQ(ConnectSet("none.mdb", "dt104", true), -1);
    // The four calls up to the trailing separator give -1, 1, -1 and 4. A number is therefore no
    // count of the bases opened, and callers have to keep the one they were given.
    EXPECT_EQ(ConnectSet("a.mdb", "dt104", true), 1);
    EXPECT_EQ(ConnectSet(".hidden.mdb", "dt104", true), -1);
    EXPECT_EQ(ConnectSet("a.mdb", "dt104", true, QString(), baseDir() + "\\"), 4);
    EXPECT_EQ(Conn_Table()[3].Path, Conn_Table()[0].Path); // a trailing separator gives the same path
    EXPECT_TRUE(Conn_Table()[1].Path.isEmpty() && Conn_Table()[1].Number.isEmpty());
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // Not quiet and No: the question, then the same empty entry.
    dlg->queueAnswer(ym::ui::vbNo);
    // The same -1 as in the quiet case: answering No changes nothing but the question asked, and
    // one more empty entry is added.
    EXPECT_EQ(ConnectSet("none.mdb", "dt104", false), -1);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Файл базы (" + baseDir() + "/none.mdb) отсутствует в списке\r"
                                "Восстановить пути доступа к базам данных по-умолчанию?");
    EXPECT_EQ(dlg->last().style, ym::ui::vbQuestion | ym::ui::vbYesNo);
    EXPECT_EQ(dlg->last().title, "Подключение к базе данных");
    EXPECT_EQ(Conn_Table().size(), 5);

    // Yes: the paths are restored and the program ends.
    Reg_Save(0, "Dir_Book", "/old/bases");
    // Both spellings of the folder setting have to go, while the unrelated value saved next must
    // survive.
    Reg_Save(0, "DirBook", "/old/bases");
    Reg_Save(0, "Другой", "x");
    int ended = 0;
    // Takes the place of ending the program, so the test goes on and can count the call.
    Set_Conn_End([&] { ++ended; });
    dlg->queueAnswer(ym::ui::vbYes);
    ConnectSet("none.mdb", "dt104", false);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Reg_Get(0, "Dir_Book", "-"), "-");
    EXPECT_EQ(Reg_Get(0, "DirBook", "-"), "-");
    EXPECT_EQ(Reg_Get(0, "Другой"), "x");
    EXPECT_EQ(dlg->last().text, "Восстановлены пути доступа к базам данных по-умолчанию. Перезагрузите программу!");
    EXPECT_EQ(dlg->last().style, ym::ui::vbCritical);
    EXPECT_EQ(dlg->last().title, "Яствомер");
}

TEST_F(Conn, BaseFileFoundWithoutCaseAndMadeWritable)
{
    const QString path = base("db011.mdb", kCosting);
    // Two obstacles at once: the file is spelt with other letter case than asked for, and it is
    // read-only.
    QFile::setPermissions(path, QFile::ReadOwner);
    Connect_Init();
    EXPECT_EQ(ConnectSet("db011.MDB", "dt104", false), 1);
    EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner);
    // A changed permission alone would not prove that the base was opened for writing, so a row is
    // added and counted.
    Rec_AddNew();
    Fld_Set("Имя", "Четвёртая");
    Rec_Update();
    EXPECT_TRUE(dlg->boxes().isEmpty());
    Rec_Open("SELECT * FROM dt104");
    EXPECT_EQ(Rec_Count(), 4);
}

TEST_F(Conn, FileThatIsNoBase)
{
    QFile junk(baseDir() + "/db101.mdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Filled with letters because SQLite takes a file of no length for an empty database and would
    // open it.
    junk.write(QByteArray(2048, 'z'));
    junk.close();
    Connect_Init();
    dlg->queueAnswer(ym::ui::vbYes);
    // A positive number thus does not promise an open database; Base_Db() being null is what
    // tells.
    EXPECT_EQ(ConnectSet("db101.mdb", "dt104", false), 1); // the number reached before the open
    ASSERT_EQ(dlg->boxes().size(), 1);
    const auto& box = dlg->last();
    EXPECT_EQ(box.text, "Невозможно подключиться к базе данных: " + costing() + "\rФайл «" + costing() +
                            "» не является базой данных.\r\rПродолжить работу без этой базы?");
    EXPECT_EQ(box.style, ym::ui::vbCritical | ym::ui::vbYesNo);
    EXPECT_EQ(box.title, "Ошибка подключения");

    // Connected again (as connection 4 is): nothing more is asked. The entry has no database:
    // operations fail with what was shown, without another box, and nothing crashes.
    EXPECT_EQ(ConnectSet("db101.mdb", "Группы_ЕдИ", true), 2);
    Base_Select("1");
    // The query throws the error kept from the failed open, whereas Fld below quietly gives a
    // field that does not exist.
    EXPECT_EQ(errorOf([] { Rec_Open("SELECT 1"); }), ym::db::errCannotOpen);
    EXPECT_EQ(Base_Db(), nullptr);
    EXPECT_FALSE(Fld("x").exists());
    EXPECT_EQ(dlg->boxes().size(), 1);
}

TEST_F(Conn, MissingSourceTableBox)
{
    base("a.mdb", kCosting);
    Connect_Init();
    dlg->queueAnswer(ym::ui::vbYes);
    EXPECT_EQ(ConnectSet("a.mdb", "Нет", false), -2);
    EXPECT_EQ(dlg->last().text, "Запрашиваемая таблица не существует!\rВы можете продолжить работу с программой, "
                                "однако часть возможностей будет залокирована!\rПродолжить?");
    EXPECT_EQ(dlg->last().style, ym::ui::vbExclamation | ym::ui::vbYesNo);
    // The file itself opened, so the entry keeps its number although the call answered -2. It was
    // not made current, which is why Conn_Current is still empty.
    EXPECT_EQ(Conn_Table()[0].Number, "1");
    EXPECT_TRUE(Conn_Current.isEmpty());

    int ended = 0;
    Set_Conn_End([&] { ++ended; });
    // No ends the program through the hook. As the hook returns here, ConnectSet goes on to give
    // its usual answer.
    dlg->queueAnswer(ym::ui::vbNo);
    EXPECT_EQ(ConnectSet("a.mdb", "Нет", false), -2);
    EXPECT_EQ(ended, 1);
}

TEST_F(Conn, SelectByPath)
{
    startUp();
    // An unknown path leaves the current connection as it was, so later calls keep working on the
    // old base.
    Base_Select(baseDir() + "/none.mdb");
    EXPECT_EQ(boxTexts(), QStringList{kNoConnection});
    EXPECT_EQ(Conn_Current, costing());

    Base_Select("1");
    Rec_Open("SELECT * FROM dt104 ORDER BY Код");
    Base_Select("3");
    Base_Select(costing());
    EXPECT_EQ(Conn_Current, costing());
    // The result opened on connection 1 is still there after the visit to 3, but it now stands on
    // its last row, the third. Code that needs the first row has to move there itself.
    EXPECT_EQ(Fld("Имя").text(), "Третья");
}

TEST_F(Conn, ReopenSwapsOnlyWhenTheNewFileOpened)
{
    startUp();
    base("extra.mdb", "CREATE TABLE Base_ID (ID INTEGER, Name TEXT); INSERT INTO Base_ID VALUES (9, 'Десерты');");
    Base_Select("3");
    // Changes the entry alone. Conn_Current holds a path and still names the old file, so the
    // number must be selected again before the new base is read.
    Base_Reopen(3, "extra.mdb", "Base_ID");
    EXPECT_EQ(Conn_Table()[2].Path, baseDir() + "/extra.mdb");
    EXPECT_EQ(Conn_Current, baseDir() + "/bl_base.mdb"); // until 3 is selected again
    Base_Select("3");
    EXPECT_EQ(Fld("Name").text(), "Десерты");

    // A missing source or file: the entry keeps its path, database and result.
    EXPECT_EQ(errorOf([] { Base_Reopen(3, "bl_base.mdb", "Нет_такой"); }), ym::db::errNoTable);
    EXPECT_EQ(errorOf([] { Base_Reopen(3, "none.mdb", "Base_ID"); }), ym::db::errCannotOpen);
    // There is no entry 9; this fails like the missing table and file above, by throwing and
    // without a box.
    EXPECT_NE(errorOf([] { Base_Reopen(9, "bl_base.mdb", "Base_ID"); }), 0);
    EXPECT_EQ(Conn_Table()[2].Path, baseDir() + "/extra.mdb");
    EXPECT_EQ(Fld("Name").text(), "Десерты");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// Pointing an entry at the file it has open keeps that base (and its prepared statements) and
// gives a new current result; a file put in the place of the open one is opened anew.
TEST_F(Conn, ReopeningTheOpenFileKeepsItsBaseUnlessTheFileWasReplaced)
{
    startUp();
    const QString path = base("extra.mdb", "CREATE TABLE Base_ID (ID INTEGER, Name TEXT); "
                                           "INSERT INTO Base_ID VALUES (9, 'Десерты'), (10, 'Супы');");
    Base_Reopen(3, "extra.mdb", "Base_ID");
    Base_Select("3");
    // Kept for comparing addresses while the file is unchanged. Once the file has been replaced
    // below it may point to a deleted object and is not used again.
    ym::db::Database* const open = Base_Db();
    // Moves to the second row, so that finding the first one after the reopening proves the result
    // is new.
    Rec_MoveNext();
    Base_Reopen(3, "extra.mdb", "Base_ID");
    EXPECT_EQ(Base_Db(), open);
    EXPECT_EQ(Fld("Name").text(), "Десерты"); // the new result, at its first row

    // The path stays the same but the file behind it is another, so comparing paths is not enough
    // to decide that a base can be kept.
    ASSERT_TRUE(QFile::remove(path));
    base("extra.mdb", "CREATE TABLE Base_ID (ID INTEGER, Name TEXT); INSERT INTO Base_ID VALUES (1, 'Напитки');");
    Base_Reopen(3, "extra.mdb", "Base_ID");
    // The content is compared rather than the address, as a new object may be given the address of
    // the deleted one.
    EXPECT_EQ(Fld("Name").text(), "Напитки");
    EXPECT_EQ(Rec_Count(), 1);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Conn, FourAndTheProductReferenceFollowSwitchedBases)
{
    startUp();
    // Same tables as the costing base, with row 1 renamed, so one read shows which file answered.
    base("calc2.mdb", QString::fromUtf8(kCosting) + kUnitGroups + "UPDATE dt104 SET Имя = 'Другая' WHERE Код = 1;");
    base("prod2.mdb", "CREATE TABLE dt010 (ID INTEGER, Имя TEXT); INSERT INTO dt010 VALUES (1, 'Перец');");
    // Names the start-up product file and is not changed again in this test. The queries below
    // send the same text before and after the switch.
    Ref_Prod = "[" + Path_Bases + "\\" + Path_DB + "\\db011.MDB].dt010";

    Base_Select("1");
    Rec_Open("SELECT Имя FROM " + Ref_Prod + " WHERE ID = 1");
    EXPECT_EQ(Fld("Имя").text(), "Соль");

    Base_Reopen(1, "calc2.mdb", "Группы_ЕдИ");
    Base_Reopen(2, "prod2.mdb", "dt010");
    EXPECT_EQ(Conn_Table()[3].Path, costing()); // entry 4 keeps its start-up path
    // Entry 4 still carries its old path, yet reads through it must reach the base that connection
    // 1 was switched to.
    Base_Select(QString::number(Conn_Sklad));
    Rec_Open("SELECT Имя FROM dt104 WHERE Код = 1");
    EXPECT_EQ(Fld("Имя").text(), "Другая");
    Rec_Open("SELECT Имя FROM " + Ref_Prod + " WHERE ID = 1");
    // The unchanged reference now reads the file that connection 2 has open, not the one it names.
    EXPECT_EQ(Fld("Имя").text(), "Перец");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Conn, WalkCountAndPosition)
{
    startUp();
    Base_Select("1");
    Rec_Open("SELECT * FROM dt104 WHERE Код > ?", {10});
    // For an empty result Conn_Pos is -1 while Rec_Pos() is 0.
    EXPECT_EQ(Conn_Pos, -1);
    EXPECT_EQ(Rec_Count(), 0);
    EXPECT_EQ(Rec_Pos(), 0);

    Rec_Open("SELECT * FROM dt104 ORDER BY Код");
    // On the first row Conn_Pos counts from 0 and Rec_Pos() from 1.
    EXPECT_EQ(Conn_Pos, 0);
    EXPECT_EQ(Rec_Count(), 3);
    EXPECT_EQ(Rec_Pos(), 1);
    // Three steps from the first of three rows lead past the end. This is allowed once; a further
    // step throws.
    for (int i = 0; i < 3; ++i)
        Rec_MoveNext();
    EXPECT_EQ(Conn_Pos, -1);
    // The rows still exist, but past the end the count answers 0. A loop has to read the count
    // before it starts walking.
    EXPECT_EQ(Rec_Count(), 0);
    EXPECT_NE(errorOf([] { Rec_MoveNext(); }), 0);
    Rec_MoveFirst();
    EXPECT_EQ(Rec_Count(), 3);
    Rec_MoveLast();
    EXPECT_EQ(Conn_Pos, 2);
    Rec_MovePrevious();
    EXPECT_EQ(Fld("Имя").text(), "Вторая");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Conn, MoveModes)
{
    startUp();
    Base_Select("1");
    struct Case {
        int n, mode;
        const char* expected;
    } cases[] = {{0, 1, "Первая"}, {2, 1, "Вторая"}, {3, 1, "Третья"}, {1, 0, "Первая"}, {3, 0, "Третья"}};
    for (const Case& c : cases) {
        // Opened again for each case, so that every move starts from the first row and not from
        // where the last case ended.
        Rec_Open("SELECT * FROM dt104 ORDER BY Код");
        Rec_Move(c.n, c.mode);
        EXPECT_EQ(Fld("Имя").text(), QString::fromUtf8(c.expected)) << c.n << " " << c.mode;
        // After Rec_Move the global position no longer matches the row, so it must not be used to
        // find out where the result stands.
        EXPECT_EQ(Conn_Pos, 0); // not changed by Rec_Move
    }
    // Row 4 of three is an error and not a silent stop at the last row.
    EXPECT_NE(errorOf([] { Rec_Move(4, 1); }), 0);
}

TEST_F(Conn, CountAfterAdding)
{
    startUp();
    Base_Select("1");
    Rec_Open("SELECT * FROM dt104");
    Rec_AddNew();
    Fld_Set("Имя", "Четвёртая");
    Rec_Update();
    // The new row is counted without opening the query again: 3 + 1 = 4.
    EXPECT_EQ(Rec_Count(), 4);

    // Opened empty: the count stays 0 until a move refreshes the position.
    Rec_Open("SELECT * FROM dt104 WHERE Код > ?", {100});
    Rec_AddNew();
    Fld_Set("Имя", "Пятая");
    Rec_Update();
    EXPECT_EQ(Rec_Count(), 0);
    // Moving to the last row finds the added one and sets the position, after which the count is
    // right.
    Rec_MoveLast();
    EXPECT_EQ(Fld("Имя").text(), "Пятая");
    EXPECT_EQ(Rec_Count(), 1);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Conn, FailedQueryLeavesNoResult)
{
    startUp();
    Base_Select("1");
    Rec_Open("SELECT * FROM dt104 ORDER BY Код");
    // A bad query is reported in a box and does not throw, so the caller runs on. Here that
    // differs from an entry without a database, where Rec_Open throws.
    Rec_Open("SELECT * FROM Нет_такой");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.contains("Нет_такой"));
    EXPECT_EQ(dlg->last().style, ym::ui::vbOKOnly);
    EXPECT_EQ(dlg->last().title, "Сметрия");
    // The position is left from the earlier result, so a value of 0 is no sign that the query
    // succeeded.
    EXPECT_EQ(Conn_Pos, 0); // kept

    // Nothing reaches the earlier result.
    EXPECT_FALSE(Fld("Имя").exists());
    // With no result, starting an edit throws while writing a field shows a box; reading one gives
    // a field that does not exist.
    EXPECT_NE(errorOf([] { Rec_Edit(); }), 0);
    EXPECT_FALSE(flExist("Имя"));
    dlg->clear();
    Fld_Set("Имя", "x");
    EXPECT_EQ(dlg->boxes().size(), 1);
    // The connection itself is unharmed, and the next good query works as usual.
    Rec_Open("SELECT Имя FROM dt104 WHERE Код = 1");
    EXPECT_EQ(Fld("Имя").text(), "Первая");
}

TEST_F(Conn, FieldReadsAndWrites)
{
    startUp();
    Base_Select("1");
    Rec_Open("SELECT * FROM dt104 ORDER BY Код");
    const ym::db::Field f = Fld("Нет_поля");
    EXPECT_FALSE(f.exists());
    EXPECT_NE(errorOf([&] { f.value(); }), 0); // the caller's use fails
    EXPECT_TRUE(dlg->boxes().isEmpty());

    Rec_Edit();
    // Text that is no number is refused for a REAL column. The edit stays open: the writes that
    // follow still reach the row at Rec_Update.
    Fld_Set("Цена", "abc");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Ошибка записи значения в ячейку: Цена\rзначение: abc");
    EXPECT_EQ(dlg->last().title, "Сметрия"); // a refusal, under the program's name
    Fld_Set("Цена", QVariant());
    Fld_Set("Нет_поля", "");
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->last().text, "Ошибка записи значения в ячейку: Нет_поля\rзначение: ");
    Fld_Set("Имя", "Новая");
    Rec_Update();
    Rec_Open("SELECT Цена, Имя FROM dt104 WHERE Код = 1");
    EXPECT_TRUE(Fld("Цена").isNull());
    // Field names are matched without letter case, for Cyrillic letters too.
    EXPECT_EQ(Fld("имя").text(), "Новая");

    // SQLite's own NOCASE folds ASCII letters only, so this match needs the base to fold Cyrillic
    // as well.
    EXPECT_TRUE(Rec_FindFirst("Имя = ?", {"НОВАЯ"}));
    // The search stays within the open result, which holds row 1 alone, although the table has
    // such a name.
    EXPECT_FALSE(Rec_FindFirst("Имя = 'Вторая'"));
    // The failed search left a row to delete, so the table goes from three rows to two.
    Rec_Delete();
    Rec_Open("SELECT * FROM dt104");
    EXPECT_EQ(Rec_Count(), 2);
}

TEST_F(Conn, NoCurrentConnection)
{
    startUp();
    // A path that no entry has, as if the current connection had been lost.
    Conn_Current = baseDir() + "/none.mdb";
    // Each operation must show the one box and return without throwing. Those with a result check
    // it inside, against the value that means "nothing".
    const std::function<void()> ops[] = {
        [] { Rec_Open("SELECT 1"); },
        [] { EXPECT_EQ(Rec_Pos(), -1); },
        [] { Rec_MoveFirst(); },
        [] { Rec_MoveNext(); },
        [] { Rec_MoveLast(); },
        [] { Rec_MovePrevious(); },
        [] { Rec_Move(1, 1); },
        [] { EXPECT_FALSE(Rec_FindFirst("ID = 1")); },
        [] { EXPECT_FALSE(Fld("x").exists()); },
        [] { Fld_Set("x", 1); },
        [] { Rec_Edit(); },
        [] { Rec_Update(); },
        [] { Rec_AddNew(); },
        [] { Rec_Delete(); },
        [] { EXPECT_FALSE(flExist("x")); },
        [] { EXPECT_FALSE(tbExist("dt104")); },
        [] { Create_New_Fields("x", "dt104", 4); },
        [] { Create_Table_Reg(); },
        [] { EXPECT_EQ(Base_Db(), nullptr); },
    };
    int i = 0;
    for (const auto& op : ops) {
        // Cleared before each operation, so a box is counted for the one that showed it; the index
        // printed on failure tells which that was.
        dlg->clear();
        EXPECT_EQ(errorOf(op), 0) << i;
        EXPECT_EQ(boxTexts(), QStringList{kNoConnection}) << i;
        ++i;
    }
    // While the position is -1 the count answers 0 before it looks.
    Conn_Pos = -1;
    dlg->clear();
    EXPECT_EQ(Rec_Count(), 0);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Conn, FieldAndTableTests)
{
    startUp();
    Base_Select("1");
    Rec_Open("SELECT * FROM Code_Dish");
    EXPECT_TRUE(flExist("code_dish"));
    EXPECT_TRUE(flExist("ID"));
    // The whole name has to match: "code" is just the beginning of Code_Dish.
    EXPECT_FALSE(flExist("code"));
    Create_Table_Reg();
    EXPECT_TRUE(tbExist("Реестр_Калькуляций"));
    // Table names are compared exactly here, unlike field names in flExist, so callers must spell
    // them as they were created.
    EXPECT_FALSE(tbExist("реестр_калькуляций"));
    EXPECT_FALSE(tbExist("DT104"));
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // An entry left by a missing file.
    ConnectSet("none.mdb", "x", true);
    // Four entries come from startUp, so the missing file has taken the fifth. It can be selected,
    // but has no database to ask.
    Base_Select("5");
    EXPECT_FALSE(flExist("ID"));
    EXPECT_EQ(dlg->last().text, "Ошибочная ссылка на базу!\rID\rРабота_с_ДБ_новая\rflExist\rКод: 0");
    EXPECT_FALSE(tbExist("dt104"));
    EXPECT_EQ(dlg->last().text, "Ошибочная ссылка на базу!\rРабота_с_ДБ_новая\rtbExist\rКод: 0");
}

TEST_F(Conn, AddingFields)
{
    startUp();
    Base_Select("1");
    // Type 0 gives a text column, and an empty default, as for the date below, is the same as
    // none.
    Create_New_Fields("Заметка", "dt104", 0);
    Create_New_Fields("Вес", "dt104", ym::db::dbDouble, "0");
    Create_New_Fields("Когда", "dt104", ym::db::dbDate, "");
    EXPECT_TRUE(dlg->boxes().isEmpty());
    ym::db::Database* db = Base_Db();
    // The first three columns, 0 to 2, are the table's own; the rest are the added ones in order,
    // with "-" for a column without default.
    EXPECT_EQ(db->scalar("SELECT group_concat(type || ':' || coalesce(dflt_value, '-'), ' ') "
                         "FROM pragma_table_info('dt104') WHERE cid >= 3")
                  .toString(),
              "TEXT:- REAL:0 DATETIME:-");

    // The column exists already. The failure is shown and not thrown, so a caller cannot notice it
    // from the call.
    Create_New_Fields("Вес", "dt104", ym::db::dbDouble);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Ошибка выполнения функции\r"));
    EXPECT_TRUE(dlg->last().text.endsWith("\rРабота_с_БД_Новая\rCreate_New_Fields\rКод: 0"));
    Create_New_Fields("Поле", "Нет_таблицы", ym::db::dbLong);
    EXPECT_EQ(dlg->boxes().size(), 2);
    // Three original columns and three added ones; neither failed call left anything behind.
    EXPECT_EQ(db->fieldNames("dt104").size(), 6);
}

TEST_F(Conn, RegisterAndMarginTables)
{
    startUp();
    Base_Select("1");
    Create_Table_Reg();
    Rec_Open("SELECT * FROM Реестр_Калькуляций");
    for (int i = 0; i < 3; ++i) {
        Rec_AddNew();
        Fld_Set("Код_Карты", 10 + i);
        Fld_Set("Дата", "01.02.2026 10:00:00");
        Rec_Update();
    }
    Rec_Open("SELECT Код FROM Реестр_Калькуляций ORDER BY Код");
    QList<int> keys;
    // The count is taken once at the start, since it drops to 0 when the last step leaves the
    // result. That last step past the end is still allowed.
    for (int i = 1, n = Rec_Count(); i <= n; ++i, Rec_MoveNext())
        keys << Fld("Код").value().toInt();
    EXPECT_EQ(keys, QList<int>({1, 2, 3}));
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // Again: reported, the register kept.
    Create_Table_Reg();
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.endsWith("\rРабота_с_БД_Новая\rCreate_Table_Reg\rКод: 3010"));
    Rec_Open("SELECT * FROM Реестр_Калькуляций");
    EXPECT_EQ(Rec_Count(), 3);

    // Another base is selected first, to show that the check itself changes to the costing base
    // and leaves it current.
    Base_Select("3");
    Check_Table_Margin();
    EXPECT_EQ(Conn_Current, costing());
    Rec_Open("SELECT * FROM Margin");
    EXPECT_TRUE(flExist("groupe") && flExist("dishe") && flExist("base") && flExist("margin"));
    Rec_AddNew();
    // The key is readable while the new row is still being filled, before Rec_Update writes it.
    EXPECT_EQ(Fld("id").value().toInt(), 1);
    Rec_Update();
}

TEST_F(Conn, MarginPresentInAnyCase)
{
    for (const char* name : {"MARGIN", "margin"}) {
        // The connections of the previous round are dropped before their file is removed and made
        // anew.
        Conn_Reset();
        QFile::remove(baseDir() + "/db101.mdb");
        // A single column of another name makes the table differ from the one the check would
        // create.
        base("db101.mdb", QString("CREATE TABLE %1 (x INTEGER);").arg(name));
        Connect_Init();
        ConnectSet("db101.mdb", name, false);
        Check_Table_Margin();
        // The exact list shows that the table found keeps its spelling and that no other was added
        // beside it.
        EXPECT_EQ(Base_Db()->tableNames(), QStringList{name});
    }
}
