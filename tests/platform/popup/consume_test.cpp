#include "platform/ui/grid.h"
#include "platform/ui/tree.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ym::ui;

namespace {
void typeInto(QWidget* w, const QString& ch)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, ch, Qt::NoModifier);
}
} // namespace

// A handler that takes a key keeps it from the view: no keyboard search or move of its own
// beside the window's type-ahead.
TEST(ConsumeKey, TheTreeDoesNotSeeAKeyItsHandlerTook)
{
    Tree t;
    t.resize(300, 200);
    Tree::Node first = t.addRoot("a", "Борщ");
    t.addRoot("b", "Винегрет");
    t.addRoot("c", "Гуляш");
    t.show();
    t.select(first);

    typeInto(t.widget(), "г");
    EXPECT_EQ(Tree::key(t.selected()), "c"); // Qt's own search runs when nobody takes the key

    bool take = true;
    QObject::connect(&t, &Tree::keyDown, &t, [&](QKeyEvent*) {
        if (take)
            t.consumeKey();
    });
    t.select(first);
    typeInto(t.widget(), "в");
    QTest::keyClick(t.widget(), Qt::Key_Down);
    EXPECT_EQ(t.selected(), first);

    take = false; // a later key the handler leaves reaches the tree
    QTest::keyClick(t.widget(), Qt::Key_Down);
    EXPECT_EQ(Tree::key(t.selected()), "b");
}

TEST(ConsumeKey, TheGridDoesNotSeeAKeyItsHandlerTook)
{
    Grid g;
    g.resize(300, 200);
    g.addColumn("name", "Название");
    for (const char* n : {"Борщ", "Винегрет"})
        g.setCell(g.addRow(), 1, n);
    g.setEditable(true);
    g.show();
    g.setSelected(1, 1);
    QSignalSpy edits(&g, &Grid::editRequested);
    QObject::connect(&g, &Grid::keyDown, &g, [&](QKeyEvent*) { g.consumeKey(); });

    typeInto(g.table(), "в");
    QTest::keyClick(g.table(), Qt::Key_Down);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(g.selectedRow(), 1);
}
