#include "platform/ui/tree.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using ym::ui::Tree;

namespace {

// Two roots with children: r1 (c1, c2), r2 (c3).
struct Tree2 : ::testing::Test {
    Tree t;
    Tree::Node r1{}, r2{}, c1{}, c2{}, c3{};
    void SetUp() override
    {
        t.resize(300, 300);
        r1 = t.addRoot("r1", "Первый", 1, 2);
        r2 = t.addRoot("r2", "Второй");
        c1 = t.addChild(r1, "c1", "один");
        c3 = t.addChild(r2, "c3", "три");
        c2 = t.addChild(r1, "c2", "два");
    }
    QPoint centre(Tree::Node n)
    {
        t.widget()->scrollToItem(n);
        return t.widget()->visualItemRect(n).center();
    }
};

} // namespace

TEST_F(Tree2, NodesByKeyPositionAndKin)
{
    EXPECT_EQ(t.nodeCount(), 5);
    EXPECT_EQ(t.node(4), c3); // in the order added
    EXPECT_EQ(t.node(6), nullptr);
    EXPECT_EQ(t.node("c2"), c2);
    EXPECT_EQ(t.node("нет"), nullptr);
    EXPECT_EQ(Tree::key(c2), "c2");
    EXPECT_EQ(Tree::parentNode(c2), r1);
    EXPECT_EQ(Tree::parentNode(r1), nullptr);
    EXPECT_EQ(Tree::childCount(r1), 2);
    EXPECT_EQ(Tree::child(r1, 2), c2);
    EXPECT_EQ(Tree::indexInParent(c2), 2);
    EXPECT_EQ(Tree::indexInParent(r2), 2);

    const Tree::Node top = t.addRoot("r0", "Нулевой", -1, -1, true);
    EXPECT_EQ(t.root(1), top);
    EXPECT_EQ(Tree::indexInParent(r1), 2);

    // A key already taken fails and adds nothing.
    try {
        t.addChild(r2, "c1", "повтор");
        FAIL();
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), 35602);
    }
    EXPECT_EQ(t.nodeCount(), 6);
    EXPECT_EQ(Tree::childCount(r2), 1);

    Tree::setExpanded(r1, true);
    EXPECT_TRUE(Tree::expanded(r1));
    EXPECT_FALSE(Tree::expanded(r2));

    t.clear();
    EXPECT_EQ(t.nodeCount(), 0);
    EXPECT_EQ(t.selected(), nullptr);
    EXPECT_NO_THROW(t.addRoot("r1", "снова"));
}

TEST_F(Tree2, UserSelectionsRaiseNodeClickAndTheProgramsDoNot)
{
    t.show();
    QSignalSpy clicks(&t, &Tree::nodeClick);
    QSignalSpy changes(&t, &Tree::selectionChanged);
    QSignalSpy dbl(&t, &Tree::doubleClicked);

    t.select(r2);
    EXPECT_EQ(t.selected(), r2);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(changes.count(), 1);

    QTest::mouseClick(t.widget()->viewport(), Qt::LeftButton, {}, centre(r1));
    ASSERT_EQ(clicks.count(), 1); // once, though the press selected the node
    EXPECT_EQ(clicks[0][0].value<Tree::Node>(), r1);
    QTest::mouseClick(t.widget()->viewport(), Qt::LeftButton, {}, centre(r1));
    EXPECT_EQ(clicks.count(), 2); // the selected node clicked again

    t.widget()->setFocus();
    QTest::keyClick(t.widget(), Qt::Key_Down);
    EXPECT_EQ(t.selected(), r2); // r1 is collapsed
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks[2][0].value<Tree::Node>(), r2);

    QTest::mouseDClick(t.widget()->viewport(), Qt::LeftButton, {}, centre(r2));
    // QTest's double click ends with the button down, which the application then believes of
    // every test after this one in the same run.
    QTest::mouseRelease(t.widget()->viewport(), Qt::LeftButton, {}, centre(r2));
    EXPECT_EQ(dbl.count(), 1);

    t.select(nullptr);
    EXPECT_EQ(t.selected(), nullptr);
}

TEST_F(Tree2, TheSelectedNodeShowsItsSelectedImage)
{
    QPixmap a(8, 8), b(8, 8);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    const QIcon ia(a), ib(b);
    t.setImageSource([&](int n) { return n == 1 ? ia : n == 2 ? ib : QIcon(); });
    EXPECT_EQ(r1->icon(0).cacheKey(), ia.cacheKey());
    EXPECT_TRUE(c1->icon(0).isNull());

    t.select(r1);
    EXPECT_EQ(r1->icon(0).cacheKey(), ib.cacheKey());
    t.select(c1);
    EXPECT_EQ(r1->icon(0).cacheKey(), ia.cacheKey());
    EXPECT_EQ(t.image(r1), 1);
}

TEST_F(Tree2, BatchHoldsRootsBackUntilItsEnd)
{
    t.beginBatch(4);
    Tree::Node r3 = t.addRoot("r3", "Третий");
    Tree::Node c4 = t.addChild(r3, "c4", "четыре");
    Tree::Node r0 = t.addRoot("r0", "Нулевой", -1, -1, true);
    // Keys and positions count at once; the view shows the new roots only at the end.
    EXPECT_EQ(t.node("c4"), c4);
    EXPECT_EQ(t.node(7), c4);
    EXPECT_EQ(t.rootCount(), 2);
    t.endBatch();
    ASSERT_EQ(t.rootCount(), 4);
    EXPECT_EQ(t.root(1), r0);
    EXPECT_EQ(t.root(4), r3);
    EXPECT_EQ(Tree::parentNode(c4), r3);
    t.select(c4);
    EXPECT_EQ(t.selected(), c4);

    // Cleared in the middle of a batch, the held nodes go too.
    t.beginBatch();
    t.addRoot("r5", "Пятый");
    t.clear();
    t.endBatch();
    EXPECT_EQ(t.rootCount(), 0);
    EXPECT_EQ(t.nodeCount(), 0);
}

// The column is as wide as the texts in view: a long name far down a long list is measured once
// it is scrolled into view, so it reads whole there.
TEST(TreeWidth, FitsTheRowsInView)
{
    Tree t;
    t.resize(300, 200);
    Tree::Node root = t.addRoot("r", "Сборник");
    for (int i = 1; i < 500; ++i)
        t.addChild(root, QStringLiteral("d%1").arg(i), QStringLiteral("Блюдо %1").arg(i));
    const QString longName = "Котлеты рубленые из говядины с соусом томатным и гарниром из овощей";
    Tree::Node last = t.addChild(root, "d500", longName);
    Tree::setExpanded(root, true);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTreeWidget* view = t.widget();
    const int textWidth = view->fontMetrics().horizontalAdvance(longName);
    EXPECT_LT(view->header()->sectionSize(0), textWidth);
    view->scrollToItem(last);
    EXPECT_GE(view->header()->sectionSize(0), textWidth);
}

// A node measured in view and renamed out of view is measured anew when it comes back.
TEST(TreeWidth, FitsARenamedRowWhenItComesBack)
{
    Tree t;
    t.resize(300, 200);
    Tree::Node root = t.addRoot("r", "Сборник");
    Tree::Node first = t.addChild(root, "d1", "Блюдо 1");
    for (int i = 2; i <= 500; ++i)
        t.addChild(root, QStringLiteral("d%1").arg(i), QStringLiteral("Блюдо %1").arg(i));
    Tree::setExpanded(root, true);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTreeWidget* view = t.widget();
    const int shortWidth = view->header()->sectionSize(0);
    view->scrollToItem(t.node("d500"));
    const QString longName = "Котлеты рубленые из говядины с соусом томатным и гарниром из овощей";
    Tree::setText(first, longName);
    EXPECT_LT(view->header()->sectionSize(0), view->fontMetrics().horizontalAdvance(longName));
    view->scrollToItem(first);
    EXPECT_GE(view->header()->sectionSize(0), view->fontMetrics().horizontalAdvance(longName));
    Tree::setText(first, "Блюдо 1");
    view->scrollToItem(t.node("d500"));
    view->scrollToItem(first);
    EXPECT_EQ(view->header()->sectionSize(0), shortWidth);
}

// Rows drawn from the texts' kept layouts look exactly as the style draws them: plain rows, with
// pictures, the selected one with and without the focus, texts too wide for the column, a
// disabled tree.
TEST(TreePaint, RowsLookAsTheStyleDrawsThem)
{
    Tree t;
    t.resize(260, 300);
    t.setImageSource([](int number) {
        QPixmap p(16, 16);
        p.fill(number == 1 ? Qt::darkGreen : Qt::darkRed);
        return QIcon(p);
    });
    Tree::Node root = t.addRoot("r", "Сборник рецептур", 1, 2);
    Tree::Node picked = nullptr;
    for (int i = 1; i <= 12; ++i) {
        Tree::Node n = t.addChild(root, QStringLiteral("d%1").arg(i), QStringLiteral("Блюдо № %1, порция 250 г").arg(i),
                                  i % 3 == 0 ? 1 : -1);
        if (i == 4)
            picked = n;
    }
    t.addChild(root, "long", "Котлеты рубленые из говядины с соусом томатным и гарниром из овощей");
    t.addChild(root, "lines", "Две\nстроки");
    t.addRoot("e", "Ёж");
    Tree::setExpanded(root, true);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTreeWidget* view = t.widget();
    view->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    const auto shot = [&] {
        QImage img(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        view->viewport()->render(&img);
        return img;
    };
    const auto bothWays = [&](const char* what) {
        QAbstractItemDelegate* kept = view->itemDelegate();
        const QImage ours = shot();
        QStyledItemDelegate styles;
        view->setItemDelegate(&styles);
        const QImage theStyles = shot();
        view->setItemDelegate(kept);
        EXPECT_TRUE(ours == theStyles) << what;
    };
    for (const int width : {400, 150}) { // whole texts, then the long ones elided
        view->header()->resizeSection(0, width);
        t.select(nullptr);
        bothWays(width == 400 ? "plain rows" : "elided rows");
        t.select(picked);
        t.clearFocus();
        bothWays("a selected row, the tree without the focus");
        t.setHideSelection(false);
        bothWays("a selected row kept highlighted");
        t.setFocus();
        bothWays("a selected row");
        t.setEnabled(false);
        bothWays("a disabled tree");
        t.setEnabled(true);
    }
}

namespace {
// The view repaints after an add only the rows the add moved or changed: what it shows after each
// change matches a repaint of the whole view, whatever came together with the add.
void addsShowWhatAWholeRepaintShows(const QString& styleName)
{
    Tree t;
    std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    ASSERT_TRUE(style) << qPrintable(styleName);
    t.widget()->setStyle(style.get()); // the view's own, not its bars'
    for (QScrollBar* bar : {t.widget()->verticalScrollBar(), t.widget()->horizontalScrollBar()})
        bar->setStyle(style.get());
    t.resize(260, 300);
    t.setImageSource([](int number) {
        QPixmap p(16, 16);
        p.fill(number == 1 ? Qt::darkGreen : Qt::darkRed);
        return QIcon(p);
    });
    QTreeWidget* view = t.widget();
    int made = 0;
    const auto add = [&](Tree::Node parent) {
        ++made;
        return t.addChild(parent, QStringLiteral("d%1").arg(made), QStringLiteral("Блюдо № %1").arg(made),
                          made % 4 == 0 ? 1 : -1, 2);
    };
    Tree::Node m[3];
    for (int i = 0; i < 3; ++i) {
        m[i] = t.addRoot(QStringLiteral("m%1").arg(i), QStringLiteral("Меню %1").arg(i + 1), 1, 2);
        for (int j = 0; j < 3; ++j)
            add(m[i]);
        Tree::setExpanded(m[i], true);
    }
    Tree::Node folded = add(m[1]);
    t.addChild(folded, "p1", "Продукт");
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));

    QRegion painted;
    struct Spy : QObject {
        QRegion* painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                *painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    spy.painted = &painted;
    view->viewport()->installEventFilter(&spy);
    const auto shown = [&] { return t.screen()->grabWindow(t.winId(), 0, 0, t.width(), t.height()).toImage(); };
    const auto settle = [&] {
        painted = QRegion();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    const auto matches = [&](const char* what) {
        settle();
        const QImage before = shown();
        // a style change makes the bar draw anew instead of showing what it kept
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()}) {
            QEvent styleChange(QEvent::StyleChange);
            QApplication::sendEvent(bar, &styleChange);
        }
        t.repaint();
        EXPECT_TRUE(before == shown()) << what << " in " << qPrintable(styleName);
    };

    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"an add in the middle", [&] { add(m[0]); }},
        {"an add selected", [&] { t.select(add(m[2])); }},
        {"adds past the view, the last selected", [&] { for (int i = 0; i < 20; ++i) t.select(add(m[1])); }},
        {"an add above the view", [&] { add(m[0]); }},
        {"an add and a renamed menu", [&] { add(m[1]); Tree::setText(m[1], "Меню 2, обед"); }},
        {"a renamed menu and an add", [&] { Tree::setText(m[2], "Меню 3, ужин"); add(m[2]); }},
        {"an add and a picture", [&] { add(m[1]); t.setImage(m[0], 2); }},
        {"an add and a dish in view above it renamed", [&] {
             // named as the last dish in view, so that the column keeps its width
             QTreeWidgetItem* top = view->itemAt(5, 5);
             while (!top->parent())
                 top = view->itemBelow(top);
             QTreeWidgetItem* low = view->itemAt(5, view->viewport()->height() - 5);
             ASSERT_TRUE(low->parent() && low != top);
             add(low->parent());
             Tree::setText(top, Tree::text(low));
         }},
        {"an add under a folded node", [&] { t.addChild(folded, "p2", "Соль"); add(m[1]); }},
        {"an add and a folded menu", [&] { add(m[2]); Tree::setExpanded(m[0], false); }},
        {"an add and an unfolded menu", [&] { add(m[1]); Tree::setExpanded(m[0], true); }},
        {"an add and a font", [&] { add(m[1]); QFont f = view->font(); f.setBold(true); view->setFont(f); }},
        {"a long name in view", [&] {
             t.select(t.addChild(m[1], "long", QStringLiteral("Котлета рубленая из говядины с соусом и гарниром")));
             QApplication::processEvents();
             EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
         }},
        {"scrolled across", [&] { view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2); }},
        {"scrolled across and an add", [&] {
             view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
             t.select(add(m[1]));
         }},
        {"a new root", [&] { m[0] = t.addRoot("m4", "Меню 4"); }},
        {"a first child", [&] { t.select(add(m[0])); }},
        {"a cleared tree", [&] { t.clear(); m[1] = t.addRoot("m5", "Меню 5"); add(m[1]); }},
    };
    for (const Step& s : steps) {
        s.run();
        matches(s.what);
    }

    // An add at the end of the last menu in view, selected as the window selects it, repaints a
    // few rows, not the whole view.
    view->scrollToBottom();
    for (int i = 0; i < 30; ++i)
        t.select(add(m[1]));
    settle();
    t.select(add(m[1]));
    settle();
    qint64 area = 0;
    for (const QRect& r : painted)
        area += qint64(r.width()) * r.height();
    const QRect row = view->visualItemRect(t.selected());
    EXPECT_LE(area, 6 * qint64(view->viewport()->width()) * row.height());
    matches("the last add");

    // The bar still moves the view, as a user's click on it does.
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view->itemAt(5, 5), t.root(1));
    matches("scrolled to the top");
}
} // namespace

// Fusion, and a style that draws the branch lines, whose lines change above an add.
TEST(TreePaint, AnAddShowsWhatAWholeRepaintShows)
{
    for (const char* style : {"Fusion", "Windows"})
        addsShowWhatAWholeRepaintShows(style);
}

// A style of another make may animate a bar (a fade as the mouse leaves): each of its frames is
// shown, none kept from the last.
TEST(TreePaint, ABarInAnotherStyleShowsEveryFrame)
{
    struct Fading : QProxyStyle {
        mutable int frame = 0;
        Fading() : QProxyStyle(QStyleFactory::create("Fusion")) {}
        void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                                const QWidget* w) const override
        {
            if (cc == CC_ScrollBar)
                p->fillRect(opt->rect, QColor(0, 0, 40 * (++frame % 6)));
            else
                QProxyStyle::drawComplexControl(cc, opt, p, w);
        }
    } style;
    Tree t;
    t.resize(200, 150);
    for (int i = 0; i < 40; ++i)
        t.addRoot(QStringLiteral("r%1").arg(i), QStringLiteral("Меню %1").arg(i));
    QScrollBar* bar = t.widget()->verticalScrollBar();
    bar->setStyle(&style);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    const auto shown = [&] {
        bar->repaint();
        const QPoint at = bar->mapTo(&t, bar->rect().center());
        return t.screen()->grabWindow(t.winId(), at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
    };
    const QRgb first = shown();
    EXPECT_NE(shown(), first);
}

// A bar that covers itself spares Qt repainting what lies beneath it; one that lets it through
// (a translucent palette, which Windows draws as it is) shows it anew.
TEST(TreePaint, WhatShowsThroughABarIsRepainted)
{
    struct Backdrop : QWidget {
        QColor colour = Qt::red;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
    };
    for (const char* styleName : {"Fusion", "Windows"}) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        for (const bool translucent : {false, true}) {
            SCOPED_TRACE(std::string(styleName) + (translucent ? ", translucent" : ""));
            Backdrop back;
            back.resize(200, 150);
            Tree t(&back);
            t.resize(back.size());
            t.widget()->setStyle(style.get());
            for (int i = 0; i < 40; ++i)
                t.addRoot(QStringLiteral("r%1").arg(i), QStringLiteral("Меню %1").arg(i));
            QScrollBar* bar = t.widget()->verticalScrollBar();
            bar->setStyle(style.get());
            if (translucent) {
                QPalette p = bar->palette();
                for (int role = 0; role < QPalette::NColorRoles; ++role) {
                    QColor c = p.color(QPalette::ColorRole(role));
                    c.setAlpha(80);
                    p.setColor(QPalette::ColorRole(role), c);
                }
                bar->setPalette(p);
            }
            back.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
            QApplication::processEvents();
            if (!translucent) {
                EXPECT_TRUE(bar->testAttribute(Qt::WA_OpaquePaintEvent));
            }
            const auto shown = [&] {
                QApplication::processEvents();
                const QPoint at = bar->mapTo(&back, QPoint(bar->width() / 2, bar->height() - 30));
                return back.screen()->grabWindow(back.winId(), at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
            };
            back.colour = Qt::blue;
            back.update();
            const QRgb after = shown();
            QEvent styleChange(QEvent::StyleChange); // draws the bar anew, with what lies beneath
            QApplication::sendEvent(bar, &styleChange);
            back.repaint();
            EXPECT_EQ(after, shown());
        }
    }
}

