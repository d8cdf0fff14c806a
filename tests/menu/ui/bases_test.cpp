// The menu window and the bases: the "..." button's chooser and popup, and a window that is
// open but not active, each following a switch of the demo bases; a recipe base chosen meanwhile.
#include "menu_fixture.h"

#include "core/globals.h"
#include "core/options.h"
#include "core/ui/mdimain.h"
#include "menu/ui/frmmenu.h"
#include "platform/ui/popup.h"
#include "products/ui/fdopbases.h"
#include "model/composition.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ym::ui::vbCancel;
using ym::ui::vbNo;
using ym::ui::vbYes;

const QString kUnsaved = QStringLiteral("Составленное меню не сохранено.\rСохранить меню?");

class MenuBases : public menutest::MenuWindow {
protected:
    void SetUp() override
    {
        MenuWindow::SetUp();
        const QString dop = baseDir() + "/" + Path_DopCalc;
        QDir().mkpath(dop);
        for (const char* f : {"kafe.mdb", "stolovaya_2025.mdb"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(YM_DATA_DIR "/DB/dop_calc/") + f, dop + "/" + f));
        File_Calc = "db101.mdb";
        Clear_Commands();
        Register_frmMenu();
        Register_Bases_Commands();
        frame = std::make_unique<mdiMain>();
        Main_Form = frame.get();
        frame->resize(1200, 900);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        frame->Run_Command("Menu");
        menu = qobject_cast<frmMenu*>(frame->Window_Of("Menu"));
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        dlg->queueAnswer(vbNo); // a composition left unsaved is dropped
        frame.reset();
        Main_Form = nullptr;
        Clear_Commands();
        MenuWindow::TearDown();
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // What the window shows of the costing base: outlets, stored dates, kinds of the empty menus.
    QString shows() const
    {
        QStringList kinds;
        for (int i = 1; i <= menu->trvMenu->rootCount(); ++i)
            kinds << ym::ui::Tree::text(menu->trvMenu->root(i));
        return items(menu->cboReal).join(",") + " | " + items(menu->cboMenu).join(",") + " | " + kinds.join(",");
    }
    void rightClickDots() { QTest::mouseClick(menu->cBaseCalc, Qt::RightButton); }
    void addOmelette() { add(*menu, "Омлет натуральный", "bl_second", 1); }

    std::unique_ptr<mdiMain> frame;
    frmMenu* menu = nullptr;
    ym::ui::ScriptedPopups popups;
};

const QString kKafe = "Кафе «Уют» (зал),Летняя веранда | 16.12.2026 | Бизнес-ланч,Банкет";

TEST_F(MenuBases, TheDotsPopupSwitchesAfterTheUnsavedQuestion)
{
    const QString standard = shows();
    addOmelette();
    popups.queueChoice("mn2");
    dlg->queueAnswer(vbCancel);
    rightClickDots();
    ASSERT_EQ(popups.shown().size(), 1);
    QStringList shown;
    for (const auto& i : popups.last().items)
        shown << (i.checked ? "*" : "") + i.caption + " " + i.key;
    EXPECT_EQ(shown, (QStringList{"*&(Стандартная) mn1", "kafe.mdb mn2", "stolovaya_2025.mdb mn3"}));
    // Kept: the composition stays with the base it was costed in.
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, kUnsaved);
    EXPECT_EQ(File_Calc, "db101.mdb");
    EXPECT_EQ(lines(1), QStringList{"1 Омлет натуральный 0 "});

    popups.queueChoice("mn2");
    dlg->queueAnswer(vbNo);
    rightClickDots();
    EXPECT_EQ(dlg->boxes().size(), 2); // the question alone: the switch says nothing
    EXPECT_EQ(File_Calc, "dop_calc/kafe.mdb");
    EXPECT_EQ(Opt_Get(opt::dbWS), "dop_calc/kafe.mdb");
    EXPECT_EQ(shows(), kKafe);
    EXPECT_EQ(menu->cboReal->currentIndex(), 0);
    EXPECT_TRUE(lines(1).isEmpty());
    EXPECT_EQ(frame->windowTitle(), "Сметрия [dop_calc/kafe.mdb]");

    // Back to the standard base: nothing composed, no question; the next popup ticks it.
    popups.queueChoice("mn1");
    rightClickDots();
    EXPECT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(shows(), standard);
    EXPECT_EQ(Opt_Get(opt::dbWS, "deleted"), "deleted");
    EXPECT_TRUE(popups.last().items[1].checked);
}

TEST_F(MenuBases, TheDotsButtonHandsOverToTheChooserAndGetsTheWindowBack)
{
    addOmelette();
    dlg->queueAnswer(vbYes); // "После смены подключения ..."
    dlg->queueAnswer(vbNo);  // the unsaved dishes are dropped
    QTest::mouseClick(menu->cBaseCalc, Qt::LeftButton);
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->boxes()[0].text, "После смены подключения необходимо повторно составить текущее меню. Продолжить");
    auto* chooser = qobject_cast<fDopCalc*>(frame->Window_Of("calc_base"));
    ASSERT_NE(chooser, nullptr);
    QMdiSubWindow* sub = frame->Sub_Window_Of("Menu");
    EXPECT_TRUE(sub->isHidden());

    chooser->lBases->setCurrentRow(1);
    QTest::keyClick(chooser->lBases, Qt::Key_Return);
    // Asked once, at the click; then the switch's own box.
    ASSERT_EQ(dlg->boxes().size(), 3);
    EXPECT_EQ(dlg->last().text, "Установлено подключение к базе: dop_calc/kafe.mdb");
    EXPECT_FALSE(sub->isHidden());
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), sub);
    EXPECT_EQ(shows(), kKafe);
    EXPECT_TRUE(lines(1).isEmpty());
}

TEST_F(MenuBases, AMenuWindowThatIsNotActiveFollowsAndAsksFirst)
{
    addOmelette();
    frame->Run_Command("mDopBB"); // another window is active now
    frame->Run_Command("calc_base");
    auto* chooser = qobject_cast<fDopCalc*>(frame->Window_Of("calc_base"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->Hid_Menu());

    chooser->lBases->setCurrentRow(2);
    dlg->queueAnswer(vbCancel);
    QTest::keyClick(chooser->lBases, Qt::Key_Return);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, kUnsaved);
    EXPECT_EQ(File_Calc, "db101.mdb");
    EXPECT_EQ(lines(1), QStringList{"1 Омлет натуральный 0 "});
    EXPECT_EQ(frame->Window_Of("calc_base"), chooser); // the chooser waits for another choice

    dlg->queueAnswer(vbNo);
    QTest::keyClick(chooser->lBases, Qt::Key_Return);
    EXPECT_EQ(File_Calc, "dop_calc/stolovaya_2025.mdb");
    EXPECT_EQ(shows(), "Столовая № 1 (2025) | 15.12.2025 | Завтрак,Обед");
    EXPECT_TRUE(lines(1).isEmpty());
}

// A recipe base chosen while the window is open stays in use: the main root shows it, and its
// dishes are added from it.
TEST_F(MenuBases, ARecipeBaseChosenWithTheWindowOpenIsTheOneAddedFrom)
{
    frame->Run_Command("mDopBB");
    auto* chooser = qobject_cast<fDopBase*>(frame->Window_Of("mDopBB"));
    ASSERT_NE(chooser, nullptr);
    const auto found = chooser->lBases->findItems("school_2026.mdb", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    chooser->lBases->setCurrentItem(found.first());
    QTest::keyClick(chooser->lBases, Qt::Key_Return);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Установлено подключение к базе: dop_bb/school_2026.mdb");
    EXPECT_EQ(File_Bl, "dop_bb/school_2026.mdb");
    EXPECT_EQ(ym::ui::Tree::text(menu->trvBl->node("bbl00010002")), "Школьные завтраки");

    frame->Sub_Window_Of("Menu")->setFocus();
    chooseDish(*menu, "bbl00010002", "Запеканка из творога");
    select(menu->trvMenu, "mmn0001");
    click(*menu, "cmdAdd");
    ASSERT_EQ(Menu_Rations(1).colBludo()->Count(), 1);
    EXPECT_EQ(Menu_Rations(1).colBludo()->Item(1)->clsProds()->FullName(), "Запеканка из творога");
    ASSERT_GT(Menu_Sostav(1).Count(), 0); // read from the school base, which alone has the dish
    EXPECT_EQ(File_Bl, "dop_bb/school_2026.mdb");
}

} // namespace
