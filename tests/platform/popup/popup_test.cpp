/*
 * Checks Popup, a flat list of items numbered from 1 whose submenus are made by items naming a
 * parent's position. A shown popup gets its answer in one of two ways: from a ScriptedPopups,
 * which supplies a queued choice and records what was shown, or from a real QMenu, which a timer
 * callback works while showAt waits. Either way showAt returns the chosen position, or 0, and a
 * choice is also reported by the clicked signal. The last test adds onContextPopup, which turns
 * mouse and key events on a control into a request at a point.
 */
#include "platform/ui/popup.h"
#include "platform/ui/tree.h"
#include "platform/values/values.h"
#include "support/errors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ym::ui;

using ym::test::errorOf;

namespace {

// A popup shaped like the composed-menu tree's: headers with submenus, separators, keys under
// submenus, greyed items.
struct MenuPopup : ::testing::Test {
    Popup p;
    void SetUp() override
    {
        // The fourth argument is the parent's position, 0 for the top level, so a header has to be
        // added before its items. The seventh tells whether the item is enabled and the eighth is
        // its key.
        p.addItem("&Сохранить", "Сохранить меню в базу");                     // 1
        p.addItem("&Экспорт меню", "Экспорт меню");                            // 2
        p.addItem("&Excel", "в Excel", 0, 2);                                  // 3
        p.addItem("&Word", "в Word", 0, 2, -1, false, false);                  // 4
        p.addItem("&в один бланк", {}, 0, 2, -1, false, true, "exp_one_file"); // 5
        p.addItem("-");                                                        // 6
        const int all = p.addItem("Экспорт &всей калькуляции", {}, 0, 0, -1, false, true, "CalcAll"); // 7
        // Items 8 and 9 name the same parent, 7, in two ways: looked up by key here, and by the
        // number addItem returned on the next line.
        p.addItem("&Excel", {}, 0, p.indexOf("CalcAll"), -1, false, true, "CalcAllExcel");            // 8
        p.addItem("&в папку", {}, 0, all, -1, false, true, "CalcAllInFld");                          // 9
        p.addItem("Корректировка цены", {}, 0, 0, -1, false, false, "CorPrice");                      // 10
    }
};

} // namespace

TEST_F(MenuPopup, ItemsByPositionWithSeparatorsAndKeysAcrossSubmenus)
{
    EXPECT_EQ(p.count(), 10);
    EXPECT_EQ(p.indexOf("exp_one_file"), 5);
    EXPECT_EQ(p.indexOf("CalcAllInFld"), 9); // the separator counts
    EXPECT_EQ(p.indexOf("нет"), 0);
    EXPECT_EQ(p.indexOf(""), 0); // keyless items are not found by an empty key
    EXPECT_EQ(p.key(8), "CalcAllExcel");
    EXPECT_EQ(p.caption(3), "&Excel");
    EXPECT_EQ(p.item(9).parent, 7);
    EXPECT_TRUE(p.item(6).isSeparator());
    EXPECT_TRUE(p.hasChildren(2));
    EXPECT_FALSE(p.hasChildren(3));

    // Positions run from 1 to 10, so both 0 and 11 are errors. The two refused addItem calls must
    // add nothing, which the count after them confirms.
    EXPECT_EQ(errorOf([&] { p.item(11); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { p.setEnabled(0, true); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { p.addItem("x", {}, 0, 11); }), ym::errSubscript); // no such parent
    EXPECT_EQ(errorOf([&] { p.addItem("x", {}, 0, 6); }), ym::errSubscript);  // under a separator
    EXPECT_EQ(p.count(), 10);

    p.clear();
    EXPECT_EQ(p.count(), 0);
    EXPECT_EQ(p.addItem("&(Стандартная)", {}, 1, 0, -1, false, true, "mn1"), 1);
}

TEST_F(MenuPopup, EnabledAndTickedByPositionDecideWhatCanBeChosen)
{
    p.setEnabled(10, true);
    p.setChecked(1, true);
    EXPECT_TRUE(p.enabled(10));
    EXPECT_TRUE(p.checked(1));
    EXPECT_FALSE(p.checked(3));

    // Item 8 stays enabled itself; it can't be chosen because its parent, 7, is greyed. Positions
    // 0 and 11 give false here, where item and setEnabled raise an error.
    p.setEnabled(7, false); // a greyed header closes its submenu
    const struct {
        int index;
        bool choosable;
    } cases[] = {
        {1, true}, {2, false} /* opens a submenu */, {3, true}, {4, false} /* greyed */,
        {6, false} /* separator */, {8, false} /* under a greyed header */, {10, true},
        {0, false}, {11, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.choosable(c.index), c.choosable) << c.index;
}

TEST_F(MenuPopup, AScriptedChoiceReachesTheClickHandlerOnlyWhereTheUserCouldClick)
{
    QWidget owner;
    owner.resize(200, 200);
    owner.move(40, 30);
    owner.show();
    // showAt takes a point in the owner's coordinates, so (10, 20) must reach the chooser as that
    // point mapped to the screen.
    p.setOwner(&owner);
    ScriptedPopups chooser;
    QSignalSpy clicks(&p, &Popup::clicked);

    chooser.queueChoice(5);
    EXPECT_EQ(p.showAt(QPoint(10, 20)), 5);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 5);
    EXPECT_EQ(chooser.last().owner, &owner);
    EXPECT_EQ(chooser.last().screenPos, owner.mapToGlobal(QPoint(10, 20)));
    EXPECT_EQ(chooser.last().items.size(), 10);

    // By key; a greyed item, a submenu header, a separator and a dismissal give no click.
    const struct {
        std::function<void()> queue;
        int clicked;
    } cases[] = {
        {[&] { chooser.queueChoice("CalcAllInFld"); }, 9},
        {[&] { chooser.queueChoice("CorPrice"); }, 0},
        {[&] { chooser.queueChoice(2); }, 0},
        {[&] { chooser.queueChoice(6); }, 0},
        {[&] { chooser.queueDismiss(); }, 0},
        {[] {}, 0}, // nothing queued
    };
    for (const auto& c : cases) {
        // The spy is emptied for each case, so its count speaks of this one showing.
        clicks.clear();
        c.queue();
        EXPECT_EQ(p.showAt(QPoint()), c.clicked);
        EXPECT_EQ(clicks.count(), c.clicked ? 1 : 0);
    }

    // What was shown is kept as it was then.
    p.setEnabled(10, true);
    // The third showing was the one that queued "CorPrice", and items[9] is item 10 counted from
    // 0. It was greyed then, and enabling it in the popup now must not change the record.
    EXPECT_FALSE(chooser.shown()[2].items[9].enabled);

    // Without an owner the point is one of the screen.
    Popup free;
    free.addItem("a");
    chooser.queueChoice(1);
    EXPECT_EQ(free.showAtScreen(QPoint(300, 400)), 1);
    EXPECT_EQ(chooser.last().screenPos, QPoint(300, 400));
}

TEST_F(MenuPopup, TheClickHandlerMayDeleteThePopup)
{
    ScriptedPopups chooser;
    auto* heap = new Popup;
    heap->addItem("a");
    // The popup is gone by the time clicked returns, while showAt is still running. showAt must
    // therefore not touch the popup's members after the signal, and the 1 it returns can't be read
    // from them. The handler does the only delete.
    QObject::connect(heap, &Popup::clicked, heap, [heap](int) { delete heap; });
    chooser.queueChoice(1);
    EXPECT_EQ(heap->showAt(QPoint()), 1);
}

TEST_F(MenuPopup, TheQMenuHasASubmenuPerHeaderAndReportsTheChosenIndex)
{
    QWidget owner;
    owner.resize(300, 300);
    owner.show();
    p.setOwner(&owner);
    p.setChecked(1, true);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    // The source is asked by image number: 3 gives the red icon, any other number an empty one.
    // Item 11 is added with image 3.
    p.setImageSource([&](int n) { return n == 3 ? QIcon(red) : QIcon(); });
    p.addItem("С картинкой", {}, 0, 0, 3); // 11
    QSignalSpy clicks(&p, &Popup::clicked);

    struct Seen {
        QStringList top;
        QStringList under2;
        // Each flag starts as the opposite of what is expected, so an item that is never met in
        // the menu fails its check.
        bool wordEnabled = true, corPriceEnabled = true, firstChecked = false, iconShown = false;
        QString help;
    } seen;
    // Runs from the event loop inside showAt, when the menu is already open. A failed ASSERT_NE
    // leaves only this lambda, not the test.
    auto inspectAndChoose = [&](const QString& caption) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            seen.top << (a->isSeparator() ? QString("-") : a->text());
            if (a->text() == "&Сохранить")
                seen.firstChecked = a->isChecked();
            if (a->text() == "Корректировка цены")
                seen.corPriceEnabled = a->isEnabled();
            if (a->text() == "С картинкой")
                seen.iconShown = !a->icon().isNull();
            if (a->text() == "&Экспорт меню" && a->menu()) {
                seen.help = a->toolTip();
                for (QAction* s : a->menu()->actions()) {
                    seen.under2 << s->text();
                    if (s->text() == "&Word")
                        seen.wordEnabled = s->isEnabled();
                    if (s->text() == caption)
                        s->trigger();
                }
            }
        }
        // Triggering an action from code does not close a QMenu, so the menu is closed by hand;
        // otherwise showAt would go on waiting.
        menu->close();
    };
    // Has to be set before showAt, which does not return while the menu is open; the zero timer
    // fires once its event loop runs.
    QTimer::singleShot(0, &owner, [&] { inspectAndChoose("&в один бланк"); });
    EXPECT_EQ(p.showAt(QPoint(5, 5)), 5);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 5);
    EXPECT_EQ(seen.top, QStringList({"&Сохранить", "&Экспорт меню", "-", "Экспорт &всей калькуляции",
                                     "Корректировка цены", "С картинкой"}));
    EXPECT_EQ(seen.under2, QStringList({"&Excel", "&Word", "&в один бланк"}));
    EXPECT_FALSE(seen.wordEnabled);
    EXPECT_FALSE(seen.corPriceEnabled);
    EXPECT_TRUE(seen.firstChecked);
    EXPECT_TRUE(seen.iconShown);
    EXPECT_EQ(seen.help, "Экспорт меню");

    // Esc dismisses: no click.
    clicks.clear();
    QTimer::singleShot(0, &owner, [] {
        if (QWidget* m = QApplication::activePopupWidget())
            QTest::keyClick(m, Qt::Key_Escape);
    });
    EXPECT_EQ(p.showAt(QPoint(5, 5)), 0);
    EXPECT_EQ(clicks.count(), 0);
}

namespace {
// Counts the context-menu events that reach it from its children.
struct Parent : QWidget {
    int menus = 0;
    // Qt passes a context-menu event that a child ignores on to its parent, so a count of 0 means
    // the controls kept theirs.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        ++menus;
        e->accept();
    }
};
} // namespace

TEST(ContextPopup, RightReleaseAndTheMenuKeyAskForThePopupAndNothingElseShowsOne)
{
    Parent form;
    form.resize(400, 300);
    auto* tree = new Tree(&form);
    tree->setGeometry(50, 40, 200, 200);
    tree->addRoot("a", "Первый");
    auto* button = new QPushButton("...", &form);
    button->setGeometry(300, 40, 40, 30);
    form.show();

    QList<QPair<QWidget*, QPoint>> asked;
    onContextPopup(tree, [&](const QPoint& p) { asked.append({tree, p}); });
    onContextPopup(button, [&](const QPoint& p) { asked.append({button, p}); });

    QWidget* viewport = tree->widget()->viewport();
    const QPoint inViewport(30, 12);
    QTest::mousePress(viewport, Qt::RightButton, {}, inViewport);
    // Some platforms raise a context-menu event on the press. It is sent by hand here and must be
    // swallowed without a request.
    QContextMenuEvent onPress(QContextMenuEvent::Mouse, inViewport, viewport->mapToGlobal(inViewport));
    QApplication::sendEvent(viewport, &onPress);
    EXPECT_TRUE(asked.isEmpty()); // nothing on the press
    QTest::mouseRelease(viewport, Qt::RightButton, {}, inViewport);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, inViewport);
    QTest::keyClick(tree->widget(), Qt::Key_Menu);
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(7, 9));
    // The Menu key press has its own request, so the keyboard context-menu event must add none:
    // asked stays at three entries and the form sees nothing.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(), button->mapToGlobal(QPoint()));
    QApplication::sendEvent(button, &byKey);

    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].first, tree);
    // The mouse event arrives at the viewport, but the handler gets the point in the coordinates
    // of the Tree it was set on.
    EXPECT_EQ(asked[0].second, viewport->mapTo(tree, inViewport));
    EXPECT_EQ(asked[1].first, tree);
    EXPECT_EQ(asked[1].second, QPoint(0, 0)); // the key: the control's left and top edges
    EXPECT_EQ(asked[2].first, button);
    EXPECT_EQ(asked[2].second, QPoint(7, 9));
    EXPECT_EQ(form.menus, 0);

    // The whole road: the release shows the control's popup where it was released.
    Popup popup;
    // The owner must be the control whose handler gives the point, since showAt maps it to the
    // screen from the owner.
    popup.setOwner(tree);
    popup.addItem("&Удалить", {}, 0, 0, -1, false, true, "del");
    QString chosen;
    // clicked carries the position only, so the key is looked up in the handler.
    QObject::connect(&popup, &Popup::clicked, &popup, [&](int i) { chosen = popup.key(i); });
    onContextPopup(tree, [&](const QPoint& p) { popup.showAt(p); });
    ScriptedPopups chooser;
    chooser.queueChoice("del");
    // A release with no press before it is enough to ask for the popup.
    QTest::mouseRelease(viewport, Qt::RightButton, {}, inViewport);
    EXPECT_EQ(chosen, "del");
    ASSERT_EQ(chooser.shown().size(), 1);
    EXPECT_EQ(chooser.last().screenPos, viewport->mapToGlobal(inViewport));
}
