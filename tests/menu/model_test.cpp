/*
 * Checks the menu model without a window: a Composition is filled by hand, lines are moved and
 * removed, and the tree built from it is compared node by node. Dish lines sit in the collection
 * of their menu, while their products sit in Menu_Sostav under the dish's ID, a number that runs
 * through all menus together. Position and ID are thus separate things, and much of the testing is
 * about keeping the two in step. The helpers dish, lines and texts build a composition and turn
 * it, or its tree, into comparable strings.
 */
#include "menu/menumodel.h"
#include "menu/menutree.h"

#include "core/globals.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "platform/settings/settings.h"
#include "model/composition.h"
#include "support/print.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Product {
    int code;
    const char* name;
    double brutto;
    double cost;
};

// A composition built by hand: two menus, dish lines with their product lines.
class Model : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Reset_Perevod();
        // Set before Menu_Reset, which makes one menu for each kind found here. The first list
        // holds names, the second mark-ups.
        Menu_Names = {QStringList{"Завтрак", "Обед"}, QStringList{"10", "20"}};
        Menu_Reset(c);
    }
    void TearDown() override
    {
        Reset_Perevod();
        DbTest::TearDown();
    }
    // Appends a dish line to menu with the next ID and its product lines from collection.
    int dish(int menu, const QString& name, const QString& collection, const QList<Product>& products,
             double markup = 0, const QString& yield = "200")
    {
        // IDs are counted over all menus, so a dish added to menu 2 after one in menu 1 gets ID 2,
        // not 1.
        const int id = Menu_Dish_Count(c) + 1;
        // A reset composition already has one empty slot, which the first dish takes; the array
        // grows from the second on.
        if (id > 1)
            c.Menu_Sostav.ReDimPreserve(id);
        auto d = c.Menu_Rations(menu).colBludo()->Add()->clsProds();
        d->ID(QString::number(id));
        d->FullName(name);
        d->SV(markup);
        d->out(yield);
        for (const Product& p : products) {
            auto l = c.Menu_Sostav(id).Add()->clsProds();
            l->Kod(QString::number(p.code));
            l->FullName(p.name);
            l->Brutto(p.brutto);
            l->En(p.cost);
            // The ID of a product line carries the name of its collection. The tree reads its
            // groups from here, as the dish line itself is not told the collection.
            l->ID(collection);
            l->NameND(name);
        }
        return id;
    }
    // Each dish line of a menu as "ID:name:first product".
    QStringList lines(int menu)
    {
        QStringList out;
        const auto list = c.Menu_Rations(menu).colBludo();
        for (int j = 1; j <= list->Count(); ++j) {
            const auto d = list->Item(j)->clsProds();
            // The products are looked up by the line's ID and not by j. If renumbering missed
            // either side, the dish would show up here with another dish's first product.
            colBludo& products = c.Menu_Sostav(Menu_Line_ID(*d));
            const QString first = products.Count() ? products.Item(1)->clsProds()->FullName() : "";
            out << d->ID() + ":" + d->FullName() + ":" + first;
        }
        return out;
    }
    QStringList texts(const Menu_Tree& t)
    {
        QStringList out;
        // A node as "key|text|image|parent key". The parent is an index into the same list, and a
        // negative one marks a menu at the top.
        for (const Menu_Tree_Node& n : t.nodes)
            out << QString("%1|%2|%3|%4")
                       .arg(n.key, n.text)
                       .arg(n.image)
                       .arg(n.parent < 0 ? QString() : t.nodes[n.parent].key);
        return out;
    }

    Composition c;
};

TEST_F(Model, ResetGivesOneEmptyMenuPerKind)
{
    EXPECT_EQ(Menu_Count(c), 2);
    EXPECT_EQ(c.Menu_Rations.UBound(), 2);
    EXPECT_EQ(c.Menu_List.UBound(1), 10);
    EXPECT_EQ(Menu_Name(c, 2), "Обед");
    EXPECT_EQ(c.Menu_List(2, 2), "2");
    EXPECT_EQ(c.Menu_Sostav.UBound(), 1);
    EXPECT_FALSE(Menu_Has_Dishes(c));

    // existing kinds are dropped to reach the fallback name.
    Menu_Names.clear(); // no kinds: the single menu "Меню"
    Menu_Reset(c);
    EXPECT_EQ(Menu_Count(c), 1);
    EXPECT_EQ(Menu_Name(c, 1), "Меню");
}

TEST_F(Model, RemovingRenumbersTheLaterLinesWhereverTheyAre)
{
    dish(1, "Каша", "A", {{1, "Крупа", 50, 1}});
    dish(2, "Суп", "A", {{2, "Вода", 200, 0}});
    dish(1, "Чай", "B", {{3, "Чай", 2, 3}});
    dish(2, "Компот", "B", {{4, "Яблоки", 30, 2}});
    // Menu 1 holds IDs 1 and 3, menu 2 holds 2 and 4. Menu_Line_Of turns ID 2 into its position in
    // menu 2, which is 1. With "Суп" gone, ID 3 becomes 2 and ID 4 becomes 3, across both menus.
    Menu_Remove_Line(c, 2, Menu_Line_Of(c, 2, 2));
    EXPECT_EQ(lines(1), (QStringList{"1:Каша:Крупа", "2:Чай:Чай"}));
    EXPECT_EQ(lines(2), (QStringList{"3:Компот:Яблоки"}));
    EXPECT_EQ(c.Menu_Sostav.UBound(), 3);

    Menu_Remove_Line(c, 2, 1); // the last slot
    // Removes ID 1, so "Чай" drops from ID 2 to 1 and its products must move with it.
    Menu_Remove_Line(c, 1, 1);
    EXPECT_EQ(lines(1), (QStringList{"1:Чай:Чай"}));
    EXPECT_EQ(c.Menu_Sostav.UBound(), 1);
    Menu_Remove_Line(c, 1, 1); // the only one: one empty slot stays
    EXPECT_EQ(c.Menu_Sostav.UBound(), 1);
    EXPECT_EQ(c.Menu_Sostav(1).Count(), 0);
    EXPECT_FALSE(Menu_Has_Dishes(c));
}

TEST_F(Model, MovedLinesCarryMarkupAndPortionsAndGroupsLoseTheRightLines)
{
    dish(1, "Каша", "A", {{1, "Крупа", 50, 1}}, 10);
    dish(1, "Чай", "B", {{3, "Чай", 2, 3}}, 20);
    dish(1, "Сырник", "A", {{5, "Творог", 80, 6}}, 30);
    // The line is fetched anew at each call, so line(1) means whatever stands first at that
    // moment, also after a swap.
    auto line = [this](int j) { return c.Menu_Rations(1).colBludo()->Item(j)->clsProds(); };
    line(1)->Num_Norm("2");
    line(2)->Num_Norm("5");
    // The arguments are positions. The lines trade places but keep their IDs, mark-ups and
    // portions, so ID 2 now stands before ID 1.
    Menu_Swap_Lines(c, 1, 1, 2);
    EXPECT_EQ(lines(1), (QStringList{"2:Чай:Чай", "1:Каша:Крупа", "3:Сырник:Творог"}));
    EXPECT_EQ(line(1)->SV(), 20);
    EXPECT_EQ(line(1)->Num_Norm(), "5");
    EXPECT_EQ(line(2)->SV(), 10);
    EXPECT_EQ(line(2)->Num_Norm(), "2");

    // Group A now holds IDs 1 and 3 at positions 2 and 3; the move made position and ID
    // disagree, and the group removal still takes exactly its two lines.
    Menu_Swap_Lines(c, 1, 2, 3);
    EXPECT_EQ(lines(1), (QStringList{"2:Чай:Чай", "3:Сырник:Творог", "1:Каша:Крупа"}));
    // The IDs are meant as they stood before the call, although each removal renumbers the rest.
    // "Чай" with ID 2 survives and ends as ID 1.
    EXPECT_EQ(Menu_Remove_IDs(c, 1, {3, 1}), 2);
    EXPECT_EQ(lines(1), (QStringList{"1:Чай:Чай"}));
    EXPECT_EQ(line(1)->SV(), 20);
    EXPECT_EQ(Menu_Remove_IDs(c, 1, {7}), 0); // no such line
}

TEST_F(Model, TreeShowsMenusGroupsDishesAndProducts)
{
    Reg_Save(Sec_Calc, "bShowPriceMenu", "1");
    dish(1, "Каша", "A", {{1, "Крупа", 50, 10.004}});
    dish(1, "Чай", "B", {{3, "Чай", 2, 3}}, 0, "200/15");
    dish(2, "Суп", "A", {{1, "Крупа", 150, 30}, {2, "Картофель", 100, 12.345}}, 10);
    dish(1, "Сырник", "A", {{5, "Творог", 80, 10.004}});
    const Menu_Tree t = Menu_Tree_Build(c);
    // Keys combine a prefix with numbers: menu and dish ID for blu, dish ID and product position
    // for pro. "Завтрак" shows that dishes are rounded before they are added: 10,00 + 3,00 + 10,00
    // = 23,00, where the raw costs would give 23,008. "Суп" adds its mark-up of 10 percent to the
    // products: 42,345 * 1,1 = 46,5795, shown as 46,58. "Сырник" comes after group B in the list
    // but hangs under group A, which already exists.
    const QStringList expected = {
        "mmn0001|Завтрак [23,00]|24|",
        "smn00010001|A|28|mmn0001",
        "blu00010001|Каша [10,00] [200]|23|smn00010001",
        "pro00010001|Крупа   [10,004]   [50,000]|24|blu00010001",
        "smn00010002|B|28|mmn0001",
        "blu00010002|Чай [3,00] [200/15]|23|smn00010002",
        "pro00020001|Чай   [3,000]   [2,000]|24|blu00010002",
        "blu00010004|Сырник [10,00] [200]|23|smn00010001",
        "pro00040001|Творог   [10,004]   [80,000]|24|blu00010004",
        "mmn0002|Обед [46,58]|24|",
        "smn00020001|A|28|mmn0002",
        "blu00020003|Суп [46,58] [200]|23|smn00020001",
        "pro00030001|Крупа   [30,000]   [150,000]|24|blu00020003",
        "pro00030002|Картофель   [12,345]   [100,000]|24|blu00020003",
    };
    EXPECT_EQ(texts(t), expected);
    // "Сырник" was added last and has the highest ID, 4, although "Суп" of menu 2 stands later
    // among the nodes.
    EXPECT_EQ(t.lastDishKey, "blu00010004");

    // Totals switched off, yields as one rounded number.
    Reg_Save(Sec_Calc, "bShowPriceMenu", "0");
    Reg_Save(Sec_Calc, "bOutInMenu", "1");
    const Menu_Tree t2 = Menu_Tree_Build(c);
    EXPECT_EQ(t2.nodes[0].text, "Завтрак");
    // The yield "200/15" is summed into one number, 200 + 15 = 215.
    EXPECT_EQ(t2.nodes[5].text, "Чай [3,00] [215]");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Model, PieceCountedLinesAndDishesWithoutProducts)
{
    // Must be stored before the tree is built. It concerns product code 14, so the milk with code
    // 15 stays in weight.
    ym::settings::SaveSetting(Reg_App_Name, "Перевод", "Яйца", "14;40;1");
    dish(1, "Омлет", "A", {{14, "Яйцо", 100, 25}, {14, "Яйцо к столу", 0, 0}, {15, "Молоко", 50, 5}});
    // A dish without products still takes an ID, and with it an empty slot in Menu_Sostav.
    const int empty = dish(1, "Пусто", "B", {});
    ASSERT_EQ(empty, 2);
    const Menu_Tree t = Menu_Tree_Build(c);
    // 100 g of eggs of 40 g are 2 1/2 pieces costing 25 / 100 * 2,5; the line without brutto
    // costs 0 and leaves the dish's price to the other lines.
    const QStringList expected = {
        "mmn0001|Завтрак|24|",
        "smn00010001|A|28|mmn0001",
        "blu00010001|Омлет [5,63] [200]|23|smn00010001",
        "pro00010001|Яйцо   [0,625]   [2 1/2 шт.]|24|blu00010001",
        "pro00010002|Яйцо к столу   [0,000]   [0 шт.]|24|blu00010001",
        "pro00010003|Молоко   [5,000]   [50,000]|24|blu00010001",
        "blu00010002|Пусто [0,00] [200]|23|smn00010001",
        "mmn0002|Обед|24|",
    };
    // The dish costs 0,625 + 0 + 5 = 5,625, shown as 5,63. "Пусто" was given collection "B" but
    // has no product line to carry that name, so it appears under group A.
    EXPECT_EQ(texts(t), expected);
    // The missing products are reported once, and the dish still gets its node with a price of
    // 0,00.
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "В рецептуре: Пусто нет продуктов!");
}

} // namespace
