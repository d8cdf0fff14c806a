/*
 * Runs the start of the program on small temporary bases, from loading the menu kinds to a
 * complete Main() with its main window. The Start tests pass the temporary folder through /DIR and
 * then inspect the globals that start-up fills: connection numbers, table references, user and
 * menu kinds. Those globals and Main_Form outlive a single start, so they are reset between
 * starts. Answers to message boxes are queued beforehand, because the boxes come up inside Main().
 */
#include "core/errbox.h"
#include "core/ui/qtentry.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "model/composition.h"
#include "startup_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

#include "core/ui/mdimain.h"

namespace {

using startup_test::kOldCalc;

class MenuNames : public startup_test::StartupTest {
protected:
    void load(const QString& rows)
    {
        // dt104 is there because connectCalc() opens connection 1 on that table; without it the
        // connection would not be made.
        bases("CREATE TABLE dt104 (ID INTEGER PRIMARY KEY);"
              "CREATE TABLE menu_name (id INTEGER PRIMARY KEY AUTOINCREMENT, menu_name TEXT COLLATE NOCASE, Nac REAL);" +
              rows);
        connectCalc();
        Tb_MenuName = "menu_name";
        Load_Menu_Names();
    }
};

TEST_F(MenuNames, EmptyTableGivesTheSingleKind)
{
    load("");
    // Names and markups are two parallel lists. With no rows they still hold one kind, so index 0
    // exists.
    EXPECT_EQ(Menu_Names, (QVector<QStringList>{{"Меню"}, {"0"}}));
}

TEST_F(MenuNames, RowsInTableOrderWithNullsFilled)
{
    load("INSERT INTO menu_name (menu_name, Nac) VALUES ('Обед', 12.5), (NULL, NULL), ('Завтрак', 0);");
    // 12.5 becomes "12,5"; a NULL markup becomes "0" and a NULL name gets a placeholder, which
    // keeps both lists equally long.
    EXPECT_EQ(Menu_Names, (QVector<QStringList>{{"Обед", "(без названия)", "Завтрак"}, {"12,5", "0", "0"}}));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

class Start : public startup_test::StartupTest {
protected:
    // Main_Form is a global pointer, so it is cleared after the delete; otherwise the next test
    // would find a dangling one.
    void TearDown() override
    {
        delete Main_Form;
        Main_Form = nullptr;
        Set_Second_Copy_Check({});
        StartupTest::TearDown();
    }
    bool start()
    {
        // Answers that no other copy runs, so the question about a second copy cannot use up a
        // queued answer.
        Set_Second_Copy_Check([] { return false; });
        return Main({"/DIR:" + tmp.path()});
    }
};

TEST_F(Start, WithoutUnitGroupsTableStartsQuietlyWithConnectionFourMissing)
{
    bases(kOldCalc);
    ASSERT_TRUE(start());
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    // -2 marks a connection that was not made; here the costing base has no unit groups table.
    EXPECT_EQ(Conn_Sklad, -2);
    EXPECT_EQ(Conn_Prod, 2);
    EXPECT_EQ(Path_Bases, tmp.path());
    EXPECT_EQ(Bl_Fields.size(), 28);
    EXPECT_EQ(Bl_Fields[27], "l27");
    EXPECT_TRUE(Flag_ShortName && Flag_Spis_Prod);
    EXPECT_EQ(User_ID, 1);
    EXPECT_EQ(User_Name, "Администратор системы");
    EXPECT_EQ(Menu_Names, (QVector<QStringList>{{"Меню"}, {"0"}}));
    EXPECT_EQ(Ref_Prod, "[" + tmp.path() + "/DB/db011.MDB].\"dt010\"");
    EXPECT_EQ(Units_Table.size(), 5);
    EXPECT_EQ(Menu_Sostav.UBound(), 1);
    EXPECT_EQ(Menu_Sostav(1).Count(), 0);
    // The base was created without this table, so the start itself has made it.
    EXPECT_EQ(ym::db::Database::open(calcPath)->fieldNames("menu_name").size(), 3);
    ASSERT_NE(Main_Form, nullptr);
    EXPECT_TRUE(Main_Form->isVisible());
    EXPECT_TRUE(Main_Form->isMaximized());
    EXPECT_EQ(Main_Form->windowTitle(), "Сметрия [db101.mdb]");
    ASSERT_NE(Status_Label(), nullptr);
    EXPECT_EQ(Status_Label()->text(), "Программа загружена и готова к работе.");
}

TEST_F(Start, WithUnitGroupsTableConnectionFourSharesTheCostingBase)
{
    bases(QString(kOldCalc) + "CREATE TABLE Группы_ЕдИ (ID INTEGER PRIMARY KEY);");
    ASSERT_TRUE(start());
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(Conn_Sklad, 4);
    ASSERT_EQ(Conn_Table().size(), 4);
    // The table counts from 0, so entry 3 is connection 4 and entry 0 is connection 1.
    EXPECT_EQ(Conn_Table()[3].Path, Conn_Table()[0].Path);
}

TEST_F(Start, ProductTableSettingNamingNoTable)
{
    bases(kOldCalc);
    Reg_Save(3, "tbProd", "нет_такой");
    dlg->queueAnswer(ym::ui::vbYes);
    ASSERT_TRUE(start());
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Запрашиваемая таблица не существует!"));
    EXPECT_EQ(Conn_Prod, -2);
    EXPECT_EQ(Conn_Sklad, -2);
}

TEST_F(Start, CostingBaseThatIsNoDatabase)
{
    bases(kOldCalc);
    // A text file, and an empty one (which SQLite alone would take for an empty base).
    for (const QByteArray& content : {QByteArray("not a database at all, just text\n"), QByteArray()}) {
        SCOPED_TRACE(content.isEmpty() ? "empty file" : "text file");
        // Both rounds, and the two starts within a round, use the same global connection table, so
        // it is reset before each start.
        Conn_Reset();
        dlg->clear();
        {
            // The inner block closes the file, so its content is on disk before the start reads
            // it.
            QFile f(calcPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        // No at the connection box ends the program.
        dlg->queueAnswer(ym::ui::vbNo);
        // The fixture's end handler throws ProgramEnded where the program would end, which brings
        // control back to the test.
        EXPECT_THROW(start(), ProgramEnded);
        ASSERT_FALSE(dlg->boxes().isEmpty());
        EXPECT_EQ(dlg->boxes().first().title, "Ошибка подключения");

        // Yes goes on without the costing base: the start reaches its end without a crash, and the
        // base is named once, not again for connection 4 nor by the steps that need it.
        Conn_Reset();
        dlg->clear();
        dlg->queueAnswer(ym::ui::vbYes);
        EXPECT_TRUE(start());
        ASSERT_EQ(dlg->boxes().size(), 1);
        EXPECT_EQ(dlg->last().title, "Ошибка подключения");
        EXPECT_TRUE(dlg->last().text.contains("Файл «" + calcPath + "» не является базой данных."))
            << dlg->last().text.toStdString();
        EXPECT_EQ(Menu_Names, (QVector<QStringList>{{"Меню"}, {"0"}}));
        // For the empty file this means 0 bytes: opening it must not turn it into a new database.
        EXPECT_EQ(QFileInfo(calcPath).size(), content.size()); // nothing written into it
        // The next round creates its own main window, and TearDown() would delete just the last
        // one.
        delete Main_Form;
        Main_Form = nullptr;
    }
}

} // namespace
