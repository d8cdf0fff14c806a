// The menu document, its commands and the product list of a dish, read back by an independent
// reader.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "core/registry.h"
#include "documents/menudoc.h"
#include "documents/prodlist.h"
#include "menu/menukeys.h"
#include "platform/values/values.h"
#include "support/errors.h"

#include <QDir>
#include <QFile>

using namespace doctest;

namespace {

class MenuDoc : public DocTest {
protected:
    // The menus of comp (or one of them) into one workbook, shown; the workbook read back.
    Book export1(const QString& key = QString(), bool title = true)
    {
        opened.clear();
        Preview_Menu(comp, date, key, true, title, false, true, false, 1);
        EXPECT_EQ(opened.size(), 1);
        return readBook(opened.value(0));
    }
    static QString nb(const char* s) { return QString::fromUtf8(s).replace(' ', QChar(0x00A0)); }
};

} // namespace

// All menus in one workbook: date, outlet, titles, groups in the order of their first dish, the
// dishes' numbers, names, yields and prices.
TEST_F(MenuDoc, AllMenusInOneBook)
{
    compose();
    Export_All_Menu_In_One_File(ctx());
    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    expectCells(b, {
                       {"A5", "20.03.2026"},
                       {"B7", "Столовая №1"},
                       {"B10", "Обед"},
                       {"B11", "Первые блюда"},
                       {"A12", "=\"3/1\""},
                       {"B12", "Суп харчо"},
                       {"I12", "250"},
                       {"J12", "42,20"},
                       {"A13", "=\"3/3\""},
                       {"B13", "Борщ \"Домашний\" = новый"},
                       {"I13", "200/25"},
                       {"J13", "2,36"}, // (1.8 + 0.3 an egg) x 1.125
                       {"A14", "=\"3/4\""},
                       {"I14", "300"},
                       {"J14", "50,64"},
                       {"B15", "Вторые блюда"},
                       {"A16", "=\"1/2\""},
                       {"B16", "Котлета с гарниром"},
                       {"J16", "61,16"}, // (45 + 3.6 + 7) x 1.1
                       {"B17", "Ужин"},
                       {"B18", "Первые блюда"},
                       {"A19", "=\"1/1\""},
                       {"J19", "2,10"},
                       {"B20", ""},
                   });
    EXPECT_TRUE(b.at("B11").bold);
    EXPECT_FALSE(b.at("B10").bold);
    EXPECT_EQ(b.at("A12").type, "f");
    EXPECT_EQ(b.at("B13").type, "s");
    EXPECT_EQ(ExportEndRow, 20);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// Each menu in its own workbook without titles; the selected node's menu alone.
TEST_F(MenuDoc, SeparateBooksAndTheSelectedMenu)
{
    compose();
    Preview_Menu_Excel(ctx());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(readBook(opened[0]).value("B10"), "Первые блюда");
    EXPECT_EQ(readBook(opened[1]).value("B11"), "Чай");
    EXPECT_EQ(ExportEndRow, 12); // the last workbook's row counter

    const struct {
        const char* key;
        int books;
        const char* first;
    } cases[] = {
        {"blu00020005", 1, "Чай"},
        {"smn00010002", 1, "Суп харчо"},
        {"mmn0001", 1, "Суп харчо"},
        {"pro00050001", 2, "Суп харчо"},
        {"", 2, "Суп харчо"},
    };
    for (const auto& c : cases) {
        opened.clear();
        Preview_Select_Menu(ctx(c.key));
        ASSERT_EQ(opened.size(), c.books) << c.key;
        EXPECT_EQ(readBook(opened[0]).value("B11"), QString::fromUtf8(c.first)) << c.key;
    }
    // No outlet chosen: the outlet cell keeps the template's.
    opened.clear();
    Menu_Doc_Context none = ctx("mmn0002");
    none.outletId = 0;
    Preview_Select_Menu(none);
    EXPECT_EQ(readBook(opened.value(0)).value("B7"), "");
}

// The switches of the menu, one case at a time, on the supper (tea, mark-up 20: 2.10).
TEST_F(MenuDoc, Switches)
{
    compose();
    dish(2, 1).Kod(QStringLiteral("1,5;0,2;30,1;126,4"));
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        std::vector<Expect> cells;
    };
    const std::vector<Case> cases = {
        {"defaults", {}, {{"A12", "=\"1/1\""}, {"J12", "2,10"}, {"B13", ""}}},
        {"card number, empty row", {{"bShowNumCardInMenu", "1"}, {"bAddStr", "1"}}, {{"A12", ""}, {"A13", "=\"30\""}}},
        {"no number in two settings read first", {{"bShowNumCardInMenu", "abc"}, {"bAddStr", "x"}}, {{"A12", "=\"1/1\""}}},
        {"roubles", {{"bShowRUB", "1"}, {"sStrForPrice", " руб."}, {"bShowSumInTemplate", "1"}},
         {{"J12", "2 р. 10 к. руб."}, {"B13", "ИТОГО:"}, {"J13", "2 р. 10 к."}}},
        {"dashes", {{"bUseTireForPrice", "1"}, {"sStrForPrice", "р"}}, {{"J12", "2 - 10р"}}},
        {"user's pattern", {{"RoundPriceMenu", "#.##"}}, {{"J12", "2,1"}}},
        {"user's pattern, grouped", {{"RoundPriceMenu", "#,##0.000"}}, {{"J12", "2,100"}}},
        {"yield as a number", {{"bOutInMenu", "1"}}, {{"I12", "200"}}},
        {"no groups", {{"bShowGroupMenu", "0"}}, {{"B11", "Чай"}}},
        {"no titles", {{"bHideNameMenuInTemplate", "1"}}, {{"B10", "Первые блюда"}}},
        {"energy total without the energy column", {{"bShowSumECInTemplate", "1"}}, {{"B13", "ИТОГО:"}, {"K13", "0"}, {"J13", ""}}},
        {"energy", {{"bShowECOnly", "1"}, {"bShowSumECInTemplate", "1"}, {"bShowHSMenu", "1"}},
         {{"K12", "1,5;0,2;30,1;126,4"}, {"B13", "ИТОГО:"}, {"K13", "0"}}},
        {"composition columns", {{"bShowFullHS", "1"}}, {{"K12", "1,5"}, {"N12", "126,4"}}},
        {"composition row", {{"bShowHSMenu", "1"}}, {{"B13", "1,5;0,2;30,1;126,4"}}},
        {"product row", {{"bShowProdsInMenu", "1"}}, {{"B13", "сахар, чай."}}},
        {"space after the totals", {{"bShowSumInTemplate", "1"}, {"bAddSpaceAfterMenu", "1"}, {"SignForPrice", "Повар"}},
         {{"J13", "2,10"}, {"B17", "Повар"}}},
        {"outlet elsewhere", {{"sCellForReal", "C8"}}, {{"C8", "Столовая №1"}, {"B7", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [k, v] : c.options)
            option(k, v);
        const Book b = export1("mmn0002");
        expectCells(b, c.cells);
        for (const auto& [k, v] : c.options)
            Reg_Delete(Sec_Calc, k);
    }
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// How the rows look: the title and group fonts, the smaller italic lines under a dish, the
// underlined totals label, the merged and centred date row with its weekday, the frames and the
// signature of two lines.
TEST_F(MenuDoc, FontsMergesFramesAndSignature)
{
    compose();
    dish(2, 1).Kod(QStringLiteral("1,5;0,2;30,1;126,4"));
    for (const auto& [k, v] : {std::pair{"bBoldForTitleMenu", "1"}, {"bShowHSMenu", "1"}, {"bShowProdsInMenu", "1"},
                               {"bShowSumInTemplate", "1"}, {"bUndLineShowSumECInTemplate", "1"},
                               {"bShowWeekDayName", "1"}, {"bBoldInDay", "1"}, {"bUseLineForMenu", "1"},
                               {"SignForPrice", "Повар\rКассир"}})
        option(k, v);
    opened.clear();
    Preview_Menu(comp, date, "mmn0002", true, true, false, true, true, 1);
    const Book b = readBook(opened.value(0));
    expectCells(b, {{"B10", "Пятница (20.03.2026)"},
                    {"B11", "Ужин"},
                    {"B12", "Первые блюда"},
                    {"B13", "Чай"},
                    {"B14", "1,5;0,2;30,1;126,4"},
                    {"B15", "сахар, чай."},
                    {"B16", "ИТОГО:"},
                    {"J16", "2,10"},
                    {"B19", "Повар\nКассир"}});
    EXPECT_TRUE(b.at("B11").bold);
    EXPECT_TRUE(b.at("B14").italic);
    EXPECT_EQ(b.at("B14").size, 8);
    EXPECT_TRUE(b.at("B15").italic);
    EXPECT_EQ(b.at("B16").underline, "single");
    EXPECT_EQ(b.merges.value(b.sheets[0]), QStringList({"B10:H10", "B15:J15", "B19:J19", "B9:H9"}));
    // The medium frame of the day's rows (10 to 16), then thin ones around four columns from the
    // table's first row down to row 17, drawn over it where they meet.
    EXPECT_EQ(b.at("K10").top, "medium");
    EXPECT_EQ(b.at("A10").top, "thin");
    EXPECT_EQ(b.at("A16").bottom, "medium");
    EXPECT_EQ(b.at("K16").right, "medium");
    EXPECT_EQ(b.at("I17").left, "thin");
    EXPECT_EQ(b.at("J17").right, "thin");
    EXPECT_EQ(b.at("J17").bottom, "thin");
    EXPECT_EQ(ExportEndRow, 20); // below the signature
}

// A later call continues the sheet below the rows (and the signature) of the call before; one that
// exports nothing changes nothing.
TEST_F(MenuDoc, LaterCallsContinueTheSheet)
{
    compose();
    option("SignForPrice", "Повар");
    option("bBoldInDay", "1");
    opened.clear();
    EXPECT_EQ(Preview_Menu(comp, date, "mmn0002", true, true, false, false, true, 0), 1);
    EXPECT_EQ(ExportEndRow, 17); // rows 10 to 13, the signature in row 16
    const QDateTime next = date.addDays(1);
    EXPECT_EQ(Preview_Menu(comp, next, "mmn0002", true, true, true, false, true, 0), 1);
    EXPECT_EQ(ExportEndRow, 24);
    // A menu without dishes exports nothing and keeps the end.
    Composition empty;
    empty.Menu_List.ReDim(2, 1);
    empty.Menu_Rations.ReDim(1);
    empty.Menu_Sostav.ReDim(1);
    EXPECT_EQ(Preview_Menu(empty, next, QString(), true, true, true, false, true, 0), 0);
    EXPECT_EQ(ExportEndRow, 24);
    Excel_App->setVisible(true);
    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    expectCells(b, {{"A5", "21.03.2026"},
                    {"B10", "20.03.2026"},
                    {"B13", "Чай"},
                    {"B16", "Повар"},
                    {"B17", "21.03.2026"},
                    {"B20", "Чай"},
                    {"B23", "Повар"},
                    {"B7", ""}});
    EXPECT_EQ(b.at("A17").top, "medium"); // the second day's frame starts at its own rows
    EXPECT_EQ(b.at("A20").bottom, "medium");
    EXPECT_EQ(b.at("A16").bottom, "");
}

// A menu template that does not open is named; nothing is written and the end stays.
TEST_F(MenuDoc, BrokenTemplate)
{
    compose();
    ExportEndRow = 7;
    QFile bad(templates() + "/menucalc.xltx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("PK broken");
    bad.close();
    Preview_Menu_Excel(ctx());
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Не удалось открыть шаблон меню: " + templates() + "/menucalc.xltx\r"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ExportEndRow, 7);
    QFile::remove(templates() + "/menucalc.xltx");
    dlg->clear();
    Export_All_Menu_In_One_File(ctx());
    EXPECT_EQ(dlg->last().text, "Не удалось открыть шаблон меню: " + templates() + "/menucalc.xltx\rфайла нет");
}

// A folder that takes no workbook: the export says so once, naming the folder; nothing opens.
TEST_F(MenuDoc, AFolderThatTakesNoWorkbookIsSaid)
{
    compose();
    QFile blocker(out() + "/занято");
    QDir().mkpath(out());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ym::excel::setOutputFolder(blocker.fileName() + "/меню");
    for (const auto command : {Preview_Menu_Excel, Export_All_Menu_In_One_File}) {
        dlg->clear();
        command(ctx());
        ASSERT_EQ(dlg->boxes().size(), 1);
        EXPECT_TRUE(dlg->last().text.contains(blocker.fileName() + "/меню")) << dlg->last().text.toStdString();
        EXPECT_EQ(dlg->last().icon(), ym::ui::vbCritical);
        EXPECT_TRUE(opened.isEmpty());
    }
}

// The product list: one name per code, from the last met to the first or by mass.
TEST_F(MenuDoc, ProductListOfADish)
{
    menus({"Обед"});
    addEmpty(1, "Салат");
    colBludo& lines = comp.Menu_Sostav(1);
    const struct {
        const char* code;
        const char* name;
        double brutto, netto;
    } products[] = {{"1", "Морковь Столовая", 50, 40}, {"2", " Лук", 200, 10}, {"1", "Морковь", 30, 30}, {"3", "Я", 120, 120}};
    for (const auto& p : products) {
        clsProds& l = *lines.Add()->clsProds();
        l.Kod(QString::fromLatin1(p.code));
        l.ShortName(QString::fromUtf8(p.name));
        l.Brutto(p.brutto);
        l.Netto(p.netto);
    }
    const struct {
        const char* sort;
        const char* byBrutto;
        const char* want;
    } cases[] = {
        {"0", "0", "я, Лук, морковь Столовая."},
        {"1", "1", "Лук, я, морковь Столовая."},  // brutto 200, 120, 80
        {"1", "0", "я, морковь Столовая, Лук."},  // netto 120, 70, 10
    };
    for (const auto& c : cases) {
        Reg_Save(Sec_TTK, "bSortProd", c.sort);
        Reg_Save(Sec_TTK, "bSortProdBrutto", c.byBrutto);
        EXPECT_EQ(ShowProdsList(comp, 1), QString::fromUtf8(c.want)) << c.sort << c.byBrutto;
    }
    addEmpty(1, "Пустое");
    EXPECT_EQ(ShowProdsList(comp, 2), ".");
}

// The menu number of a tree key.
TEST(MenuKeys, FIndex)
{
    EXPECT_EQ(FIndex("mmn0002"), 2);
    EXPECT_EQ(FIndex("smn00020001"), 2);
    EXPECT_EQ(FIndex("blu00030017"), 3);
    EXPECT_EQ(FIndex("mmn12"), 12);
    EXPECT_EQ(ym::test::errorOf([] { FIndex("mm"); }), 13);
    EXPECT_EQ(ym::test::errorOf([] { FIndex("mmnab01"); }), 13);
}
