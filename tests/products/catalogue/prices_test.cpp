#include "products/numbers.h"
#include "products/pricerows.h"
#include "products/prodfixture.h"
#include "products/rules.h"
#include "products/suppliers.h"

#include "prices/prices.h"
#include "core/registry.h"

#include <gtest/gtest.h>

namespace {

class Prices : public prodtest::ProdBases {
protected:
    int rows(const QString& where)
    {
        Base_Select("1");
        return Rec_Query("SELECT count(*) FROM dt102 WHERE " + where).field(0, "Expr1000").value().toInt();
    }
    QVariant priceField(qint32 id, const QString& field)
    {
        Base_Select("1");
        const Rec_Rows q = Rec_Query("SELECT * FROM dt102 WHERE ID = ?", {id});
        return q.count() ? q.field(0, field).value() : QVariant("<missing>");
    }
};

TEST_F(Prices, EveryRowTheCostingCountsIsListedWithItsSupplierAndUnit)
{
    calc("INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (3, 7, 50, 1), (3, 2, 60, 9), (3, 2, 70, NULL);"
         "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (3, 1, 5);");
    const QVector<Price_Row> r = Price_Rows(3);
    ASSERT_EQ(r.size(), 4); // the rule is no price row
    QStringList shown;
    for (const Price_Row& p : r)
        shown << Price_Supplier_Text(p) + "|" + ym::cstr(p.price) + "|" + Price_Unit_Text(p);
    EXPECT_EQ(shown, (QStringList{"Продснаб|40|кг", "(нет в базе)|50|кг", "Овощебаза|60|(нет)",
                                  "Овощебаза|70|"}));
    EXPECT_FALSE(r[1].supplierKnown);
    EXPECT_FALSE(r[2].unitKnown);
    // Four rows: the costing prices the product at 0, as the window shows it has four.
    EXPECT_EQ(Get_Price_Prod(0, 3, true, 0, false), 0);
    EXPECT_TRUE(Price_Rows(2).isEmpty());
    EXPECT_EQ(rows("KodProd = 2"), 0); // showing a product without rows adds none
}

TEST_F(Prices, ARowIsWrittenBackWithTheValuesItHoldsNotTheirRoundedDisplay)
{
    calc("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, Kol, Date, EdI) VALUES (2, 1, 12.3456, NULL, NULL,"
         " 'не дата', 1);");
    Price_Row row = Price_Rows(2).value(0);
    ASSERT_EQ(row.price.toDouble(), 12.3456);
    row.unit = 2; // the unit is changed to grams
    ASSERT_TRUE(Rec_Postav(row));
    EXPECT_DOUBLE_EQ(priceField(row.id, "Price").toDouble(), 12.3456);
    EXPECT_EQ(priceField(row.id, "Nac").toDouble(), 0);
    EXPECT_EQ(priceField(row.id, "Kol").toDouble(), 0);
    EXPECT_EQ(priceField(row.id, "Date").toString(), "не дата"); // no date to write back: left alone
    EXPECT_EQ(priceField(row.id, "EdI").toInt(), 2);
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 2, true, 0, true), 12.3456);
    EXPECT_TRUE(dlg->boxes().isEmpty());

    row.date = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
    row.supplier = 2;
    ASSERT_TRUE(Rec_Postav(row));
    EXPECT_EQ(priceField(row.id, "Date").toDateTime().date(), QDate(2026, 12, 20));
    EXPECT_EQ(Price_Rows(2).value(0).supplierName, "Овощебаза");

    // A unit the base lacks, a row gone: the common box, nothing written.
    row.unit = 9;
    row.price = 99.0;
    EXPECT_FALSE(Rec_Postav(row));
    EXPECT_EQ(dlg->last().text, "Ошибка поиска ключа системы коэффициентов\rfrmProdNew\rRec_Postav\rКод: 0");
    row.unit = 1;
    row.id = 999;
    EXPECT_FALSE(Rec_Postav(row));
    EXPECT_TRUE(dlg->last().text.startsWith("Не удалось найти запись\r"));
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 2, true, 0, false), 12.3456);
}

TEST_F(Prices, ARowIsAddedOnlyOnCommandWithASupplierAndAUnitThatExist)
{
    const qint32 id = Price_Add(2);
    ASSERT_GT(id, 0);
    EXPECT_EQ(priceField(id, "ID_Sel").toInt(), 1);
    EXPECT_EQ(priceField(id, "EdI").toInt(), 1); // the table's default names a unit
    EXPECT_EQ(priceField(id, "Date").toDateTime().date(), QDate(2026, 3, 15));
    ASSERT_EQ(Price_Rows(2).size(), 1);
    EXPECT_EQ(Get_Price_Prod(0, 2, true, 0, false), 0); // no price typed yet

    // Without supplier 1 the first supplier; a default that names no unit gives the first unit.
    calc("DELETE FROM dt101 WHERE ID = 1; DELETE FROM dt105 WHERE ID = 1;");
    const qint32 second = Price_Add(4);
    EXPECT_EQ(priceField(second, "ID_Sel").toInt(), 2);
    EXPECT_EQ(priceField(second, "EdI").toInt(), 2);
    EXPECT_TRUE(Price_Delete(second));
    EXPECT_FALSE(Price_Delete(second));
    EXPECT_EQ(rows("KodProd = 4"), 0);

    calc("DELETE FROM dt101;");
    EXPECT_EQ(Price_Add(4), 0);
    EXPECT_EQ(dlg->last().text, "В базе нет ни одного поставщика.\rДобавьте поставщика в окне «Поставщики»");
    EXPECT_EQ(rows("KodProd = 4"), 0);
}

TEST_F(Prices, TypedPricesMarkupsAndDates)
{
    struct Case {
        const char* text;
        std::optional<double> price, rowNac, ruleNac; // nullopt: refused with a box
    };
    const Case cases[] = {
        {"", 0, 0, 0},           {"0", 0, 0, 0},           {"12,5", 12.5, 12.5, 12.5}, {"12.5", 12.5, 12.5, 12.5},
        {"-5", {}, {}, -5},      {"-100", {}, {}, -100},   {"-150", {}, {}, {}},      {"1e300", {}, {}, {}},
        {"abc", {}, {}, {}},     {"-", {}, {}, {}},        {",", {}, {}, {}},         {"1-2", {}, {}, {}},
        {"999999999", 999999999, {}, {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        dlg->clear();
        EXPECT_EQ(Price_Typed(text, Price_Title), c.price) << c.text;
        EXPECT_EQ(Nac_Typed(text, 0, Price_Title), c.rowNac) << c.text;
        EXPECT_EQ(Nac_Typed(text, -100, Nac_Title), c.ruleNac) << c.text;
        EXPECT_EQ(dlg->boxes().size(), !c.price + !c.rowNac + !c.ruleNac) << c.text;
    }
    EXPECT_EQ(Date_Typed("01.12.2026", Price_Title), QVariant(QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
    EXPECT_EQ(Date_Typed("1.2.2026", Price_Title), QVariant(QDateTime(QDate(2026, 2, 1), QTime(0, 0))));
    EXPECT_EQ(Date_Typed("", Price_Title), QVariant());
    for (const char* bad : {"31.02.2026", "2026-12-01", "abc", "01.12"})
        EXPECT_FALSE(Date_Typed(bad, Price_Title)) << bad;
}

TEST_F(Prices, RulesByOutletAndTheWantedPriceRoundTrip)
{
    calc("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (3, 2, NULL), (3, 7, 50), (3, 1, -10);");
    Reg_Save(15, "GlobalNac", "10");
    QVector<Nac_Rule> rules = Nac_Rules(3);
    ASSERT_EQ(rules.size(), 2); // the rule for missing outlet 7 is not shown
    EXPECT_EQ(rules[0].outletName, "Кафе");
    EXPECT_EQ(rules[1].outletName, "Столовая");

    // Base: 40 raised by the row's 5 % and the global 10 %.
    const double base = Nac_Base_Price(1, 3);
    EXPECT_DOUBLE_EQ(base, 40 * 1.05 * 1.1);
    EXPECT_DOUBLE_EQ(*Nac_Rule_Price(base, rules[0].nac), base); // no mark-up
    EXPECT_DOUBLE_EQ(*Nac_Rule_Price(base, rules[1].nac), base * 0.9);
    EXPECT_EQ(Nac_Base_Price(2, 3), 0); // supplier 2 has no row for it
    EXPECT_EQ(Nac_Base_Price(0, 3), 0);
    EXPECT_FALSE(Nac_Rule_Price(0, rules[1].nac));
    dlg->clear();
    EXPECT_FALSE(Nac_From_Wanted(0, 110));
    EXPECT_EQ(dlg->boxes().size(), 1);

    // A wanted price of 60 at the café: the costing for the café gives it back, before the
    // café's own mark-up of 10 %.
    const std::optional<double> nac = Nac_From_Wanted(base, 60);
    ASSERT_TRUE(nac);
    ASSERT_TRUE(Nac_Set_Markup(3, rules[0], *nac));
    EXPECT_NEAR(Get_Price_Prod(0, 3, true, 2, false), 60 * 1.10, 1e-9);
    EXPECT_NEAR(*Nac_Rule_Price(base, Nac_Rules(3)[0].nac), 60, 1e-9);

    // A new rule for the free outlet, then moved: its mark-up goes along, dated today.
    EXPECT_EQ(Nac_Outlet_Count(), 3);
    const QVector<Nac_Outlet> free = Nac_Free_Outlets(3);
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free[0].name, "Буфет");
    ASSERT_TRUE(Nac_Set_Outlet(3, Nac_Rule{}, free[0].id));
    rules = Nac_Rules(3);
    ASSERT_EQ(rules.size(), 3);
    EXPECT_TRUE(rules[2].nac.isNull());
    EXPECT_TRUE(Nac_Free_Outlets(3).isEmpty());
    ASSERT_TRUE(Nac_Delete(rules[0])); // the café's
    ASSERT_TRUE(Nac_Set_Outlet(3, rules[1], 2)); // Столовая's -10 % moves to the café
    rules = Nac_Rules(3);
    EXPECT_EQ(rules[0].outletName, "Кафе");
    EXPECT_DOUBLE_EQ(rules[0].nac.toDouble(), -10);
    EXPECT_EQ(rows("ID_Real = 2 AND Date = '2026-03-15 00:00:00'"), 1);
    EXPECT_FALSE(Nac_Delete(Nac_Rule{}));
}

TEST_F(Prices, SuppliersAddedAndDeletedByTheRowFound)
{
    const qint32 id = Postav_Add();
    EXPECT_EQ(id, 3);
    QVector<Postav_Row> list = Postav_List();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].name, "");
    EXPECT_EQ(Postav_Uses(1), 2);
    EXPECT_EQ(Postav_Uses(id), 0);

    // A missing row deletes nothing, not the current one.
    EXPECT_FALSE(Postav_Delete(99));
    EXPECT_EQ(Postav_List().size(), 3);
    EXPECT_TRUE(Postav_Delete(id));
    list = Postav_List();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].name, "Овощебаза");
}

} // namespace
