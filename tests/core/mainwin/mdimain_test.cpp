/*
 * Runs the main frame by its commands and checks the windows, captions and message boxes that
 * result. A command name ties everything together: it is the object name of the menu action, the
 * key under which a window factory or an action is registered, and the key for finding the open
 * window. Tests register a factory, start the command by menu action, shortcut or Run_Command, and
 * look at the MDI area. Registrations are global, so the fixture clears them before and after each
 * test. The tests at the end take the about box on its own, without a frame.
 */
#include "core/errbox.h"
#include "core/ui/qtentry.h"
#include "core/excelhelp.h"
#include "core/ui/frmabout2.h"
#include "core/ui/frmfeat.h"
#include "core/globals.h"
#include "core/ui/mdimain.h"
#include "platform/shell/shell.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "support/settings_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A child window that can refuse to close, as the menu window will when it must ask.
class Child : public QLineEdit {
public:
    // refuse points to a flag of the test and is not owned. It is read at each attempt to close,
    // so a test can change the answer while the window is open; null means the window closes.
    // Being a line edit, the child takes focus and key presses like a real input window.
    explicit Child(bool* refuse = nullptr) : m_refuse(refuse) {}

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (m_refuse && *m_refuse)
            e->ignore();
        else
            e->accept();
    }

private:
    bool* m_refuse;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both lines come before the frame is built: it must start without leftover registrations,
        // and its caption takes File_Calc at construction.
        Clear_Commands();
        File_Calc = QStringLiteral("db101.mdb");
        frame = new mdiMain();
        frame->show();
        // Shortcuts work only in the active window.
        QApplication::setActiveWindow(frame);
    }
    void TearDown() override
    {
        // The frame goes first, while the store and the scripted dialogs still exist. The
        // factories hold a pointer to this fixture, so they must be dropped before it is gone.
        delete frame;
        Clear_Commands();
    }
    // Registers a child window for command; made counts the windows the factory made.
    void registerChild(const QString& command, bool* refuse = nullptr)
    {
        Register_Window(command, [this, command, refuse] {
            // Runs when the frame needs a new window, not at registration, so the count shows
            // whether an open window was reused.
            ++made[command];
            auto* w = new Child(refuse);
            w->setObjectName(command + QStringLiteral("_window"));
            return w;
        });
    }

    TempSettings settings;
    ym::ui::ScriptedDialogs dlg;
    mdiMain* frame = nullptr;
    QMap<QString, int> made;
};

TEST_F(MainWindowTest, CommandTableCaptionsShortcutsAndHiddenItems)
{
    // A name may also serve as a menu: mDopBase and mRedTemp are items of their parent menu and
    // hold items themselves, so the frame must find the action of a submenu as well. Hidden
    // commands still have an action in their menu.
    struct Row {
        const char* menu;
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        bool visible;
    };
    const Row rows[] = {
        {"base", "base_prod", "&Продукты", Qt::Key_F2, true},
        {"base", "Поставщики", "Постав&щики", Qt::Key_F3, true},
        {"base", "Prod_Svod", "&Сводная ведомость продуктов", {}, true},
        {"base", "base_client", "&Клиенты", {}, false},
        {"base", "nakl", "&Накладные", {}, false},
        {"base", "mDopBase", "Дополнительные базы", {}, true},
        {"mDopBase", "mDopBB", "Блюд", {}, true},
        {"mDopBase", "mDopProd", "Продуктов", {}, true},
        {"mDopBase", "calc_base", "Калькуляций", {}, true},
        {"deistv", "Menu", "&Меню", Qt::Key_F5, true},
        {"deistv", "mnuCalcMini", "Предварительная &сметрия", {}, true},
        {"deistv", "post", "&Поставка", {}, false},
        {"otch", "menu_svod", "&Меню за период", {}, true},
        {"Feat", "Feat_Sys", "&Настройки", Qt::Key_F6, true},
        {"Feat", "Menu_Rename", "Варианты меню", {}, true},
        {"Feat", "real", "Точки реализации", {}, true},
        {"Feat", "Rename_Menu", "Варианты меню_старое", {}, false},
        {"mService", "mRedTemp", "Редактирование шаблонов", {}, true},
        {"mRedTemp", "mEditCalc", "Калькуляционная карта", {}, true},
        {"mRedTemp", "mEditMenu", "Меню", {}, true},
        {"mRedTemp", "naryad", "Наряд на закупку", {}, true},
        {"help", "about", "&О программе", {}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QAction* a = frame->Command_Action(QString::fromUtf8(r.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QString::fromUtf8(r.name));
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
        EXPECT_EQ(a->shortcut(), r.shortcut);
        EXPECT_EQ(a->isVisible(), r.visible);
        auto* menu = frame->findChild<QMenu*>(QString::fromUtf8(r.menu));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(a));
    }
    QStringList bar;
    for (QAction* a : frame->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&Базы", "&Действия", "&Отчеты", "&Настройки", "Сервис", "С&правка"}));
}

TEST_F(MainWindowTest, CommandsWithoutAWindowStayDisabledUntilOneIsRegistered)
{
    EXPECT_FALSE(frame->Menu->isEnabled());
    // A command without a window is refused with false, not with an error.
    EXPECT_FALSE(frame->Run_Command(QStringLiteral("Menu")));
    EXPECT_TRUE(frame->Feat_Sys->isEnabled());
    EXPECT_TRUE(frame->about->isEnabled());

    registerChild(QStringLiteral("Menu"));
    QString opened;
    Register_Action(QStringLiteral("mEditCalc"), [&] { opened = QStringLiteral("calc"); });
    // The frame was built before the registration, so it has to enable the item in answer to it.
    EXPECT_TRUE(frame->Menu->isEnabled());
    frame->mEditCalc->trigger(); // a registration replaces the template editor
    EXPECT_EQ(opened, "calc");
    EXPECT_EQ(frame->mdiArea->subWindowList().size(), 0); // an action opens no window
}

TEST_F(MainWindowTest, AWindowThatFailsToLoadIsReported)
{
    // The return type is spelled out because the body raises and returns nothing. Qt does not
    // support exceptions passing through its signal handling, so the frame must catch this one
    // before trigger() returns; the box then lists the text, the class, the command and the code.
    Register_Window(QStringLiteral("real"), []() -> QWidget* { ym::raise(3078, QStringLiteral("Нет таблицы")); });
    frame->real->trigger();
    ASSERT_EQ(dlg.boxes().size(), 1);
    EXPECT_EQ(dlg.last().text, "Ошибка выполнения функции: Нет таблицы\rmdiMain\rreal\rКод: 3078");
    EXPECT_TRUE(frame->mdiArea->subWindowList().isEmpty());

    // A failure of any other kind is reported too and ends nothing.
    struct Case {
        std::function<void()> fail;
        const char* text;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Ошибка выполнения функции: Недостаточно памяти для выполнения операции\rmdiMain\rProd_Svod\rКод: 7"},
        {[] { throw std::out_of_range("vector::_M_range_check"); }, "Ошибка выполнения функции: Внутренняя ошибка\rmdiMain\rProd_Svod\rКод: 51"},
        {[] { throw 5; }, "Ошибка выполнения функции: Внутренняя ошибка\rmdiMain\rProd_Svod\rКод: 51"},
    };
    for (const Case& c : cases) {
        // Registering the same command again replaces the row before, and clearing the dialogs
        // keeps the count at one box per row.
        Register_Action(QStringLiteral("Prod_Svod"), c.fail);
        dlg.clear();
        frame->Prod_Svod->trigger();
        ASSERT_EQ(dlg.boxes().size(), 1);
        EXPECT_EQ(dlg.last().text, QString::fromUtf8(c.text));
    }
}

TEST_F(MainWindowTest, TemplateCommandsEditTheirTemplates)
{
    QTemporaryDir out;
    Path_Bases = QStringLiteral(YM_DATA_DIR);
    Path_Shablon = QStringLiteral("Шаблоны");
    ASSERT_TRUE(QFile::exists(Template_Path("calc.xltx"))) << "build the target ym_templates first";
    // Sends the output to a temporary folder that disappears with the test.
    ym::excel::setOutputFolder(out.path());
    QStringList opened;
    // Stands in for opening the file in the system: it notes the name and reports success, so no
    // outside program starts.
    ym::shell::setOpener([&](const QString& path) {
        opened << QFileInfo(path).fileName();
        return true;
    });
    for (QAction* a : {frame->mEditCalc, frame->mEditMenu, frame->naryad}) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    // Both settings outlast the test, while the opener refers to the local list and the folder is
    // about to be deleted, so they are put back here.
    ym::shell::setOpener({});
    ym::excel::setOutputFolder({});
    EXPECT_EQ(opened, (QStringList{"calc.xltx", "menucalc.xltx", "naryad.xltx"}));
    EXPECT_TRUE(dlg.boxes().isEmpty());
}

TEST_F(MainWindowTest, ShortcutsOpenOneInstanceWhileAnyChildIsActive)
{
    registerChild(QStringLiteral("Menu"));
    registerChild(QStringLiteral("base_prod"));

    QTest::keyClick(frame->mdiArea, Qt::Key_F5);
    // The second press must find the open window, so the factory has run once.
    QTest::keyClick(frame->mdiArea, Qt::Key_F5);
    EXPECT_EQ(made["Menu"], 1);
    ASSERT_EQ(frame->mdiArea->subWindowList().size(), 1);
    QWidget* menu = frame->Window_Of(QStringLiteral("Menu"));
    ASSERT_NE(menu, nullptr);

    // F2 pressed inside the menu window opens the product window in front of it.
    menu->setFocus();
    // The key goes to the line edit inside the child, and the shortcut of the frame must still
    // catch it.
    QTest::keyClick(menu, Qt::Key_F2);
    EXPECT_EQ(made["base_prod"], 1);
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), frame->Sub_Window_Of(QStringLiteral("base_prod")));

    // F5 again brings the one menu window back to the front.
    QTest::keyClick(frame->Window_Of(QStringLiteral("base_prod")), Qt::Key_F5);
    EXPECT_EQ(made["Menu"], 1);
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), frame->Sub_Window_Of(QStringLiteral("Menu")));

    // A closed window is made anew by its next command.
    frame->Sub_Window_Of(QStringLiteral("Menu"))->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out. Without
    // this call the old window could still be found and the next F5 would not need a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->Window_Of(QStringLiteral("Menu")), nullptr);
    QTest::keyClick(frame->mdiArea, Qt::Key_F5);
    EXPECT_EQ(made["Menu"], 2);

    // F6: the settings dialog, once, as a child window.
    QTest::keyClick(frame->mdiArea, Qt::Key_F6);
    QTest::keyClick(frame->mdiArea, Qt::Key_F6);
    EXPECT_EQ(frame->findChildren<frmFeat*>().size(), 1);
    // The parent is the MDI frame around the dialog, which shows that it was opened as a child and
    // not as a window of its own.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(frame->Window_Of(QStringLiteral("Feat_Sys"))->parentWidget()), nullptr);
}

TEST_F(MainWindowTest, CaptionShowsTheCostingBaseFile)
{
    EXPECT_EQ(frame->windowTitle(), "Сметрия [db101.mdb]");
    File_Calc = QStringLiteral("dop_calc/зима_2026.mdb");
    // Changing the global does not touch the caption by itself. The name is shown as stored,
    // folder included.
    frame->Update_Cap();
    EXPECT_EQ(frame->windowTitle(), "Сметрия [dop_calc/зима_2026.mdb]");
}

TEST_F(MainWindowTest, StatusLineIsTheFramesLabel)
{
    // Show_Mess takes no frame, so it reaches the screen through this shared label.
    EXPECT_EQ(Status_Label(), frame->lblMEss);
    Show_Mess(QStringLiteral("Программа загружена и готова к работе."));
    EXPECT_EQ(frame->lblMEss->text(), "Программа загружена и готова к работе.");
}

TEST_F(MainWindowTest, ClosingTheFrameClosesItsChildrenUnlessOneRefuses)
{
    bool refuse = true;
    // Passed by address, so setting the variable to false later makes the same window give way.
    registerChild(QStringLiteral("Menu"), &refuse);
    registerChild(QStringLiteral("base_prod"));
    frame->Run_Command(QStringLiteral("Menu"));
    frame->Run_Command(QStringLiteral("base_prod"));
    frame->Run_Command(QStringLiteral("about"));

    // One refusal stops the whole closing: the frame stays visible, and so does the window that
    // refused.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->Sub_Window_Of(QStringLiteral("Menu"))->isHidden());

    refuse = false;
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    // A closed child may still be listed until its deletion is carried out, so the loop asks
    // whether it is hidden and not whether the list is empty.
    for (QMdiSubWindow* sub : frame->mdiArea->subWindowList())
        EXPECT_TRUE(sub->isHidden());
    EXPECT_TRUE(dlg.boxes().isEmpty()); // nothing is asked
}

TEST_F(MainWindowTest, ImageListsHoldTheNumbersTheTreesUse)
{
    for (int n : {22, 23, 24, 27, 28})
        EXPECT_FALSE(frame->imlMainV.Image(n).isNull()) << n;
    // A number outside the list gives a null image instead of an error.
    EXPECT_TRUE(frame->imlMainV.Image(-1).isNull());
    EXPECT_FALSE(frame->imlMain.Numbers().isEmpty());
}

TEST_F(MainWindowTest, AboutBoxIsOneTopLevelWindow)
{
    frame->Run_Command(QStringLiteral("about"));
    frmAbout2* box = frame->About_Box();
    ASSERT_NE(box, nullptr);
    frame->about->trigger();
    // The same pointer after the second call proves that the open box was reused. It is a
    // top-level window, so the MDI area stays empty.
    EXPECT_EQ(frame->About_Box(), box);
    EXPECT_TRUE(box->isWindow());
    EXPECT_TRUE(frame->mdiArea->subWindowList().isEmpty());
}

TEST(AboutBox, VersionText)
{
    // Each part is read as a number: 0018 becomes 18 and 00 becomes 0, while the zeros at the end
    // of 0200 stay.
    const QPair<const char*, const char*> cases[] = {
        {"2.00.0018", "Версия 2.0.18"}, {"2.0.18", "Версия 2.0.18"}, {"10.01.0200", "Версия 10.1.200"}};
    for (const auto& [version, text] : cases)
        EXPECT_EQ(Version_Text(QString::fromUtf8(version)), QString::fromUtf8(text)) << version;

    frmAbout2 box(nullptr, QStringLiteral("2.00.0018"), 7);
    EXPECT_EQ(box.windowTitle(), "О программе");
    EXPECT_EQ(box.lblVersion->text(), "Версия 2.0.18");
    EXPECT_EQ(box.lblSbor->text(), "Сборка 7");
    // Without arguments the box takes the version of the program itself.
    frmAbout2 built;
    EXPECT_EQ(built.lblVersion->text(), Version_Text(Program_Version()));
}

TEST(AboutBox, CreditsCycleTakes795Ticks)
{
    frmAbout2 box;
    // Stops the box's own timer, so the text moves by the calls below alone.
    box.timText.stop();
    EXPECT_EQ(box.Text_Top(), 2640);
    EXPECT_TRUE(box.lblMain->text().contains("SQLite"));
    QList<int> resets;
    int previous = box.Text_Top();
    // Each tick lifts the text by 5. The first takes it from 2640 to 2635, which already counts as
    // a start; 794 ticks later it stands at 2635 - 3970 = -1335, and the next one, tick 796, jumps
    // back to 2635. Three times 795 ticks therefore show three starts.
    for (int tick = 1; tick <= 3 * 795; ++tick) {
        box.Tick();
        if (box.Text_Top() == 2635)
            resets << tick;
        else
            ASSERT_EQ(box.Text_Top(), previous - 5) << tick;
        previous = box.Text_Top();
    }
    EXPECT_EQ(resets, (QList<int>{1, 796, 1591}));
}

TEST(AboutBox, EnterAndEscClose)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        auto* box = new frmAbout2;
        // Becomes null when the box is deleted, which makes the deletion visible without touching
        // freed memory.
        QPointer<frmAbout2> alive(box);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        QApplication::setActiveWindow(box);
        // Sent to the label, so the key has to travel up to the dialog to close it.
        QTest::keyClick(box->lblMain, key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << key;
        // Frees the box if it failed to close; after a proper close the pointer is null and this
        // does nothing.
        delete alive.data();
    }
}

} // namespace
