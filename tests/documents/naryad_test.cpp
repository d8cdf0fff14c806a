// The purchase order read back: rows grown from the pattern row, subtotals over the right rows,
// the rows left hidden, and what it refuses.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "core/registry.h"
#include "documents/naryad.h"

#include <QFile>

using namespace doctest;

namespace {

class Naryad : public DocTest {};

} // namespace

// The supper alone: one menu, one dish of two products, the table from row 10 to 13.
TEST_F(Naryad, SmallOrderRowByRow)
{
    compose();
    comp.Menu_Rations(1).colBludo()->Remove(4);
    comp.Menu_Rations(1).colBludo()->Remove(3);
    comp.Menu_Rations(1).colBludo()->Remove(2);
    comp.Menu_Rations(1).colBludo()->Remove(1);
    Reg_Save(Sec_User, "Name_Org", "ООО \"Общепит\"");
    PreviewNaryad(ctx());
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    expectCells(b, {{"C2", "ООО \"Общепит\""},
                    {"C3", ""},
                    {"C4", "Столовая №1"},
                    {"C5", "20.03.2026"},
                    {"A10", "Ужин"},
                    {"A11", "Чай"},
                    {"B11", "200"},
                    {"C11", "2.1"},
                    {"D11", "7"},
                    {"E11", "Чай чёрный"},
                    {"F11", "100"},
                    {"G11", "5"},
                    {"H11", "=IF(OR(D11=\"\",F11=\"\"),\"\",F11*D11/1000)"},
                    {"A12", ""},
                    {"D12", "7"},
                    {"E12", "Сахар-песок"},
                    {"G12", "25"},
                    {"I12", "=IF(H12=\"\",\"\",H12*G12)"},
                    {"A13", "Итого:"},
                    {"I13", "=SUM($I$11:$I$12)"},
                    {"I18", "=SUM(I10:I16)/2"}});
    EXPECT_EQ(b.at("C6").type, "d");
    EXPECT_EQ(b.at("A13").bottom, "thin");
    EXPECT_EQ(b.at("I13").bottom, "thin");
    EXPECT_EQ(b.hidden.value(b.sheets[0]), QList<int>({14, 15, 16}));
}

// The whole composition: menu rows, the dishes with their products and subtotals; the names and
// the outlet cell stay as the template has them when nothing is set.
TEST_F(Naryad, WholeComposition)
{
    compose();
    comp.Menu_Sostav(2).Item(2)->clsProds()->Brutto(0); // potato: a gross mass of 0 counts as 1
    Menu_Doc_Context c = ctx();
    c.outletId = 0;
    PreviewNaryad(c);
    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    // Lunch: soup 3 rows + subtotal, cutlet 3 + 1, borsch 2 + 1, soup 3 + 1; supper 2 + 1.
    expectCells(b, {{"A10", "Обед"},
                    {"A11", "Суп харчо"},
                    {"I14", "=SUM($I$11:$I$13)"},
                    {"A15", "Котлета с гарниром"},
                    {"F16", "0"},
                    {"I18", "=SUM($I$15:$I$17)"},
                    {"E19", "Свекла столовая"},
                    {"E20", "Яйца куриные"},
                    {"I21", "=SUM($I$19:$I$20)"},
                    {"B22", "300"},
                    {"I25", "=SUM($I$22:$I$24)"},
                    {"A26", "Ужин"},
                    {"I29", "=SUM($I$27:$I$28)"},
                    {"H28", "=IF(OR(D28=\"\",F28=\"\"),\"\",F28*D28/1000)"}, // each copy's own row
                    {"I24", "=IF(H24=\"\",\"\",H24*G24)"},
                    {"I34", "=SUM(I10:I32)/2"}, // the template's total below the hidden rows
                    {"C4", ""}});
    EXPECT_NEAR(b.value("G16").toDouble(), 3600, 1e-9); // 120 g at 0.03 as costed before, times 1000
    // The egg of 40 g: its line's price per gram, 0.3, is the price of a piece, so the egg costs 0.3
    // as the card counts it, 7.5 a kilogram (not 300).
    EXPECT_NEAR(b.value("G20").toDouble(), 7.5, 1e-9);
    EXPECT_EQ(comp.Menu_Sostav(2).Item(2)->clsProds()->Brutto(), 0);
    const QList<int> hidden = b.hidden.value(b.sheets[0]);
    ASSERT_FALSE(hidden.isEmpty());
    EXPECT_EQ(hidden.first(), 30);
    EXPECT_EQ(hidden.last(), 32);
}

// Menus without dishes, or whose dishes have no products: only what they have; the rest hidden.
TEST_F(Naryad, EmptyMenus)
{
    menus({"Обед", "Ужин"});
    addEmpty(2, "Пустое");
    PreviewNaryad(ctx());
    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    expectCells(b, {{"A10", "Ужин"}, {"A11", ""}, {"I15", "=SUM(I10:I13)/2"}});
    EXPECT_EQ(b.hidden.value(b.sheets[0]), QList<int>({11, 12, 13}));

    opened.clear();
    menus({"Обед"});
    PreviewNaryad(ctx());
    const Book none = readBook(opened.value(0));
    EXPECT_EQ(none.hidden.value(none.sheets[0]), QList<int>({10, 11, 12, 13}));
    EXPECT_EQ(none.value("C5"), "20.03.2026");
}

// Refusals: no template (no application started), a missing name (the first of them), a table too
// short to grow.
TEST_F(Naryad, Refusals)
{
    compose();
    editTemplate("naryad.xltx", "wb.defined_names.delete('Табл_старт')\nwb.defined_names.delete('Кол_Сумма')");
    PreviewNaryad(ctx());
    EXPECT_EQ(texts(), QStringList({"Нет поля 'Табл_старт'\rНе удалось идентифицировать все поля шаблона."}));
    ASSERT_EQ(opened.size(), 1); // shown with its header
    EXPECT_EQ(readBook(opened[0]).value("C4"), "Столовая №1");
    EXPECT_EQ(readBook(opened[0]).value("A10"), "");

    dlg->clear();
    opened.clear();
    QFile::remove(templates() + "/naryad.xltx");
    QFile::copy(QStringLiteral(YM_DATA_DIR) + "/Шаблоны/naryad.xltx", templates() + "/naryad.xltx");
    editTemplate("naryad.xltx", "wb.defined_names['Табл_Конец'].attr_text = \"'Наряд'!$A$11\"");
    PreviewNaryad(ctx());
    EXPECT_EQ(texts(), QStringList({"В шаблоне наряда на закупку конец таблицы ('Табл_Конец', строка 11) должен быть не "
                                    "меньше чем на две строки ниже её начала ('Табл_старт', строка 10): наряд не "
                                    "составлен."}));
    EXPECT_TRUE(opened.isEmpty());

    // A name that no longer points at cells: the workbook's failure is reported, nothing shown.
    dlg->clear();
    QFile::remove(templates() + "/naryad.xltx");
    QFile::copy(QStringLiteral(YM_DATA_DIR) + "/Шаблоны/naryad.xltx", templates() + "/naryad.xltx");
    editTemplate("naryad.xltx", "wb.defined_names['Кол_Сумма'].attr_text = \"#REF!\"");
    PreviewNaryad(ctx());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("Наряд на закупку не составлен: ")) << texts()[0].toStdString();
    EXPECT_TRUE(opened.isEmpty());

    dlg->clear();
    Excel_App.reset();
    QFile::remove(templates() + "/naryad.xltx");
    PreviewNaryad(ctx());
    EXPECT_EQ(texts(), QStringList({"Не найден шаблон наряда на закупку: " + templates() +
                                    "/naryad.xltx\rОбратитесь к поставщику программы."}));
    EXPECT_FALSE(Excel_App);
}
