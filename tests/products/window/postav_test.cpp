#include "products/window/window_fixture.h"

#include "core/ui/mdimain.h"
#include "platform/settings/settings.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup.h"
#include "products/ui/frmpostavshiki.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Suppliers : public prodtest::ProdBases {
protected:
    void TearDown() override
    {
        w.reset();
        ProdBases::TearDown();
    }
    frmPostavshiki& open()
    {
        w = std::make_unique<frmPostavshiki>();
        w->Form_Load();
        w->show();
        QApplication::setActiveWindow(w.get());
        return *w;
    }
    ym::ui::Grid* grid() const { return w->findChild<ym::ui::Grid*>("sgrPostav"); }
    QStringList names() const
    {
        QStringList out;
        for (int r = 1; r <= grid()->rows(); ++r)
            out << grid()->cellText(r, "colName") + "|" + grid()->cellText(r, "colComm");
        return out;
    }
    // Chooses a popup item over the selected row, or below the rows when none is selected.
    void choose(int item)
    {
        popups.queueChoice(item);
        prodtest::rightClick(grid(), grid()->selectedRow());
    }

    ym::ui::ScriptedPopups popups;
    std::unique_ptr<frmPostavshiki> w;
};

TEST_F(Suppliers, ListsAddsAndDeletesTheRowItFound)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Поставщики");
    EXPECT_EQ(names(), (QStringList{"Продснаб|бакалея", "Овощебаза|"}));
    EXPECT_FALSE(grid()->columnVisible("colID"));
    EXPECT_EQ(grid()->columnHeader("colName"), "Название");
    EXPECT_EQ(grid()->columnOrder("colName"), 1); // no order stored: the name comes first
    EXPECT_EQ(grid()->columnOrder("colComm"), 2);

    // Nothing selected: "&Удалить" is greyed and the menu key opens nothing.
    grid()->setSelected(0);
    popups.queueDismiss();
    prodtest::rightClick(grid(), 0);
    EXPECT_FALSE(popups.last().items[1].enabled);
    const int shown = int(popups.shown().size());
    grid()->table()->setFocus();
    QTest::keyClick(grid()->table(), Qt::Key_Menu);
    EXPECT_EQ(popups.shown().size(), shown);

    choose(1);
    QApplication::processEvents(); // the new row is selected after the mouse release
    ASSERT_EQ(grid()->rows(), 3);
    EXPECT_EQ(grid()->selectedRow(), 3);
    EXPECT_EQ(grid()->cellValue(3, "colID").toInt(), 3);
    // Deleted at once by the ID the base gave it; No first leaves it.
    dlg->queueAnswer(ym::ui::vbNo);
    choose(2);
    EXPECT_EQ(dlg->last().text, "Удалить поставщика ''?");
    EXPECT_EQ(dlg->last().title, "Поставщики");
    EXPECT_EQ(Postav_List().size(), 3);
    dlg->queueAnswer(ym::ui::vbYes);
    choose(2);
    EXPECT_EQ(grid()->rows(), 2);
    EXPECT_EQ(Postav_List().size(), 2);

    // A supplier that price rows name is kept.
    grid()->setSelected(1, 1);
    dlg->clear();
    choose(2);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Поставщика 'Продснаб' удалить нельзя: его называют 2 строк цен"));
    EXPECT_EQ(Postav_List().size(), 2);

    // Gone from the base meanwhile: nothing else is deleted, the grid is read again.
    calc("INSERT INTO dt101 (ID, l1) VALUES (5, 'Мясной двор');");
    w->Load_Data();
    calc("DELETE FROM dt101 WHERE ID = 5;");
    grid()->setSelected(3, 1);
    dlg->queueAnswer(ym::ui::vbYes);
    choose(2);
    EXPECT_EQ(names(), (QStringList{"Продснаб|бакалея", "Овощебаза|"}));
}

TEST_F(Suppliers, AnEmptyTableStillAddsAndTheCommandOpensIt)
{
    calc("DELETE FROM dt102; DELETE FROM dt101;");
    ym::settings::SaveSetting(Reg_App_Name, "Поставщики", "Col1Order", "2");
    ym::settings::SaveSetting(Reg_App_Name, "Поставщики", "Col2Order", "1");
    open();
    EXPECT_EQ(grid()->columnOrder("colComm"), 1); // the stored order
    EXPECT_EQ(grid()->rows(), 0);
    choose(1);
    EXPECT_EQ(names(), QStringList{"|"});
    w.reset();

    Clear_Commands();
    Register_frmPostavshiki();
    mdiMain frame;
    frame.show();
    EXPECT_EQ(frame.Command_Action("Поставщики")->shortcut(), QKeySequence(Qt::Key_F3));
    ASSERT_TRUE(frame.Run_Command("Поставщики"));
    QApplication::processEvents();
    QMdiSubWindow* sub = frame.Sub_Window_Of("Поставщики");
    ASSERT_NE(sub, nullptr);
    sub->setGeometry(20, 30, 500, 300);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(frame.Run_Command("Поставщики"));
    QApplication::processEvents();
    EXPECT_EQ(frame.Sub_Window_Of("Поставщики")->geometry(), QRect(20, 30, 500, 300));
    Clear_Commands();
}

} // namespace
