// The window "Сводная ведомость по меню" driven offscreen by its control names.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "documents/ui/fsvodmenu.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace doctest;

namespace {

// Drives the window through its controls against stored menus of two outlets. SetUp stores the
// rows, plugs in a fake menu window and only then loads the form, so the list already holds outlet
// 1's dates when a test starts. Pressing the form button goes through menuWindow to the fake,
// whose loads, together with outlets and opened, show what was formed.
class SvodMenu : public StoredMenusTest {
protected:
    void SetUp() override
    {
        StoredMenusTest::SetUp();
        store(1, "05.12.2013", "Обед");
        store(1, "05.12.2013", "Ужин");
        store(1, "04.12.2013", "Обед");
        store(2, "01.12.2013", "Обед");
        // Rebuilds the composition from scratch on each load, so dishes of an earlier run don't
        // carry over. Menus count from 1 but names from 0, hence m - 1.
        target.load = [this](const QStringList& names) {
            comp = Composition();
            menus(names);
            for (int m = 1; m <= names.size(); ++m)
                add(m, names[m - 1] == "Ужин" ? "Чай" : "Суп харчо", "bl_first");
            target.comp = comp;
        };
        w.menuWindow = [this](qint32 outlet) {
            outlets << outlet;
            return &target;
        };
        w.Form_Load();
        w.show();
    }
    QStringList rows() const
    {
        QStringList out;
        for (int r = 1; r <= w.lvDates->rows(); ++r)
            out << w.lvDates->text(r, 1) + ' ' + w.lvDates->text(r, 2);
        return out;
    }

    fSvodMenu w;
    FakeMenuWindow target;
    QList<qint32> outlets;
};

} // namespace

TEST_F(SvodMenu, ListsTheDatesOfTheOutletChosen)
{
    EXPECT_EQ(w.windowTitle(), "Сводная ведомость по меню");
    ASSERT_EQ(w.findChild<QComboBox*>("cReal"), w.cReal);
    ASSERT_EQ(w.findChild<ym::ui::ListView*>("lvDates"), w.lvDates);
    EXPECT_EQ(w.cReal->count(), 2);
    EXPECT_EQ(w.cReal->toolTip(), "Для кого составляется меню");
    EXPECT_EQ(rows(), QStringList({"05.12.2013 Обед", "05.12.2013 Ужин", "04.12.2013 Обед"}));
    EXPECT_EQ(w.lvDates->columnHeader(1), "Дата");
    EXPECT_EQ(w.lvDates->columnHeader(2), "Меню");
    // The tree widget counts columns from 0 and the list view from 1, so both halves speak of the
    // same third column.
    EXPECT_TRUE(w.lvDates->widget()->isColumnHidden(2) || w.lvDates->columnWidth(3) == 0);
    // Choosing the other outlet lists its dates.
    w.cReal->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it.
    emit w.cReal->activated(1);
    EXPECT_EQ(rows(), QStringList({"01.12.2013 Обед"}));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// Two runs into one document; Enter presses "Сформировать".
TEST_F(SvodMenu, FormsTheChosenRows)
{
    for (int r = 1; r <= 3; ++r)
        w.lvDates->setSelected(r, true);
    QTest::mouseClick(w.findChild<QPushButton*>("cForm"), Qt::LeftButton);
    // One request for the menu window serves both runs.
    EXPECT_EQ(outlets, QList<qint32>({1}));
    EXPECT_EQ(target.loads, QStringList({"05.12.2013 1 Обед,Ужин", "04.12.2013 1 Обед"}));
    ASSERT_EQ(opened.size(), 1);
    // The first run takes rows 10 to 16: its date, then title, category and dish for each of two
    // menus. The second date therefore lands in row 17.
    expectCells(readBook(opened[0]), {{"B10", "05.12.2013"}, {"B14", "Ужин"}, {"B17", "04.12.2013"}});

    opened.clear();
    // Leaves row 2 alone selected, the supper of 05.12.2013.
    w.lvDates->setSelected(1, false);
    w.lvDates->setSelected(3, false);
    w.activateWindow();
    w.lvDates->widget()->setFocus();
    QTest::keyClick(w.lvDates->widget(), Qt::Key_Return);
    EXPECT_EQ(target.loads.last(), "05.12.2013 1 Ужин");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// Nothing chosen, nothing stored: each says so and nothing is formed.
TEST_F(SvodMenu, NothingChosen)
{
    w.cForm->click();
    EXPECT_EQ(texts(), QStringList({"Не выбраны даты для формирования!"}));
    calc("DELETE FROM Menu");
    // The list must be read again after the delete; the empty list then gives its own message, not
    // the one about choosing dates.
    w.Load_Dates();
    w.cForm->click();
    EXPECT_EQ(texts().last(), "Для этой точки реализации нет сохранённых меню");
    EXPECT_TRUE(target.loads.isEmpty());
    EXPECT_FALSE(Excel_App);
}
