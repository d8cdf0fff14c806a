#include "menu_fixture.h"

#include "core/margin.h"
#include "core/registry.h"
#include "prices/prices.h"
#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/listview.h"
#include "model/composition.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using menutest::MenuWindow;
using ym::ui::Tree;

namespace {

const QString kSecond = "bbl00010002", kFirst = "bbl00010001", kDrinks = "bbl00010005";

// The mark-up a dish is added with: typed, remembered (shown on selection) or the kind's.
TEST_F(MenuWindow, AddedDishesTakeTheTypedTheRememberedOrTheKindsMarkup)
{
    auto f = open();
    struct Case {
        const char* dish;
        const char* typed; // nullptr: as the selection showed it
        int menu;
        double markup;
    };
    const Case cases[] = {
        {"Бефстроганов", nullptr, 2, 30},      // remembered 30
        {"Гуляш из говядины", nullptr, 2, 25}, // none remembered: the lunch's 25
        {"Гуляш из говядины", "12,5", 1, 12.5},
        {"Гуляш из говядины", "0", 1, 20},     // 0 leaves the breakfast's 20
        {"Гуляш из говядины", "1/2", 3, 20},   // no number: the supper's 20
    };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(added + 1);
        chooseDish(*f, kSecond, c.dish);
        if (c.typed)
            f->tMarg->setText(c.typed);
        select(f->trvMenu, QString("mmn%1").arg(c.menu, 4, 10, QChar('0')));
        click(*f, "cmdAdd");
        ++added;
        const auto list = Menu_Rations(c.menu).colBludo();
        const auto line = list->Item(list->Count())->clsProds();
        EXPECT_EQ(line->FullName(), c.dish);
        EXPECT_EQ(line->SV(), c.markup);
        EXPECT_EQ(line->ID(), QString::number(added));
        // The dish added is shown selected.
        EXPECT_EQ(Tree::key(f->trvMenu->selected()),
                  QString("blu%1%2").arg(c.menu, 4, 10, QChar('0')).arg(added, 4, 10, QChar('0')));
    }
    EXPECT_FALSE(f->cboReal->isEnabled());
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // A yield typed is passed as it stands; a rouble mark-up raises the price by its roubles
    // above the kind's mark-up.
    chooseDish(*f, kSecond, "Гуляш из говядины");
    f->tMarg->clear();
    f->tMargR->setText("5");
    f->txtOut->setText("150/50");
    select(f->trvMenu, "mmn0001");
    click(*f, "cmdAdd");
    const auto line = Menu_Rations(1).colBludo()->Item(3)->clsProds();
    EXPECT_EQ(line->out(), "150/50");
    EXPECT_NEAR(Get_Price_Bludo(6, line->SV()) - Get_Price_Bludo(6, 20), 5, 1e-9);

    // A mark-up below -100 % is refused.
    f->tMargR->clear();
    f->tMarg->setText("-150");
    click(*f, "cmdAdd");
    EXPECT_EQ(Menu_Sostav.UBound(), 6);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Наценка не может быть меньше -100 %.");
}

TEST_F(MenuWindow, AddingNeedsATargetAndReadsTheDishFromItsOwnBase)
{
    auto f = open();
    // Nothing chosen in the recipe tree: nothing added, nothing said, the outlet free.
    f->trvBl->select(nullptr);
    select(f->trvMenu, "mmn0001");
    click(*f, "cmdAdd");
    EXPECT_TRUE(dlg->boxes().isEmpty());
    EXPECT_TRUE(f->cboReal->isEnabled());
    // No insertion point.
    chooseDish(*f, kFirst, "Щи из свежей капусты с картофелем");
    f->trvMenu->select(nullptr);
    click(*f, "cmdAdd");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Необходимо выделить область вставки");

    // The school base's collection of the same name browsed last: the main base's soup is read
    // from the main base still (13 product rows; the school's has 8).
    const QString schoolSoup = "blu00010002_school_2026.mdb";
    Tree::setExpanded(f->trvBl->node("dbb_school_2026.mdb"), true);
    chooseDish(*f, "bbl00010001_school_2026.mdb", "Щи из свежей капусты с картофелем");
    chooseDish(*f, kFirst, "Щи из свежей капусты с картофелем");
    choose(*f, schoolSoup);
    chooseDish(*f, kFirst, "Щи из свежей капусты с картофелем");
    select(f->trvMenu, "mmn0002");
    click(*f, "cmdAdd");
    choose(*f, schoolSoup);
    click(*f, "cmdAdd");
    ASSERT_EQ(Menu_Sostav.UBound(), 2);
    EXPECT_EQ(Menu_Sostav(1).Count(), 13);
    EXPECT_EQ(Menu_Sostav(2).Count(), 8);
    // Both come from collections named "Первые блюда", yet each keeps its own product lines.
    EXPECT_EQ(keys(f->trvMenu, "smn"), (QStringList{"smn00020001"}));
    EXPECT_EQ(Tree::childCount(f->trvMenu->node("blu00020002")), 8);
}

TEST_F(MenuWindow, ACollectionAddsEveryDishAndTheTreeOnce)
{
    auto f = open();
    select(f->trvBl, kDrinks); // never opened: its dishes are listed first
    select(f->trvMenu, "mmn0003");
    click(*f, "cmdAdd");
    EXPECT_EQ(lines(3).size(), 5);
    EXPECT_EQ(keys(f->trvMenu, "blu"),
              (QStringList{"blu00030001", "blu00030002", "blu00030003", "blu00030004", "blu00030005"}));
    EXPECT_EQ(Tree::key(f->trvBl->selected()), kDrinks);
    EXPECT_EQ(Tree::key(f->trvMenu->selected()), "blu00030005");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// A list that names its table in other letter case: the dishes are read and grouped under the
// collection's name as with the table's own spelling.
TEST_F(MenuWindow, ACollectionListedInOtherCaseKeepsItsName)
{
    ym::db::Database::open(blPath)->execute("UPDATE Base_ID SET BD_Table = upper(BD_Table) WHERE BD_Table = 'bl_drink'");
    auto f = open();
    select(f->trvBl, kDrinks);
    select(f->trvMenu, "mmn0003");
    click(*f, "cmdAdd");
    EXPECT_EQ(lines(3).size(), 5);
    ASSERT_EQ(keys(f->trvMenu, "smn"), (QStringList{"smn00030001"}));
    EXPECT_EQ(Tree::text(f->trvMenu->node("smn00030001")), "Напитки");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(MenuWindow, MarkupsTypedAreRememberedWhenTheBoxIsLeft)
{
    auto f = open();
    chooseDish(*f, kSecond, "Гуляш из говядины");
    EXPECT_EQ(f->tMarg->text(), "0");
    f->tMarg->setFocus();
    f->tMarg->setText("17,5");
    f->tMargR->setFocus();
    f->tMargR->setText("1/2"); // no number: nothing stored
    f->trvBl->setFocus();
    EXPECT_EQ(Get_Margin("Гуляш из говядины", "Вторые блюда", ""), 17.5);
    EXPECT_EQ(Get_Margin_R("Гуляш из говядины", "Вторые блюда", ""), 0);
    // The school base's soup keeps its own, by base.
    Tree::setExpanded(f->trvBl->node("dbb_school_2026.mdb"), true);
    chooseDish(*f, "bbl00010001_school_2026.mdb", "Щи из свежей капусты с картофелем");
    EXPECT_EQ(f->tMarg->text(), "10");
    // A collection selected keeps the boxes.
    choose(*f, kDrinks);
    EXPECT_EQ(f->tMarg->text(), "10");
}

TEST_F(MenuWindow, PortionsAreAskedPerDishOrPerMenu)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Чай с сахаром", "bl_drink", 1);
    add(*f, "Борщ с капустой и картофелем", "bl_first", 2);
    f->tsMenu->setCurrentIndex(1);
    ym::ui::ListView* l = f->lProds;
    ASSERT_EQ(l->rows(), 5);
    EXPECT_EQ(l->rowKey(1), "mn1");
    EXPECT_EQ(l->rowKey(5), "bl2_1");
    EXPECT_EQ(l->text(3, 1), "Чай с сахаром");

    struct Case {
        int row;
        std::optional<QString> answer;
        QStringList counts; // of rows 2, 3 and 5
        bool message;
    };
    const Case cases[] = {
        {1, QString("2"), {"2", "2", ""}, false},
        {3, QString("1,5"), {"2", "1,5", ""}, false},
        {3, std::nullopt, {"2", "1,5", ""}, false}, // cancelled: unchanged
        {5, QString("0"), {"2", "1,5", "0"}, false},
        {5, QString("много"), {"2", "1,5", "1"}, false}, // no number: one portion
        {2, QString("0.25"), {"0,25", "1,5", "1"}, false},
        // Refused, the portions kept: a negative number, and more than 100 000.
        {5, QString("-2"), {"0,25", "1,5", "1"}, true},
        {5, QString("1e308"), {"0,25", "1,5", "1"}, true},
        {5, QString("100000,5"), {"0,25", "1,5", "1"}, true},
        {5, QString("100000"), {"0,25", "1,5", "100000"}, false},
        {4, QString("3"), {"0,25", "1,5", "3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        dlg->clear();
        l->setSelected(c.row, true);
        dlg->queueInput(c.answer);
        f->lProds_DblClick();
        EXPECT_EQ((QStringList{l->text(2, 2), l->text(3, 2), l->text(5, 2)}), c.counts);
        ASSERT_EQ(dlg->boxes().size(), c.message ? 2 : 1);
        EXPECT_EQ(dlg->boxes().first().text, "Введите количество порций:");
        if (c.message) {
            EXPECT_EQ(dlg->last().text, "Количество порций должно быть числом от 0 до 100 000.");
        }
    }
    EXPECT_EQ(lines(1), (QStringList{"1 Омлет натуральный 0 0,25", "2 Чай с сахаром 0 1,5"}));
    EXPECT_EQ(lines(2), (QStringList{"3 Борщ с капустой и картофелем 0 3"}));
}

} // namespace

namespace {

TEST_F(MenuWindow, EnterLeadsFromTheTreeThroughTheBoxesToTheAdd)
{
    auto f = open();
    chooseDish(*f, kSecond, "Гуляш из говядины");
    select(f->trvMenu, "mmn0001");
    f->trvBl->setFocus();
    QTest::keyClick(f->trvBl->widget(), Qt::Key_Return);
    EXPECT_TRUE(f->txtOut->hasFocus());
    QTest::keyClicks(f->txtOut, "1a2.0");
    EXPECT_EQ(f->txtOut->text(), "120"); // letters and the point do not pass
    QTest::keyClick(f->txtOut, Qt::Key_Return);
    EXPECT_TRUE(f->tMarg->hasFocus());
    QTest::keyClick(f->tMarg, Qt::Key_Return);
    EXPECT_TRUE(f->tMargR->hasFocus());
    QTest::keyClick(f->tMargR, Qt::Key_Return);
    EXPECT_TRUE(f->trvBl->widget()->hasFocus());
    EXPECT_EQ(lines(1), (QStringList{"1 Гуляш из говядины 20 "}));
    EXPECT_EQ(Menu_Rations(1).colBludo()->Item(1)->clsProds()->out(), "120");
}

// What the tree shows, node by node in the order added, with the selection and the last dish.
QStringList shown(const frmMenu& f)
{
    const Tree* t = f.trvMenu;
    QStringList out;
    for (int i = 1; i <= t->nodeCount(); ++i) {
        const Tree::Node n = t->node(i);
        out << QString("%1 %2 | %3 | %4 | under %5 at %6 | %7 children%8")
                   .arg(i)
                   .arg(Tree::key(n), Tree::text(n))
                   .arg(t->image(n))
                   .arg(Tree::key(Tree::parentNode(n)))
                   .arg(Tree::indexInParent(n))
                   .arg(Tree::childCount(n))
                   .arg(Tree::expanded(n) ? ", open" : "");
    }
    out << "roots " + QString::number(t->rootCount()) << "selected " + Tree::key(t->selected())
        << "last " + f.LastDishNode;
    return out;
}

// An add grows the branch of its menu alone, reusing the nodes there; after a run of adds
// through the window (single dishes and a whole collection, into the first, middle and last
// menu, a new group and an old one, branches opened and closed by the user, a removal between)
// the tree reads as a rebuild from the composition makes it, selection and totals included.
TEST_F(MenuWindow, AddsGrowTheirBranchAndShowWhatARebuildShows)
{
    Reg_Save(Sec_Calc, "bShowPriceMenu", "1");
    auto f = open();
    const auto addDish = [&](const QString& collection, const char* dish, int menu) {
        chooseDish(*f, collection, dish);
        select(f->trvMenu, QString("mmn%1").arg(menu, 4, 10, QChar('0')));
        click(*f, "cmdAdd");
    };
    // After a run of adds, the tree against a rebuild, selected as the add selects.
    const auto againstRebuild = [&] {
        const QStringList grown = shown(*f);
        f->Generate_Tree_Menu();
        f->trvMenu->select(f->trvMenu->node(f->LastDishNode));
        EXPECT_EQ(shown(*f), grown);
    };

    addDish(kSecond, "Омлет натуральный", 2);
    const Tree::Node omelette = f->trvMenu->node("blu00020001");
    const Tree::Node lunch = f->trvMenu->node("mmn0002");
    addDish(kFirst, "Щи из свежей капусты с картофелем", 2);  // a new group of the same menu
    addDish(kSecond, "Гуляш из говядины", 2);                  // into the first group
    addDish(kSecond, "Бефстроганов", 1);                       // the first menu: before the others
    select(f->trvBl, kDrinks);                                 // a whole collection, last menu
    select(f->trvMenu, "mmn0003");
    click(*f, "cmdAdd");
    EXPECT_EQ(f->trvMenu->node("blu00020001"), omelette); // the nodes there stay
    EXPECT_EQ(f->trvMenu->node("mmn0002"), lunch);
    EXPECT_EQ(Tree::childCount(f->trvMenu->node("smn00020001")), 2);
    againstRebuild();

    Tree::setExpanded(f->trvMenu->node("blu00020001"), true);
    Tree::setExpanded(f->trvMenu->node("smn00020002"), true);
    Tree::setExpanded(f->trvMenu->node("smn00030001"), false);
    addDish(kSecond, "Гуляш из говядины", 3);
    select(f->trvMenu, "blu00020002");
    click(*f, "cmdDel"); // renumbers the later dish lines: a rebuild
    addDish(kFirst, "Щи из свежей капусты с картофелем", 1);
    addDish(kSecond, "Омлет натуральный", 2);
    addDish(kSecond, "Омлет натуральный", 2);
    againstRebuild();
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

} // namespace
