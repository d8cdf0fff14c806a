#include "menu/corrections.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/perevod.h"
#include "prices/prices.h"
#include "core/registry.h"
#include "costing/addbludo.h"
#include "menu/menukeys.h"
#include "menu/menumodel.h"
#include "platform/db/database.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"
#include "model/composition.h"
#include "support/errors.h"
#include "support/print.h"
#include "support/prices_bases.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Dishes of a small recipe table costed for outlet 1 into menu 1 of a composition:
//   "Суп"  (250): potato 100 g, onion 20 g, an egg 40 g (piece-counted, 40 g a piece)
//   "Пюре" (200): potato 150 g and again 10 g, milk 50 g (two dairies: no single price)
//   "Чай"  (200): tea 2 g, whose only price row names a supplier the base lacks
//   "Вода" (200): water 200 g, without a price row
//   "Хлеб" (50):  bread, no gross mass
// Potato, onion and bread are priced per kilogram, the egg per piece.
class Corrections : public ym::test::PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        bl(QStringLiteral(
            "INSERT INTO bl_first (l1, l2, l13, l14, l15, l17, l18, l20, l21) VALUES"
            " ('Суп', '200/50', '0', NULL, 'bld0001', NULL, NULL, NULL, NULL),"
            " ('Суп', NULL, 'bld0001', '1', 'pro0002', '100', '80', 'Картофель', 'Картофель'),"
            " ('Суп', NULL, 'bld0001', '2', 'pro0003', '20', '16', 'Лук', 'Лук репчатый'),"
            " ('Суп', NULL, 'bld0001', '4', 'pro0004', '40', '36', 'Яйца', 'Яйца куриные'),"
            " ('Пюре', '200', '0', NULL, 'bld0005', NULL, NULL, NULL, NULL),"
            " ('Пюре', NULL, 'bld0005', '1', 'pro0006', '150', '120', 'Картофель', 'Картофель'),"
            " ('Пюре', NULL, 'bld0005', '1', 'pro0007', '10', '8', 'Картофель', 'Картофель'),"
            " ('Пюре', NULL, 'bld0005', '3', 'pro0008', '50', '50', 'Молоко', 'Молоко'),"
            " ('Чай', '200', '0', NULL, 'bld0009', NULL, NULL, NULL, NULL),"
            " ('Чай', NULL, 'bld0009', '5', 'pro0010', '2', '2', 'Чай', 'Чай черный'),"
            " ('Вода', '200', '0', NULL, 'bld0011', NULL, NULL, NULL, NULL),"
            " ('Вода', NULL, 'bld0011', '6', 'pro0012', '200', '200', 'Вода', 'Вода'),"
            " ('Хлеб', '50', '0', NULL, 'bld0013', NULL, NULL, NULL, NULL),"
            " ('Хлеб', NULL, 'bld0013', '7', 'pro0014', '0', '0', 'Хлеб', 'Хлеб');"));
        calc(QStringLiteral(
            "CREATE TABLE dt101 (ID INTEGER PRIMARY KEY AUTOINCREMENT, l1 TEXT COLLATE NOCASE);"
            "INSERT INTO dt101 (ID, l1) VALUES (1, 'Овощебаза'), (2, 'Молокозавод'), (3, 'Второй молокозавод');"
            "INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'кг', 0.001), (3, 'шт', 1);"
            "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', '0'), (2, 'Кафе', '0');"
            "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (1, 1, 40, 0, 1), (2, 1, 30, 0, 1),"
            " (3, 2, 90, 0, 1), (3, 3, 95, 0, 1), (4, 1, 12, 0, 3), (5, 9, 800, 0, 1), (7, 1, 50, 0, 1);"));
        ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Перевод"), QStringLiteral("Яйца"),
                                  QStringLiteral("4;40;1"));
        Reset_Perevod();
        comp.Menu_Rations.ReDim(2);
        comp.Menu_List.ReDim(2, 2);
        comp.Menu_List(1, 1) = QStringLiteral("Обед");
        comp.Menu_List(1, 2) = QStringLiteral("Ужин");
        comp.Menu_Sostav.ReDim(1);
    }

    // Costs a dish into menu 1 for outlet 1; its dish line ID.
    int add(const QString& dish)
    {
        QString out = QStringLiteral("0");
        double markup = 0;
        EXPECT_TRUE(Add_Bludo_To_Menu(comp, dish, QStringLiteral("bl_first"), out, 1, 1, false, markup, 0));
        // The milk of two dairies is named as "Пюре" is costed; the tests look at what follows.
        if (dish == QStringLiteral("Пюре")) {
            EXPECT_TRUE(dlg->last().text.startsWith(QStringLiteral("Цена не определена: у продукта «Молоко» (код 3)")))
                << dlg->last().text.toStdString();
            dlg->clear();
        }
        return Menu_Dish_Count(comp);
    }
    clsProds& line(int id, int n) { return *comp.Menu_Sostav(id).Item(n)->clsProds(); }
    clsProds& dish(int position) { return *comp.Menu_Rations(1).colBludo()->Item(position)->clsProds(); }
    static QString proKey(int id, int n) { return "pro" + Key_Four(id) + Key_Four(n); }
    static QString bluKey(int id) { return "blu0001" + Key_Four(id); }
    // The price of a product for outlet 1 per unit of its row, as the next costing makes it.
    static double fresh(qint32 code) { return Get_Price_Prod(0, code, true, 1, false); }
    // The price table as "code:supplier:outlet:price:mark-up:unit" rows.
    QStringList priceTable()
    {
        const ym::db::Rows rows = ym::db::Database::open(calcPath)->query(
            "SELECT KodProd, ID_Sel, ID_Real, Price, Nac, EdI FROM dt102 ORDER BY ID");
        QStringList out;
        for (int r = 0; r < rows.count(); ++r) {
            QStringList cells;
            for (int f = 0; f < rows.fieldCount(); ++f) {
                const QVariant v = rows.value(r, f);
                cells << (v.isNull() ? QString() : ym::numberText(v.toDouble()));
            }
            out << cells.join(':');
        }
        return out;
    }
    // Corrects the price of a product line to the answer; whether it changed.
    bool correct(int id, int n, const std::optional<QString>& answer, qint32 outlet = 1)
    {
        const auto fix = Prod_Price_Begin(comp, proKey(id, n), outlet);
        return fix && Prod_Price_Apply(comp, *fix, answer);
    }

    Composition comp;
};

TEST_F(Corrections, TypedProductPriceIsWhatTheNextCostingGives)
{
    // The mark-ups that may be in effect: the row's own, the outlet's rule, the global mark-up
    // and the outlet's own. Each case corrects potato, or the egg counted in pieces, to 100.
    struct Case {
        const char* name;
        int dishLine;    // position of the line in "Суп"
        double rowNac, ruleNac, outletNac, globalNac;
        bool hasRule;
        bool ruleAfter;  // the product then has a rule for the outlet
        double priceAfter; // the price row's price then
        const char* unit;
    };
    const Case cases[] = {
        {"rule exists", 1, 5, 10, 15, 0, true, true, 40, "кг"},
        {"rule of no mark-up", 1, 0, 0, 15, 0, true, true, 40, "кг"},
        {"no rule, row and outlet mark-ups", 1, 5, 0, 15, 0, false, true, 40, "кг"},
        {"no rule, global mark-up alone", 1, 0, 0, 0, 20, false, true, 40, "кг"},
        {"no rule, no mark-up in effect", 1, 0, 0, 0, 0, false, false, 100, "кг"},
        {"piece-counted, outlet mark-up", 3, 5, 0, 12, 0, false, true, 12, "шт"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const qint32 code = k.dishLine == 3 ? 4 : 1;
        const double rowPrice = code == 4 ? 12 : 40;
        calc(QStringLiteral("DELETE FROM dt102 WHERE ID_Real IS NOT NULL; UPDATE dt102 SET Price = %1, Nac = %2 "
                            "WHERE KodProd = %3; UPDATE dt103 SET l2 = '%4' WHERE ID = 1;")
                 .arg(rowPrice)
                 .arg(k.rowNac)
                 .arg(code)
                 .arg(k.outletNac));
        if (k.hasRule)
            calc(QStringLiteral("INSERT INTO dt102 (KodProd, ID_Real, Nac, EdI) VALUES (%1, 2, 50, 1), (%1, 1, %2, 1)")
                     .arg(code)
                     .arg(k.ruleNac));
        option(QStringLiteral("GlobalNac"), QString::number(k.globalNac));
        comp.Menu_Sostav.ReDim(1);
        comp.Menu_Rations.ReDim(2);
        const int soup = add(QStringLiteral("Суп"));
        const int mash = add(QStringLiteral("Пюре"));
        const QStringList before = priceTable();
        const double soupCost = line(soup, 2).En(); // onion: untouched

        auto fix = Prod_Price_Begin(comp, proKey(soup, k.dishLine), 1);
        ASSERT_TRUE(fix);
        // The offered price is the line's price per unit of the row, mark-ups included.
        EXPECT_EQ(fix->prompt.title, "Корректировка цены в меню");
        EXPECT_EQ(fix->prompt.text, QStringLiteral("Введите новую цену за ") + QString::fromUtf8(k.unit));
        EXPECT_NEAR(fix->oldPrice, fresh(code), 1e-9);
        ASSERT_TRUE(Prod_Price_Apply(comp, *fix, QStringLiteral("100")));

        EXPECT_NEAR(fresh(code), 100, 1e-9);
        // A new costing of the dish gives the corrected lines' costs.
        const int again = add(QStringLiteral("Суп"));
        EXPECT_NEAR(line(soup, k.dishLine).En(), line(again, k.dishLine).En(), 1e-9);
        if (code == 1) {
            EXPECT_NEAR(line(soup, 1).En(), 100 * 0.001 * 100, 1e-9);
            EXPECT_NEAR(line(mash, 1).En(), 100 * 0.001 * 150, 1e-9); // every line of the product, once
            EXPECT_NEAR(line(mash, 2).En(), 100 * 0.001 * 10, 1e-9);
        } else {
            EXPECT_NEAR(Line_Cost(line(soup, 3)), 100, 1e-9); // one egg at 100
        }
        EXPECT_DOUBLE_EQ(line(soup, 2).En(), soupCost);

        // The table: the price row changed only without any mark-up; else the outlet's one rule.
        const QStringList after = priceTable();
        const auto rowOf = [&](const QStringList& t) {
            for (const QString& r : t)
                if (r.startsWith(QString::number(code) + ":") && r.split(':')[1] != "")
                    return r;
            return QString();
        };
        EXPECT_EQ(rowOf(after).split(':')[3], ym::numberText(k.priceAfter));
        QStringList rules;
        for (const QString& r : after)
            if (r.startsWith(QString::number(code) + "::1:"))
                rules << r;
        EXPECT_EQ(rules.size(), k.ruleAfter ? 1 : 0);
        EXPECT_EQ(after.size(), before.size() + (k.ruleAfter && !k.hasRule ? 1 : 0));
        if (k.ruleAfter) {
            EXPECT_TRUE(rules[0].endsWith(code == 4 ? ":3" : ":1")) << rules[0].toStdString(); // the row's unit
        }
        if (k.hasRule) { // the other outlet's rule stays
            EXPECT_TRUE(after.contains(QString::number(code) + "::2::50:1"));
        }
        EXPECT_TRUE(dlg->boxes().isEmpty());
    }
}

TEST_F(Corrections, RefusedProductPricesChangeNothing)
{
    calc(QStringLiteral("UPDATE dt103 SET l2 = '15' WHERE ID = 1"));
    const int soup = add(QStringLiteral("Суп"));
    const int mash = add(QStringLiteral("Пюре"));
    const int tea = add(QStringLiteral("Чай"));
    const int water = add(QStringLiteral("Вода"));
    const int bread = add(QStringLiteral("Хлеб"));
    dlg->clear();
    const QStringList table = priceTable();
    const double cost = line(soup, 1).En();
    const QString offered = Prod_Price_Begin(comp, proKey(soup, 1), 1)->prompt.offered;
    EXPECT_EQ(offered, ym::numberText(fresh(1)));
    dlg->clear();

    struct Case {
        const char* name;
        int id, n;
        std::optional<QString> answer;
        const char* text;
    };
    const Case cases[] = {
        {"cancelled", soup, 1, std::nullopt, "Необходимо указать число!"},
        {"empty", soup, 1, "", "Необходимо указать число!"},
        {"no number", soup, 1, "сто", "Необходимо указать число!"},
        {"a point is no decimal separator", soup, 1, "46.5", "Необходимо указать число!"},
        {"zero", soup, 1, "0", "Не допускается значения 0"},
        {"negative", soup, 1, "-5", "Цена должна быть больше 0 и меньше 1000000000."},
        {"too large", soup, 1, "1E300", "Цена должна быть больше 0 и меньше 1000000000."},
        {"the offered text", soup, 1, offered, "Значение не изменено!"},
        {"several price rows", mash, 3, "100",
         "У продукта «Молоко» строк цен: 2.\rЦена в меню считается только по единственной строке цены продукта;"
         "\rоставьте одну в окне «Продукты», тогда цену можно будет исправить."},
        {"supplier missing", tea, 1, "100", "Продукт не найден в базе цен!"},
        {"no price row", water, 1, "100", "Продукт не найден в базе цен!"},
        {"no gross mass", bread, 1, "100",
         "У продукта «Хлеб» масса брутто в блюде равна 0:\rцену за единицу по стоимости строки определить нельзя."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dlg->clear();
        EXPECT_FALSE(correct(k.id, k.n, k.answer));
        ASSERT_EQ(dlg->boxes().size(), 1);
        EXPECT_TRUE(dlg->last().text.startsWith(QString::fromUtf8(k.text))) << dlg->last().text.toStdString();
        EXPECT_EQ(priceTable(), table);
        EXPECT_DOUBLE_EQ(line(soup, 1).En(), cost);
    }

    // A price of 0 in the base cannot be raised by a mark-up to the typed one.
    calc(QStringLiteral("UPDATE dt102 SET Price = 0 WHERE KodProd = 2"));
    dlg->clear();
    EXPECT_FALSE(correct(soup, 2, QStringLiteral("50")));
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Цена продукта в базе цен равна 0: наценкой её не исправить.\r"
                                "Укажите цену продукта в окне «Продукты».");
}

TEST_F(Corrections, ProductPriceOfLinesWithoutCostFollowsTheirMass)
{
    // A price row of 0 without any mark-up is set to the typed price, and the lines that cost
    // nothing are costed at it from their gross mass.
    calc(QStringLiteral("UPDATE dt102 SET Price = 0 WHERE KodProd = 1"));
    const int soup = add(QStringLiteral("Суп"));
    const int mash = add(QStringLiteral("Пюре"));
    ASSERT_EQ(line(soup, 1).En(), 0);
    EXPECT_TRUE(correct(soup, 1, QStringLiteral("50")));
    EXPECT_NEAR(line(soup, 1).En(), 50 * 0.001 * 100, 1e-12);
    EXPECT_NEAR(line(mash, 2).En(), 50 * 0.001 * 10, 1e-12);
    EXPECT_NEAR(fresh(1), 50, 1e-12);
}

TEST_F(Corrections, DishPriceSetsTheMarkupThatGivesIt)
{
    const int soup = add(QStringLiteral("Суп")); // costs 4 + 0,6 + 12 = 16,6
    add(QStringLiteral("Пюре"));
    dish(1).SV(20);
    option(QStringLiteral("bNDS"), QStringLiteral("1")); // VAT 18 %
    const auto fix = Dish_Price_Begin(comp, bluKey(soup));
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->prompt.title, "Корректировка цены");
    EXPECT_EQ(fix->prompt.text, "Введите стоимость готового изделия:");
    EXPECT_EQ(fix->prompt.offered, "23,51"); // 16,6 x 1,2 x 1,18
    // The price typed, with VAT; the offered one; the price at no mark-up; one below it.
    for (const char* typed : {"30", "23,51", "19,588", "10"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Dish_Price_Apply(comp, *fix, QString::fromUtf8(typed)));
        EXPECT_NEAR(Get_Price_Bludo(comp, soup, dish(1).SV()), ym::cdbl(QString::fromUtf8(typed)), 1e-9);
    }
    EXPECT_NEAR(dish(1).SV(), 10 / 19.588 * 100 - 100, 1e-9);

    // Empty or cancelled: nothing, silently; refusals keep the mark-up.
    const double kept = dish(1).SV();
    EXPECT_FALSE(Dish_Price_Apply(comp, *fix, QString()));
    EXPECT_FALSE(Dish_Price_Apply(comp, *fix, std::nullopt));
    EXPECT_TRUE(dlg->boxes().isEmpty());
    for (const char* typed : {"дорого", "-1", "1E300"}) {
        EXPECT_FALSE(Dish_Price_Apply(comp, *fix, QString::fromUtf8(typed)));
        EXPECT_DOUBLE_EQ(dish(1).SV(), kept);
    }
    EXPECT_EQ(texts(), (QStringList{"Цена может быть указана только числом!",
                                    "Цена должна быть не меньше 0 и меньше 1000000000.",
                                    "Цена должна быть не меньше 0 и меньше 1000000000."}));

    // A dish whose products cost nothing, a key the menu lacks.
    dlg->clear();
    const int water = add(QStringLiteral("Вода"));
    const auto free = Dish_Price_Begin(comp, bluKey(water));
    ASSERT_TRUE(free);
    EXPECT_FALSE(Dish_Price_Apply(comp, *free, QStringLiteral("5")));
    EXPECT_FALSE(Dish_Price_Begin(comp, "blu00010009"));
    EXPECT_FALSE(Dish_Price_Begin(comp, "blu00020001"));
    EXPECT_EQ(texts(), (QStringList{"Продукты блюда «Вода» ничего не стоят: наценку по цене вычислить нельзя.",
                                    "Рецептура не обнаружена в массиве!",
                                    "Рецептура не обнаружена в массиве!"}));
}

TEST_F(Corrections, DishYieldScalesItsLines)
{
    const int soup = add(QStringLiteral("Суп"));
    dish(1).out(QStringLiteral("200/50"));
    const double brutto = line(soup, 1).Brutto(), netto = line(soup, 1).Netto(), cost = line(soup, 1).En();
    const auto fix = Dish_Yield_Begin(comp, bluKey(soup));
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->prompt.text, "Введите новый выход");
    EXPECT_EQ(fix->prompt.title, "Сметрия");
    EXPECT_EQ(fix->prompt.offered, "250");
    ASSERT_TRUE(Dish_Yield_Apply(comp, *fix, QStringLiteral("300/200")));
    EXPECT_EQ(dish(1).out(), "500");
    EXPECT_DOUBLE_EQ(line(soup, 1).Brutto(), brutto * 2);
    EXPECT_DOUBLE_EQ(line(soup, 1).Netto(), netto * 2);
    EXPECT_DOUBLE_EQ(line(soup, 1).En(), cost * 2);
    EXPECT_EQ(line(soup, 1).out(), "200/50"); // the lines' own yield texts stay

    // Empty or cancelled: nothing, silently; what is no yield is refused.
    const auto again = Dish_Yield_Begin(comp, bluKey(soup));
    EXPECT_FALSE(Dish_Yield_Apply(comp, *again, QString()));
    EXPECT_FALSE(Dish_Yield_Apply(comp, *again, std::nullopt));
    EXPECT_TRUE(dlg->boxes().isEmpty());
    for (const char* typed : {"0", "много", "-100", "1E300", "150/абв"}) {
        SCOPED_TRACE(typed);
        dlg->clear();
        EXPECT_FALSE(Dish_Yield_Apply(comp, *again, QString::fromUtf8(typed)));
        ASSERT_EQ(dlg->boxes().size(), 1);
        EXPECT_TRUE(dlg->last().text.startsWith(QStringLiteral("«") + typed + "» не выход."));
        EXPECT_EQ(dish(1).out(), "500");
        EXPECT_DOUBLE_EQ(line(soup, 1).Brutto(), brutto * 2);
    }

    // A yield of 0, a key the menu lacks, a dish line without product lines.
    dlg->clear();
    dish(1).out(QStringLiteral("0"));
    EXPECT_FALSE(Dish_Yield_Begin(comp, bluKey(soup)));
    EXPECT_FALSE(Dish_Yield_Begin(comp, "blu0002" + Key_Four(soup)));
    comp.Menu_Sostav(soup) = colBludo();
    EXPECT_FALSE(Dish_Yield_Begin(comp, bluKey(soup)));
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->boxes()[0].text, "Ошибочный выход рецептуры!");
    EXPECT_EQ(dlg->boxes()[1].text, "Не найдена рецептура в меню.");
    EXPECT_EQ(dlg->boxes()[1].icon(), ym::ui::vbCritical);
}

TEST(MenuKeys, FIndexReadsTheMenuNumber)
{
    EXPECT_EQ(FIndex("mmn0002"), 2);
    EXPECT_EQ(FIndex("smn00020001"), 2);
    EXPECT_EQ(FIndex("blu00030017"), 3);
    EXPECT_EQ(FIndex("mmn12"), 12);
    for (const char* key : {"mm", "mmnабвг", ""})
        EXPECT_EQ(ym::test::errorOf([&] { FIndex(key); }), ym::errTypeMismatch) << key;
}

} // namespace
