/*
 * Exercises Grid through its public calls and through simulated header, key and focus input on the
 * QTableWidget it wraps. Most tests share a fixture that builds the same three columns, then add
 * rows and read the results back through the grid, the table or signal spies. Grid rows, columns
 * and order positions count from 1, while the Qt table and header sections count from 0, so the
 * two sides differ by one throughout. Bad arguments are checked by the number of the VbError they
 * raise.
 */
#include "platform/ui/grid.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using ym::ui::Grid;
using ym::ui::SortType;

namespace {

// Turns a VbError into its number so that a failing call can be compared in one line. 0 means
// nothing was thrown; an exception of another type passes through and fails the test.
int vbErr(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ym::VbError& e) {
        return e.number();
    }
    return 0;
}

// Three columns: "a" text, "n" numbers in "0.000", "t" hidden.
struct Grid3 : ::testing::Test {
    Grid g;
    void SetUp() override
    {
        g.resize(400, 200);
        g.addColumn("a", "Имя", 0, -1, 120);
        g.addColumn("n", "Число", 2, -1, 80, true, true, {}, true, "0.000");
        g.addColumn("t", "Скрыт", 0, -1, 60, false);
    }
};

} // namespace

TEST_F(Grid3, ColumnsByKeyIndexAndInsertBefore)
{
    EXPECT_EQ(g.columns(), 3);
    EXPECT_EQ(g.columnIndex("n"), 2);
    // An unknown key gives 0 here, but the same key raises error 9 when a column's property is
    // asked for, as with columnWidth below.
    EXPECT_EQ(g.columnIndex("нет"), 0);
    EXPECT_EQ(g.columnHeader("n"), "Число");
    EXPECT_TRUE(g.columnFixedWidth(2));
    // Section 1 is grid column 2, since Qt counts from 0.
    EXPECT_EQ(g.table()->horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);

    // A hidden column keeps its width for when it is shown again.
    EXPECT_FALSE(g.columnVisible("t"));
    EXPECT_EQ(g.columnWidth("t"), 60);
    g.setColumnVisible("t", true);
    EXPECT_EQ(g.table()->columnWidth(2), 60);

    // The new column takes index 2 from "n", which moves to 3 and keeps its format.
    EXPECT_EQ(g.addColumn("b", "Перед", 0, -1, 50, true, false, "n"), 2);
    EXPECT_EQ(g.columnKey(2), "b");
    EXPECT_EQ(g.columnIndex("n"), 3);
    EXPECT_EQ(g.columnFormat("n"), "0.000");

    EXPECT_EQ(vbErr([&] { g.addColumn("a"); }), 457);
    EXPECT_EQ(g.columns(), 4);
    EXPECT_EQ(vbErr([&] { g.columnWidth("нет"); }), 9);
    // With four columns the valid indices are 1 to 4, so both 5 and 0 fail.
    EXPECT_EQ(vbErr([&] { g.columnWidth(5); }), 9);
    EXPECT_EQ(vbErr([&] { g.columnWidth(0); }), 9);
}

TEST_F(Grid3, CellsShowNumbersInTheColumnFormatAndTextsAsTheyAre)
{
    g.setRows(2);
    g.setCell(1, "n", 2.5);
    g.setCell(1, "a", 2.5); // no format: the general number text
    g.setCell(2, "n", QStringLiteral("150/50"));
    g.setCell(2, "a", QStringLiteral("Итого"));
    g.setCellBold(2, "a", true);

    // The format is written with a point but shown with a comma, and the stored value stays the
    // number 2.5.
    EXPECT_EQ(g.cellText(1, "n"), "2,500");
    EXPECT_EQ(g.cellValue(1, "n").toDouble(), 2.5);
    EXPECT_EQ(g.cellText(1, 1), "2,5");
    EXPECT_EQ(g.cellText(2, "n"), "150/50");
    EXPECT_TRUE(g.cellBold(2, "a"));
    EXPECT_FALSE(g.cellBold(1, "a"));
    EXPECT_EQ(g.cellText(1, "t"), ""); // never set

    // A new format applies to cells already filled, because the text is made from the kept value.
    g.setColumnFormat("n", "0.0");
    EXPECT_EQ(g.cellText(1, "n"), "2,5");

    EXPECT_EQ(vbErr([&] { g.setCell(3, 1, 1); }), 9);
    EXPECT_EQ(vbErr([&] { g.cellText(0, 1); }), 9);

    // The rectangle is where the cell is drawn, in the grid's own coordinates.
    const QRect r = g.cellRect(1, "n");
    EXPECT_NEAR(r.width(), 80, 1); // less the grid line
    // Column "a", 120 wide, is drawn in front of "n".
    EXPECT_GT(r.left(), 100);
    EXPECT_TRUE(g.rect().contains(r.center()));

    EXPECT_EQ(g.addRow(), 3);
    // Removing row 1 moves the later rows up, so the text set in row 2 is then read from row 1.
    g.removeRow(1);
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.cellText(1, "a"), "Итого");
    // Clearing drops the rows and keeps the columns; passing true drops the columns as well.
    g.clear();
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.columns(), 3);
    g.clear(true);
    EXPECT_EQ(g.columns(), 0);
    EXPECT_EQ(g.columnIndex("a"), 0);
}

TEST_F(Grid3, ColumnOrderMovesAndReportsOnlyTheUsersChanges)
{
    QSignalSpy moved(&g, &Grid::columnOrderChanged);
    QSignalSpy widths(&g, &Grid::columnWidthChanged);

    g.setColumnOrder("t", 1);
    EXPECT_EQ(g.columnOrder("t"), 1);
    EXPECT_EQ(g.columnOrder("a"), 2);
    EXPECT_EQ(g.columnOrder("n"), 3);
    EXPECT_EQ(g.columnIndex("t"), 3); // indices stay as added
    g.setColumnWidth("a", 150);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(widths.count(), 0);

    // What the user does through the header is reported.
    auto* h = g.table()->horizontalHeader();
    // moveSection takes visual positions: the order is now t, a, n, so this brings "n" to the
    // front. resizeSection below takes a logical index, so 0 is still column "a", reported as
    // column 1.
    h->moveSection(2, 0);
    EXPECT_EQ(moved.count(), 1);
    h->resizeSection(0, 133);
    ASSERT_EQ(widths.count(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 1);
    EXPECT_EQ(widths[0][1].toInt(), 133);
    EXPECT_EQ(g.columnWidth("a"), 133);
    EXPECT_EQ(vbErr([&] { g.setColumnOrder("a", 4); }), 9);
}

TEST_F(Grid3, ADraggedWidthIsReportedOnceWhenTheDragEnds)
{
    g.show();
    QSignalSpy widths(&g, &Grid::columnWidthChanged);
    auto* h = g.table()->horizontalHeader();
    QWidget* vp = h->viewport();
    // One pixel inside the right edge of the first section, where the header takes a press as the
    // start of a resize.
    const int edge = h->sectionViewportPosition(0) + h->sectionSize(0) - 1;
    const int y = h->height() / 2;
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(edge, y));
    for (int dx = 5; dx <= 30; dx += 5) {
        // The event has to carry the held left button, since the header gives up a drag when a
        // move arrives with no button down.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + dx, y), vp->mapToGlobal(QPointF(edge + dx, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    EXPECT_EQ(widths.count(), 0);
    ASSERT_GT(g.table()->columnWidth(0), 120); // the drag did resize
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(edge + 30, y));
    ASSERT_EQ(widths.count(), 1);
    EXPECT_EQ(widths[0][0].toInt(), 1);
    EXPECT_EQ(widths[0][1].toInt(), g.table()->columnWidth(0));
}

TEST_F(Grid3, SortIsStableAndComparesByTheSortType)
{
    const QVariantList vals = {QStringLiteral("б"), 10, QStringLiteral("А"), 9, QStringLiteral("а"), 9.5};
    g.setRows(vals.size());
    for (int r = 1; r <= vals.size(); ++r) {
        g.setCell(r, "n", vals[r - 1]);
        // Column "a" records where each row started, so the order after a sort can be read from
        // it.
        g.setCell(r, "a", r); // the original row
    }
    auto originalRows = [&] {
        QList<int> out;
        for (int r = 1; r <= g.rows(); ++r)
            out << g.cellValue(r, "a").toInt();
        return out;
    };

    EXPECT_EQ(g.sortColumn(), 0);
    g.sort(); // no sort column: nothing moves
    EXPECT_EQ(originalRows(), (QList<int>{1, 2, 3, 4, 5, 6}));

    g.setSortColumn(2);
    g.sort(); // mixed: numbers by value first, then texts without case, equal ones in order
    // By value 9, 9.5 and 10 come from rows 4, 6 and 2; "А" and "а" compare equal and stay as 3,
    // 5; "б" from row 1 is last.
    EXPECT_EQ(originalRows(), (QList<int>{4, 6, 2, 3, 5, 1}));
    EXPECT_EQ(g.cellText(1, "n"), "9,000"); // the format goes with the value

    g.setSortOrder(Qt::DescendingOrder);
    g.sort();
    // Not the plain reverse of the ascending result: the equal texts of rows 3 and 5 keep their
    // order.
    EXPECT_EQ(originalRows(), (QList<int>{1, 3, 5, 2, 6, 4}));

    g.setSortOrder(Qt::AscendingOrder);
    g.setSortType(SortType::Text);
    g.sort(); // as texts: "10" < "9" < "9.5" < "А" < "а" < "б"
    EXPECT_EQ(originalRows(), (QList<int>{2, 4, 6, 3, 5, 1}));

    EXPECT_EQ(vbErr([&] { g.setSortColumn(4); }), 9);
    // The refused column leaves the earlier sort column in place.
    EXPECT_EQ(g.sortColumn(), 2);
}

TEST_F(Grid3, InPlaceEditingRequestsConfirmsAndCancels)
{
    g.setRows(2);
    QList<QString> events;
    bool refuse = false;
    // The answer goes back through the pointer before startEdit returns. The flag is captured by
    // reference, so changing it later in the test changes the answer.
    QObject::connect(&g, &Grid::editRequested, [&](int r, int c, bool* cancel) {
        events << QStringLiteral("start %1,%2").arg(r).arg(c);
        *cancel = refuse;
    });
    QObject::connect(&g, &Grid::editConfirmed, [&](int r, int c) { events << QStringLiteral("after %1,%2").arg(r).arg(c); });
    QObject::connect(&g, &Grid::editEnded, [&] { events << "end"; });

    // Not editable: keys and double-clicks ask nothing.
    g.setSelected(1, 1);
    QTest::keyClick(g.table(), Qt::Key_F2);
    EXPECT_TRUE(events.isEmpty());

    g.setEditable(true);
    QTest::keyClick(g.table(), Qt::Key_F2);
    EXPECT_TRUE(g.editing());
    // endEdit confirms before it reports the end, while cancelEdit below reports only the end.
    g.endEdit();
    EXPECT_EQ(events, (QList<QString>{"start 1,1", "after 1,1", "end"}));

    events.clear();
    g.setSelected(2, "n");
    QTest::keyClick(g.table(), Qt::Key_5); // a typed character starts an edit
    EXPECT_EQ(g.editRow(), 2);
    EXPECT_EQ(g.editCol(), 2);
    g.cancelEdit();
    EXPECT_EQ(events, (QList<QString>{"start 2,2", "end"}));
    EXPECT_EQ(g.cellText(2, "n"), ""); // the key went to no cell

    // Leaving the cell keeps the edit; clearing the grid drops it.
    events.clear();
    ASSERT_TRUE(g.startEdit(1, 1));
    g.setSelected(2, 1);
    EXPECT_EQ(events, (QList<QString>{"start 1,1", "after 1,1", "end"}));
    events.clear();
    ASSERT_TRUE(g.startEdit(1, 1));
    // No "after" event comes here, unlike the move to another cell above, which confirms the edit.
    g.clear();
    EXPECT_EQ(events, (QList<QString>{"start 1,1", "end"}));

    // A refused request leaves the grid out of edit mode.
    g.setRows(1);
    refuse = true;
    EXPECT_FALSE(g.startEdit(1, 1));
    EXPECT_FALSE(g.editing());
}

TEST_F(Grid3, SelectionIsReadFromTheSelectedCellOnly)
{
    g.setRows(3);
    EXPECT_EQ(g.selectedRow(), 0);
    QSignalSpy changed(&g, &Grid::selectionChanged);
    g.setSelected(3, "n");
    EXPECT_EQ(g.selectedRow(), 3);
    EXPECT_EQ(g.selectedCol(), 2);
    EXPECT_EQ(g.selectionCount(), 1);
    // Row and column change together, yet one signal is raised.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
    // Row 0 clears the selection.
    g.setSelected(0);
    EXPECT_EQ(g.selectedRow(), 0);
    EXPECT_EQ(g.selectionCount(), 0);
}

TEST_F(Grid3, TabLeavesTheGridAndArrowsMoveInside)
{
    // The form owns the grid and the line edit created below, so they are deleted with it.
    QWidget form;
    auto* grid = new Grid(&form);
    grid->addColumn("a", "Имя", 0, -1, 120);
    grid->addColumn("b", "Ещё", 0, -1, 120);
    for (int i = 0; i < 3; ++i)
        grid->addRow();
    // Created after the grid, so it comes next in the tab order.
    auto* after = new QLineEdit(&form);
    auto* lay = new QVBoxLayout(&form);
    lay->addWidget(grid);
    lay->addWidget(after);
    form.show();
    // Qt reports a focus widget only in the active window, and the Tab check below depends on it.
    QApplication::setActiveWindow(&form);
    auto* table = grid->findChild<QTableWidget*>();
    table->setFocus();
    table->setCurrentCell(0, 0);
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->currentColumn(), 1);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}
