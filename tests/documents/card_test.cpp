// The costing card and its commands, read back by an independent reader.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "prices/prices.h"
#include "core/registry.h"
#include "documents/card.h"
#include "documents/cardcmds.h"
#include "platform/values/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace doctest;

namespace {

class Card : public DocTest {
protected:
    // The card of dish line n made into a workbook of its own and saved; the file read back.
    Book card(qint32 n, double markup = 0, const QString& number = QString())
    {
        Start_Excel(); // a card saved into a folder quits its application
        QString folder = tmp.path();
        const Card_Result r = Preview_Calc(comp, n, date, markup, number, false, folder);
        EXPECT_TRUE(r.made);
        return readBook(r.file);
    }
    QString folder(const QString& name)
    {
        const QString p = tmp.path() + u'/' + name;
        QDir().mkpath(p);
        return p;
    }
    QStringList files(const QString& dir) const
    {
        return QDir(dir).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

// The tea of the supper: line costs 0.5 and 1.25, mark-up 20, VAT 18 %; the card's number, date,
// frame, yield and signatures.
TEST_F(Card, TotalsMarkupSalePriceVatYieldAndSignatures)
{
    compose();
    option("bNDS", "1");
    option("dNDS", "18");
    Reg_Save(Sec_User, "Name_Org", "ООО \"Общепит\"");
    Calc_Prev(ctx("blu00020005"));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(QFileInfo(shown()[0]).fileName(), "calc1.xlsx");
    const Book b = readBook(shown()[0]);
    expectCells(b, {
                       {"D1", "ООО \"Общепит\"", 1}, // the template's bold cell
                       {"D2", "", 1},                // no enterprise name stored
                       {"A3", "КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № ", 1},
                       {"L3", "4/1", 1}, // the fourth card, its first costing
                       {"F4", "Чай", 1},
                       {"M4", "30"}, // the recipe number, from the selected dish
                       {"C5", "15"}, // first costing: the date of this costing
                       {"E5", "марта"},
                       {"H5", "2026 г."},
                       {"L5", "15.03.2026"},
                       {"A8", "1"},
                       {"B8", "Чай чёрный", 0},
                       {"I8", "10000"},
                       {"J8", "0.005"},
                       {"K8", "100"},
                       {"L8", "50", 0},
                       {"A9", "2"},
                       {"L9", "125"},
                       {"A10", "Общая стоимость сырьевого набора на 100 блюд", 1},
                       {"L10", "175", 1},
                       {"A11", "Наценка (20,%):", 1},
                       {"L11", "35", 1},
                       {"A12", "Продажная цена одного блюда", 1},
                       {"L12", "2.1", 1},
                       {"A13", "Цена с НДС", 1},
                       {"L13", "2.478", 1},
                       {"A14", "Выход в готовом виде", 1},
                       {"I14", "=\"200\"", 1},
                       {"B15", ""},
                       {"B16", "Зав. производством", 1},
                       {"B17", "Экономист по ценам", 1},
                       {"B18", "УТВЕРЖДАЮ: Директор", 1},
                   });
    EXPECT_DOUBLE_EQ(Get_Price_Bludo(comp, 5, 20), 2.478); // the card agrees with the composition
    EXPECT_EQ(b.at("I14").type, "f");
    EXPECT_TRUE(b.at("B18").italic);
    // Formats come from the template: grams and prices to three decimals, sums to two.
    EXPECT_EQ(b.at("I8").format, "0.000");
    EXPECT_EQ(b.at("J8").format, "0.000");
    EXPECT_EQ(b.at("L13").format, "0.00");
    // The product block: a medium frame and thin lines between its rows.
    EXPECT_EQ(b.at("A8").left, "medium");
    EXPECT_EQ(b.at("A8").top, "medium");
    EXPECT_EQ(b.at("A8").bottom, "thin");
    EXPECT_EQ(b.at("L9").right, "medium");
    EXPECT_EQ(b.at("L9").bottom, "medium");
}

// Without a mark-up and VAT the sale price follows the total; a piece-counted product shows
// pieces, and its cost is per piece; the date cells and number cells follow their settings.
TEST_F(Card, PiecesAndTheSettingsOfItsCells)
{
    compose();
    const Book soup = card(1);
    expectCells(soup, {
                          {"A12", "Продажная цена одного блюда", 1},
                          {"A13", "Выход в готовом виде", 1},
                          {"I13", "=\"250\"", 1},
                          {"M4", ""}, // no recipe number given
                      });
    // Beef 80 g at 0.5, rice 20 g at 0.08, onion 15 g at 0.04 a gram.
    EXPECT_NEAR(soup.value("L11").toDouble(), 4220, 1e-9);
    EXPECT_NEAR(soup.value("L12").toDouble(), 42.2, 1e-9);
    EXPECT_NEAR(soup.value("L12").toDouble(), Get_Price_Bludo(comp, 1, 0), 1e-9);

    option("sDay", "C5");
    option("sMonth", "C5");
    option("sYear", "C5");
    option("sNumCalc", "M3");
    const Book borsch = card(3, 12.5, "21");
    expectCells(borsch, {
                            {"F4", "Борщ \"Домашний\" = новый", 1},
                            {"C5", "15.03.2026"},
                            {"E5", ""}, // no month name
                            {"L3", "3", 1},
                            {"M3", "1"},
                            {"M4", "21"},
                            {"I9", "100 шт."}, // 40 g eggs x 100, 40 g a piece
                            {"J9", "0.3"},
                            {"L9", "30"},
                            {"A11", "Наценка (12,5%):", 1},
                        });
    EXPECT_EQ(borsch.at("F4").type, "s"); // a name with " and = stays a text
    EXPECT_EQ(borsch.at("I9").type, "s");
    // The egg's price is that of a piece, not of the heading's gram, and its cell says so.
    EXPECT_EQ(borsch.at("J9").type, "n");
    EXPECT_EQ(borsch.at("J9").format, "0.000\" за шт.\"");
    EXPECT_EQ(borsch.at("J8").format, "0.000");
    EXPECT_NEAR(borsch.value("L12").toDouble(), Get_Price_Bludo(comp, 3, 12.5), 1e-9);
}

// A card costed again is dated with its first costing; a yield with quotes stays a text formula.
TEST_F(Card, FirstCostingDateAndQuotedYield)
{
    compose();
    clsProds& first = *comp.Menu_Sostav(4).Item(1)->clsProds();
    EXPECT_EQ(first.Num_In_Base(), "2"); // the soup's second costing
    first.ID_Price("02.01.2026 09:00:00");
    first.out("300 \"с\" зеленью");
    const Book b = card(4);
    expectCells(b, {{"C5", "02"}, {"E5", "января"}, {"H5", "2026 г."}, {"L5", "15.03.2026"}, {"L3", "1/2", 1}});
    EXPECT_EQ(b.value("I13"), "=\"300 \"\"с\"\" зеленью\"");

    // An empty first-costing date takes the menu date.
    first.ID_Price(QString());
    EXPECT_EQ(card(4).value("E5"), "марта");
    EXPECT_EQ(card(4).value("C5"), "20");
}

// The unit recalculation divides the price of a gram by the unit's factor; the coefficient enters
// the price once, and the norm is divided by it. The headings above the norm and the price name
// what their figures count in.
TEST_F(Card, UnitRecalculationAndThePriceCoefficient)
{
    compose();
    const struct {
        const char* recalc; // "lCodeReCalc" with "bReCalcPrice" on; "" for off
        const char* koef;
        const char* norm, *price, *normHead, *priceHead;
    } cases[] = {
        {"", "1", "10000", "0.005", "г", "руб. за г"},
        {"", "1000", "10", "5", "кг", "руб. за кг"},
        {"", "2", "5000", "0.01", "по 2 г", "руб. за 2 г"},
        {"2", "1", "10000", "5", "г", "руб. за кг"}, // kilograms, Koef 0.001
        {"2", "1000", "10", "5000", "кг", "руб. за 1000 кг"},
        {"2", "2", "5000", "10", "по 2 г", "руб. за 2 кг"},
        {"2", "", "10000", "5", "г", "руб. за кг"},
        {"7", "1", "10000", "0.005", "г", "руб. за г"}, // no such unit: the price of a gram
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.recalc) + " " + c.koef);
        option("bReCalcPrice", *c.recalc ? "1" : "0");
        option("lCodeReCalc", *c.recalc ? c.recalc : "0");
        option("dKoefPrice", c.koef);
        const Book b = card(5);
        expectCells(b, {{"I7", c.normHead}, {"J7", c.priceHead}, {"I8", c.norm}, {"J8", c.price},
                        {"L8", "50"}}); // the cost does not change
    }
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
}

// Failing steps are shown (once for a command of many cards) and the card goes on; a missing dish line, a dish without
// products and a template that does not open are reported once and make no card.
TEST_F(Card, BadInput)
{
    compose();
    addEmpty(2, "Пустое блюдо"); // dish line 6
    Start_Excel();
    QString noFolder;
    EXPECT_FALSE(Preview_Calc(comp, 99, date, 0, QString(), false, noFolder).made);
    EXPECT_FALSE(Preview_Calc(comp, 6, date, 0, QString(), false, noFolder).made);
    EXPECT_EQ(texts(), QStringList({"Нет блюда № 99 в составленном меню: калькуляционная карточка не составлена",
                                    "В блюде нет продуктов: калькуляционная карточка не составлена"}));
    EXPECT_EQ(Excel_App->Workbooks().Count(), 0);

    // A brutto of 0: the price of a gram cannot be computed; that cell stays empty.
    dlg->clear();
    comp.Menu_Sostav(5).Item(1)->clsProds()->Brutto(0);
    const Book b = card(5, 20);
    EXPECT_EQ(texts(), QStringList({"Возникла ошибка: Деление на ноль"}));
    EXPECT_EQ(b.value("J8"), "");
    EXPECT_EQ(b.value("I8"), "0");
    EXPECT_EQ(b.value("L10"), "175");

    // The same failure in the cards of two dishes of one command: one box naming both.
    dlg->clear();
    const double brutto = comp.Menu_Sostav(1).Item(1)->clsProds()->Brutto();
    comp.Menu_Sostav(1).Item(1)->clsProds()->Brutto(0);
    QString cards;
    EXPECT_EQ(Calc_Prev_All(ctx(), false, cards).made.size(), 5);
    EXPECT_EQ(texts().count("Возникла ошибка: Деление на ноль\rБлюда: " + comp.Menu_Sostav(1).Item(1)->clsProds()->NameND() +
                            ", " + comp.Menu_Sostav(5).Item(1)->clsProds()->NameND()),
              1)
        << texts().join(" | ").toStdString();
    EXPECT_EQ(texts().filter("Деление на ноль").size(), 1);
    comp.Menu_Sostav(1).Item(1)->clsProds()->Brutto(brutto);

    // A damaged template: named, and nothing is written over the card made before.
    dlg->clear();
    Start_Excel();
    ASSERT_TRUE(Preview_Calc(comp, 1, date, 0, QString(), false, noFolder).made);
    QFile bad(templates() + "/calc.xltx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a workbook");
    bad.close();
    EXPECT_FALSE(Preview_Calc(comp, 5, date, 0, QString(), false, noFolder).made);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("Не удалось открыть шаблон калькуляции: " + templates() + "/calc.xltx\r"))
        << texts()[0].toStdString();
    EXPECT_EQ(Excel_App->Workbooks().Count(), 1);
    EXPECT_EQ(Excel_App->ActiveSheet().range("F4").Value().toString(), "Суп харчо");

    // For a whole run a damaged template is said once (the dish without products apart), then
    // the cards not made.
    dlg->clear();
    QString inBook;
    EXPECT_EQ(Calc_Prev_All(ctx(), false, inBook).made.size(), 0);
    ASSERT_EQ(texts().size(), 3) << texts().join('|').toStdString();
    EXPECT_TRUE(texts()[0].startsWith("Не удалось открыть шаблон калькуляции: "));
    EXPECT_EQ(texts()[1], "В блюде нет продуктов: калькуляционная карточка не составлена");
    EXPECT_TRUE(texts()[2].startsWith("Составлено калькуляционных карт: 0 из 6."));

    // A missing template: the error box once for a whole run.
    dlg->clear();
    QFile::remove(templates() + "/calc.xltx");
    QString none;
    const Card_Run run = Calc_Prev_All(ctx(), false, none);
    EXPECT_EQ(run.made.size(), 0);
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts()[0], "Нет шаблона калькуляции: " + templates() + "/calc.xltx\rfrmMenu\rPreview_Calc\rКод: 0");
    EXPECT_TRUE(texts()[1].startsWith("Составлено калькуляционных карт: 0 из 6."));
}

// The selection decides: a dish, every dish of a menu, nothing for a group or a product line.
TEST_F(Card, SelectedDishOrMenu)
{
    compose();
    struct {
        const char* key;
        int workbooks;
        const char* message;
    } cases[] = {
        {"", 0, "Необходимо выделить рецептуры"},
        {"smn00010001", 0, "Просмотр группы недоступен"},
        {"pro00010002", 0, nullptr},
        {"blu00010099", 0, "Выбранного блюда нет в составленном меню"},
        {"blu00030001", 0, "Выбранного блюда нет в составленном меню"},
        {"blu00010002", 1, nullptr},
        {"mmn0001", 4, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        opened.clear();
        dlg->clear();
        Excel_App.reset();
        Calc_Prev(ctx(c.key));
        EXPECT_EQ(opened.size(), c.workbooks);
        EXPECT_EQ(texts(), c.message ? QStringList(QString::fromUtf8(c.message)) : QStringList());
        if (c.workbooks == 0 && c.message && std::string(c.key).empty()) {
            EXPECT_EQ(dlg->last().title, "Меню");
        }
    }
    // The menu's cards in the order of its dish lines.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(readBook(opened[0]).value("F4"), "Суп харчо");
    EXPECT_EQ(readBook(opened[1]).value("F4"), "Котлета с гарниром");
    EXPECT_EQ(readBook(opened[1]).value("M4"), "40");
}

// All cards: each in its own workbook, or one workbook per menu whose first sheet is the menu's
// last card.
TEST_F(Card, AllCardsSeparateOrOneBookPerMenu)
{
    compose();
    QString none;
    Card_Run run = Calc_Prev_All(ctx(), false, none);
    EXPECT_EQ(run.made.size(), 5);
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(readBook(opened[4]).value("F4"), "Чай");
    EXPECT_EQ(readBook(opened[4]).value("M4"), ""); // no recipe number in the all-cards modes

    opened.clear();
    run = Calc_Prev_All(ctx(), true, none);
    EXPECT_EQ(run.made.size(), 5);
    ASSERT_EQ(opened.size(), 2);
    const Book lunch = readBook(opened[0]);
    ASSERT_EQ(lunch.sheets.size(), 4);
    const char* order[] = {"Суп харчо", "Борщ \"Домашний\" = новый", "Котлета с гарниром", "Суп харчо"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lunch.value(lunch.sheets[i] + "!F4"), QString::fromUtf8(order[i])) << i;
    EXPECT_EQ(lunch.value(lunch.sheets[0] + "!I13"), "=\"300\"");
    EXPECT_EQ(readBook(opened[1]).sheets.size(), 1);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();

    // A card that fails in the middle of a menu, or as its first card, loses no other card.
    opened.clear();
    addEmpty(2, "Пустое блюдо");
    std::swap(*comp.Menu_Rations(2).colBludo()->Item(1)->clsProds(), *comp.Menu_Rations(2).colBludo()->Item(2)->clsProds());
    dlg->clear();
    run = Calc_Prev_All(ctx(), true, none);
    EXPECT_EQ(run.made.size(), 5);
    EXPECT_EQ(run.failed, QStringList({"Пустое блюдо"}));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(readBook(opened[0]).sheets.size(), 4);
    EXPECT_EQ(readBook(opened[1]).value("F4"), "Чай");
    EXPECT_EQ(texts().last(), "Составлено калькуляционных карт: 5 из 6.\rНе составлены:\rПустое блюдо");
}

// Saved into a folder: one file per card under the dish's name, a second dish of one name in the
// run numbered; the cards of an earlier export are replaced, so a second run after a price change
// leaves one card per dish, at the new price.
TEST_F(Card, IntoAFolder)
{
    compose();
    const QString dir = folder("Карты");
    dlg->queueFolder(dir);
    CalcAllInFolder(ctx());
    const QStringList cards = {"Борщ \"Домашний\" = новый.xlsx", "Котлета с гарниром.xlsx", "Суп харчо (2).xlsx",
                               "Суп харчо.xlsx", "Чай.xlsx"};
    EXPECT_EQ(files(dir), cards);
    EXPECT_EQ(readBook(dir + "/Суп харчо (2).xlsx").value("I13"), "=\"300\"");
    EXPECT_EQ(dlg->boxes()[0].kind, "folder");
    EXPECT_EQ(dlg->boxes()[0].text, "Выберите папку для сохранения всех калькуляционных карт");
    EXPECT_EQ(texts(), QStringList({"Карты сохранены в папку!\rСохранено карт: 5"}));
    EXPECT_EQ(opened, QStringList({dir + '/'}));
    EXPECT_FALSE(Excel_App);

    // Again, after the tea's price went up: the same five files, the tea's at its new cost.
    EXPECT_EQ(readBook(dir + "/Чай.xlsx").value("L10"), "175");
    for (int i = 1; i <= comp.Menu_Sostav(5).Count(); ++i) {
        clsProds& p = *comp.Menu_Sostav(5).Item(i)->clsProds();
        p.En(p.En() * 2);
    }
    dlg->clear();
    dlg->queueFolder(dir);
    CalcAllInFolder(ctx());
    EXPECT_EQ(files(dir), cards);
    EXPECT_EQ(texts(), QStringList({"Карты сохранены в папку!\rСохранено карт: 5"}));
    EXPECT_EQ(readBook(dir + "/Чай.xlsx").value("L10"), "350");
    EXPECT_EQ(readBook(dir + "/Суп харчо (2).xlsx").value("I13"), "=\"300\"");
}

// What the folder mode reports: a dish that made no card, a folder that cannot be written, an
// empty composition, a cancelled dialog; a name of 300 letters makes a file all the same.
TEST_F(Card, IntoAFolderReportsWhatFailed)
{
    compose();
    addEmpty(2, "Пустое блюдо");
    dish(1, 1).FullName(QString(300, QChar(u'Щ')));
    for (int i = 1; i <= comp.Menu_Sostav(1).Count(); ++i)
        comp.Menu_Sostav(1).Item(i)->clsProds()->NameND(QString(300, QChar(u'Щ')));
    const QString dir = folder("Карты");
    dlg->queueFolder(dir);
    CalcAllInFolder(ctx());
    const QStringList saved = files(dir);
    ASSERT_EQ(saved.size(), 5);
    EXPECT_EQ(saved.last(), QString(75, QChar(u'Щ')) + ".xlsx");
    EXPECT_EQ(readBook(dir + '/' + saved.last()).value("F4"), QString(300, QChar(u'Щ')));
    EXPECT_EQ(texts().last(), "Сохранено карт: 5 из 6.\rНе сохранены:\rПустое блюдо");

    const struct {
        std::optional<QString> folder;
        const char* message;
    } cases[] = {
        {tmp.path() + "/нет такой", "Нет доступа к папке: %1/нет такой/"},
        {std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        dlg->clear();
        opened.clear();
        dlg->queueFolder(c.folder);
        CalcAllInFolder(ctx());
        EXPECT_EQ(texts(), c.message ? QStringList(QString::fromUtf8(c.message).arg(tmp.path())) : QStringList());
        EXPECT_TRUE(opened.isEmpty());
    }
    dlg->clear();
    menus({"Обед"});
    dlg->queueFolder(dir);
    CalcAllInFolder(ctx());
    EXPECT_EQ(texts(), QStringList({"В составленном меню нет блюд: карты не сохранены"}));
}

// The file names of cards: the characters a name cannot hold removed, never hidden, short enough.
TEST_F(Card, FileNames)
{
    const QString dir = tmp.path() + '/';
    const struct {
        QString dish, file;
    } cases[] = {
        {"Суп: харчо*", "Суп харчо.xlsx"},
        {"Салат \"Мимоза\" = 1/2", "Салат \"Мимоза\" = 12.xlsx"},
        {".скрытый", "скрытый.xlsx"},
        {"???", "Калькуляция.xlsx"},
        {QString(100, QChar(u'Ж')), QString(75, QChar(u'Ж')) + ".xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Card_File_Path(dir, c.dish), dir + c.file) << c.dish.toStdString();
}
