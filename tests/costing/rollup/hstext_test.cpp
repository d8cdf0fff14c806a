/*
 * Checks the text HS_To_Text makes from element 1 of the global HS_Summ, in a form picked by three
 * stored settings. Each test fills that element with dish, picks the form with show and compares
 * the text, or the error raised.
 */
#include "core/registry.h"
#include "costing/hstext.h"
#include "platform/values/values.h"
#include "model/composition.h"
#include "support/settings_fixture.h"

#include "support/errors.h"

#include <gtest/gtest.h>

namespace {

class HsTextTest : public ::testing::Test {
protected:
    void SetUp() override { dish(5.2, 3.1, 4.0, 16.4, "100"); }
    // HS_Summ is global and would carry this dish into the next test.
    void TearDown() override { HS_Summ.ReDim(0); }

    static void dish(double bel, double gir, double md, double kr, const QString& out)
    {
        HS_Summ.ReDim(1);
        clsProds& e = HS_Summ(1);
        e.Bel(bel);
        e.Gir(gir);
        e.MD(md);
        e.Kr(kr);
        e.out(out);
    }
    static void show(const char* full, const char* menu, const char* ec)
    {
        Reg_Save(15, "bShowFullHS", full);
        Reg_Save(15, "bShowHSMenu", menu);
        Reg_Save(15, "bShowECOnly", ec);
    }

    TempSettings settings;
};

using ym::test::errorOf;

TEST_F(HsTextTest, FormsAndTheirPrecedence)
{
    EXPECT_EQ(HS_To_Text(""), ""); // nothing stored: every display off
    // The energy is 5.2 x 4 + 3.1 x 9 + 4 x 3.8 + 16.4 x 4.1 = 131.14, shown as 131; the
    // carbohydrates are MD 4 + Kr 16.4 = 20.4.
    struct Case {
        const char *full, *menu, *ec;
        QString expected;
    } cases[] = {
        {"0", "0", "0", ""},
        {"0", "0", "1", "131"},
        {"0", "1", "1", "белки - 5,2 г, жиры - 3,1 г, углеводы - 20,4 г, калорийность - 131 ккал."},
        {"1", "1", "1", "5,2;3,1;20,4;131"},
        {"1", "0", "0", "5,2;3,1;20,4;131"},
        {"2", "2", "2", ""}, // only exactly 1 counts
    };
    for (const Case& c : cases) {
        show(c.full, c.menu, c.ec);
        EXPECT_EQ(HS_To_Text(""), c.expected) << c.full << c.menu << c.ec;
    }
}

TEST_F(HsTextTest, EnergyCoefficients)
{
    show("0", "0", "1");
    struct Case {
        double bel, gir, md, kr;
        QString energy;
    } cases[] = {{10, 0, 0, 0, "40"}, {0, 10, 0, 0, "90"}, {0, 0, 10, 0, "38"}, {0, 0, 0, 10, "41"}};
    for (const Case& c : cases) {
        dish(c.bel, c.gir, c.md, c.kr, "100");
        EXPECT_EQ(HS_To_Text(""), c.energy);
    }
}

TEST_F(HsTextTest, ScalingAndRounding)
{
    show("1", "0", "0");
    const QString portion = "150/50";
    // 150 + 50 = 200 against the yield of 100 doubles every figure.
    EXPECT_EQ(HS_To_Text(portion), "10,4;6,2;40,8;262");
    EXPECT_EQ(portion, "150/50");
    EXPECT_EQ(HS_Summ(1).Bel(), 5.2); // element 1 is only read

    // 0.05 goes up to 0,1 and not to the even digit; its energy, 0.19, rounds to 0.
    dish(0, 0, 0.05, 0, "100");
    EXPECT_EQ(HS_To_Text(""), "0,0;0,0;0,1;0");
}

TEST_F(HsTextTest, Failures)
{
    show("0", "1", "0");
    // An empty yield counts as zero in the divisor.
    dish(1, 1, 1, 1, "");
    EXPECT_EQ(errorOf([] { HS_To_Text(""); }), ym::errDivByZero);
    show("0", "0", "0");
    EXPECT_EQ(HS_To_Text(""), ""); // no form, no division

    Reg_Save(15, "bShowHSMenu", "да");
    EXPECT_EQ(errorOf([] { HS_To_Text(""); }), ym::errTypeMismatch);

    // The menu setting still holds the bad text, so this error also shows that element 1 is
    // reached before that setting is converted.
    HS_Summ.ReDim(0);
    EXPECT_EQ(errorOf([] { HS_To_Text(""); }), ym::errSubscript);
}

} // namespace
