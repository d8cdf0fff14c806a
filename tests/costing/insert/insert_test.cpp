/*
 * Checks how Add_Bludo_To_Menu turns a recipe into a dish line with costed product lines, and what
 * it leaves behind when it cannot. The fixture fills small recipe, product and price bases, and
 * its helpers insert into section 2 of a private Composition, so the tests read the dish from
 * Menu_Rations and its products from the matching slot of Menu_Sostav. Messages are collected by
 * the test dialog, and the register is read back through Open_Reestr_Calc followed by Rec_Count.
 * Options and the clock have to be set before a dish is added, because the mark-up, the season and
 * the register dates depend on them.
 */
#include "costing/addbludo.h"

#include "core/dbconn.h"
#include "prices/prices.h"
#include "costing/register.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "model/composition.h"
#include "support/prices_bases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using ym::test::PricesBases;

// Common beginning of the reported run-time failures; the tests match it as a prefix and so tell
// failures from ordinary messages.
const char* const kFailure = "Ошибка выполнения функции. Описание: ";

// Recipe "Борщ" of yield 150/50 (200) with four products, priced per kilogram at outlet 1:
//   code 1 Свекла   100/80 g, 40 руб/кг, seasonal, March 75 %, April unset
//   code 2 Картофель 60.5/50 g, 30 руб/кг, not seasonal
//   code 3 Соль        2/2 g, 10 руб/кг, seasonal without a percentage
//   code 4 Лук        20/16 g, 50 руб/кг, seasonal, March 0 % (kept whole)
// "Каша" has a cost of 97.30 at yield 100; "Кисель" a cost of 100 at yield 200.
class Insert : public PricesBases {
protected:
    // The base SetUp comes first, since the rows below go into the bases it prepares.
    void SetUp() override
    {
        PricesBases::SetUp();
        // A dish is a header row with l13 = '0' and its own key in l15; its product rows carry
        // that key in l13. In them l14 is the product code, l17 and l18 are brutto and netto, l20
        // and l21 the short and full names. The last four dishes are broken on purpose: an empty
        // yield, a zero yield, no product rows, and zero brutto.
        bl(QStringLiteral(
            "INSERT INTO bl_first (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
            " ('Борщ', '150/50', '110', '0', NULL, 'bld0001', NULL, NULL, NULL, NULL),"
            " ('Борщ', NULL, NULL, 'bld0001', '1', 'pro0002', '100', '80', 'Свекла', 'Свекла столовая'),"
            " ('Борщ', NULL, NULL, 'bld0001', '2', 'pro0003', '60.5', '50', 'Картофель', 'Картофель молодой'),"
            " ('Борщ', NULL, NULL, 'bld0001', '3', 'pro0004', '2', '2', 'Соль', 'Соль поваренная'),"
            " ('Борщ', NULL, NULL, 'bld0001', '4', 'pro0005', '20', '16', 'Лук', 'Лук репчатый'),"
            " ('Каша', '100', NULL, '0', NULL, 'bld0006', NULL, NULL, NULL, NULL),"
            " ('Каша', NULL, NULL, 'bld0006', '5', 'pro0007', '100', '90', 'Крупа', 'Крупа гречневая'),"
            " ('Кисель', '200', '7', '0', NULL, 'bld0008', NULL, NULL, NULL, NULL),"
            " ('Кисель', NULL, NULL, 'bld0008', '6', 'pro0009', '100', '100', 'Ягоды', 'Ягоды'),"
            " ('Без выхода', '', NULL, '0', NULL, 'bld0010', NULL, NULL, NULL, NULL),"
            " ('Без выхода', NULL, NULL, 'bld0010', '6', 'pro0011', '10', '10', 'Ягоды', 'Ягоды'),"
            " ('Нулевой выход', '0', NULL, '0', NULL, 'bld0012', NULL, NULL, NULL, NULL),"
            " ('Пустое', '250', NULL, '0', NULL, 'bld0013', NULL, NULL, NULL, NULL),"
            " ('Без брутто', '100', NULL, '0', NULL, 'bld0014', NULL, NULL, NULL, NULL),"
            " ('Без брутто', NULL, NULL, 'bld0014', '2', 'pro0015', '0', '12.5', 'Картофель', 'Картофель'),"
            " ('Без брутто', NULL, NULL, 'bld0014', '1', 'pro0016', '0', '0', 'Свекла', 'Свекла');"));
        // Потери3 and Потери4 are read in March and April, and l72 = 1 marks a product as
        // seasonal. Code 6 has no row here, and dishes made of it are still costed without a
        // message.
        prod(QStringLiteral(
            "INSERT INTO dt010 (\"Код\", \"Имя\", \"Потери3\", \"Потери4\", l72) VALUES"
            " (1, 'Свекла', 75, NULL, 1), (2, 'Картофель', 50, 50, 0), (3, 'Соль', NULL, NULL, 1),"
            " (4, 'Лук', 0, NULL, 1), (5, 'Крупа', 50, 50, NULL);"));
        // Unit 2 turns a price per kilogram into one per gram: 973 x 0.001 x 100 g gives the 97.30
        // of "Каша".
        calc(QStringLiteral(
            "INSERT INTO dt105 (ID, Pref, Koef) VALUES (2, 'кг', 0.001);"
            "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', NULL);"
            "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (1, 1, 40, 0, 2), (2, 1, 30, 0, 2),"
            " (3, 1, 10, 0, 2), (4, 1, 50, 0, 2), (5, 1, 973, 0, 2), (6, 1, 1000, 0, 2);"));
        // Two sections but a single empty slot: the first dish fills slot 1 and later ones append
        // slots. Using section 2 keeps the section number apart from the slot number.
        comp.Menu_Rations.ReDim(2);
        comp.Menu_Sostav.ReDim(1);
    }

    // Adds a dish to section 2 of comp at outlet 1, registered; returns the yield text used.
    QString add(const QString& dish, const QString& out, double markup = 20, double rub = 0, bool reg = true)
    {
        // The yield and the mark-up are passed by reference and may be rewritten, so copies go in;
        // the yield is returned and the mark-up kept in lastMarkup.
        QString o = out;
        double m = markup;
        Add_Bludo_To_Menu(comp, dish, QStringLiteral("bl_first"), o, 2, 1, reg, m, rub);
        lastMarkup = m;
        return o;
    }
    // Both accessors count from 1. They do not check that the item exists, so a test has to be
    // sure the dish was added before it uses them.
    clsProds& dish(int n) { return *comp.Menu_Rations(2).colBludo()->Item(n)->clsProds(); }
    clsProds& line(int slot, int n) { return *comp.Menu_Sostav(slot).Item(n)->clsProds(); }

    Composition comp;
    // Mark-up as the last add() left it in the caller's variable, which can differ from the one
    // stored in the dish line.
    double lastMarkup = 0;
};

TEST_F(Insert, MassesCostsSeasonsAndRegister)
{
    // The program's own global composition, remembered to show that only the Composition passed in
    // grows.
    const int programSlots = Menu_Sostav.UBound();
    EXPECT_EQ(add(QStringLiteral("Борщ"), QStringLiteral("300")), QStringLiteral("300"));

    ASSERT_EQ(comp.Menu_Rations(2).colBludo()->Count(), 1);
    const clsProds& d = dish(1);
    EXPECT_EQ(d.FullName(), QStringLiteral("Борщ"));
    EXPECT_EQ(d.ShortName(), QStringLiteral("Борщ"));
    EXPECT_EQ(d.out(), QStringLiteral("300"));
    EXPECT_EQ(d.ID(), QStringLiteral("1"));
    EXPECT_EQ(d.ID_Prod(), QStringLiteral("bl_first"));
    EXPECT_EQ(d.ID_Price(), QStringLiteral("110"));
    EXPECT_DOUBLE_EQ(d.SV(), 20);
    EXPECT_TRUE(d.KodText().isEmpty()); // every composition display is off
    EXPECT_EQ(comp.Menu_Sostav.UBound(), 1);

    struct Expect {
        const char* kod;
        const char* full;
        double brutto, netto, cost;
    };
    // Masses scale by 300 / 200 = 1.5, and the cost is brutto in grams x price / 1000. Beet: netto
    // 80 x 1.5 = 120, divided by 0.75 is 160 g, at 40 roubles 6.4. Onion: 20 x 1.5 = 30 g would
    // cost 1.5, but brutto drops to the netto of 24 g, which gives 1.2.
    const Expect lines[] = {
        {"1", "Свекла столовая", 160, 120, 6.4},      // 150 g by the recipe, 120 / 75 %
        {"2", "Картофель молодой", 90.75, 75, 2.7225}, // not seasonal
        {"3", "Соль поваренная", 3, 3, 0.03},           // no percentage: unchanged
        {"4", "Лук репчатый", 24, 24, 1.2},             // 0 %: brutto = netto, cost 1.5 x 24 / 30
    };
    // The count is asserted, because the loop below would otherwise reach for lines that do not
    // exist.
    ASSERT_EQ(comp.Menu_Sostav(1).Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const clsProds& l = line(1, i + 1);
        EXPECT_EQ(l.KodText(), QString::fromLatin1(lines[i].kod));
        EXPECT_EQ(l.FullName(), QString::fromUtf8(lines[i].full));
        EXPECT_NEAR(l.Brutto(), lines[i].brutto, 1e-9);
        EXPECT_NEAR(l.Netto(), lines[i].netto, 1e-9);
        EXPECT_NEAR(l.En(), lines[i].cost, 1e-9);
        EXPECT_EQ(l.NameND(), QStringLiteral("Борщ"));
        EXPECT_EQ(l.out(), QStringLiteral("300"));
        EXPECT_EQ(l.ID(), QStringLiteral("Первые блюда"));
        // Num_Norm stays the same for every costing of this dish, Num_In_Base counts its costings,
        // and ID_MB is the key of the register row; the second costing below shows 1, 2 and 2.
        EXPECT_EQ(l.Num_Norm(), QStringLiteral("1"));
        EXPECT_EQ(l.Num_In_Base(), QStringLiteral("1"));
        EXPECT_EQ(l.ID_MB(), 1);
        // ID_Prod holds the time of this costing and ID_Price the time of the dish's previous one,
        // which reads 0:00:00 when there was none.
        EXPECT_EQ(l.ID_Prod(), QStringLiteral("15.03.2026 10:00:00"));
        EXPECT_EQ(l.ID_Price(), QStringLiteral("0:00:00"));
    }
    EXPECT_EQ(line(1, 2).ShortName(), QStringLiteral("Картофель"));
    // With a mark-up of 0 the price is the plain sum of the line costs, here 10.3525.
    EXPECT_NEAR(Get_Price_Bludo(comp, 1, 0), 6.4 + 2.7225 + 0.03 + 1.2, 1e-9);

    // Messages follow the order of the lines: salt is the third product and onion the fourth. Beet
    // and potato raise none.
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->boxes()[0].text, QStringLiteral("Для продукта: Соль поваренная\rИмеется нулевое значение выхода\r"
                                                   "frmMenu\rAdd_Bludo_To_Menu\rКод: 0"));
    EXPECT_EQ(dlg->boxes()[1].text, QStringLiteral("Для продукта: Лук репчатый в базе установлена сохранность 100%\r"
                                                   "Корректировка массы брутто завершена ошибкой"));
    EXPECT_EQ(Menu_Sostav.UBound(), programSlots); // the program's composition is not touched

    // The second costing of the dish, at the recipe's own yield, takes a slot of its own.
    dlg->clear();
    // Moving the clock to April changes both the season column that is read and the date written
    // to the register.
    ym::setClock(QDateTime(QDate(2026, 4, 2), QTime(9, 30, 0)));
    // A yield of "0" stands for the recipe's own, and the caller's text is replaced by it.
    EXPECT_EQ(add(QStringLiteral("Борщ"), QStringLiteral("0")), QStringLiteral("150/50"));
    EXPECT_EQ(dish(2).ID(), QStringLiteral("2"));
    EXPECT_EQ(comp.Menu_Sostav.UBound(), 2);
    const clsProds& beet = line(2, 1);
    EXPECT_EQ(beet.out(), QStringLiteral("150/50"));
    // April has no percentage for it: the recipe's brutto and its cost stay.
    EXPECT_NEAR(beet.Brutto(), 100, 1e-9);
    EXPECT_NEAR(beet.En(), 4, 1e-9);
    EXPECT_EQ(beet.Num_Norm(), QStringLiteral("1"));
    EXPECT_EQ(beet.Num_In_Base(), QStringLiteral("2"));
    EXPECT_EQ(beet.ID_MB(), 2);
    EXPECT_EQ(beet.ID_Prod(), QStringLiteral("02.04.2026 9:30:00"));
    EXPECT_EQ(beet.ID_Price(), QStringLiteral("15.03.2026 10:00:00"));
    // Beet is now the first to complain, as its April percentage is unset while the one for March
    // was given.
    EXPECT_TRUE(dlg->boxes()[0].text.startsWith(QStringLiteral("Для продукта: Свекла столовая\rИмеется нулевое")));
    EXPECT_EQ(line(1, 1).Brutto(), 160); // the first costing keeps its lines
}

TEST_F(Insert, MarkupSettlement)
{
    // One row gives the options and arguments of an insertion and the three results to compare.
    struct Case {
        const char* what;
        const char* dish;
        const char* longPrice;
        const char* vat;
        double markup, rub;
        double sv;         // the dish line's mark-up afterwards
        double price;      // its sale price with that mark-up
        double markupBack; // what the caller's mark-up holds afterwards
    };
    // Whole price: 97.3 x 1.2 = 116.76 becomes 117, and the mark-up is worked back from it, about
    // 20.25 %. With VAT the base is 118, so 118 x 1.2 = 141.6 becomes 142. Roubles are added to
    // the marked-up price: 120 + 10 = 130 on a cost of 100 is 30 %, and 141.6 + 11.8 = 153.4 on
    // 118 is 30 % too. Only the rouble cases change the caller's mark-up; rounding to a whole
    // price touches the dish line alone.
    const Case cases[] = {
        {"whole price 116.76 -> 117", "Каша", "1", "0", 20, 0, 117 / 97.3 * 100 - 100, 117, 20},
        {"option off", "Каша", "0", "0", 20, 0, 20, 116.76, 20},
        {"whole price with VAT", "Кисель", "1", "1", 20, 0, 142 / 118.0 * 100 - 100, 142, 20},
        {"roubles to per cent", "Кисель", "0", "0", 20, 10, 30, 130, 30},
        {"roubles replace the whole price", "Кисель", "1", "0", 20, 10.4, 30.4, 130.4, 30.4},
        {"roubles added with VAT", "Кисель", "0", "1", 20, 11.8, 30, 153.4, 30},
    };
    // The dishes pile up in one Composition, so n is at once the position in the section and the
    // costing slot.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        option(QStringLiteral("bLongPrice"), QString::fromLatin1(c.longPrice));
        option(QStringLiteral("bNDS"), QString::fromLatin1(c.vat));
        add(QString::fromUtf8(c.dish), QString(), c.markup, c.rub);
        ++n;
        const clsProds& d = dish(n);
        EXPECT_NEAR(d.SV(), c.sv, 1e-9);
        // The price is taken before the next case changes the options, because VAT is part of it.
        EXPECT_NEAR(Get_Price_Bludo(comp, n, d.SV()), c.price, 1e-9);
        EXPECT_NEAR(lastMarkup, c.markupBack, 1e-9);
    }
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Insert, DishesThatCannotBeAdded)
{
    struct Case {
        const char* dish;
        const char* text;
    };
    // An empty yield and an unknown dish end in the same message. A zero yield has a text of its
    // own, and so has a recipe with a yield but no products.
    const Case cases[] = {
        {"Без выхода", "Ошибка в блюде.\rВозможно для данной рецептуры не указан выход"},
        {"Нет такого", "Ошибка в блюде.\rВозможно для данной рецептуры не указан выход"},
        {"Нулевой выход", "Невозможно определить выход данной рецептуры\rfrmMenu\rAdd_Bludo_To_Menu\rКод: 0"},
        {"Пустое", "В блюде нет продуктов!\rДобавление невозможно"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dish);
        dlg->clear();
        QString out = QStringLiteral("100");
        double m = 20;
        // Called directly instead of through add(), with a yield of 100 requested: asking for a
        // usable yield does not make up for a recipe that lacks one.
        Add_Bludo_To_Menu(comp, QString::fromUtf8(c.dish), QStringLiteral("bl_first"), out, 2, 1, true, m, 0);
        ASSERT_EQ(dlg->boxes().size(), 1);
        EXPECT_EQ(dlg->last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(comp.Menu_Rations(2).colBludo()->Count(), 0);
        // The single slot from SetUp survives and stays empty, so a refused dish leaves the next
        // case a clean start.
        EXPECT_EQ(comp.Menu_Sostav.UBound(), 1);
        EXPECT_EQ(comp.Menu_Sostav(1).Count(), 0);
    }
    // A dish without products behind another dish: its slot is dropped again.
    add(QStringLiteral("Кисель"), QString());
    add(QStringLiteral("Пустое"), QString());
    EXPECT_EQ(comp.Menu_Rations(2).colBludo()->Count(), 1);
    // Кисель had already taken slot 1, so the slot tried for Пустое was an appended one, and the
    // size must come back to 1 without harming the line of Кисель.
    EXPECT_EQ(comp.Menu_Sostav.UBound(), 1);
    EXPECT_EQ(comp.Menu_Sostav(1).Count(), 1);

    // Rec_Count reports on the register just opened, so the two calls belong together in this
    // order.
    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 1); // only Кисель was registered
}

TEST_F(Insert, ZeroBruttoAndItsSeasonalCost)
{
    add(QStringLiteral("Без брутто"), QString());
    const clsProds& potato = line(1, 1);
    // Potato has 0 g brutto and 12.5 g netto, so 12.5 g are costed: 12.5 x 0.03 = 0.375.
    EXPECT_DOUBLE_EQ(potato.Brutto(), 12.5); // taken from netto
    EXPECT_DOUBLE_EQ(potato.En(), 0.375);
    const clsProds& beet = line(1, 2);
    EXPECT_EQ(beet.Brutto(), 0);
    EXPECT_EQ(beet.En(), 0); // a finite cost, no nan
    const QStringList t = texts();
    // Potato brings two boxes, the warning and the notice of the replaced mass. Beet has no netto
    // to fall back on, so it brings the warning and then the failure of its seasonal cost.
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0], QStringLiteral("Для компонента:Картофель\rзакладка по брутто равна нулю, сметрия невозможна!"));
    EXPECT_EQ(t[1], QStringLiteral("Масса брутто приравнена к массе нетто!"));
    EXPECT_EQ(dlg->boxes()[1].style, ym::ui::vbOKOnly | ym::ui::vbInformation);
    EXPECT_TRUE(t[2].startsWith(QStringLiteral("Для компонента:Свекла\r")));
    // The seasonal cost of a line without brutto cannot be scaled: the old failure, reported.
    EXPECT_TRUE(t[3].startsWith(QString::fromUtf8(kFailure))) << t[3].toStdString();
    EXPECT_TRUE(t[3].endsWith(QStringLiteral("\rmMenu\rAdd_Bludo_To_Menu\rКод: 11"))) << t[3].toStdString();
}

TEST_F(Insert, RegisterKeysAboveTheOld16BitLimit)
{
    // 40000 is above 32767, the largest signed 16-bit value; the next key has to be 40001. The row
    // belongs to another dish holding card code 1, which is why Кисель gets card code 2.
    calc(QStringLiteral("INSERT INTO \"Реестр_Калькуляций\" (\"Код\", \"Код_Карты\", \"Дата\", \"Имя_Карты\", "
                        "\"Код_Калькуляции\") VALUES (40000, 1, '2026-01-01 00:00:00', 'Другое', 1);"));
    add(QStringLiteral("Кисель"), QString());
    EXPECT_EQ(line(1, 1).ID_MB(), 40001);
    EXPECT_EQ(line(1, 1).Num_Norm(), QStringLiteral("2"));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Insert, RegisterOffOrMissing)
{
    option(QStringLiteral("bLongPrice"), QStringLiteral("1"));
    // With registering off the register fields of the lines stay empty, yet the price is still
    // rounded from 116.76 to 117.
    add(QStringLiteral("Каша"), QString(), 20, 0, false);
    EXPECT_TRUE(line(1, 1).Num_Norm().isEmpty());
    EXPECT_EQ(line(1, 1).ID_MB(), 0);
    EXPECT_TRUE(line(1, 1).ID_Prod().isEmpty());
    EXPECT_NEAR(Get_Price_Bludo(comp, 1, dish(1).SV()), 117, 1e-9);
    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 0);

    // Without the register table the failure is reported, and the mark-up is left as given.
    calc(QStringLiteral("DROP TABLE \"Реестр_Калькуляций\";"));
    dlg->clear();
    // The dish and its costed line remain in slot 2. The mark-up stays 20 although bLongPrice is
    // still on, so this price is not rounded to 117.
    add(QStringLiteral("Каша"), QString(), 20, 0, true);
    EXPECT_TRUE(line(2, 1).Num_Norm().isEmpty());
    EXPECT_NEAR(line(2, 1).En(), 97.3, 1e-9);
    EXPECT_DOUBLE_EQ(dish(2).SV(), 20);
    ASSERT_FALSE(dlg->boxes().isEmpty());
    EXPECT_TRUE(dlg->last().text.startsWith(QString::fromUtf8(kFailure))) << dlg->last().text.toStdString();
}

TEST_F(Insert, ValuesThatCannotBeReadAreShownOncePerKindNamingTheDishAndTheProducts)
{
    // Four of the five products cannot be read: code 2 has text for brutto, code 7 a text price,
    // and codes 8 and 9 share the unit with the text coefficient. Code 6 comes last to show that
    // the work goes on after the failures.
    bl(QStringLiteral("INSERT INTO bl_first (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
                      " ('Солянка', '100', NULL, '0', NULL, 'bld0020', NULL, NULL, NULL, NULL),"
                      " ('Солянка', NULL, NULL, 'bld0020', '2', 'pro0021', 'много', '50', 'Картофель', 'Картофель'),"
                      " ('Солянка', NULL, NULL, 'bld0020', '7', 'pro0022', '10', '10', 'Каперсы', 'Каперсы'),"
                      " ('Солянка', NULL, NULL, 'bld0020', '8', 'pro0023', '10', '10', 'Маслины', 'Маслины'),"
                      " ('Солянка', NULL, NULL, 'bld0020', '9', 'pro0024', '10', '10', 'Оливки', 'Оливки'),"
                      " ('Солянка', NULL, NULL, 'bld0020', '6', 'pro0025', '10', '10', 'Ягоды', 'Ягоды');"));
    // A price that is text, and a unit whose coefficient is text, shared by two products.
    calc(QStringLiteral("INSERT INTO dt105 (ID, Pref, Koef) VALUES (9, 'банка', 'ноль');"
                        "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES"
                        " (7, 1, 'дорого', 0, 2), (8, 1, 100, 0, 9), (9, 1, 200, 0, 9);"));
    QString out = QStringLiteral("0");
    double markup = 0;
    // The result is true even though four products failed, because the dish itself was added.
    EXPECT_TRUE(Add_Bludo_To_Menu(comp, QStringLiteral("Солянка"), QStringLiteral("bl_first"), out, 2, 1, true, markup, 0));
    QStringList failures;
    for (const QString& t : texts())
        if (t.startsWith(QString::fromUtf8(kFailure)))
            failures << t;
    // All four failures are of one kind, so they share one box that lists the products in recipe
    // order.
    ASSERT_EQ(failures.size(), 1) << texts().join("\n").toStdString();
    EXPECT_EQ(failures[0], QStringLiteral("Ошибка выполнения функции. Описание: Несоответствие типа\rБлюдо: Солянка\r"
                                          "Продукты: 2 «Картофель», 7 «Каперсы», 8 «Маслины», 9 «Оливки»\r"
                                          "mMenu\rAdd_Bludo_To_Menu\rКод: 13"));
    // The lines that could be read are costed; the costing is registered.
    EXPECT_NEAR(line(1, 5).En(), 10, 1e-9);
    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 1);
}

// Yields written with a point, as recipe bases write them, scale like those with a comma.
TEST_F(Insert, YieldsWrittenWithAPoint)
{
    bl(QStringLiteral("INSERT INTO bl_first (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
                      " ('Суп', '250.0', NULL, '0', NULL, 'bld0050', NULL, NULL, NULL, NULL),"
                      " ('Суп', NULL, NULL, 'bld0050', '2', 'pro0051', '100', '75', 'Картофель', 'Картофель');"));
    // The recipe yields 250. An empty request keeps 100 g; 125 halves it to 50; 187,5/12,5 adds up
    // to 200, a factor of 0.8, and gives 80 g. The yield text comes back as it was written, with
    // its point or comma.
    const struct {
        const char* requested;
        const char* used;
        double brutto;
    } cases[] = {{"", "250.0", 100}, {"125", "125", 50}, {"187,5/12,5", "187,5/12,5", 80}};
    int slot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(add(QStringLiteral("Суп"), QString::fromUtf8(c.requested)), QString::fromUtf8(c.used));
        EXPECT_NEAR(line(++slot, 1).Brutto(), c.brutto, 1e-9);
        EXPECT_NEAR(line(slot, 1).En(), c.brutto * 0.03, 1e-9);
    }
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
}

// A product of several suppliers' price rows costs 0 and is named, once per dish in one box; a
// product without any price row costs 0 in silence.
TEST_F(Insert, ProductsOfSeveralSuppliersAreNamed)
{
    bl(QStringLiteral("INSERT INTO bl_first (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
                      " ('Пюре', '200', NULL, '0', NULL, 'bld0030', NULL, NULL, NULL, NULL),"
                      " ('Пюре', NULL, NULL, 'bld0030', '2', 'pro0031', '150', '110', 'Картофель', 'Картофель'),"
                      " ('Пюре', NULL, NULL, 'bld0030', '10', 'pro0032', '50', '50', 'Молоко', 'Молоко 3,2%'),"
                      " ('Пюре', NULL, NULL, 'bld0030', '11', 'pro0033', '5', '5', 'Сливки', 'Сливки'),"
                      " ('Пюре', NULL, NULL, 'bld0030', '12', 'pro0034', '10', '10', 'Вода', 'Вода питьевая'),"
                      " ('Пюре', NULL, NULL, 'bld0030', '10', 'pro0035', '20', '20', 'Молоко', 'Молоко 3,2%');"));
    // Codes 10 and 11 have price rows of two and three suppliers, and the row with a zero price is
    // counted as well. The row for code 12 has neither supplier nor price, so that product counts
    // as having no price row.
    calc(QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES"
                        " (10, 1, 90, 0, 2), (10, 2, 95, 0, 2), (11, 1, 300, 0, 2), (11, 2, 310, 0, 2), (11, 3, 0, 0, 2);"
                        "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (12, 1, 5);"));
    add(QStringLiteral("Пюре"), QString());
    ASSERT_EQ(comp.Menu_Sostav(1).Count(), 5);
    // Potato has a single price row and is costed as usual: 150 g x 0.03 = 4.5.
    EXPECT_NEAR(line(1, 1).En(), 4.5, 1e-9);
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(line(1, i).En(), 0) << i;
    // Молоко stands in the recipe twice but is named once, and Вода is not named at all.
    EXPECT_EQ(texts(), QStringList({"Цена не определена: у продукта «Молоко 3,2%» (код 10) строк цен разных "
                                    "поставщиков: 2\rЦена не определена: у продукта «Сливки» (код 11) строк цен "
                                    "разных поставщиков: 3\rБлюдо: Пюре"}));
    EXPECT_EQ(dlg->last().style, ym::ui::vbExclamation | ym::ui::vbOKOnly);
    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 1); // costed and registered all the same
}

// With a composition display on, a recipe whose rows the reader cannot read whole is not costed on
// what was read: the failure is shown, the dish taken back and nothing registered.
TEST_F(Insert, RecipeReadInPartTakesTheDishBack)
{
    // The option makes the insertion read the recipe's composition values as well, which is where
    // the text in l4 of the onion row is met.
    option(QStringLiteral("bShowHSMenu"), QStringLiteral("1"));
    bl(QStringLiteral("INSERT INTO bl_first (l1, l2, l4, l13, l14, l15, l17, l18, l20, l21) VALUES"
                      " ('Рагу', '100', '0', '0', NULL, 'bld0040', NULL, NULL, NULL, NULL),"
                      " ('Рагу', NULL, '0', 'bld0040', '2', 'pro0041', '50', '40', 'Картофель', 'Картофель'),"
                      " ('Рагу', NULL, 'два', 'bld0040', '4', 'pro0042', '20', '16', 'Лук', 'Лук');"));
    add(QStringLiteral("Кисель"), QString());
    // Cleared so that the count of messages below covers Рагу alone.
    dlg->clear();
    add(QStringLiteral("Рагу"), QString());
    EXPECT_EQ(comp.Menu_Rations(2).colBludo()->Count(), 1); // only Кисель
    // The slot appended for Рагу is gone again, while slot 1 still belongs to Кисель.
    EXPECT_EQ(comp.Menu_Sostav.UBound(), 1);
    const QStringList t = texts();
    ASSERT_EQ(t.size(), 1) << t.join("\n").toStdString();
    EXPECT_TRUE(t[0].startsWith(QString::fromUtf8(kFailure))) << t[0].toStdString();
    EXPECT_TRUE(t[0].contains(QStringLiteral("\rБлюдо: Рагу"))) << t[0].toStdString();
    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 1); // only Кисель was registered
}

TEST_F(Insert, BaseHeldByAnotherProgramTakesTheDishBack)
{
    // The wait applies to bases opened after this call, hence the reopening below. A short one
    // keeps the test from sitting out the usual wait on the locked base.
    ym::db::setBusyTimeout(50);
    // Reopened, so that the short wait applies to the product base.
    Base_Reopen(2, QStringLiteral("db011.mdb"), QStringLiteral("dt010"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(prodPath.toUtf8().constData(), &other), SQLITE_OK);
    // The exclusive transaction on a second connection keeps readers out of the product base. The
    // DELETE matches no row, so the data stays as it was.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM dt010 WHERE 0", nullptr, nullptr, nullptr), SQLITE_OK);

    // Кисель fails as well, although its product has no row in the product base: the lookup itself
    // cannot be made while the base is locked.
    add(QStringLiteral("Кисель"), QString());
    add(QStringLiteral("Борщ"), QString());
    EXPECT_EQ(comp.Menu_Rations(2).colBludo()->Count(), 0);
    EXPECT_EQ(comp.Menu_Sostav.UBound(), 1);
    // Slot 1 is emptied rather than removed, as it was there before the first dish.
    EXPECT_EQ(comp.Menu_Sostav(1).Count(), 0);
    const QStringList t = texts();
    ASSERT_EQ(t.size(), 2);
    // Each dish reports the held base exactly once and under its own name.
    for (const QString& dish : {QStringLiteral("Кисель"), QStringLiteral("Борщ")})
        EXPECT_TRUE(t.filter("занята другой программой").filter("Блюдо: " + dish).size() == 1) << t.join("\n").toStdString();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Puts the longer wait back for bases opened by later tests.
    ym::db::setBusyTimeout(3000);
    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 0); // nothing was registered
}

} // namespace
