#include "products/window/window_fixture.h"

#include "prices/prices.h"
#include "core/registry.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

using prodtest::ProdWindow;

class PriceGrids : public ProdWindow {
protected:
    // Shows product code in the window.
    void show(qint32 code)
    {
        if (!w)
            open();
        for (int i = 0; i < list()->count(); ++i) {
            list()->setCurrentRow(i);
            if (shownCode() == QString::number(code))
                return;
        }
        FAIL() << "no product " << code;
    }
    int priceRows(qint32 code)
    {
        Base_Select("1");
        return Rec_Query("SELECT count(*) FROM dt102 WHERE ID_Sel > 0 AND KodProd = ?", {code})
            .field(0, "Expr1000")
            .value()
            .toInt();
    }
    QVariant stored(qint32 code, const char* field)
    {
        Base_Select("1");
        const Rec_Rows q = Rec_Query("SELECT * FROM dt102 WHERE ID_Sel > 0 AND KodProd = ? ORDER BY rowid", {code});
        return q.count() ? q.field(0, QString::fromLatin1(field)).value() : QVariant("<none>");
    }
    // Chooses the item of the open drop-down list and confirms it with Enter.
    static void pick(const QString& text)
    {
        auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    ym::ui::Grid* prices() const { return grid("sgrPrice"); }
    ym::ui::Grid* rules() const { return grid("sgrNac"); }
};

TEST_F(PriceGrids, APriceKeepsItsDecimalsWhenTheUnitChangesAndTheCostingAgrees)
{
    calc("INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (2, 1, 12.3456, NULL, 1);");
    show(2);
    ASSERT_EQ(prices()->rows(), 1);
    EXPECT_EQ(column(prices(), "prc01"), QStringList{"12,35"});
    EXPECT_EQ(column(prices(), "nac01"), QStringList{""});
    EXPECT_EQ(column(prices(), "pro01"), QStringList{"Продснаб"});
    ASSERT_TRUE(prices()->startEdit(1, "edi01"));
    pick("г");
    EXPECT_EQ(column(prices(), "edi01"), QStringList{"г"});
    EXPECT_DOUBLE_EQ(stored(2, "Price").toDouble(), 12.3456);
    EXPECT_EQ(stored(2, "Nac").toDouble(), 0); // the first write stores 0 for no mark-up
    // The costing prices it from what the grid holds: per gram, the coefficient of grams.
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 2, true, 0, true), 12.3456);

    // The supplier is chosen the same way.
    ASSERT_TRUE(prices()->startEdit(1, "pro01"));
    pick("Овощебаза");
    EXPECT_EQ(stored(2, "ID_Sel").toInt(), 2);
    EXPECT_DOUBLE_EQ(Get_Price_Prod(2, 2, true, 0, false), 12.3456);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(PriceGrids, ShowingNeverAddsARowAndTheGridShowsEveryRowTheCostingCounts)
{
    show(2); // no price row
    show(1);
    show(2);
    EXPECT_EQ(prices()->rows(), 0);
    EXPECT_EQ(priceRows(2), 0);

    // On the user's command one row, with a supplier and a unit the base has.
    popups.queueChoice(1);
    rightClick(prices()->table());
    ASSERT_EQ(prices()->rows(), 1);
    EXPECT_EQ(priceRows(2), 1);
    EXPECT_EQ(column(prices(), "pro01"), QStringList{"Продснаб"});
    EXPECT_EQ(column(prices(), "edi01"), QStringList{"кг"});
    edit(prices(), 1, "prc01", "55,5");
    EXPECT_EQ(column(prices(), "prc01"), QStringList{"55,5"}); // as typed
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 2, true, 0, false), 55.5);

    // A row whose supplier is gone is shown, and the two rows price the product at 0.
    calc("INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (2, 7, 60, 1);");
    show(1);
    show(2);
    EXPECT_EQ(column(prices(), "pro01"), (QStringList{"Продснаб", "(нет в базе)"}));
    EXPECT_EQ(Get_Price_Prod(0, 2, true, 0, false), 0);
    // Deleting asks; the remaining row prices the product again.
    prices()->setSelected(2, "prc01");
    dlg->queueAnswer(ym::ui::vbYes);
    QTest::keyClick(prices()->table(), Qt::Key_Delete);
    EXPECT_EQ(dlg->last().text, "Удалить строку цены поставщика '(нет в базе)' ?");
    EXPECT_EQ(prices()->rows(), 1);
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 2, true, 0, false), 55.5);
}

TEST_F(PriceGrids, TextsThatAreNoPriceMarkupOrDateAreRefused)
{
    show(3); // 40 from supplier 1, own mark-up 5
    struct Case {
        const char* col;
        const char* text;
        bool stored;
    };
    const Case cases[] = {
        {"prc01", "1,,2", false}, {"prc01", "1e300", false}, {"prc01", "0", true},     {"prc01", "42", true},
        {"nac01", "abc", false},  {"nac01", "", true},       {"dat01", "31.02.2026", false},
        {"dat01", "01.12.2026", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.col) + " " + c.text);
        dlg->clear();
        ASSERT_TRUE(prices()->startEdit(1, c.col));
        auto* box = control<QLineEdit>("txtEditPrice");
        box->setText(QString::fromUtf8(c.text)); // pasted: the key filter does not see it
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(dlg->boxes().size(), c.stored ? 0 : 1);
    }
    EXPECT_DOUBLE_EQ(stored(3, "Price").toDouble(), 42);
    EXPECT_EQ(stored(3, "Nac").toDouble(), 0);
    EXPECT_EQ(stored(3, "Date").toDateTime().date(), QDate(2026, 12, 1));
    EXPECT_DOUBLE_EQ(Get_Price_Prod(0, 3, true, 0, false), 42);

    // Typed key by key, every character reaches the box, "." is the decimal point, and a text that
    // is no price or mark-up, or out of range, is refused in the field's words, the stored value
    // kept and shown.
    struct Typed {
        const char* col;
        const char* text;
        const char* refusal; // the start of the box's text; nullptr: stored
        double price, nac;   // stored afterwards
        const char* shown;   // the cell afterwards
    };
    const Typed typed[] = {
        {"prc01", "12.5", nullptr, 12.5, 0, "12.5"},
        {"prc01", "-5", "Цена должна быть числом", 12.5, 0, "12,50"},
        {"prc01", "1e308", "Цена должна быть числом", 12.5, 0, "12,50"},
        {"prc01", "abc", "Цена должна быть числом", 12.5, 0, "12,50"},
        {"nac01", "12.5", nullptr, 12.5, 12.5, "12.5"},
        {"nac01", "-5", "Наценка должна быть числом", 12.5, 12.5, "12,50"},
        {"nac01", "7,5%", "Наценка должна быть числом", 12.5, 12.5, "12,50"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string(t.col) + " typed " + t.text);
        dlg->clear();
        edit(prices(), 1, t.col, QString::fromUtf8(t.text));
        if (t.refusal) {
            ASSERT_EQ(dlg->boxes().size(), 1);
            EXPECT_TRUE(dlg->last().text.startsWith(QString::fromUtf8(t.refusal))) << dlg->last().text.toStdString();
            EXPECT_EQ(dlg->last().style, ym::ui::vbExclamation);
        } else {
            EXPECT_TRUE(dlg->boxes().isEmpty());
        }
        EXPECT_DOUBLE_EQ(stored(3, "Price").toDouble(), t.price);
        EXPECT_DOUBLE_EQ(stored(3, "Nac").toDouble(), t.nac);
        EXPECT_EQ(column(prices(), t.col), QStringList{QString::fromUtf8(t.shown)});
    }
    ASSERT_TRUE(prices()->startEdit(1, "prc01"));
    auto* box = control<QLineEdit>("txtEditPrice");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_DOUBLE_EQ(stored(3, "Price").toDouble(), 12.5);
}

TEST_F(PriceGrids, AWantedOutletPriceComesBackFromTheCosting)
{
    Reg_Save(15, "GlobalNac", "10");
    show(3); // base price 40 x 1,05 x 1,1 = 46,2
    // A rule for the café (own mark-up 10 %): added, its outlet chosen, a wanted price typed.
    popups.queueChoice(1);
    rightClick(rules()->table());
    ASSERT_EQ(rules()->rows(), 1);
    ASSERT_TRUE(rules()->startEdit(1, "nam01"));
    auto* outlets = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(outlets, nullptr);
    EXPECT_EQ(outlets->count(), 3);
    pick("Кафе");
    EXPECT_EQ(column(rules(), "nam01"), QStringList{"Кафе"});
    EXPECT_EQ(column(rules(), "prc01"), QStringList{"46,20"});

    edit(rules(), 1, "prc01", "60");
    EXPECT_EQ(column(rules(), "prc01"), QStringList{"60,00"});
    EXPECT_EQ(column(rules(), "nac01"), QStringList{"29,87"});
    EXPECT_NEAR(Get_Price_Prod(0, 3, true, 2, false) / 1.10, 60, 1e-9);

    // A mark-up below zero, with a decimal point; texts that are no number, or out of range,
    // store nothing.
    edit(rules(), 1, "nac01", "-10.5");
    EXPECT_NEAR(Get_Price_Prod(0, 3, true, 2, false), 46.2 * 0.895 * 1.1, 1e-9);
    edit(rules(), 1, "nac01", "-10");
    EXPECT_NEAR(Get_Price_Prod(0, 3, true, 2, false), 46.2 * 0.9 * 1.1, 1e-9);
    for (const char* bad : {"-", ",", "1-2", "-150", "abc", "1e308"}) {
        dlg->clear();
        edit(rules(), 1, "nac01", bad);
        EXPECT_EQ(dlg->boxes().size(), 1) << bad;
    }
    EXPECT_EQ(column(rules(), "nac01"), QStringList{"-10,00"});
    edit(rules(), 1, "nac01", "");
    EXPECT_NEAR(Get_Price_Prod(0, 3, true, 2, false), 46.2 * 1.1, 1e-9); // emptied: 0

    // Without a single price row of the supplier the base is 0: no price, no wanted price.
    calc("INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (3, 1, 50, 1);");
    show(1);
    show(3);
    EXPECT_EQ(column(rules(), "prc01"), QStringList{""});
    dlg->clear();
    edit(rules(), 1, "prc01", "70");
    EXPECT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(column(rules(), "nac01"), QStringList{"0,00"});

    // Delete removes the rule without a question; the popup asks.
    rules()->setSelected(1, "nac01");
    QTest::keyClick(rules()->table(), Qt::Key_Delete);
    EXPECT_EQ(rules()->rows(), 0);
}

TEST_F(PriceGrids, EveryOutletUsedLeavesNoRuleToAdd)
{
    calc("INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (1, 1, 5), (1, 2, 5), (1, 3, NULL);");
    show(1);
    EXPECT_EQ(rules()->rows(), 3);
    popups.queueChoice(1);
    rightClick(rules()->table());
    EXPECT_EQ(dlg->last().text, "Все точки реализации уже использованы");
    EXPECT_FALSE(rules()->startEdit(1, "nam01")); // no free outlet: not even a move
    dlg->queueAnswer(ym::ui::vbNo);
    popups.queueChoice(2);
    rightClick(rules(), 2);
    EXPECT_EQ(dlg->last().text, "Удалить правило реализации для 'Кафе' ?");
    EXPECT_EQ(rules()->rows(), 3);
}

} // namespace
