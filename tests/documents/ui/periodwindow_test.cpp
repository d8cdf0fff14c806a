// The menu for a period over the menu window itself: stored menus of three dates loaded run by
// run into the window, exported into one document, the window left with the last run.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "documents/ui/fsvodmenu.h"
#include "documents/menudoc.h"
#include "documents/ui/periodwindow.h"
#include "menu/storage.h"
#include "menu/ui/frmmenu.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

using namespace doctest;

namespace {

class PeriodWindow : public StoredMenusTest {
protected:
    void SetUp() override
    {
        StoredMenusTest::SetUp();
        // Stored: 05.12.2013 lunch and supper, 04.12.2013 lunch, for the first outlet.
        compose();
        Menu_Store(comp, 1, QDate(2013, 12, 5), 1);
        Menu_Store(comp, 2, QDate(2013, 12, 5), 1);
        Menu_Store(comp, 1, QDate(2013, 12, 4), 1);
        dlg->clear();
        menu = std::make_unique<frmMenu>();
        menu->Form_Load();
        svod.menuWindow = [this](qint32 outlet) { return Period_Menu_Window(menu.get(), outlet); };
        svod.Form_Load();
    }
    void TearDown() override
    {
        menu.reset();
        StoredMenusTest::TearDown();
    }
    void chooseAll()
    {
        for (int r = 1; r <= svod.lvDates->rows(); ++r)
            svod.lvDates->setSelected(r, true);
    }

    std::unique_ptr<frmMenu> menu;
    fSvodMenu svod;
};

} // namespace

TEST_F(PeriodWindow, ThreeStoredDatesIntoOneDocument)
{
    ASSERT_EQ(svod.lvDates->rows(), 3);
    chooseAll();
    svod.cForm->click();
    ASSERT_EQ(opened.size(), 1) << texts().join('|').toStdString();
    expectCells(readBook(opened[0]), {{"B10", "05.12.2013"},
                                      {"B11", "Обед"},
                                      {"B13", "Суп харчо"},
                                      {"B14", "Борщ \"Домашний\" = новый"},
                                      {"A15", "=\"3/3\""}, // loaded by collection: third of the lunch
                                      {"B16", "Вторые блюда"},
                                      {"B17", "Котлета с гарниром"},
                                      {"B18", "Ужин"},
                                      {"B20", "Чай"},
                                      {"B21", "04.12.2013"},
                                      {"B22", "Обед"}});
    // The menu window holds the last run, on its date, for the outlet; nothing asked.
    EXPECT_EQ(menu->dtpDate->date(), QDate(2013, 12, 4));
    EXPECT_EQ(menu->Comp().Menu_List.UBound(2), 1);
    EXPECT_EQ(menu->Comp().Menu_Rations(1).colBludo()->Count(), 4);
    EXPECT_FALSE(menu->Unsaved());
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
}

// Stored rows that cannot be read, on two dates: the rest is formed, and one box names them all.
TEST_F(PeriodWindow, UnreadableRowsOfEveryRunInOneBox)
{
    calc("UPDATE Menu SET Price = 'abc' WHERE ID IN (SELECT MIN(ID) FROM Menu GROUP BY Date, NameMenu);");
    chooseAll();
    svod.cForm->click();
    ASSERT_EQ(opened.size(), 1) << texts().join('|').toStdString();
    ASSERT_EQ(texts().size(), 1) << texts().join('|').toStdString();
    EXPECT_TRUE(texts()[0].startsWith("Не прочитаны строки сохранённого меню: 3. Они не загружены:\r05.12.2013, меню «Обед»"))
        << texts()[0].toStdString();
    EXPECT_TRUE(texts()[0].contains("\r04.12.2013, меню «Обед»"));
}

// A composition not saved is given up only after the menu window's question; an outlet its box
// no longer lists stops the forming.
TEST_F(PeriodWindow, AsksAndChecksTheOutlet)
{
    menu->Comp() = comp; // dishes the user added and did not save
    menu->Composition_Changed();
    dlg->queueAnswer(ym::ui::vbCancel);
    chooseAll();
    svod.cForm->click();
    EXPECT_EQ(texts(), QStringList({"Составленное меню не сохранено.\rСохранить меню?"}));
    EXPECT_TRUE(opened.isEmpty());

    dlg->clear();
    menu->cboReal->removeItem(0);
    svod.cForm->click();
    EXPECT_EQ(texts(), QStringList({"Изменены точки реализации!"}));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(Excel_App);
}

// What the menu window gives the document commands: its composition, selected node, date and
// outlet; a command on it writes the window's menus.
TEST_F(PeriodWindow, TheMenuWindowsStateForTheDocuments)
{
    menu->Show_Stored_Menus(QDate(2013, 12, 5), 1, {"Обед", "Ужин"});
    const Menu_Doc_Context c = menu->Doc_Context();
    EXPECT_EQ(&c.composition, &menu->Comp());
    EXPECT_EQ(c.selectedKey, "mmn0001");
    EXPECT_EQ(c.date, QDateTime(QDate(2013, 12, 5), QTime(0, 0)));
    EXPECT_EQ(c.outletId, 1);
    Preview_Select_Menu(c);
    ASSERT_EQ(opened.size(), 1);
    expectCells(readBook(opened[0]), {{"A5", "05.12.2013"}, {"B7", "Столовая №1"}, {"B11", "Суп харчо"}});
}
