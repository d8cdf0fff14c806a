// Bases that cannot be used, paths spelt two ways and table names of another letter case, as
// the connection layer meets them.
#include "support/db_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "prices/prices.h"
#include "core/startup.h"
#include "platform/db/database.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using ym::test::errorOf;

class BaseFaults : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ym::db::setBusyTimeout(50);
    }
    void TearDown() override
    {
        ym::db::setBusyTimeout(3000);
        DbTest::TearDown();
    }
    QString costing() const { return baseDir() + "/db101.mdb"; }
};

} // namespace

TEST_F(BaseFaults, LockedBaseIsNamedOnceAsInUse)
{
    base("db101.mdb", "CREATE TABLE dt104 (ID INTEGER); CREATE TABLE \"Группы_ЕдИ\" (ID INTEGER);");
    // Another program holds the base in the middle of its write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(costing().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO dt104 VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);

    Connect_Init();
    dlg->queueAnswer(ym::ui::vbYes);
    EXPECT_EQ(ConnectSet("db101.mdb", "dt104", false), 1);
    EXPECT_EQ(ConnectSet("db101.mdb", "Группы_ЕдИ", true), 2); // connection 4: not asked again
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Невозможно подключиться к базе данных: " + costing() + "\rБаза данных «" + costing() +
                                    "» занята другой программой и не освободилась за 0,05 с. Закройте программу, "
                                    "которая с ней работает, и повторите.\r\rПродолжить работу без этой базы?");
    // What needs the base fails with that text, without a box of its own.
    Base_Select("1");
    try {
        Get_Price_Prod(0, 1, true, 0, true);
        ADD_FAILURE() << "a price was read from a base that is not open";
    } catch (const ym::VbError& e) {
        EXPECT_TRUE(Db_Failure_Text(e).contains("занята другой программой"));
    }
    EXPECT_EQ(dlg->boxes().size(), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST_F(BaseFaults, DamagedBaseIsNamedAtMostOnce)
{
    QString rows = "CREATE TABLE dt104 (ID INTEGER); CREATE TABLE dt102 (KodProd INTEGER, x TEXT);";
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("INSERT INTO dt102 VALUES (%1, '%2');").arg(i).arg(QString(300, 'x'));
    base("db101.mdb", rows);
    QFile f(costing());
    ASSERT_TRUE(f.resize(f.size() / 3 / 4096 * 4096)); // cut short
    // Found at the open (the connection's box) or by the first query that reads the lost pages
    // (its failure, for the command to report); every later operation fails with it, quietly.
    Connect_Init();
    dlg->queueAnswer(ym::ui::vbYes);
    ASSERT_EQ(ConnectSet("db101.mdb", "dt104", false), 1);
    Base_Select("1");
    for (const char* sql : {"SELECT count(*) FROM dt102", "SELECT * FROM dt104"}) {
        try {
            Rec_Open(sql);
            ADD_FAILURE() << sql;
        } catch (const ym::VbError& e) {
            EXPECT_EQ(Db_Failure_Text(e), "База данных «" + costing() + "» повреждена.");
        }
    }
    EXPECT_LE(dlg->boxes().size(), 1);
}

TEST_F(BaseFaults, ProductReferenceFollowsTheSwitchWhateverTheDataFolderSpelling)
{
    base("db101.mdb", "CREATE TABLE dt104 (ID INTEGER);");
    base("db011.MDB", "CREATE TABLE dt010 (ID INTEGER, Имя TEXT); INSERT INTO dt010 VALUES (1, 'Соль');");
    base("bl_base.mdb", "CREATE TABLE Base_ID (BD_Name TEXT, BD_Table TEXT);");
    base("dop_bp/opt.mdb", "CREATE TABLE dt010 (ID INTEGER, Имя TEXT); INSERT INTO dt010 VALUES (1, 'Перец');");
    const QString folder = Path_Bases;
    for (const QString& spelling : {folder + "/", folder + "//", folder + "/./"}) {
        Conn_Reset();
        Path_Bases = "/";
        Read_Command_Line({"/DIR:" + spelling});
        EXPECT_EQ(Path_Bases, folder) << spelling.toStdString();
        Connect_Init();
        ASSERT_EQ(ConnectSet("db101.mdb", "dt104", true), 1);
        ASSERT_EQ(ConnectSet("db011.MDB", "dt010", true), 2);
        Ref_Prod = "[" + Base_File_Path("db011.MDB") + "].dt010";
        Base_Reopen(2, "dop_bp\\opt.mdb", "dt010");
        Base_Select("1");
        Rec_Open("SELECT Имя FROM " + Ref_Prod + " WHERE ID = 1");
        EXPECT_EQ(Fld("Имя").text(), "Перец") << spelling.toStdString();
    }
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(BaseFaults, TableNamesMatchWithoutLetterCaseEverywhere)
{
    base("db101.mdb", "CREATE TABLE \"Цены\" (KodProd INTEGER, ID_Sel INTEGER, ID_Real INTEGER, Price REAL, Nac REAL,"
                      " EdI INTEGER);"
                      "INSERT INTO \"Цены\" VALUES (5, 1, NULL, 40, NULL, 2), (5, NULL, 1, NULL, 10, NULL);"
                      "CREATE TABLE \"Единицы\" (ID INTEGER, Koef REAL); INSERT INTO \"Единицы\" VALUES (2, 0.5);"
                      "CREATE TABLE \"Точки\" (ID INTEGER, l1 TEXT, l2 TEXT); INSERT INTO \"Точки\" VALUES (1, 'А', '50');");
    Tb_Price = "ЦЕНЫ";
    Tb_EdI = " единицы ";
    Tb_Real = "ТОЧКИ";
    Connect_Init();
    ASSERT_EQ(ConnectSet("db101.mdb", "ЦЕНЫ", true), 1);
    // 40 by the unit's 0,5, the outlet's rule of 10 % and its own 50 %.
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 5, true, 1, true), 40 * 0.5 * 1.1 * 1.5);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}
