// The product statement: its masses by hand, its refusals, and its workbook read back.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "core/registry.h"
#include "documents/statement.h"
#include "platform/values/values.h"

#include <QFile>

using namespace doctest;

namespace {

class Statement : public DocTest {
protected:
    void TearDown() override
    {
        Ved_Prod = Ved_Table{};
        DocTest::TearDown();
    }
};

struct Row {
    const char* code;
    const char* name;
    double brutto, netto;
};

} // namespace

// Portions 10, 20, 5 and 3 of the lunch and 7 of the supper: each line times its dish's portions;
// beef in three dishes, rice and onion in two; eggs counted in pieces in the workbook only.
TEST_F(Statement, MassesOfAllMenusByHand)
{
    compose();
    Reg_Save(Sec_User, "Name_Pop", "Столовая при заводе");
    ASSERT_TRUE(CalcVedProd(comp, date, true, -1));
    const Row rows[] = {
        {"1", "Говядина 1 кат.", 80 * 10 + 90 * 20 + 96 * 3, 60 * 10 + 70 * 20 + 72 * 3},
        {"2", "Рис шлифованный", 20 * 10 + 24 * 3, 20 * 10 + 24 * 3},
        {"3", "Лук репчатый", 15 * 10 + 18 * 3, 12 * 10 + 14.4 * 3},
        {"6", "Картофель", 120 * 20, 90 * 20},
        {"7", "Масло сливочное", 10 * 20, 10 * 20},
        {"4", "Свекла столовая", 60 * 5, 48 * 5},
        {"5", "Яйца куриные", 40 * 5, 40 * 5},
        {"8", "Чай чёрный", 100 * 7, 100 * 7},
        {"9", "Сахар-песок", 50 * 7, 50 * 7},
    };
    ASSERT_EQ(Ved_Prod.rows.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const Ved_Row& r = Ved_Prod.rows[i];
        EXPECT_EQ(r.code, rows[i].code);
        EXPECT_EQ(r.name, QString::fromUtf8(rows[i].name));
        EXPECT_NEAR(r.brutto, rows[i].brutto, 1e-9);
        EXPECT_NEAR(r.netto, rows[i].netto, 1e-9);
        EXPECT_EQ(r.portions, "");
    }

    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    expectCells(b, {{"B2", "Столовая при заводе"},
                    {"B3", "20.03.2026"},
                    {"A6", "1"},
                    {"B6", "Говядина 1 кат."},
                    {"C6", "2888"},
                    {"D6", "2216"},
                    {"C12", "5 шт."},
                    {"D12", "200"},
                    {"A14", "9"},
                    {"D14", "350"},
                    {"A15", ""}});
    EXPECT_EQ(b.at("A6").type, "s");
    EXPECT_EQ(b.at("C6").type, "n");
    for (const char* ref : {"A6", "D6", "B10", "A14", "D14"}) {
        const Cell c = b.at(ref);
        EXPECT_EQ(c.left + c.right + c.top + c.bottom, "thinthinthinthin") << ref;
    }
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// The selected node's menu alone; a product line or no node: one statement of each menu.
TEST_F(Statement, SelectedMenu)
{
    compose();
    Preview_Select_Menu_Prods(ctx("blu00020005"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(Ved_Prod.rows.size(), 2u);
    EXPECT_EQ(readBook(opened[0]).value("B7"), "Сахар-песок");
    opened.clear();
    Preview_Select_Menu_Prods(ctx("pro00010001"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(readBook(opened[0]).value("B6"), "Говядина 1 кат.");
    EXPECT_EQ(readBook(opened[1]).value("B6"), "Чай чёрный");
}

// Dishes whose portions are empty or no number count none, and say "0", their products still
// listed; a dish without product lines keeps its text. Then the export's own refusals.
TEST_F(Statement, Refusals)
{
    compose();
    dish(1, 2).Num_Norm("");
    dish(1, 3).Num_Norm("два");
    addEmpty(2, "Пустое блюдо");
    dish(2, 2).Num_Norm("много");
    ASSERT_TRUE(CalcVedProd(comp, date, true, -1));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
    EXPECT_EQ(dish(1, 2).Num_Norm(), "0");
    EXPECT_EQ(dish(1, 3).Num_Norm(), "0");
    EXPECT_EQ(dish(2, 2).Num_Norm(), "много");
    QStringList rows;
    for (const Ved_Row& r : Ved_Prod.rows)
        rows << r.code + ' ' + ym::numberText(r.brutto) + ' ' + ym::numberText(r.netto);
    // Beef of the two soups alone (10 and 3 portions); potato, butter, beet and egg at 0.
    EXPECT_EQ(rows, QStringList({"1 " + ym::numberText(80 * 10 + 96 * 3) + ' ' + ym::numberText(60 * 10 + 72 * 3),
                                 "2 272 272", "3 " + ym::numberText(15 * 10 + 18 * 3) + ' ' + ym::numberText(12 * 10 + 14.4 * 3),
                                 "6 0 0", "7 0 0", "4 0 0", "5 0 0", "8 700 700", "9 350 350"}));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(readBook(opened[0]).value("C9"), "0");
    Excel_App.reset();
    opened.clear();

    dlg->clear();
    dish(1, 2).Num_Norm("20");
    dish(1, 3).Num_Norm("2,5");
    comp.Menu_Sostav(1).Item(2)->clsProds()->Kod(QStringLiteral("R-2"));
    ASSERT_TRUE(CalcVedProd(comp, date, true, 1));
    EXPECT_EQ(Ved_Prod.rows[5].brutto, 150); // 60 g beet x 2.5
    EXPECT_EQ(texts(), QStringList({"Коды продуктов не являются целыми числами:\rR-2 Рис шлифованный\r"
                                    "Ведомость продуктов не выведена."}));
    EXPECT_FALSE(Excel_App);

    const struct {
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {[] { Ved_Prod = Ved_Table{}; }, "Ведомость продуктов не создана!"},
        {[] { Ved_Prod = Ved_Table{true, {}}; }, "Ведомость продуктов не заполнена!"},
        {[&] { QFile::remove(templates() + "/svod_calc.xltx"); },
         "Не найден шаблон ведомости: " + templates() + "/svod_calc.xltx"},
    };
    comp.Menu_Sostav(1).Item(2)->clsProds()->Kod(QStringLiteral("2"));
    for (const auto& c : cases) {
        dlg->clear();
        ASSERT_TRUE(CalcVedProd(comp, date, false, 1));
        c.prepare();
        EXPECT_FALSE(ExportSvodVedToExcel(date));
        EXPECT_EQ(texts(), QStringList(c.message));
        EXPECT_FALSE(Excel_App);
    }
}

// A template without some of its names: they are named, and nothing is shown.
TEST_F(Statement, TemplateWithoutItsNames)
{
    compose();
    editTemplate("svod_calc.xltx", "wb.defined_names.delete('Дата_Яч')\nwb.defined_names.delete('Имя_Кол')");
    ASSERT_TRUE(CalcVedProd(comp, date, true, -1));
    EXPECT_EQ(texts(), QStringList({"В шаблоне ведомости " + templates() + "/svod_calc.xltx нет имён: Имя_Кол, Дата_Яч"}));
    EXPECT_TRUE(opened.isEmpty());
}
