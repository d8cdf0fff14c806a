/*
 * Drives ListView through its own calls, which count rows and columns from 1, and looks into the
 * QTreeWidget beneath, which counts both from 0. Each fixture test starts from the same four rows
 * and three columns. A row is named by its number, which a sort can change, or by its key, which
 * stays with it, so checks after a sort go from key to row. Calls that must fail run through
 * errorOf, which gives the error number to compare.
 */
#include "platform/ui/listview.h"
#include "platform/values/values.h"
#include "support/errors.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using ym::test::errorOf;
using ym::ui::ListView;

namespace {

// The stored dates of a period: text, menu name and a hidden sort key.
struct Dates : ::testing::Test {
    ListView lv;
    void SetUp() override
    {
        lv.resize(400, 300);
        lv.addColumn("date", "Дата", 90);
        lv.addColumn("menu", "Меню", 120);
        lv.addColumn("", "SortDate", 0);
        const char* rows[][3] = {
            {"04.12.2013", "Обед", "20131204"}, {"05.12.2013", "Обед", "20131205"},
            {"03.01.2014", "Ужин", "20140103"}, {"05.12.2013", "Ужин", "20131205"},
        };
        int n = 0;
        // addRow fills column 1 and returns the row number, which setText needs for columns 2 and
        // 3; the keys come out as r1 to r4.
        for (const auto& r : rows) {
            const int row = lv.addRow(QString("r%1").arg(++n), r[0]);
            lv.setText(row, 2, r[1]);
            lv.setText(row, 3, r[2]);
        }
    }
    QStringList keys() const
    {
        // Walks the rows from the top, so the result is their present order by key.
        QStringList k;
        for (int r = 1; r <= lv.rows(); ++r)
            k << lv.rowKey(r);
        return k;
    }
};

} // namespace

TEST_F(Dates, ColumnsRowKeysAndSubItems)
{
    EXPECT_EQ(lv.columns(), 3);
    EXPECT_EQ(lv.columnIndex("menu"), 2);
    // The third column was added with an empty key, yet looking up an empty key gives 0, not 3.
    EXPECT_EQ(lv.columnIndex(""), 0);
    EXPECT_EQ(lv.columnHeader(3), "SortDate");
    EXPECT_EQ(lv.columnWidth(1), 90);
    EXPECT_EQ(lv.columnWidth(3), 0);
    EXPECT_TRUE(lv.widget()->isColumnHidden(2)); // no width: not seen
    lv.setColumnWidth(3, 40);
    EXPECT_FALSE(lv.widget()->isColumnHidden(2));
    EXPECT_EQ(lv.widget()->header()->sectionSize(2), 40);

    EXPECT_EQ(lv.rows(), 4);
    EXPECT_EQ(lv.row("r3"), 3);
    EXPECT_EQ(lv.row("нет"), 0);
    EXPECT_EQ(lv.text(3), "03.01.2014");
    EXPECT_EQ(lv.text(3, 2), "Ужин");

    const struct {
        std::function<void()> call;
        int error;
    } failures[] = {
        {[&] { lv.addRow("r2", "повтор"); }, 35602},
        {[&] { lv.addColumn("date", "Ещё"); }, 35602},
        {[&] { lv.setColumnWidth(1, -5); }, 380}, // a layout too small for its columns
        {[&] { lv.text(5); }, ym::errSubscript},
        {[&] { lv.text(1, 4); }, ym::errSubscript},
        {[&] { lv.setText(0, 1, "x"); }, ym::errSubscript},
        {[&] { lv.setSortColumn(4); }, ym::errSubscript},
    };
    // A refused call must leave the list as it was: after the loop there are still 4 rows, and
    // column 1 is still 90 wide despite the -5.
    for (const auto& f : failures)
        EXPECT_EQ(errorOf(f.call), f.error);
    EXPECT_EQ(lv.rows(), 4);
    EXPECT_EQ(lv.columnWidth(1), 90);

    lv.clear();
    EXPECT_EQ(lv.rows(), 0);
    EXPECT_EQ(lv.columns(), 3);
    EXPECT_EQ(lv.addRow("r2", "снова"), 1); // keys are free again
}

TEST_F(Dates, NumbersAlignWhereTheirColumnSays)
{
    ListView portions;
    portions.addColumn("", "Блюдо/изделие", 200);
    portions.addColumn("", "Кол-во", 60, 2);
    const int r = portions.addRow("bl1_1", "Борщ");
    portions.setText(r, 2, "1,5");
    const QTreeWidgetItem* it = portions.widget()->topLevelItem(0);
    // Column 2 of the list is column 1 of the item. The first column was given no alignment and
    // comes out left.
    EXPECT_TRUE(Qt::Alignment(it->textAlignment(1)) & Qt::AlignRight);
    EXPECT_TRUE(Qt::Alignment(it->textAlignment(0)) & Qt::AlignLeft);
    EXPECT_EQ(portions.columnAlignment(2), 2);
}

TEST_F(Dates, SelectionOneOrMany)
{
    lv.show();
    EXPECT_EQ(lv.selectedRow(), 0);
    lv.setSelected(2, true);
    lv.setSelected(3, true); // a single selection moves
    EXPECT_FALSE(lv.selected(2));
    EXPECT_TRUE(lv.selected(3));
    EXPECT_EQ(lv.selectedRow(), 3);

    lv.setMultiSelect(true);
    lv.setSelected(1, true);
    EXPECT_TRUE(lv.selected(3));
    EXPECT_EQ(lv.selectedCount(), 2);
    lv.setSelected(3, false);
    EXPECT_EQ(lv.selectedCount(), 1);

    // The user adds a row with Ctrl and a click.
    QSignalSpy clicks(&lv, &ListView::itemClick);
    QTreeWidget* w = lv.widget();
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the tree widget.
    const QPoint row4 = w->visualItemRect(w->topLevelItem(3)).center();
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::ControlModifier, row4);
    EXPECT_TRUE(lv.selected(1));
    EXPECT_TRUE(lv.selected(4));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 4);
}

TEST_F(Dates, SortByAHiddenKeyKeepsEqualRowsKeysAndSelection)
{
    lv.setMultiSelect(true);
    lv.setSelected(2, true); // r2
    lv.setSelected(4, true); // r4
    // r2 and r4 share the key 20131205, so they show whether equal rows keep their order.
    // Reversing an ascending result would give r3, r4, r2, r1 and fail the first case.
    lv.setSortColumn(3);
    const struct {
        Qt::SortOrder order;
        QStringList keys;
    } cases[] = {
        {Qt::DescendingOrder, {"r3", "r2", "r4", "r1"}}, // latest first; r2 before r4 as added
        {Qt::AscendingOrder, {"r1", "r2", "r4", "r3"}},
    };
    for (const auto& c : cases) {
        lv.setSortOrder(c.order);
        lv.sort();
        EXPECT_EQ(keys(), c.keys);
        EXPECT_TRUE(lv.selected(lv.row("r2")));
        EXPECT_TRUE(lv.selected(lv.row("r4")));
        EXPECT_EQ(lv.selectedCount(), 2);
        EXPECT_EQ(lv.text(lv.row("r3"), 2), "Ужин");
    }

    // Text without regard to case.
    ListView names;
    names.addColumn("", "Имя");
    // Each text is also the row's key, so keys differing in case alone must both be accepted. By
    // character code the capitals would come first; with case ignored, "борщ" and "Борщ" are equal
    // and stay as added.
    for (const char* n : {"борщ", "Азу", "Борщ", "аджика"})
        names.addRow(n, n);
    names.setSortColumn(1);
    names.sort();
    QStringList sorted;
    for (int r = 1; r <= names.rows(); ++r)
        sorted << names.text(r);
    EXPECT_EQ(sorted, QStringList({"аджика", "Азу", "борщ", "Борщ"}));
}
