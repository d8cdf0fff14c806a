/*
 * Runs the upgrade of the costing base on small databases and compares tables, fields and rows
 * before and after. Most tests call Check_Menu_Table() and Update_Base() on connection 1; the last
 * goes through Upgrade_Costing_Base(). Two promises are checked throughout: a repeated run changes
 * nothing, and a step that fails leaves no trace, so that the next start can do it again. Failures
 * are provoked with a trigger, an authorizer, a read-only connection and a lock held by a second
 * connection.
 */
#include "core/registry.h"
#include "core/upgrade.h"
#include "startup_fixture.h"

#include <QFile>
#include <sqlite3.h>

namespace {

using startup_test::kOldCalc;

class Upgrade : public startup_test::StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The upgrade takes its table names from these globals. No settings are read here, so they
        // are set by hand.
        Tb_Menu = "Menu";
        Tb_MenuName = "menu_name";
        Tb_Real = "dt103";
        Tb_GroupEdI = "Группы_ЕдИ";
    }
    void upgrade()
    {
        Check_Menu_Table();
        Update_Base();
    }
    QStringList fields(const QString& table) const { return ym::db::Database::open(calcPath)->fieldNames(table); }
    QVariant scalar(const QString& sql) const { return ym::db::Database::open(calcPath)->scalar(sql); }
};

TEST_F(Upgrade, OldBaseGetsEveryTableAndFieldOnceAndASecondRunChangesNothing)
{
    bases(kOldCalc);
    // The kinds are copied from Menu1 up to Menu100: Menu2 leaves no row, Menu100 is still taken
    // and Menu101 is not, which makes three rows with a markup of 0.
    Reg_Save(15, "Menu1", "Основное меню");
    Reg_Save(15, "Menu2", "");
    Reg_Save(15, "Menu3", "Банкетное меню");
    Reg_Save(15, "Menu100", "Сотое");
    Reg_Save(15, "Menu101", "Лишнее");
    connectCalc();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();

    // The added fields come after the existing three, whose order is kept.
    EXPECT_EQ(fields("Menu"), (QStringList{"ID", "Дата", "Name", "Code_Dish", "Реестр_Код", "Код_Карты",
                                           "Код_Калькуляции", "Дата_Утв", "Дата_Сост", "sOut", "Хим_состав",
                                           "Кол_порц"}));
    EXPECT_EQ(fields("Реестр_Калькуляций"), (QStringList{"Код", "Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции"}));
    EXPECT_EQ(fields("menu_name"), (QStringList{"id", "menu_name", "Nac"}));
    EXPECT_EQ(scalar("SELECT group_concat(menu_name || '=' || Nac, ';') FROM (SELECT * FROM menu_name ORDER BY id)"),
              "Основное меню=0.0;Банкетное меню=0.0;Сотое=0.0");
    EXPECT_TRUE(fields("dt103").contains("Nac"));
    // The outlet that was already there gets 0 and not NULL.
    EXPECT_EQ(scalar("SELECT Nac FROM dt103"), 0);
    // "group" stays beside the new "gr", which receives its values; a NULL group stays NULL.
    EXPECT_EQ(fields("Margin"), (QStringList{"id", "group", "dishe", "base", "margin", "gr", "marg_r"}));
    EXPECT_EQ(scalar("SELECT group_concat(dishe || '=' || coalesce(gr, 'null'), ';') FROM Margin"),
              "Борщ=Супы;Щи=null");

    // The kinds are copied only in the run that creates their table.
    Reg_Save(15, "Menu2", "Новое");
    const QString before = dump();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    // Menu2 now has a name, so a second copy of the kinds would show in the dump, as would any
    // repeated step.
    EXPECT_EQ(dump(), before);
}

TEST_F(Upgrade, NewMarginHasItsGroupFromTheStartAndGetsRoubles)
{
    bases("CREATE TABLE dt104 (ID INTEGER PRIMARY KEY); CREATE TABLE dt103 (ID INTEGER PRIMARY KEY, Nac REAL);"
          "CREATE TABLE Menu (ID INTEGER PRIMARY KEY);");
    connectCalc();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    // With no Margin table at first, it is created with "gr" in place, so there is no "group" to
    // copy from; marg_r is added at the end.
    EXPECT_EQ(fields("Margin"), (QStringList{"id", "dishe", "base", "margin", "gr", "marg_r"}));
    EXPECT_EQ(fields("menu_name"), (QStringList{"id", "menu_name", "Nac"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM menu_name"), 0);
}

TEST_F(Upgrade, TableNamesFromTheSettingsAreTrimmedAndQuoted)
{
    bases(kOldCalc);
    connectCalc();
    Tb_MenuName = " виды меню ";
    upgrade();
    // The second run gets the same name with its blanks and must find the table the first run made
    // under the trimmed name.
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(fields("виды меню"), (QStringList{"id", "menu_name", "Nac"}));

    // A name that would break out of its quotes is only ever a name.
    Tb_Real = "dt103\"; DROP TABLE Menu; --";
    Update_Fields();
    EXPECT_FALSE(fields("Menu").isEmpty());
}

TEST_F(Upgrade, MissingStoredMenuTableIsReportedOnce)
{
    bases(kOldCalc);
    connectCalc();
    Tb_Menu = "Нет_такой";
    Check_Menu_Table();
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().title, "Сметрия");
    // The register does not depend on the stored-menu table.
    EXPECT_EQ(fields("Реестр_Калькуляций").size(), 5);
    EXPECT_EQ(fields("dt104"), (QStringList{"ID", "Номер"}));
}

// Denies the inserts into one table on a connection, as a step that fails half way would.
int denyInsertInto(void* table, int action, const char* a, const char*, const char*, const char*)
{
    // For SQLITE_INSERT the first text argument is the table name. SQLITE_DENY makes SQLite refuse
    // to prepare the statement, so the step meets an ordinary database error.
    return action == SQLITE_INSERT && a && QString::fromUtf8(a) == *static_cast<QString*>(table) ? SQLITE_DENY
                                                                                                 : SQLITE_OK;
}

TEST_F(Upgrade, AStepThatFailsLeavesNothingOfItAndTheNextStartDoesIt)
{
    bases(kOldCalc);
    Reg_Save(15, "Menu1", "Основное меню");
    Reg_Save(15, "Menu2", "Банкетное меню");
    // The copy into "gr" fails after "gr" was added; the kinds fail after their table was made.
    ym::db::executeScript(calcPath, "CREATE TRIGGER no_copy BEFORE UPDATE ON Margin BEGIN SELECT RAISE(ABORT, 'x'); END;",
                          false);
    connectCalc();
    QString kinds = "menu_name";
    // An authorizer belongs to one connection, so it is set after connectCalc() on the connection
    // the upgrade uses. It keeps a pointer to kinds, which therefore has to live until the
    // authorizer is removed.
    sqlite3_set_authorizer(Base_Db()->handle(), denyInsertInto, &kinds);
    upgrade();
    sqlite3_set_authorizer(Base_Db()->handle(), nullptr, nullptr);
    // One box for the copy into "gr" and one for the menu kinds.
    EXPECT_EQ(dlg->boxes().size(), 2) << dlg->last().text.toStdString();
    // The new field is undone together with its failed copy. Left behind empty, it could pass for
    // a finished step at the next start.
    EXPECT_FALSE(fields("Margin").contains("gr"));
    EXPECT_FALSE(ym::db::Database::open(calcPath)->hasTable("menu_name"));
    EXPECT_TRUE(fields("Margin").contains("marg_r")); // the steps after them were done

    // The next start.
    ym::db::executeScript(calcPath, "DROP TRIGGER no_copy;", false);
    dlg->clear();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(scalar("SELECT group_concat(dishe || '=' || coalesce(gr, 'null'), ';') FROM Margin"), "Борщ=Супы;Щи=null");
    EXPECT_EQ(scalar("SELECT group_concat(menu_name, ';') FROM (SELECT * FROM menu_name ORDER BY id)"),
              "Основное меню;Банкетное меню");
}

TEST_F(Upgrade, BaseThatCannotBeWrittenIsNamedOnceInRussian)
{
    struct Case {
        const char* what;
        // Receives a second connection to the same file. The read-only case ignores it and
        // restricts the program's own connection, while the other case uses it to hold the write
        // lock.
        std::function<void(sqlite3*)> hold; // makes the base refuse writes
        const char* why;
    } cases[] = {
        {"read-only", [](sqlite3*) { Base_Db()->execute("PRAGMA query_only = 1"); }, "открыта только для чтения"},
        {"in use",
         [](sqlite3* other) { sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM dt104", nullptr, nullptr, nullptr); },
         "занята другой программой"},
    };
    // Keeps the wait for the locked base short; with a longer timeout the case would pass more
    // slowly, not differently.
    ym::db::setBusyTimeout(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conn_Reset();
        dlg->clear();
        // The files of the previous case are removed after Conn_Reset(), so that bases() builds
        // them anew.
        for (const char* f : {"db101.mdb", "db011.MDB", "bl_base.mdb"})
            QFile::remove(baseDir() + "/" + QString::fromUtf8(f));
        bases(kOldCalc);
        connectCalc();
        // Taken before the base is held, as the state to compare with afterwards.
        const QString before = dump();
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(calcPath.toUtf8().constData(), &other), SQLITE_OK);
        c.hold(other);
        Upgrade_Costing_Base();
        // Closing the connection rolls back its unfinished transaction and so releases the lock
        // before the dump below.
        sqlite3_close(other);
        // Several steps need to write, yet the refusal is reported once, naming the first change
        // that could not be made.
        ASSERT_EQ(dlg->boxes().size(), 1);
        const QString text = dlg->last().text;
        EXPECT_TRUE(text.startsWith("Не удалось обновить структуру базы калькуляций: добавить поле «Code_Dish» в "
                                    "таблицу «Menu».\rБаза данных «" + calcPath + "» " + QString::fromUtf8(c.why)))
            << text.toStdString();
        EXPECT_TRUE(text.contains("\rПрограмма продолжит работу с базой как она есть.\rРабота_с_БД_Новая\rUpdate_Base\r"));
        EXPECT_EQ(dump(), before);
    }
    // The timeout is set without naming a connection, so the 50 ms would otherwise carry over to
    // later tests.
    ym::db::setBusyTimeout(3000);
}

} // namespace
