/*
 * Checks Summ_Rec_New, which folds the flat recipe lines of a Bl_List slot into totals in HS_Summ:
 * the dish in element 1, semi-finished products after it. Lines form a tree through their parent
 * codes, with bld for the dish, pfx for a semi-finished product and pro for a product. Products
 * are summed into their parent, the parent's header scales the sums by its per cents, and a
 * finished pfx is folded one level up. Each test builds the lines, runs the rollup and reads the
 * totals and the recorded message boxes.
 */
#include "costing/rollup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include "support/errors.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<HsField, double>>;

// Recipe lines put straight into Bl_List(1), as the reader leaves them.
class RollupTest : public ::testing::Test {
protected:
    // Both arrays are global. One empty recipe slot is what the tests fill, and the totals start
    // with no elements, so that what is read afterwards comes from this rollup.
    void SetUp() override
    {
        Bl_List.ReDim(1);
        HS_Summ.ReDim(0);
    }
    void TearDown() override
    {
        Bl_List.ReDim(0);
        HS_Summ.ReDim(0);
    }

    // Returns a reference into the line the list holds, so that a test can set further fields. It
    // must not be used after the next Bl_List.ReDim.
    clsProds& line(const QString& kod, const QString& parent, const QString& out, double brutto,
                   double netto, Values values = {})
    {
        auto p = Bl_List(1).Add()->clsProds();
        p->Kod(kod);
        p->ID_Prod(parent);
        p->out(out);
        p->Brutto(brutto);
        p->Netto(netto);
        p->FullName(QStringLiteral("Строка ") + kod);
        for (const auto& [f, v] : values)
            p->setHs(f, v);
        return *p;
    }
    // A header line whose factors keep every value (100), with some overridden.
    clsProds& header(const QString& kod, const QString& parent, const QString& out, Values values = {})
    {
        clsProds& h = line(kod, parent, out, 0, 0);
        for (int i = 0; i < HsFieldCount; ++i)
            h.setHs(static_cast<HsField>(i), 100);
        // AM is a loss and not a factor: left at 100 it would take away everything, (100 - 100) /
        // 100 = 0.
        h.AM(0);
        // Comes last so that a test's own values win over the defaults above.
        for (const auto& [f, v] : values)
            h.setHs(f, v);
        return h;
    }

    ym::ui::ScriptedDialogs dlg;
};

using ym::test::errorOf;

// Dish with a direct product and one semi-finished product of one product, worked by hand:
//   semi-finished: Bel 6 x 50% = 3; folds its yield 30 into the dish's Netto;
//   dish: Bel 2 + 3 = 5 (x 100%), Gir (4 + 2) x 50% = 3, MD 3 + 1 = 4, Kr 0 + 10 = 10,
//   En 30 + 20 x 80% = 46, SV 40 + 10 = 50, then x (100 - AM 20) / 100 when l4 is 5.
class OneSemiFinished : public RollupTest, public ::testing::WithParamInterface<std::pair<int, double>> {
protected:
    void build(int tnVid)
    {
        // The UG_SV factor of 0 would wipe out the sum if it were applied; the expected 3 shows
        // that it is not.
        clsProds& dish = header("bld0001", "0", "200", {{HsField::Gir, 50}, {HsField::UG_SV, 0}});
        dish.TN_Vid(tnVid);
        dish.AM(20);
        dish.NameND(QString()); // plain SV factor
        line("pro0002", "bld0001", "50", 60, 50,
             {{HsField::Bel, 2}, {HsField::Gir, 4}, {HsField::MD, 3}, {HsField::SV, 40}, {HsField::Hol, 9},
              {HsField::En, 30}});
        line("pro0001", "pfx0001", "30", 40, 30,
             {{HsField::Bel, 6}, {HsField::Gir, 2}, {HsField::MD, 1}, {HsField::Kr, 10},
              {HsField::SV, 10}, {HsField::UG_SV, 3}, {HsField::En, 20}});
        // The header comes after its product and has no yield of its own, so the rollup must find
        // the parent in a later line and take the yield from the product.
        clsProds& semi = header("pfx0001", "bld0001", "", {{HsField::Bel, 50}, {HsField::En, 80}});
        semi.Brutto(5);
    }
};

TEST_P(OneSemiFinished, DishTotals)
{
    const auto [tnVid, sv] = GetParam();
    build(tnVid);
    Summ_Rec_New(1);

    ASSERT_EQ(HS_Summ.UBound(), 2);
    const clsProds& d = HS_Summ(1);
    EXPECT_EQ(d.KodText(), "bld0001");
    EXPECT_EQ(d.TN_Vid(), 1); // the slot rolled up
    // The header's 200 plus the direct product's 50; the semi-finished product's 30 goes to Netto
    // instead.
    EXPECT_EQ(d.out(), "250");
    // Only the direct product's 60: the semi-finished product's 45 is not carried up.
    EXPECT_DOUBLE_EQ(d.Brutto(), 60);
    // The direct product's 50 plus the yield 30 of the semi-finished one, not its Netto.
    EXPECT_DOUBLE_EQ(d.Netto(), 80);
    EXPECT_DOUBLE_EQ(d.Bel(), 5);
    EXPECT_DOUBLE_EQ(d.Gir(), 3);
    EXPECT_DOUBLE_EQ(d.MD(), 4);
    EXPECT_DOUBLE_EQ(d.Kr(), 10);
    EXPECT_DOUBLE_EQ(d.En(), 46);
    EXPECT_DOUBLE_EQ(d.UG_SV(), 3); // summed, never scaled
    // The product's 9 is left out of the totals although the header's factor is 100.
    EXPECT_EQ(d.Hol(), 0);
    EXPECT_DOUBLE_EQ(d.SV(), sv);
    EXPECT_EQ(d.Num_In_Base(), "0");
    EXPECT_FALSE(d.HS_Full());

    const clsProds& s = HS_Summ(2);
    EXPECT_TRUE(s.HS_Full());
    EXPECT_EQ(s.out(), "30");
    // The header's own 5 plus the product's 40.
    EXPECT_DOUBLE_EQ(s.Brutto(), 45);
    EXPECT_DOUBLE_EQ(s.Bel(), 3);
    EXPECT_TRUE(dlg.boxes().isEmpty());
}

// Each pair is the dish's l4 and the SV expected with it: the loss of 20% applies at 5 and not at
// 4.
INSTANTIATE_TEST_SUITE_P(FinalStep, OneSemiFinished,
                         ::testing::Values(std::pair{5, 40.0}, std::pair{4, 50.0}));

TEST_F(RollupTest, NestedSemiFinishedInEitherOrder)
{
    // Builds the same tree with the inner header before or after the outer one. The outer must
    // wait for the inner in both cases, or the 8 would be lost from its sum.
    const auto roll = [&](bool innerFirst) {
        Bl_List.ReDim(1);
        header("bld0001", "0", "100");
        line("pro0001", "pfx0002", "", 10, 10, {{HsField::Bel, 8}});
        line("pro0002", "pfx0001", "", 10, 10, {{HsField::Bel, 4}});
        if (innerFirst)
            header("pfx0002", "pfx0001", "20", {{HsField::Bel, 50}});
        header("pfx0001", "bld0001", "40", {{HsField::Bel, 25}});
        if (!innerFirst)
            header("pfx0002", "pfx0001", "20", {{HsField::Bel, 50}});
        Summ_Rec_New(1);
        return std::pair{HS_Summ(1).Bel(), HS_Summ(1).Netto()};
    };
    // (8 x 50% + 4) x 25% = 2; the outer one's yield 40 reaches the dish's Netto.
    EXPECT_EQ(roll(true), (std::pair{2.0, 40.0}));
    // The inner yield of 20 stops at the outer product and does not reach the dish.
    EXPECT_EQ(roll(false), (std::pair{2.0, 40.0}));
}

// A semi-finished product's yield reaches the dish's Netto as a yield reads anywhere: with
// either decimal separator, and of two parts.
TEST_F(RollupTest, ChildYieldsOfAnyWriting)
{
    const QList<QPair<QString, double>> cases = {
        {"187.5", 187.5}, {"187,5", 187.5}, {"150/50", 200}, {"12.5/7,5", 20}, {"", 0}};
    // The slot is emptied for each yield, otherwise the earlier children would add to Netto.
    for (const auto& [yield, netto] : cases) {
        Bl_List.ReDim(1);
        header("bld0001", "0", "250");
        header("pfx0001", "bld0001", yield);
        Summ_Rec_New(1);
        EXPECT_DOUBLE_EQ(HS_Summ(1).Netto(), netto) << yield.toStdString();
    }
}

TEST_F(RollupTest, SvRule)
{
    // With NameND filled, a factor of exactly 100 replaces a non-zero sum by the header's Brutto
    // as a per cent of the yield: 30% of 150 + 50 is 60. Any other factor scales the sum, and a
    // sum of 0 stays 0.
    struct Case {
        double headerSv;
        double summedSv;
        double expected;
    } cases[] = {{100, 7, 60}, {99.5, 7, 7 * 0.995}, {100, 0, 0}};
    for (const Case& c : cases) {
        Bl_List.ReDim(1);
        clsProds& h = header("bld0001", "0", "150/50", {{HsField::SV, c.headerSv}});
        h.NameND("12");
        h.Brutto(30);
        line("pro0001", "bld0001", "", 1, 1, {{HsField::SV, c.summedSv}});
        Summ_Rec_New(1);
        EXPECT_DOUBLE_EQ(HS_Summ(1).SV(), c.expected) << c.headerSv << " " << c.summedSv;
    }
}

TEST_F(RollupTest, MissingParentsAreReportedAndLeftOut)
{
    header("bld0001", "0", "100");
    clsProds& stray = line("pro0001", "0", "10", 10, 10, {{HsField::Bel, 5}});
    stray.FullName("Соль");
    line("pro0002", "bld0001", "", 10, 10, {{HsField::Bel, 1}});
    line("pro0003", "pfx0001", "", 10, 10, {{HsField::Bel, 7}});
    // Its parent does not exist, so the 7 collected from pro0003 has nowhere to go.
    header("pfx0001", "pfx9999", "15");
    header("pfx0002", "bld0001", "5"); // keeps the dish waiting one pass
    Summ_Rec_New(1);

    // Only pro0002 counts; neither the stray 5 nor the 7 gets in.
    EXPECT_DOUBLE_EQ(HS_Summ(1).Bel(), 1);
    // 10 from pro0002 and the yield 5 of pfx0002.
    EXPECT_DOUBLE_EQ(HS_Summ(1).Netto(), 15);
    EXPECT_EQ(HS_Summ(1).out(), "100");
    EXPECT_TRUE(HS_Summ(2).HS_Full()); // dropped
    ASSERT_EQ(dlg.boxes().size(), 2);
    EXPECT_TRUE(dlg.boxes()[0].text.startsWith("Не обнаружен полуфабрикат (0) к которому подчинен продукт: Соль"));
    EXPECT_TRUE(dlg.boxes()[1].text.startsWith("Не нашли 'родительский' п/ф - pfx9999"));
    EXPECT_TRUE(dlg.boxes()[1].text.contains("Блюдо_ХС"));
}

TEST_F(RollupTest, TwoDishLinesLastOneDecides)
{
    clsProds& first = header("bld0001", "0", "100");
    // Differs from the last line's 5, so the loss is applied only if the last line's value
    // decides.
    first.TN_Vid(4);
    first.AM(50);
    line("pro0001", "bld0001", "", 1, 1, {{HsField::SV, 50}});
    clsProds& last = header("bld0001", "0", "300");
    last.TN_Vid(5);
    last.AM(20);
    Summ_Rec_New(1);
    EXPECT_EQ(HS_Summ(1).out(), "300");
    // Both lines' AM apply: 50 x 0.5 x 0.8.
    EXPECT_DOUBLE_EQ(HS_Summ(1).SV(), 20);
}

TEST_F(RollupTest, FailuresEndTheRollup)
{
    // Dish and semi-finished product name each other as parents: the dish is never ready.
    header("bld0001", "pfx0001", "100");
    header("pfx0001", "bld0001", "10");
    // Only some error is required here, not a certain code; what matters is that the rollup ends
    // instead of waiting forever.
    EXPECT_NE(errorOf([] { Summ_Rec_New(1); }), 0);

    // No dish line at all.
    Bl_List.ReDim(1);
    line("pro0001", "pfx0001", "", 1, 1);
    EXPECT_NE(errorOf([] { Summ_Rec_New(1); }), 0);
    // The dish's element is made even when no line describes a dish.
    EXPECT_EQ(HS_Summ.UBound(), 1);

    // SetUp and ReDim give Bl_List one slot, so slot 2 is out of range.
    EXPECT_EQ(errorOf([] { Summ_Rec_New(2); }), ym::errSubscript);
}

} // namespace
