#include "prices/prices.h"

#include "core/dbconn.h"
#include "core/registry.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "support/prices_bases.h"
#include "model/composition.h"

#include <gtest/gtest.h>

namespace {

using ym::test::PricesBases;

// Product 1: one price row 100 with its own mark-up 10, priced per kilogram (unit 2, 0.001),
// and a rule of 5 % at outlets 1 to 5 (at outlet 6 a first rule without a mark-up). Product 2:
// rows of two suppliers. Product 3: a row with no price and an unknown unit. Unit 5 is listed
// twice, unit 6 has no coefficient.
class PriceProd : public PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        calc(QStringLiteral(
            "INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (2, 'кг', 0.001), (5, 'x', 2), (5, 'x2', 3),"
            " (6, 'y', NULL);"
            "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', NULL), (2, 'Кафе', '2,5'), (3, 'Бар', '3,5'),"
            " (4, 'Буфет', '2.5'), (5, 'Киоск', 'abc');"
            "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (1, 1, 100, 10, 2), (2, 1, 40, NULL, 1),"
            " (2, 2, 50, NULL, 1), (3, 1, NULL, NULL, 99);"
            "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (1, 1, 5), (1, 2, 5), (1, 3, 5), (1, 4, 5), (1, 5, 5),"
            " (1, 6, NULL), (1, 6, 7), (2, 1, 50);"));
    }
};

TEST_F(PriceProd, MarkupsCompoundInTheirOrder)
{
    struct Case {
        const char* what;
        qint32 supplier, code;
        bool rowNac;
        qint32 outlet;
        bool koef;
        const char* globalNac;
        double expected;
    };
    const Case cases[] = {
        {"row 10, rule 5", 0, 1, true, 1, false, "0", 115.5},
        {"global 10, outlet 2,5 counted as 2", 0, 1, true, 2, false, "10", 115.5 * 1.1 * 1.02},
        {"outlet 3,5 counted as 4", 0, 1, true, 3, false, "0", 115.5 * 1.04},
        {"outlet 2.5 with a point counted as 2", 0, 1, true, 4, false, "0", 115.5 * 1.02},
        {"outlet mark-up no number", 0, 1, true, 5, false, "0", 115.5},
        {"row mark-up off", 0, 1, false, 2, false, "10", 105 * 1.1 * 1.02},
        {"coefficient on", 0, 1, true, 1, true, "0", 0.1155},
        {"code 0 priced as code 1", 0, 0, true, 1, false, "0", 115.5},
        {"no outlet: no rule", 0, 1, true, 0, false, "", 110},
        {"unknown outlet", 0, 1, true, 99, false, "0", 110},
        {"the outlet's first rule has no mark-up", 0, 1, true, 6, false, "0", 110},
        {"two suppliers, none named", 0, 2, true, 0, false, "0", 0},
        {"supplier named", 2, 2, true, 0, true, "10", 55},
        {"supplier without a row for the product", 3, 1, true, 1, false, "0", 0},
        {"empty price, unknown unit", 0, 3, true, 1, true, "0", 0},
        {"product without a row", 0, 42, true, 1, false, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        option(QStringLiteral("GlobalNac"), QString::fromLatin1(c.globalNac));
        EXPECT_NEAR(Get_Price_Prod(c.supplier, c.code, c.rowNac, c.outlet, c.koef), c.expected, 1e-9);
        // The same inside a costing's session, from rows read ahead for several products.
        Price_Session session;
        session.prefetch({c.code, 2, 3});
        EXPECT_NEAR(Get_Price_Prod(c.supplier, c.code, c.rowNac, c.outlet, c.koef), c.expected, 1e-9);
    }
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(PriceProd, UnitCoefficientAndGlobalMarkup)
{
    EXPECT_DOUBLE_EQ(Get_Koef_EdI(2), 0.001);
    EXPECT_DOUBLE_EQ(Get_Koef_EdI(5), 1); // listed twice
    EXPECT_DOUBLE_EQ(Get_Koef_EdI(6), 1); // no coefficient stored
    EXPECT_DOUBLE_EQ(Get_Koef_EdI(77), 1);

    EXPECT_DOUBLE_EQ(Get_GlobalNac(), 0); // not stored
    option(QStringLiteral("GlobalNac"), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(Get_GlobalNac(), 12.5);
    option(QStringLiteral("GlobalNac"), QStringLiteral("12;5"));
    try {
        Get_GlobalNac();
        ADD_FAILURE() << "no failure";
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), ym::errTypeMismatch);
    }
}

// Dish line 1 of the program's composition: lines of cost 10 and 20, and for the piece case a
// product counted in pieces of 40 g, brutto 80, cost 8.
class PriceBludo : public PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        Menu_Sostav.ReDim(2);
        addLine(1, QStringLiteral("5"), 100, 10);
        addLine(1, QStringLiteral("6"), 50, 20);
        ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Перевод"), QStringLiteral("1"),
                                  QStringLiteral("7;40;1"));
    }
    void TearDown() override
    {
        Menu_Sostav.ReDim(0);
        PricesBases::TearDown();
    }
    static void addLine(int index, const QString& code, double brutto, double cost)
    {
        auto p = Menu_Sostav(index).Add()->clsProds();
        p->Kod(code);
        p->Brutto(brutto);
        p->En(cost);
    }
};

TEST_F(PriceBludo, SumMarkupAndVat)
{
    struct Case {
        const char* what;
        const char* bNds;
        const char* dNds; // nullptr: not stored
        double markup;
        double expected;
    };
    const Case cases[] = {
        {"VAT off", "0", "18", 50, 45},
        {"VAT 18", "1", "18", 50, 53.1},
        {"VAT by default 18", "1", nullptr, 50, 53.1},
        {"VAT 0", "1", "0", 50, 45},
        {"VAT no number", "1", "абв", 50, 45},
        {"VAT flag not 1", "2", "18", 50, 45},
        {"no mark-up", "0", "18", 0, 30},
        {"mark-up -100", "1", "18", -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        option(QStringLiteral("bNDS"), QString::fromLatin1(c.bNds));
        if (c.dNds)
            option(QStringLiteral("dNDS"), QString::fromUtf8(c.dNds));
        else
            ym::settings::DeleteSetting(Reg_App_Name, QStringLiteral("Calc"), QStringLiteral("dNDS"));
        EXPECT_NEAR(Get_Price_Bludo(1, c.markup), c.expected, 1e-9);
    }
}

TEST_F(PriceBludo, PieceLinesAndEmptyEntries)
{
    addLine(2, QStringLiteral("7"), 80, 8);
    EXPECT_NEAR(Get_Price_Bludo(2, 0), 0.2, 1e-12);
    addLine(2, QStringLiteral("5"), 10, 1);
    EXPECT_NEAR(Get_Price_Bludo(2, 0), 1.2, 1e-12);

    EXPECT_EQ(Get_Price_Bludo(3, 50), 0); // past the end
    Menu_Sostav.ReDimPreserve(3);
    EXPECT_EQ(Get_Price_Bludo(3, 50), 0); // an entry without lines

    // A piece-counted line without brutto fails as the old division did, never inf or nan.
    addLine(3, QStringLiteral("7"), 0, 0);
    try {
        Get_Price_Bludo(3, 0);
        ADD_FAILURE() << "no failure";
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), ym::errDivByZero);
    }
}

TEST_F(PriceBludo, WorksOnTheCompositionGiven)
{
    Composition own;
    own.Menu_Sostav.ReDim(1);
    auto p = own.Menu_Sostav(1).Add()->clsProds();
    p->Kod(QStringLiteral("5"));
    p->Brutto(10);
    p->En(7);
    EXPECT_DOUBLE_EQ(Get_Price_Bludo(own, 1, 100), 14);
    EXPECT_DOUBLE_EQ(Get_Price_Bludo(1, 0), 30); // the program's own is another
}

} // namespace
