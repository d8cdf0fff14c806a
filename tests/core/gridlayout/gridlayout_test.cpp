#include "core/ui/gridlayout.h"
#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/ui/grid.h"
#include "support/settings_fixture.h"

#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

using ym::ui::Grid;

namespace {

// A window "fW" with the caption "Окно" holding the grid "sG".
struct Layout : ::testing::Test {
    TempSettings settings;
    QWidget form;
    Grid* g = nullptr;
    void SetUp() override
    {
        form.setObjectName("fW");
        form.setWindowTitle("Окно");
        g = new Grid(&form);
        g->setObjectName("sG");
    }
    static QString get(const QString& section, const QString& key)
    {
        return ym::settings::GetSetting(Reg_App_Name, section, key, "<нет>");
    }
    static void put(const QString& key, const QString& value)
    {
        ym::settings::SaveSetting(Reg_App_Name, "fW", key, value);
    }
    void addThree()
    {
        SGR_Add_Column(g, "k1", "Один", 100, -1, 0, true, false, "", "");
        SGR_Add_Column(g, "k2", "Два", 110, -1, 0, true, false, "0.000", "");
        SGR_Add_Column(g, "k3", "Три", 120, -1, 0, false, false, "", "t3");
    }
    QList<int> orders()
    {
        QList<int> out;
        for (int i = 1; i <= g->columns(); ++i)
            out << g->columnOrder(i);
        return out;
    }
};

} // namespace

TEST_F(Layout, StoredValuesOverrideTheCallersAndBadOnesFallBack)
{
    put("k1_Text", "Своё");
    put("sG_Aling", "2"); // one alignment for every column of the grid
    put("sG@k2@Width", "77");
    put("k3_Visible", "True");
    put("k2_FixWight", "True");
    put("sG@k1@Width", "широко"); // no number: the caller's width
    addThree();

    EXPECT_EQ(g->columnHeader(1), "Своё");
    EXPECT_EQ(g->columnHeader(2), "Два");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(g->columnAlignment(i), 2);
    EXPECT_EQ(g->columnWidth(1), 100);
    EXPECT_EQ(g->columnWidth(2), 77);
    EXPECT_TRUE(g->columnVisible(3));
    EXPECT_TRUE(g->columnFixedWidth(2));
    EXPECT_FALSE(g->columnFixedWidth(1));
    EXPECT_EQ(g->columnFormat(2), "0.000");
    EXPECT_EQ(g->columnTag(3), "t3");
    EXPECT_TRUE(g->columnsMovable());

    // Without a stored flag the caller's hidden column stays hidden.
    g->clear(true);
    ym::settings::DeleteSetting(Reg_App_Name, "fW", "k3_Visible");
    addThree();
    EXPECT_FALSE(g->columnVisible(3));
}

TEST_F(Layout, WidthsAndOrdersGoBackAndForthThroughTheSettings)
{
    // No columns: nothing is written or moved.
    SGR_Save_Order(g);
    SGR_Load_Order(g);
    EXPECT_TRUE(ym::settings::GetAllSettings(Reg_App_Name, "fW").isEmpty());

    addThree();
    SGR_Load_Order(g); // nothing stored: the order stays as built
    EXPECT_EQ(orders(), (QList<int>{1, 2, 3}));

    g->setColumnOrder(1, 3); // shown: k2 k3 k1
    SGR_Save_Order(g);
    EXPECT_EQ(get("fW", "sG@k1@Order"), "3");
    EXPECT_EQ(get("fW", "sG@k2@Order"), "1");
    EXPECT_EQ(get("fW", "sG@k3@Order"), "2");
    SGR_Save_Width(g, "fW", "k2", 88);
    EXPECT_EQ(get("fW", "sG@k2@Width"), "88");

    // Rebuilt, the grid comes back as it was left.
    g->clear(true);
    addThree();
    EXPECT_EQ(g->columnWidth(2), 88);
    SGR_Load_Order(g);
    EXPECT_EQ(orders(), (QList<int>{3, 1, 2}));
}

TEST_F(Layout, EveryPermutationOfStoredOrdersIsRestored)
{
    // Four columns in every order: placing them one by one must not undo earlier places.
    QList<int> perm = {1, 2, 3, 4};
    for (int i = 1; i <= 4; ++i)
        g->addColumn(QStringLiteral("c%1").arg(i));
    do {
        for (int i = 1; i <= 4; ++i)
            put(QStringLiteral("sG@c%1@Order").arg(i), QString::number(perm[i - 1]));
        for (int i = 1; i <= 4; ++i)
            g->setColumnOrder(i, i); // back to the order as built
        SGR_Load_Order(g);
        ASSERT_EQ(orders(), perm);
    } while (std::next_permutation(perm.begin(), perm.end()));
}

TEST_F(Layout, SortTakesTheRememberedColumnAndRemembersTheOneUsed)
{
    addThree();
    const QVariantList k2 = {3.0, 1.0, 2.0};
    g->setRows(3);
    for (int r = 1; r <= 3; ++r) {
        g->setCell(r, 1, QStringLiteral("в%1").arg(4 - r)); // в3 в2 в1
        g->setCell(r, 2, k2[r - 1]);
    }

    int col = 0; // empty tag: column 1
    SGR_Sort(g, col);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(g->tag(), "1");
    EXPECT_EQ(get("fW", "sG@SortCol"), "1");
    EXPECT_EQ(g->cellText(1, 1), "в1");

    g->setTag("2");
    col = 0;
    SGR_Sort(g, col);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(g->cellText(1, 2), "1,000");
    EXPECT_EQ(get("fW", "sG@SortCol"), "2");

    // A column the grid refuses still leaves the tag and the stored column set.
    col = 7;
    SGR_Sort(g, col);
    EXPECT_EQ(g->tag(), "7");
    EXPECT_EQ(get("fW", "sG@SortCol"), "7");
    EXPECT_EQ(g->sortColumn(), 2);
    EXPECT_TRUE(g->redraw());
}

TEST_F(Layout, CaptionSectionOrderKeysForGridsOfTwoOrMoreColumns)
{
    g->addColumn("x");
    Save_Grid_Col_Order(g);
    EXPECT_TRUE(ym::settings::GetAllSettings(Reg_App_Name, "Окно").isEmpty());

    g->addColumn("y");
    g->addColumn("z");
    g->setColumnOrder(3, 1);
    Save_Grid_Col_Order(g);
    EXPECT_EQ(get("Окно", "sGCol1Order"), "2");
    EXPECT_EQ(get("Окно", "sGCol2Order"), "3");
    EXPECT_EQ(get("Окно", "sGCol3Order"), "1");
    EXPECT_EQ(ym::settings::GetAllSettings(Reg_App_Name, "Окно").size(), 3);
}
