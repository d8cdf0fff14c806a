/*
 * Drives the menu window through real key and mouse events and compares what its trees, boxes and
 * messages show with the program-wide composition behind them. A test opens the window through
 * open(), or as a child of an mdiMain frame, and puts dishes in with add(), which writes to the
 * composition and then rebuilds the tree. keys() reads the tree and lines() the composition, so
 * that a button is checked on both sides. The answer to a question is queued in dlg before the
 * action that asks it. The composition, the menu names and the command table are global, so the
 * frame tests clear the commands before and after themselves.
 */
#include "menu_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/ui/mdimain.h"
#include "menu/ui/frmmenu.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/ui/listview.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using menutest::MenuWindow;
using ym::ui::Tree;

namespace {

// Types text into a widget one character at a time (Cyrillic included).
void type(QWidget* w, const QString& text)
{
    // The letter travels as the event's text under Key_unknown, because QTest::keyClicks derives a
    // key code from the Latin-1 form of each character and Cyrillic has none.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

TEST_F(MenuWindow, OpensWithItsControlsOutletsRecipeBasesAndAnEmptyComposition)
{
    auto f = open();
    EXPECT_EQ(f->windowTitle(), "Меню");
    // The controls are looked up by object name, as click() does too, so renaming one in the
    // window breaks the tests even where the member keeps its name.
    for (const char* name : {"lblDate", "dtpDate", "lblReal", "cboReal", "cmdReadMenu", "cboMenu", "cBaseCalc", "lblBl",
                             "trvBl", "LblBuff", "lblOut", "txtOut", "lMarg", "tMarg", "lMargR", "tMargR", "cmdAdd",
                             "cmdDel", "lblMenu", "tsMenu", "trvMenu", "cUp", "cDown", "lProds"})
        EXPECT_NE(f->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(f->dtpDate->date(), QDate(2026, 3, 15));
    EXPECT_EQ(f->cboReal->count(), 3);
    EXPECT_EQ(f->cboReal->currentText(), "Столовая № 1");
    EXPECT_TRUE(f->cboReal->isEnabled());
    EXPECT_EQ(f->tsMenu->tabText(0), "Меню");
    EXPECT_EQ(f->tsMenu->tabText(1), "Продукты");

    // The menus as bare nodes, one per kind, the first selected.
    EXPECT_EQ(keys(f->trvMenu), (QStringList{"mmn0001", "mmn0002", "mmn0003"}));
    EXPECT_EQ(Tree::text(f->trvMenu->node(2)), "Обед");
    EXPECT_EQ(f->trvMenu->selected(), f->trvMenu->node(1));
    EXPECT_EQ(Menu_List.UBound(2), 3);
    // A bound of 1 does not mean one dish: the composition keeps its first element even when
    // nothing is composed, with a Count() of 0.
    EXPECT_EQ(Menu_Sostav.UBound(), 1);

    // The main base selected and open with its collections; the school base beside it.
    Tree* bl = f->trvBl;
    ASSERT_EQ(bl->rootCount(), 2);
    EXPECT_EQ(Tree::key(bl->root(1)), "mbl0001");
    EXPECT_EQ(bl->selected(), bl->root(1));
    EXPECT_TRUE(Tree::expanded(bl->root(1)));
    // Collections of the second base carry its file name at the end of the key. Both bases have a
    // collection 00010001, and without the ending the two nodes would share the key bbl00010001.
    EXPECT_EQ(keys(bl, "bbl"), (QStringList{"bbl00010001", "bbl00010002", "bbl00010003", "bbl00010004", "bbl00010005",
                                            "bbl00010001_school_2026.mdb", "bbl00010002_school_2026.mdb"}));
    EXPECT_EQ(Tree::text(bl->root(2)), "school_2026.mdb");
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // The date cannot be typed into something that is no date.
    f->dtpDate->setFocus();
    // Read day first, these digits are 31 February 2026, which does not exist. Whatever the editor
    // makes of them, the date must be a valid one after Tab leaves the field.
    QTest::keyClicks(f->dtpDate, "31022026");
    QTest::keyClick(f->dtpDate, Qt::Key_Tab);
    EXPECT_TRUE(f->dtpDate->date().isValid());
}

TEST_F(MenuWindow, CollectionsOfTheDemoAndSchoolBasesOpenOnFirstSelection)
{
    auto f = open();
    Tree* bl = f->trvBl;
    QTreeWidget* view = bl->widget();
    // The rectangle of a node is in viewport coordinates, so the node is scrolled into view first;
    // otherwise the click could land outside the visible part. A node under a closed parent has no
    // rectangle at all, which is why the branches are opened before their children are clicked.
    auto clickNode = [&](const QString& key) {
        Tree::Node n = bl->node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        view->scrollToItem(n);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(n).center());
    };
    clickNode("bbl00010001");
    Tree::Node first = bl->node("bbl00010001");
    ASSERT_EQ(Tree::childCount(first), 7);
    EXPECT_EQ(Tree::text(Tree::child(first, 1)), "Борщ с капустой и картофелем     [250/10]");
    EXPECT_EQ(Tree::text(Tree::child(first, 7)), "Щи из свежей капусты с картофелем     [250/10]");
    // The click lists the dishes without opening the branch, so the test opens it itself before
    // clicking a dish inside.
    EXPECT_FALSE(Tree::expanded(first));
    bl->setExpanded(first, true);
    clickNode("blu00010001");
    Tree::Node borsch = bl->node("blu00010001");
    ASSERT_GT(Tree::childCount(borsch), 3);
    EXPECT_EQ(Tree::key(Tree::child(borsch, 1)), "pro000100010001_");
    EXPECT_TRUE(Tree::text(Tree::child(borsch, 1)).contains("     ["));

    bl->setExpanded(bl->root(2), true);
    clickNode("bbl00010001_school_2026.mdb");
    Tree::Node school = bl->node("bbl00010001_school_2026.mdb");
    ASSERT_EQ(Tree::childCount(school), 2);
    EXPECT_EQ(Tree::key(Tree::child(school, 2)), "blu00010002_school_2026.mdb");
    EXPECT_EQ(Tree::text(Tree::child(school, 2)), "Щи из свежей капусты с картофелем     [250]");
    // The school base, the second root of the tree, is reached through element 2 of the connection
    // table.
    EXPECT_TRUE(Conn_Table()[2].Path.endsWith("dop_bb/school_2026.mdb"));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(MenuWindow, RemovingADishRenumbersTheLaterOnesAndFreesTheOutlet)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Борщ с капустой и картофелем", "bl_first", 2);
    add(*f, "Чай с сахаром", "bl_drink", 1);
    add(*f, "Картофельное пюре", "bl_garn", 2);
    // A dish key is "blu", four digits of the menu and four of the dish ID. IDs run through all
    // menus in the order of adding: the tea, added third to menu 1, is blu00010003, and the purée,
    // added fourth to menu 2, is blu00020004.
    EXPECT_EQ(keys(f->trvMenu, "blu"), (QStringList{"blu00010001", "blu00010003", "blu00020002", "blu00020004"}));
    EXPECT_FALSE(f->cboReal->isEnabled());
    const QString tea = Tree::text(f->trvMenu->node("blu00010003"));
    EXPECT_TRUE(tea.startsWith("Чай с сахаром [")) << tea.toStdString();

    select(f->trvMenu, "blu00020002");
    click(*f, "cmdDel");
    // With ID 2 gone the later dishes move down by one, whichever menu they are in: the tea goes
    // from 3 to 2 and the purée from 4 to 3. Their tree keys change with them, so a key read
    // before a removal may name another dish after it.
    EXPECT_EQ(lines(1), (QStringList{"1 Омлет натуральный 0 ", "2 Чай с сахаром 0 "}));
    EXPECT_EQ(lines(2), (QStringList{"3 Картофельное пюре 0 "}));
    EXPECT_EQ(keys(f->trvMenu, "blu"), (QStringList{"blu00010001", "blu00010002", "blu00020003"}));
    EXPECT_EQ(Tree::text(f->trvMenu->node("blu00010002")), tea); // its own product lines still
    EXPECT_EQ(f->trvMenu->selected(), nullptr);

    // The dishes left lie in the first menu: the outlet stays locked until the last one goes.
    select(f->trvMenu, "blu00010001");
    click(*f, "cmdDel");
    // The same key again, but another dish: the tea has moved from ID 2 to 1. Once it is removed
    // as well, the purée takes ID 1 and is found as blu00020001.
    select(f->trvMenu, "blu00010001");
    click(*f, "cmdDel");
    EXPECT_FALSE(f->cboReal->isEnabled()); // the second menu still holds a dish
    select(f->trvMenu, "blu00020001");
    click(*f, "cmdDel");
    EXPECT_TRUE(f->cboReal->isEnabled());
    EXPECT_EQ(Menu_Sostav.UBound(), 1);
    EXPECT_EQ(Menu_Sostav(1).Count(), 0);

    // Nothing selected, a menu node: the Part's messages; an empty menu node: nothing.
    f->trvMenu->select(nullptr);
    click(*f, "cmdDel");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Нужно выбрать пункт меню для удаления");
    select(f->trvMenu, "mmn0001");
    click(*f, "cmdDel");
    EXPECT_EQ(dlg->boxes().size(), 1);
}

TEST_F(MenuWindow, MovedDishesKeepTheirMarkupsAndGroupsGoWhole)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1, 10);
    add(*f, "Чай с сахаром", "bl_drink", 1, 20);
    add(*f, "Сырники из творога", "bl_second", 1, 30);
    // Two dishes get a number and the third is left without one, so that lines() shows whether the
    // number and the markup travel with their dish.
    Menu_Rations(1).colBludo()->Item(1)->clsProds()->Num_Norm("2");
    Menu_Rations(1).colBludo()->Item(2)->clsProds()->Num_Norm("5");
    const QString omelet = Tree::text(f->trvMenu->node("blu00010001"));
    const QString tea = Tree::text(f->trvMenu->node("blu00010002"));

    select(f->trvMenu, "blu00010001");
    click(*f, "cDown");
    // A move changes the place in the list and leaves the IDs alone, so the order reads 2, 1, 3.
    // The keys therefore stay valid, and the moved dish is still the selected one.
    EXPECT_EQ(lines(1), (QStringList{"2 Чай с сахаром 20 5", "1 Омлет натуральный 10 2", "3 Сырники из творога 30 "}));
    EXPECT_EQ(Tree::key(f->trvMenu->selected()), "blu00010001");
    EXPECT_EQ(Tree::text(f->trvMenu->node("blu00010001")), omelet); // the same price as before
    EXPECT_EQ(Tree::text(f->trvMenu->node("blu00010002")), tea);
    // The groups follow their first dish: the drinks first now.
    EXPECT_EQ(keys(f->trvMenu, "smn"), (QStringList{"smn00010001", "smn00010002"}));
    // Group keys are numbered by position within the menu and not tied to a kind of dish:
    // smn00010001 names the drinks now that the tea comes first, and the second dishes become
    // smn00010002.
    EXPECT_EQ(Tree::text(f->trvMenu->node("smn00010001")), "Напитки");

    select(f->trvMenu, "blu00010002");
    click(*f, "cUp"); // already first: nothing, no message
    EXPECT_EQ(lines(1).first(), "2 Чай с сахаром 20 5");
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // The second dishes' group holds IDs 1 and 3 out of their order; it goes whole.
    select(f->trvMenu, "smn00010002");
    click(*f, "cmdDel");
    // Removing IDs 1 and 3 leaves the tea, renumbered from 2 to 1 with its markup 20 and number 5
    // intact. The numbering has to hold although the list order was 2, 1, 3.
    EXPECT_EQ(lines(1), (QStringList{"1 Чай с сахаром 20 5"}));
    // After a whole group goes, the selection passes to its menu node; after a single dish goes,
    // as in the test above, nothing is selected.
    EXPECT_EQ(Tree::key(f->trvMenu->selected()), "mmn0001");
    EXPECT_TRUE(Tree::text(f->trvMenu->node("blu00010001")).startsWith("Чай с сахаром"));

    // A menu with dishes cannot be removed; moving a menu node is refused.
    select(f->trvMenu, "mmn0001");
    click(*f, "cmdDel");
    click(*f, "cDown");
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->boxes()[0].text, "Удалить меню нельзя!");
    EXPECT_EQ(dlg->boxes()[1].text, "Изменять порядок можно только у рецептур!");
    EXPECT_EQ(lines(1).size(), 1);
}

TEST_F(MenuWindow, TwoMenusOfOneNameEachLoseTheirOwnDishes)
{
    // The names are replaced after SetUp has loaded them and before open(), because the window
    // builds its menus from them while loading. With two equal names only the menu number tells
    // the menus apart, so a removal that looked a menu up by name could hit the first one.
    Menu_Names = {QStringList{"(без названия)", "(без названия)"}, QStringList{"0", "0"}};
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Чай с сахаром", "bl_drink", 2);
    select(f->trvMenu, "blu00020002");
    click(*f, "cmdDel");
    EXPECT_TRUE(lines(2).isEmpty());
    EXPECT_EQ(lines(1).size(), 1);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(MenuWindow, ClearingAsksAndLeavesOneEmptyMenuPerKind)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 2);
    EXPECT_FALSE(f->cboReal->isEnabled()); // a dish in the second menu locks the outlet too
    dlg->queueAnswer(ym::ui::vbNo);
    // The handler is called directly, without a button. The answer No must leave the dish in the
    // second menu, and Yes must empty it.
    f->cmdClear_Click(true);
    EXPECT_EQ(lines(2).size(), 1);
    EXPECT_EQ(dlg->last().text, "Активное меню удалится,\rпродолжить?");
    EXPECT_EQ(dlg->last().title, "Разработка меню");

    dlg->queueAnswer(ym::ui::vbYes);
    f->cmdClear_Click(true);
    EXPECT_TRUE(lines(2).isEmpty());
    EXPECT_EQ(keys(f->trvMenu), (QStringList{"mmn0001", "mmn0002", "mmn0003"}));
    EXPECT_EQ(f->trvMenu->selected(), f->trvMenu->node(1));
    EXPECT_TRUE(f->cboReal->isEnabled());
}

TEST_F(MenuWindow, ExpandedBranchesSurviveARebuild)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Чай с сахаром", "bl_drink", 2);
    Tree::setExpanded(f->trvMenu->node("mmn0001"), true);
    Tree::setExpanded(f->trvMenu->node("smn00010001"), true);
    Tree::setExpanded(f->trvMenu->node("mmn0002"), true);
    // Opened and closed again, the branch must come back closed: the rebuild restores the last
    // state, not the fact that it was once open.
    Tree::setExpanded(f->trvMenu->node("mmn0002"), false);
    f->Generate_Tree_Menu();
    EXPECT_TRUE(Tree::expanded(f->trvMenu->node("mmn0001")));
    EXPECT_TRUE(Tree::expanded(f->trvMenu->node("smn00010001")));
    EXPECT_FALSE(Tree::expanded(f->trvMenu->node("mmn0002")));
    EXPECT_FALSE(Tree::expanded(f->trvMenu->node("blu00010001")));
    // Node numbers start at 1, so a key that is not in the tree gives -1.
    EXPECT_EQ(frmMenu::GetIndexByKey("mmn0001", f->trvMenu), 1);
    EXPECT_EQ(frmMenu::GetIndexByKey("mmn0009", f->trvMenu), -1);
    EXPECT_FALSE(f->ShowExpandByKey("blu00010001"));
}

TEST_F(MenuWindow, ClosingWithUnsavedDishesAsks)
{
    auto f = open();
    f->close(); // nothing composed: no question
    EXPECT_TRUE(dlg->boxes().isEmpty());
    // The second window is made before the assignment destroys the first, so for a moment both
    // exist.
    f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    dlg->queueAnswer(ym::ui::vbCancel);
    // QWidget::close() returns false when the window refuses to close, which is how Cancel shows
    // here.
    EXPECT_FALSE(f->close());
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Составленное меню не сохранено.\rСохранить меню?");
    EXPECT_EQ(dlg->last().buttons(), ym::ui::vbYesNoCancel);
    EXPECT_TRUE(f->isVisible());
    dlg->queueAnswer(ym::ui::vbNo);
    EXPECT_TRUE(f->close());
}

TEST_F(MenuWindow, TypingSearchesTheRecipeTreeAndTheTreeDoesNotSearchAgain)
{
    auto f = open();
    Tree* bl = f->trvBl;
    QTreeWidget* view = bl->widget();
    view->setFocus();
    // From the main root its collections are searched for the text anywhere in their names:
    // "Гарниры", where the tree's own search by first letters would have gone to "Напитки".
    type(view, "н");
    EXPECT_EQ(Tree::text(bl->selected()), "Гарниры");
    EXPECT_EQ(f->LblBuff->text(), "н");
    EXPECT_GT(Tree::childCount(bl->selected()), 0); // selected as by the user: its dishes listed
    EXPECT_FALSE(Tree::expanded(bl->selected()));

    // Backspace empties the text; the search then starts at the node itself.
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(f->LblBuff->text(), "");
    EXPECT_EQ(Tree::text(bl->selected()), "Гарниры");
    type(view, "ы");
    // The node's own name ends in "ы", so the search that starts at the node finds it at once and
    // the selection stays.
    EXPECT_EQ(Tree::text(bl->selected()), "Гарниры");
    // Up and Down go to the previous and next sibling holding the text, and only there.
    QTest::keyClick(view, Qt::Key_Up);
    // "Вторые" and "Первые" both hold "ы", so each press of Up moves on by one of them.
    EXPECT_EQ(Tree::text(bl->selected()), "Вторые блюда");
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(Tree::text(bl->selected()), "Первые блюда");
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(Tree::text(bl->selected()), "Вторые блюда");
    // Esc and Left empty the text; Enter goes to the yield box.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(f->SearchBuffer, "");
    type(view, "ги");
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(f->LblBuff->text(), "");
    QTest::keyClick(view, Qt::Key_Return);
    // A widget has focus only in an active window, which open() takes care of.
    EXPECT_TRUE(f->txtOut->hasFocus());
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(MenuWindow, OneWindowUnderF5KeepsItsPlacement)
{
    Clear_Commands();
    Register_frmMenu();
    auto* frame = new mdiMain();
    frame->resize(1200, 900);
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(frame->Menu->isEnabled());
    QTest::keyClick(frame, Qt::Key_F5);
    QMdiSubWindow* sub = frame->Sub_Window_Of("Menu");
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(qobject_cast<frmMenu*>(sub->widget()), nullptr);
    // Running the command a second time must find the window already open and add no other to the
    // area.
    frame->Run_Command("Menu");
    EXPECT_EQ(frame->mdiArea->subWindowList().size(), 1);
    // Moved and resized, then closed with Ctrl+F4: opened again where it was.
    sub->setGeometry(30, 40, 700, 500);
    auto* menu = qobject_cast<frmMenu*>(sub->widget());
    menu->trvBl->setFocus();
    QTest::keyClick(menu->trvBl->widget(), Qt::Key_F4, Qt::ControlModifier);
    // Closed child windows are destroyed by a deferred deletion, which does not run by itself here
    // as no event loop is turning. Without this call the closed window could still be found under
    // its command.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->Sub_Window_Of("Menu"), nullptr);
    const QString section = QStringLiteral("Меню");
    // Sizes and positions are stored at 15 units to the pixel: a width of 700 is kept as 10500 and
    // a left edge of 30 as 450.
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, section, "Width"), QString::number(700 * 15));
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, section, "Left"), QString::number(30 * 15));
    frame->Run_Command("Menu");
    sub = frame->Sub_Window_Of("Menu");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 700, 500));

    // Maximised, the sizes are kept too, those of the maximised window; it reopens maximised.
    sub->showMaximized();
    const QSize full = sub->size();
    // Were the maximised size the same as the earlier one, the checks of the stored sizes below
    // would prove nothing.
    ASSERT_NE(full, QSize(700, 500));
    frame->mdiArea->closeActiveSubWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, section, "WindowState"), "2");
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, section, "Width"), QString::number(full.width() * 15));
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, section, "Height"), QString::number(full.height() * 15));
    // Any stored state but "0" opens it maximised, a minimised one too.
    for (const char* state : {"2", "1"}) {
        // Each round writes the state anew, because closing the maximised window stores its own.
        ym::settings::SaveSetting(Reg_App_Name, section, "WindowState", state);
        frame->Run_Command("Menu");
        sub = frame->Sub_Window_Of("Menu");
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isMaximized()) << state;
        frame->mdiArea->closeActiveSubWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The last round closed a maximised window and so stored that state; "0" has to be written
    // before the command runs.
    ym::settings::SaveSetting(Reg_App_Name, section, "WindowState", "0");
    frame->Run_Command("Menu");
    EXPECT_FALSE(frame->Sub_Window_Of("Menu")->isMaximized());
    delete frame;
    Clear_Commands();
}

// Closing the frame asks about the unsaved menu before any other child closes: Cancel leaves
// every window open, No closes them all.
TEST_F(MenuWindow, ClosingTheFrameAsksFirstAndCancelLeavesEveryWindowOpen)
{
    Clear_Commands();
    Register_frmMenu();
    // A plain label stands in for another child window. Being opened first, it would be the first
    // to go if the frame closed its children in order before asking about the menu.
    Register_Window("base_prod", [] { return new QLabel(QStringLiteral("Продукты")); }); // opened first
    auto frame = std::make_unique<mdiMain>();
    frame->show();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(frame->Run_Command("base_prod"));
    ASSERT_TRUE(frame->Run_Command("Menu"));
    auto* menu = qobject_cast<frmMenu*>(frame->Window_Of("Menu"));
    ASSERT_NE(menu, nullptr);
    add(*menu, "Омлет натуральный", "bl_second", 1);

    dlg->queueAnswer(ym::ui::vbCancel);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Составленное меню не сохранено.\rСохранить меню?");
    // Carries out any pending deletions, so that a window closed in spite of Cancel would be
    // missing below and not merely waiting to be destroyed. The isHidden() check covers one that
    // was closed but kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* command : {"base_prod", "Menu"}) {
        ASSERT_NE(frame->Sub_Window_Of(command), nullptr) << command;
        EXPECT_FALSE(frame->Sub_Window_Of(command)->isHidden()) << command;
    }

    dlg->queueAnswer(ym::ui::vbNo);
    EXPECT_TRUE(frame->close());
    // One question for each attempt to close the frame: the first answered Cancel, the second No.
    EXPECT_EQ(dlg->boxes().size(), 2);
    frame.reset();
    Clear_Commands();
}

} // namespace
