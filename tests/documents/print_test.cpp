// The documents as they print: A4 in the orientation each needs, fitted to the page's width with
// the heading rows on every page, headings that fit their columns at the templates' font, names
// and product lists wrapped in rows tall enough to show them, no heading over an empty column.
#include "support/doc_fixture.h"
#include "support/layout.h"

#include "core/excelhelp.h"
#include "documents/cardcmds.h"
#include "documents/menudoc.h"
#include "documents/naryad.h"
#include "documents/statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace doctest;

namespace {

class Print : public DocTest {
protected:
    // The one workbook a command shows, read back.
    Book shownBook(const std::function<void()>& command)
    {
        opened.clear();
        command();
        EXPECT_EQ(opened.size(), 1);
        return readBook(opened.value(0));
    }
    // The number of pages LibreOffice prints of a workbook; -1 when it could not.
    int pages(const QString& path)
    {
        const QString dir = tmp.path() + "/pdf";
        QDir().mkpath(dir);
        QFile pdf(convert(path, dir, "pdf"));
        if (!pdf.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        return int(QString::fromLatin1(pdf.readAll()).count(page));
    }
};

// The width of the column (the sheet's default when it sets none), or of the merged region that
// begins at the cell.
double widthAt(const Book& b, const QString& ref)
{
    static const QRegularExpression cellRe(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    auto width = [&](const QString& letter) {
        const Column c = b.col(letter);
        return c.width > 0 ? c.width : 8.43;
    };
    for (const QString& m : b.merges.value(b.sheets[0])) {
        const QStringList ends = m.split(u':');
        if (ends[0] != ref)
            continue;
        const QString from = cellRe.match(ends[0]).captured(1), to = cellRe.match(ends[1]).captured(1);
        double sum = 0;
        for (QChar c = from[0]; c <= to[0]; c = QChar(c.unicode() + 1))
            sum += width(QString(c));
        return sum;
    }
    return width(cellRe.match(ref).captured(1));
}

// Every heading of the row fits its column (wrapped, when the cell wraps, within its row's height).
void expectHeadingsFit(const Book& b, int row, const QString& lastCol)
{
    const double height = b.heights.value(b.sheets[0]).value(row, 12.75);
    for (QChar c = u'A'; c <= lastCol[0]; c = QChar(c.unicode() + 1)) {
        const QString ref = QString(c) + QString::number(row);
        const Cell cell = b.at(ref);
        if (cell.value.isEmpty() || b.col(QString(c)).hidden)
            continue;
        const int lines = layout::Lines(cell.value, widthAt(b, ref), cell.wrap, cell.size, cell.bold);
        EXPECT_GT(lines, 0) << ref.toStdString() << " \"" << cell.value.toStdString() << "\" is cut";
        EXPECT_LE(layout::Lines_Height(lines, cell.size), height) << ref.toStdString() << " needs " << lines << " lines";
    }
}

} // namespace

// Each document's page: A4, its orientation, fitted to one page wide and as many tall as it takes,
// its heading rows repeated; its headings shown whole.
TEST_F(Print, EveryDocumentOnA4WithItsHeadingsWhole)
{
    compose();
    const struct {
        const char* what;
        std::function<void()> make;
        const char* orientation;
        const char* titles;
        int headingRow;
        const char* lastCol;
    } docs[] = {
        {"card", [&] { Calc_Prev(ctx("blu00010003")); }, "portrait", "$6:$7", 6, "L"},
        {"menu", [&] { Export_All_Menu_In_One_File(ctx()); }, "portrait", "$9:$9", 9, "N"},
        {"statement", [&] { CalcVedProd(comp, date, true, -1); }, "portrait", "$5:$5", 5, "D"},
        {"order", [&] { PreviewNaryad(ctx()); }, "landscape", "$9:$9", 9, "I"},
    };
    for (const auto& d : docs) {
        SCOPED_TRACE(d.what);
        const Book b = shownBook(d.make);
        const Page p = b.pages.value(b.sheets.value(0));
        EXPECT_EQ(p.paper, "9");
        EXPECT_EQ(p.orientation, d.orientation);
        EXPECT_EQ(p.titles, d.titles);
        if (QLatin1String(d.what) != "statement") { // its four columns fit a page as they are
            EXPECT_TRUE(p.fit);
            EXPECT_EQ(p.wide, 1);
            EXPECT_EQ(p.tall, 0);
        }
        expectHeadingsFit(b, d.headingRow, d.lastCol);
    }
}

// The menu hides the nutrient columns it leaves empty; the energy alone stands under the energy
// heading; the four composition values under theirs.
TEST_F(Print, MenuShowsTheNutrientColumnsItFills)
{
    compose();
    const struct {
        const char* key;
        const char* value;
        const char* shown; // of K, L, M, N
        const char* k9;
    } cases[] = {
        {"bShowECOnly", "0", "", "Белки, г"},
        {"bShowECOnly", "1", "K", "Энергия, ккал"},
        {"bShowSumECInTemplate", "1", "K", "Энергия, ккал"},
        {"bShowFullHS", "1", "KLMN", "Белки, г"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        for (const char* key : {"bShowECOnly", "bShowSumECInTemplate", "bShowFullHS"})
            option(key, "0");
        option(c.key, c.value);
        const Book b = shownBook([&] { Export_All_Menu_In_One_File(ctx()); });
        QString shown;
        for (const char* col : {"K", "L", "M", "N"})
            if (!b.col(col).hidden)
                shown += QLatin1String(col);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(b.value("K9"), QString::fromUtf8(c.k9));
        for (const char* col : {"A", "B", "I", "J"})
            EXPECT_FALSE(b.col(col).hidden) << col;
    }
}

// A dish's product list wraps in its merged row, which grows to its lines; a long product or dish
// name of the order wraps in its column and its row grows, a short one keeps the sheet's height.
TEST_F(Print, ProductListsAndLongNamesWrapInRowsThatShowThem)
{
    compose();
    clsProds& beef = *comp.Menu_Sostav(1).Item(1)->clsProds();
    beef.FullName("Говядина высшего сорта охлажденная бескостная для первых блюд и котлетной массы, вырезка, толстый и тонкий край");
    beef.ShortName(beef.FullName());
    option("bShowProdsInMenu", "1");
    const Book menu = shownBook([&] { Export_All_Menu_In_One_File(ctx()); });
    // The soup's list: under its dish row, merged from the name to the price column.
    ASSERT_TRUE(menu.value("B12").startsWith("Суп харчо"));
    const QString list = menu.value("B13");
    ASSERT_TRUE(list.contains("говядина высшего сорта")) << list.toStdString();
    EXPECT_TRUE(menu.merges.value(menu.sheets[0]).contains("B13:J13"));
    EXPECT_TRUE(menu.at("B13").wrap);
    const int listLines = layout::Lines(list, widthAt(menu, "B13"), true, menu.at("B13").size);
    ASSERT_GT(listLines, 1) << list.toStdString() << " " << widthAt(menu, "B13") << " " << menu.at("B13").size;
    EXPECT_GE(menu.heights.value(menu.sheets[0]).value(13), layout::Lines_Height(listLines, menu.at("B13").size));

    const Book order = shownBook([&] { PreviewNaryad(ctx()); });
    const QMap<int, double> heights = order.heights.value(order.sheets[0]);
    int beefRow = 0, shortRow = 0;
    for (int r = 10; r < 40; ++r) {
        if (order.value(QStringLiteral("E%1").arg(r)) == beef.FullName() && !beefRow)
            beefRow = r;
        if (order.value(QStringLiteral("E%1").arg(r)) == "Рис шлифованный")
            shortRow = r;
    }
    ASSERT_GT(beefRow, 0);
    ASSERT_GT(shortRow, 0);
    const Cell name = order.at(QStringLiteral("E%1").arg(beefRow));
    EXPECT_TRUE(name.wrap);
    EXPECT_TRUE(order.at("A11").wrap);
    const int lines = layout::Lines(name.value, widthAt(order, QStringLiteral("E%1").arg(beefRow)), true, name.size);
    ASSERT_GT(lines, 1);
    EXPECT_GE(heights.value(beefRow), layout::Lines_Height(lines, name.size));
    EXPECT_FALSE(heights.contains(shortRow)) << shortRow;
}

// A card of 25 products, with its mark-up and VAT rows, still prints on one page, as LibreOffice
// lays it out.
TEST_F(Print, ACardOf25ProductsOnOnePage)
{
    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the printed pages are not counted";
    compose();
    colBludo& lines = comp.Menu_Sostav(1);
    const clsProds first = *lines.Item(1)->clsProds();
    for (int i = lines.Count() + 1; i <= 25; ++i) {
        clsProds& p = *lines.Add()->clsProds();
        p = first;
        p.FullName(QStringLiteral("Продукт номер %1 с названием подлиннее").arg(i));
    }
    dish(1, 1).SV(20);
    option("bNDS", "1");
    opened.clear();
    Calc_Prev(ctx("blu00010001"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(readBook(opened[0]).value("B32"), "Продукт номер 25 с названием подлиннее");
    EXPECT_EQ(pages(opened[0]), 1);
}
