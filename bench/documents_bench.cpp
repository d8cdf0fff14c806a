// The costing cards of compositions of 10, 100 and 500 dishes gathered into one workbook, and the
// menu document of 200 dishes, against libxlsxwriter writing the same cells and formats in the same
// run. Goals: the menu at most twice libxlsxwriter's time; the cards at most 1.3 times it at 500,
// and as much at 10 as at 500 (the book's growth costs no more than libxlsxwriter's).
#include "core/excelhelp.h"
#include "documents/cardcmds.h"
#include "documents/menudoc.h"
#include "gen/docworld.h"
#include "gen/lxw.h"
#include "gen/medians.h"
#include "model/composition.h"


#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace {

// Runs each document twice over: once through the program's own Calc_Prev_All or Preview_Menu, and
// once as a hand-laid imitation written straight through libxlsxwriter. Both sides share one
// World, which main builds before the first benchmark runs. The imitations do not read its
// compositions; they derive names and amounts from the dish and product numbers, so a change to
// the generated compositions or to a document's layout has to be repeated in them by hand. Main
// then looks up the times by benchmark name and prints the ratios.
constexpr int kDishes = 200;
constexpr int kProducts = 10;
constexpr int kGroups = 5;

// Members are initialised in the order declared, so the folders exist before the menu's
// composition is generated. The menu uses comp; the card runs use the compositions kept in cards.
struct World {
    ym::bench::Doc_World folders;
    Composition comp = ym::bench::Doc_Composition(1, kDishes, kProducts);
    // A std::map does not move its elements when others are added, so a reference from ofCards
    // stays valid while further sizes are built.
    std::map<int, Composition> cards; // by dishes
    Composition& ofCards(int dishes)
    {
        // Google Benchmark may call a benchmark function several times while it settles the
        // iteration count; keeping each size here means its composition is generated once, on the
        // first request.
        auto it = cards.find(dishes);
        if (it == cards.end())
            it = cards.emplace(dishes, ym::bench::Doc_Composition(1, dishes, kProducts)).first;
        return it->second;
    }
};

World& world()
{
    // Built on the first call rather than before main, and destroyed after main returns.
    static World w;
    return w;
}

std::string lxwPath(const char* name)
{
    return world().folders.path(QString::fromLatin1(name)).toStdString();
}

// ---- libxlsxwriter writing what the documents write ----------------------------------------

struct CardFormats {
    // The pointers belong to the workbook that made them and die with it, so one CardFormats
    // serves one book only.
    lxw_format *bold, *title, *heading, *g3, *g3r, *g2, *b2, *b3, *right, *boldItalic;
    lxw_format *row3[3], *row2[3]; // product cells: first, middle and last row of the frame
    // The left edge holds the product's number, text holds its name and the blanks beside it, and
    // the right edge holds the sum.
    lxw_format *leftEdge[3], *rightEdge[3], *text[3];
};

// Top and bottom are always set. A 0 for left or right leaves that side without a border, and a
// null num leaves the default number format.
lxw_format* bordered(const ym::bench::Lxw& x, lxw_workbook* wb, const char* num, int top, int bottom, int left, int right)
{
    lxw_format* f = x.addFormat(wb);
    if (num)
        x.setNumFormat(f, num);
    x.setTop(f, uint8_t(top));
    x.setBottom(f, uint8_t(bottom));
    if (left)
        x.setLeft(f, uint8_t(left));
    if (right)
        x.setRight(f, uint8_t(right));
    return f;
}

// The card's template as libxlsxwriter writes it: the same cells, formats, merged headings, row
// heights, page setup and print titles; the frame's borders run under the product's name (C to H)
// in blank cells, as on the program's cards.
void writeCardsLxw(const std::string& path, int dishes)
{
    const auto& x = ym::bench::lxw();
    lxw_workbook* wb = x.newBook(path.c_str());
    CardFormats f{};
    // The formats are made once per book and shared by every sheet, so their number does not grow
    // with the dishes.
    f.bold = x.addFormat(wb);
    x.setBold(f.bold);
    f.title = x.addFormat(wb);
    x.setBold(f.title);
    x.setSize(f.title, 12);
    f.heading = x.addFormat(wb);
    x.setBold(f.heading);
    x.setAlign(f.heading, LXW_ALIGN_CENTER);
    x.setAlign(f.heading, LXW_ALIGN_VERTICAL_CENTER);
    x.setWrap(f.heading);
    x.setTop(f.heading, LXW_BORDER_THIN);
    x.setBottom(f.heading, LXW_BORDER_THIN);
    x.setLeft(f.heading, LXW_BORDER_THIN);
    x.setRight(f.heading, LXW_BORDER_THIN);
    f.right = x.addFormat(wb);
    x.setAlign(f.right, LXW_ALIGN_RIGHT);
    f.g3 = x.addFormat(wb);
    x.setNumFormat(f.g3, "0.000");
    f.g3r = x.addFormat(wb);
    x.setNumFormat(f.g3r, "0.000");
    x.setAlign(f.g3r, LXW_ALIGN_RIGHT);
    f.g2 = x.addFormat(wb);
    x.setNumFormat(f.g2, "0.00");
    f.b2 = x.addFormat(wb);
    x.setNumFormat(f.b2, "0.00");
    x.setBold(f.b2);
    f.b3 = x.addFormat(wb);
    x.setNumFormat(f.b3, "0.000");
    x.setBold(f.b3);
    x.setAlign(f.b3, LXW_ALIGN_RIGHT);
    f.boldItalic = x.addFormat(wb);
    x.setBold(f.boldItalic);
    x.setItalic(f.boldItalic);
    // Frame: medium outside, thin between rows.
    for (int k = 0; k < 3; ++k) {
        // The rows share their thin inner lines: k = 0 gives medium over thin, 1 gives thin on
        // both sides, 2 gives thin over medium. With ten products these are row 1, rows 2 to 9 and
        // row 10.
        const int top = k == 0 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
        const int bottom = k == 2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
        f.leftEdge[k] = bordered(x, wb, nullptr, top, bottom, LXW_BORDER_MEDIUM, 0);
        f.text[k] = bordered(x, wb, nullptr, top, bottom, 0, 0);
        f.row3[k] = bordered(x, wb, "0.000", top, bottom, 0, 0);
        f.rightEdge[k] = bordered(x, wb, "0.00", top, bottom, 0, LXW_BORDER_MEDIUM);
    }
    const char* headings[] = {"Норма на 100 блюд", "Цена", "Нетто на порцию", "Сумма на 100 блюд"};
    const char* units[] = {"г", "руб. за г", "г", "руб."};
    for (int d = 1; d <= dishes; ++d) {
        // Sheet names must be unique within a workbook, so from the second card on the number is
        // added: "Калькуляция", then "Калькуляция (2)".
        const std::string name = d == 1 ? std::string("Калькуляция") : "Калькуляция (" + std::to_string(d) + ")";
        lxw_worksheet* ws = x.addSheet(wb, name.c_str());
        x.setColumn(ws, 0, 0, 5, nullptr);
        x.setColumn(ws, 1, 1, 32, nullptr);
        x.setColumn(ws, 2, 7, 4.5, nullptr);
        // A column's format applies to its cells written without a format of their own, such as
        // the date of compilation further down; the cells of the product rows bring their own.
        x.setColumn(ws, 8, 8, 12, f.g3r);
        x.setColumn(ws, 9, 10, 11, f.g3);
        x.setColumn(ws, 11, 11, 13, f.g2);
        x.setColumn(ws, 12, 12, 9, nullptr);
        x.setRow(ws, 2, 18, nullptr);
        x.setRow(ws, 5, 26, nullptr);
        x.setPaper(ws, 9);
        x.setPortrait(ws);
        x.fitToPages(ws, 1, 0);
        x.setMargins(ws, 0.6, 0.4, 0.6, 0.6);
        // Rows count from 0. These are the two rows that the merged headings fill below, so the
        // two places must move together.
        x.repeatRows(ws, 5, 6);
        x.writeString(ws, 0, 0, "Организация", nullptr);
        x.writeBlank(ws, 0, 3, f.bold);
        x.writeString(ws, 1, 0, "Предприятие", nullptr);
        x.writeBlank(ws, 1, 3, f.bold);
        x.writeString(ws, 2, 0, "КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № ", f.title);
        x.writeString(ws, 2, 11, (std::to_string(d) + "/1").c_str(), f.title);
        x.writeString(ws, 3, 1, "Наименование блюда:", nullptr);
        x.writeString(ws, 3, 5, ("Блюдо № " + std::to_string(d) + " с длинным названием").c_str(), f.bold);
        x.writeString(ws, 3, 10, "Рецептура №", nullptr);
        x.writeString(ws, 3, 12, "", nullptr);
        x.writeString(ws, 4, 1, "Дата утверждения:", nullptr);
        x.writeString(ws, 4, 2, "15", nullptr);
        x.writeString(ws, 4, 4, "марта", nullptr);
        x.writeString(ws, 4, 7, "2026 г.", nullptr);
        x.writeString(ws, 4, 10, "Составлена:", f.right);
        x.writeString(ws, 4, 11, "15.03.2026", nullptr);
        x.merge(ws, 5, 0, 6, 0, "№", f.heading);
        x.merge(ws, 5, 1, 6, 7, "Наименование продукта", f.heading);
        for (int h = 0; h < 4; ++h) {
            x.writeString(ws, 5, lxw_col_t(8 + h), headings[h], f.heading);
            x.writeString(ws, 6, lxw_col_t(8 + h), units[h], f.heading);
        }
        double total = 0;
        for (int p = 1; p <= kProducts; ++p) {
            // The first product lands in row 7, directly under the headings in rows 5 and 6, and
            // the tenth in row 16.
            const lxw_row_t r = lxw_row_t(6 + p);
            const int k = p == 1 ? 0 : p == kProducts ? 2 : 1;
            // The remainder makes amounts differ from card to card. Card 8, product 3: 30 + 1 = 31
            // and a cost of 1.1625, written below for 100 dishes as 3100 and 116.25.
            const double brutto = 10.0 * p + d % 7, cost = brutto * 0.0375;
            total += cost;
            x.writeNumber(ws, r, 0, p, f.leftEdge[k]);
            // The names rotate through 300 numbers, so however many cards there are, the book
            // holds at most 300 different product names; within one card the ten are distinct.
            // Card 43, product 1: 302 % 300 + 1 = 3.
            x.writeString(ws, r, 1, ("Продукт " + std::to_string((d * 7 + p) % 300 + 1)).c_str(), f.text[k]);
            for (lxw_col_t c = 2; c <= 7; ++c)
                x.writeBlank(ws, r, c, f.text[k]);
            x.writeNumber(ws, r, 8, brutto * 100, f.row3[k]);
            x.writeNumber(ws, r, 9, 0.0375, f.row3[k]);
            x.writeNumber(ws, r, 10, 8.0 * p + d % 5, f.row3[k]);
            x.writeNumber(ws, r, 11, cost * 100, f.rightEdge[k]);
        }
        // The row just after the last product: 17 with ten products.
        lxw_row_t r = lxw_row_t(7 + kProducts);
        const char* captions[] = {"Общая стоимость сырьевого набора на 100 блюд", "Наценка (12,5%):",
                                  "Продажная цена одного блюда"};
        // The total is for one dish. A total of 2 gives 200 for a hundred dishes, a mark-up of 25
        // on them (12.5 %) and a price of 2.25 for one dish.
        const double values[] = {total * 100, total * 12.5, total * 1.125};
        // r is advanced here and used on after the loop, so the yield follows in row 20.
        for (int t = 0; t < 3; ++t, ++r) {
            x.writeString(ws, r, 0, captions[t], f.bold);
            x.writeNumber(ws, r, 11, values[t], f.b2);
        }
        x.writeString(ws, r, 0, "Выход в готовом виде", f.bold);
        // The inner quotes make the formula's result the text 250/50; without them it would be a
        // division giving 5.
        x.writeFormula(ws, r, 8, "=\"250/50\"", f.b3);
        // Leaves one empty row between the yield and the three signature lines.
        r += 2;
        for (const char* s : {"Зав. производством", "Экономист по ценам", "УТВЕРЖДАЮ: Директор"})
            x.writeString(ws, r++, 1, s, f.boldItalic);
    }
    // Closing is what assembles and writes the file, and it frees the workbook with its formats,
    // so it has to be part of the measured work and nothing may use wb or f afterwards.
    x.close(wb);
}

void writeMenuLxw(const std::string& path)
{
    const auto& x = ym::bench::lxw();
    lxw_workbook* wb = x.newBook(path.c_str());
    lxw_worksheet* ws = x.addSheet(wb, nullptr);
    lxw_format* bold = x.addFormat(wb);
    x.setBold(bold);
    lxw_format* title = x.addFormat(wb);
    x.setBold(title);
    x.setSize(title, 14);
    lxw_format* heading = x.addFormat(wb);
    x.setBold(heading);
    x.setAlign(heading, LXW_ALIGN_CENTER);
    x.setTop(heading, LXW_BORDER_THIN);
    x.setBottom(heading, LXW_BORDER_THIN);
    x.setLeft(heading, LXW_BORDER_THIN);
    x.setRight(heading, LXW_BORDER_THIN);
    x.setColumn(ws, 0, 0, 7, nullptr);
    x.setColumn(ws, 1, 1, 34, nullptr);
    x.setColumn(ws, 2, 7, 3, nullptr);
    x.setColumn(ws, 8, 8, 10, nullptr);
    x.setColumn(ws, 9, 9, 12, nullptr);
    x.setColumn(ws, 10, 13, 9, nullptr);
    x.writeString(ws, 0, 0, "МЕНЮ", title);
    x.writeString(ws, 3, 0, "на дату", nullptr);
    x.writeString(ws, 4, 0, "20.03.2026", bold);
    x.writeString(ws, 6, 0, "для", nullptr);
    x.writeString(ws, 8, 0, "№", heading);
    x.merge(ws, 8, 1, 8, 7, "Наименование блюда", heading);
    x.writeString(ws, 8, 8, "Выход, г", heading);
    x.writeString(ws, 8, 9, "Цена, руб.", heading);
    // The meal's name takes row 9, right under the headings. Each group then takes 41 rows, its
    // title and 40 dishes, so the last dish stands in row 214.
    lxw_row_t r = 9;
    x.writeString(ws, r++, 1, "Обед", nullptr);
    for (int g = 1; g <= kGroups; ++g) {
        x.writeString(ws, r++, 1, ("Сборник " + std::to_string(g)).c_str(), bold);
        // Every group scans all the dishes and keeps its own: dishes 5, 10 up to 200 fall in group
        // 1, dish 1 in group 2, dish 4 in group 5.
        for (int d = 1; d <= kDishes; ++d) {
            if (d % kGroups + 1 != g)
                continue;
            // The group's dish count and the dish's number as a text formula: dish 5 gives
            // ="40/5".
            x.writeFormula(ws, r, 0, ("=\"" + std::to_string(kDishes / kGroups) + "/" + std::to_string(d) + "\"").c_str(), nullptr);
            x.writeString(ws, r, 1, ("Блюдо № " + std::to_string(d) + " с длинным названием").c_str(), nullptr);
            x.writeString(ws, r, 8, "250/50", nullptr);
            // The price is written as text, not as a number; it runs from 20 to 69.
            x.writeString(ws, r, 9, std::to_string(20 + d % 50).c_str(), nullptr);
            ++r;
        }
    }
    x.close(wb);
}

// ---- our documents --------------------------------------------------------------------------

void BM_CardsInOneBook(benchmark::State& state)
{
    World& w = world();
    // Fetched before the run, so that generating the composition stays out of the callback; every
    // iteration works on the same one.
    Composition& c = w.ofCards(int(state.range(0)));
    w.folders.run(state, [&] {
        QString noFolder;
        Calc_Prev_All(Menu_Doc_Context{c, QString(), QDateTime(QDate(2026, 3, 20), QTime()), 0}, true, noFolder);
    });
    state.counters["cards"] = double(state.range(0));
}
// Each Arg becomes a suffix of the benchmark's name, and main builds its look-up keys from /10,
// /100 and /500. A size changed here must be changed there and in the libxlsxwriter registration.
BENCHMARK(BM_CardsInOneBook)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_CardsInOneBookLxw(benchmark::State& state)
{
    const int dishes = int(state.range(0));
    // Every iteration and every size writes to the same path.
    ym::bench::Run_Lxw(state, [dishes] { writeCardsLxw(lxwPath("cards.xlsx"), dishes); });
}
BENCHMARK(BM_CardsInOneBookLxw)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Menu(benchmark::State& state)
{
    World& w = world();
    w.folders.run(state, [&] {
        Preview_Menu(w.comp, QDateTime(QDate(2026, 3, 20), QTime()), QString(), true, true, false, true, false, 0);
    });
    state.counters["dishes"] = kDishes;
}
BENCHMARK(BM_Menu)->Unit(benchmark::kMillisecond);

void BM_MenuLxw(benchmark::State& state)
{
    ym::bench::Run_Lxw(state, [] { writeMenuLxw(lxwPath("menu.xlsx")); });
}
BENCHMARK(BM_MenuLxw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ym::bench::initializeRepeated(argc, argv);
    // Builds the shared world now, so that its cost does not fall into the first benchmark.
    world();
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("medians of the repetitions; the costing cards of 10, 100 and 500 dishes in one book, and the menu "
                "of %d dishes:\n", kDishes);
    // Only the 500-card pair is given a limit; the smaller sizes pass 0.
    for (const char* n : {"/10", "/100", "/500"})
        reporter.ratio(std::string("BM_CardsInOneBook") + n, std::string("BM_CardsInOneBookLxw") + n,
                       std::string(n) == "/500" ? 1.3 : 0);
    reporter.ratio("BM_Menu", "BM_MenuLxw", 2);
    // Flat: the cards' ratio at 500 against that at 10.
    const auto t = [&](const std::string& k) { return reporter.times.count(k) ? reporter.times[k] : 0.0; };
    // Both times tested are divisors, and t gives 0 for a benchmark that did not run, as under a
    // filter, so the line is then left out. A ratio of 1.2 at 500 over 1.5 at 10 prints 0.80; a
    // figure above 1 means the program's cards lose ground to libxlsxwriter as the book grows.
    if (t("BM_CardsInOneBook/10") > 0 && t("BM_CardsInOneBookLxw/500") > 0)
        std::printf("cards: the ratio at 500 against the ratio at 10 = %.2f\n",
                    t("BM_CardsInOneBook/500") / t("BM_CardsInOneBookLxw/500") /
                        (t("BM_CardsInOneBook/10") / t("BM_CardsInOneBookLxw/10")));
    // The growth alone: the 490 cards past the tenth, against libxlsxwriter's, without either
    // side's start-up.
    if (t("BM_CardsInOneBookLxw/500") > t("BM_CardsInOneBookLxw/10"))
        std::printf("cards: the 490 cards from 10 to 500 against libxlsxwriter's = %.2f\n",
                    (t("BM_CardsInOneBook/500") - t("BM_CardsInOneBook/10")) /
                        (t("BM_CardsInOneBookLxw/500") - t("BM_CardsInOneBookLxw/10")));
    benchmark::Shutdown();
    return 0;
}
