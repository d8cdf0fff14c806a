#include "calcmini_fixture.h"

#include "core/dbconn.h"
#include "core/ui/mdimain.h"
#include "prices/prices.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "platform/db/database.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"
#include "costing/ui/fcalcmini.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree.h"
#include "model/composition.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using ym::ui::Grid;
using ym::ui::Tree;

namespace {

class CalcMiniWindow : public calcmini::Bases {
protected:
    void SetUp() override
    {
        Bases::SetUp();
        connect();
    }
    void set(const QString& key, const QString& value) { Reg_Save(15, key, value); }
    // Opens the window (as its command does) and shows it.
    std::unique_ptr<fCalcMini> open()
    {
        auto f = std::make_unique<fCalcMini>();
        f->Form_Load();
        f->show();
        return f;
    }
    // Selects the dish node and presses Enter in the tree, as the user costs a dish.
    static void cost(fCalcMini& f, const QString& key)
    {
        auto* tree = f.findChild<Tree*>("tvBases");
        tree->select(tree->node(key));
        QTest::keyClick(tree->widget(), Qt::Key_Return);
    }
    // The grid's rows as shown, each cell of the given columns joined by "|".
    static QStringList shown(fCalcMini& f, const QStringList& cols = {"ном", "сыр", "нор", "цен", "сум"})
    {
        auto* g = f.findChild<Grid*>("sCalc");
        QStringList out;
        for (int r = 1; r <= g->rows(); ++r) {
            QStringList cells;
            for (const QString& c : cols)
                cells << g->cellText(r, c);
            out << cells.join('|');
        }
        return out;
    }
    int registerRows()
    {
        Base_Select("1");
        Rec_Open("SELECT * FROM [Реестр_Калькуляций]");
        return Rec_Count();
    }
};

} // namespace

TEST_F(CalcMiniWindow, OpensWithTheCollectionsTheGridAndTheOutlets)
{
    auto f = open();
    EXPECT_EQ(f->windowTitle(), "Предварительная сметрия");
    auto* tree = f->findChild<Tree*>("tvBases");
    ASSERT_EQ(tree->rootCount(), 2);
    EXPECT_EQ(Tree::childCount(tree->node("lst1")), 2); // the first collection's dishes
    EXPECT_EQ(Tree::childCount(tree->node("lst2")), 0);
    QTest::mouseClick(tree->widget()->viewport(), Qt::LeftButton, {},
                      tree->widget()->visualItemRect(tree->node("lst2")).center());
    EXPECT_EQ(Tree::childCount(tree->node("lst2")), 2);

    auto* outlets = f->findChild<QComboBox*>("cboReal");
    ASSERT_EQ(outlets->count(), 2);
    EXPECT_EQ(outlets->currentText(), "Столовая");

    auto* g = f->findChild<Grid*>("sCalc");
    ASSERT_EQ(g->columns(), 5);
    EXPECT_EQ(g->columnHeader("сыр"), "Сырье");
    EXPECT_FALSE(g->columnVisible("ном"));
    EXPECT_EQ(g->columnWidth("сыр"), 370);
    EXPECT_EQ(g->rows(), 0);
    // Every column shows at the opening size; numbers are right-aligned and say their unit.
    int shownWidth = 0;
    for (const char* c : {"сыр", "нор", "цен", "сум"})
        shownWidth += g->columnWidth(c);
    f->resize(f->sizeHint());
    EXPECT_LE(shownWidth, g->table()->viewport()->width());
    for (const char* c : {"нор", "цен", "сум"})
        EXPECT_EQ(g->columnAlignment(c), 2) << c;
    EXPECT_EQ(g->columnHeader("нор"), "Норма, г");
    EXPECT_EQ(g->columnHeader("цен"), "Цена за 1 г, руб.");
    EXPECT_EQ(g->columnHeader("сум"), "Сумма, руб.");

    auto* yield = f->findChild<QLineEdit*>("tOut");
    yield->setFocus();
    QTest::keyClicks(yield, "15.0/5\\x");
    EXPECT_EQ(yield->text(), "150/5\\");

    // A collection node costs nothing.
    cost(*f, "lst1");
    EXPECT_EQ(g->rows(), 0);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(CalcMiniWindow, CostingShowsTheRawMaterialsPer100DishesAndTheSummaryRows)
{
    set("dKoefPrice", "1000");
    set("bNDS", "1");
    set("dNDS", "10");
    auto f = open();
    auto* tree = f->findChild<Tree*>("tvBases");
    tree->select(tree->node("bld00010001"));
    QTest::mouseDClick(tree->widget()->viewport(), Qt::LeftButton, {},
                       tree->widget()->visualItemRect(tree->node("bld00010001")).center());

    // Brutto 50 g at 50 per kg costs 2,5: norm 5 (units of 1000 g), price 50, sum 250.
    const QStringList expected = {
        "1|Картофель|5,000|50,000|250,000",
        "2|Морковь|2,000|30,000|60,000",
        "|Общая стоимость сырьевого набора на 100 блюд|||310,000",
        "|Продажная цена одного блюда|||3,100",
        "|Цена с НДС|||3,410",
        "|Выход в готовом виде|||250",
    };
    EXPECT_EQ(shown(*f), expected);
    auto* g = f->findChild<Grid*>("sCalc");
    EXPECT_TRUE(g->cellBold(3, "сыр"));
    EXPECT_FALSE(g->cellBold(1, "сыр"));
    EXPECT_EQ(registerRows(), 1);

    // The same dish again: a second costing registered, the same grid.
    cost(*f, "bld00010001");
    EXPECT_EQ(shown(*f), expected);
    EXPECT_EQ(registerRows(), 2);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(CalcMiniWindow, FactorVatAndYieldSettingsShapeTheGrid)
{
    struct Case {
        const char* koef;
        const char* nds;
        const char* ndsRate;
        const char* yield; // typed
        QStringList rows;  // "нор" of the first line, then the captions and sums from the total on
    };
    const QString total = "Общая стоимость сырьевого набора на 100 блюд";
    const Case cases[] = {
        {"1,4", "1", "0", "", {"5000,000", total + "|310,000", "Продажная цена одного блюда|3,100", "Выход в готовом виде|250"}},
        {"2,5", "1", "abc", "", {"2500,000", total + "|310,000", "Продажная цена одного блюда|3,100", "Выход в готовом виде|250"}},
        {"", "0", "18", "150/50", {"4000,000", total + "|248,000", "Продажная цена одного блюда|2,480", "Выход в готовом виде|150/50"}},
        {"1", "1", "18", "", {"5000,000", total + "|310,000", "Продажная цена одного блюда|3,100", "Цена с НДС|3,658", "Выход в готовом виде|250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.koef, c.nds, c.ndsRate, c.yield).toStdString());
        set("dKoefPrice", c.koef);
        set("bNDS", c.nds);
        set("dNDS", c.ndsRate);
        auto f = open();
        f->findChild<QLineEdit*>("tOut")->setText(c.yield);
        cost(*f, "bld00010001");
        const QStringList all = shown(*f, {"сыр", "сум"});
        QStringList rows = {shown(*f, {"нор"}).value(0)};
        rows += all.mid(2);
        EXPECT_EQ(rows, c.rows);
    }
    // Once "sale1bl" is set, the sale-price row and the VAT row read the same.
    set("sale1bl", "Цена");
    auto f = open();
    cost(*f, "bld00010001");
    EXPECT_EQ(shown(*f, {"сыр"}).mid(3, 2), (QStringList{"Цена", "Цена"}));
}

TEST_F(CalcMiniWindow, VatTextsGiveTheSamePriceInTheWindowAndInTheMenu)
{
    struct Case {
        const char* rate;
        const char* shown; // the VAT row's sum; empty: no VAT row
    };
    // Борщ costs 3,1 a portion; its mark-up is 0.
    const Case cases[] = {{"18", "3,658"}, {"18,5", "3,674"}, {"18.5", "3,674"}, {"", ""}, {"abc", ""}};
    set("bNDS", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        set("dNDS", c.rate);
        auto f = open();
        cost(*f, "bld00010001");
        const QStringList rows = shown(*f, {"сыр", "сум"});
        const QString vatRow = rows.filter("Цена с НДС").value(0).section('|', 1);
        EXPECT_EQ(vatRow, QString::fromUtf8(c.shown));
        const double menuPrice = Get_Price_Bludo(f->Calc_Composition(), 1, 0);
        EXPECT_EQ(ym::formatNumber(menuPrice, "0.000"), *c.shown ? QString::fromUtf8(c.shown) : QString("3,100"));
    }
}

TEST_F(CalcMiniWindow, SalePriceRowCarriesTheSettledMarkUp)
{
    // A whole-number price with VAT: 3,1 x 1,1 = 3,41 becomes 3, so the dish's mark-up is
    // negative and the sale price before VAT is 3 / 1,1.
    set("bNDS", "1");
    set("dNDS", "10");
    set("bLongPrice", "1");
    auto f = open();
    cost(*f, "bld00010001");
    EXPECT_EQ(shown(*f, {"сыр", "сум"}).mid(3),
              (QStringList{"Продажная цена одного блюда|2,727", "Цена с НДС|3,000", "Выход в готовом виде|250"}));
}

// The price factor enters the price once, also through a recalculation unit, and the headings
// name what the figures below them count in, as the window opens and after a costing.
TEST_F(CalcMiniWindow, UnitRecalculationAppliesThePriceFactorOnce)
{
    const struct {
        const char* unit; // "lCodeReCalc" with "bReCalcPrice" on; "" for off
        const char* koef;
        const char* normHead, *priceHead, *norm, *price;
    } cases[] = {
        {"", "1", "Норма, г", "Цена за 1 г, руб.", "5000,000", "0,050"},
        {"", "1000", "Норма, кг", "Цена за 1 кг, руб.", "5,000", "50,000"},
        {"", "2", "Норма, по 2 г", "Цена за 2 г, руб.", "2500,000", "0,100"},
        {"4", "1", "Норма, г", "Цена за 1 кг, руб.", "5000,000", "50,000"}, // 0,05 a gram is 50 a kilogram
        {"4", "1000", "Норма, кг", "Цена за 1000 кг, руб.", "5,000", "50000,000"},
        {"4", "2", "Норма, по 2 г", "Цена за 2 кг, руб.", "2500,000", "100,000"},
        {"9", "2", "Норма, по 2 г", "Цена за 2 г, руб.", "2500,000", "0,100"}, // no such unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.koef);
        set("bReCalcPrice", *c.unit ? "1" : "0");
        set("lCodeReCalc", *c.unit ? c.unit : "0");
        set("dKoefPrice", c.koef);
        auto f = open();
        auto* g = f->findChild<Grid*>("sCalc");
        EXPECT_EQ(g->columnHeader("нор"), c.normHead);
        EXPECT_EQ(g->columnHeader("цен"), c.priceHead);
        cost(*f, "bld00010001");
        EXPECT_EQ(g->columnHeader("нор"), c.normHead);
        EXPECT_EQ(g->columnHeader("цен"), c.priceHead);
        EXPECT_EQ(shown(*f, {"нор", "цен"}).value(0), QString(c.norm) + '|' + c.price);
    }
    // Changed while the window is open: the next costing says so.
    set("bReCalcPrice", "0");
    set("dKoefPrice", "1");
    auto f = open();
    set("bReCalcPrice", "1");
    set("lCodeReCalc", "4");
    cost(*f, "bld00010001");
    EXPECT_EQ(f->findChild<Grid*>("sCalc")->columnHeader("цен"), "Цена за 1 кг, руб.");
}

TEST_F(CalcMiniWindow, PieceCountedProductShowsPiecesAndTheSameTotalAsTheMenu)
{
    // Морковь priced by the piece (a unit of coefficient 1), one piece weighing 40 g.
    ym::db::executeScript(baseDir() + "/db101.mdb", "UPDATE dt102 SET EdI = 1, Price = 12 WHERE KodProd = 2", false);
    ym::settings::SaveSetting(Reg_App_Name, "Перевод", "Морковь", "2;40;1");
    Reset_Perevod();
    set("dKoefPrice", "1000");
    auto f = open();
    cost(*f, "bld00010001");
    // 20 g is half a piece: 50 pieces for 100 dishes at 12 a piece; the dish costs 2,5 + 6.
    EXPECT_EQ(shown(*f).mid(0, 4), (QStringList{"1|Картофель|5,000|50,000|250,000", "2|Морковь (шт.)|50,000|12,000|600,000",
                                                "|Общая стоимость сырьевого набора на 100 блюд|||850,000",
                                                "|Продажная цена одного блюда|||8,500"}));
    EXPECT_DOUBLE_EQ(Get_Price_Bludo(f->Calc_Composition(), 1, 0), 8.5);
    ym::settings::DeleteSetting(Reg_App_Name, "Перевод", "Морковь");
    Reset_Perevod();
}

// A product of two suppliers costs 0 here as in the menu, and the costing says why.
TEST_F(CalcMiniWindow, ProductOfTwoSuppliersIsNamed)
{
    ym::db::executeScript(baseDir() + "/db101.mdb",
                          "INSERT INTO dt102 (KodProd, ID_Sel, ID_Real, Price, Nac, EdI) VALUES (2, 2, 0, 32, 0, 4)", false);
    auto f = open();
    cost(*f, "bld00010001");
    EXPECT_EQ(shown(*f).value(1), "2|Морковь|2000,000|0,000|0,000");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Цена не определена: у продукта «Морковь» (код 2) строк цен разных поставщиков: 2\r"
                                "Блюдо: Борщ");
}

TEST_F(CalcMiniWindow, FailedCostingLeavesNoGridAndNoRegisterRow)
{
    auto f = open();
    cost(*f, "bld00010001");
    ASSERT_EQ(registerRows(), 1);
    ASSERT_FALSE(shown(*f).isEmpty());

    // A price factor that is no number: the box, an empty grid, nothing registered.
    set("dKoefPrice", "abc");
    cost(*f, "bld00010002");
    EXPECT_TRUE(shown(*f).isEmpty());
    EXPECT_EQ(registerRows(), 1);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Ошибка выполнения функции: ")) << dlg->last().text.toStdString();
    EXPECT_TRUE(dlg->last().text.endsWith("\rfCalcMini\rtvBases_DblClick\rКод: 13"));

    // A dish the insertion cannot add (no products) clears the grid of the one before too.
    set("dKoefPrice", "1");
    cost(*f, "bld00010001");
    ASSERT_FALSE(shown(*f).isEmpty());
    dlg->clear();
    QTest::mouseClick(f->tvBases->widget()->viewport(), Qt::LeftButton, {},
                      f->tvBases->widget()->visualItemRect(f->tvBases->node("lst2")).center());
    cost(*f, "bld00020002"); // Рагу
    EXPECT_TRUE(shown(*f).isEmpty());
    EXPECT_EQ(registerRows(), 2);
    EXPECT_EQ(dlg->boxes().size(), 1);
}

TEST_F(CalcMiniWindow, CostingLeavesAnotherWindowsCompositionAlone)
{
    Composition& program = Program_Composition();
    program.Menu_Rations.ReDim(2);
    program.Menu_Sostav.ReDim(1);
    program.Menu_Sostav(1).Add()->clsProds()->FullName("чужое блюдо");
    program.Menu_Rations(2).colBludo()->Add()->clsProds()->ID("1");

    auto f = open();
    cost(*f, "bld00010002"); // Щи
    EXPECT_EQ(shown(*f, {"сыр"}).value(0), "Картофель");

    EXPECT_EQ(program.Menu_Rations.UBound(), 2);
    EXPECT_EQ(program.Menu_Rations(2).colBludo()->Count(), 1);
    ASSERT_EQ(program.Menu_Sostav.UBound(), 1);
    ASSERT_EQ(program.Menu_Sostav(1).Count(), 1);
    EXPECT_EQ(program.Menu_Sostav(1).Item(1)->clsProds()->FullName(), "чужое блюдо");
    EXPECT_EQ(f->Calc_Composition().Menu_Sostav(1).Count(), 1);
    EXPECT_EQ(f->Calc_Composition().Menu_Rations(1).colBludo()->Item(1)->clsProds()->FullName(), "Щи");

    program.Menu_Rations.ReDim(1);
    program.Menu_Sostav.ReDim(1);
}

TEST_F(CalcMiniWindow, TheMainWindowCommandOpensItWithTheLayoutTheUserLeft)
{
    Clear_Commands();
    Register_fCalcMini();
    mdiMain frame;
    frame.show();
    ASSERT_TRUE(frame.Run_Command("mnuCalcMini"));
    auto* f = qobject_cast<fCalcMini*>(frame.Window_Of("mnuCalcMini"));
    ASSERT_NE(f, nullptr);

    // The user widens "Сырье" and drags "Сумма" to the front.
    auto* g = f->findChild<Grid*>("sCalc");
    auto* header = g->table()->horizontalHeader();
    header->resizeSection(g->columnIndex("сыр") - 1, 333);
    header->moveSection(header->visualIndex(g->columnIndex("сум") - 1), 0);
    const QList<int> order = {g->columnOrder(1), g->columnOrder(2), g->columnOrder(3), g->columnOrder(4),
                              g->columnOrder(5)};
    EXPECT_EQ(order, (QList<int>{2, 3, 4, 5, 1}));

    frame.Sub_Window_Of("mnuCalcMini")->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.Window_Of("mnuCalcMini"), nullptr);

    ASSERT_TRUE(frame.Run_Command("mnuCalcMini"));
    f = qobject_cast<fCalcMini*>(frame.Window_Of("mnuCalcMini"));
    ASSERT_NE(f, nullptr);
    g = f->findChild<Grid*>("sCalc");
    EXPECT_EQ(g->columnWidth("сыр"), 333);
    EXPECT_EQ(g->columnWidth("нор"), 110);
    const QList<int> again = {g->columnOrder(1), g->columnOrder(2), g->columnOrder(3), g->columnOrder(4),
                              g->columnOrder(5)};
    EXPECT_EQ(again, order);
    Clear_Commands();
}
