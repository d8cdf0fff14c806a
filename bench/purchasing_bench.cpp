// The product statement and the purchase order of 5 menus x 100 dishes x 15 products, against
// libxlsxwriter writing the same cells and formats in the same run. Goal: at most twice its time.
#include "core/excelhelp.h"
#include "documents/naryad.h"
#include "documents/statement.h"
#include "gen/docworld.h"
#include "gen/lxw.h"
#include "gen/medians.h"
#include "platform/values/values.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Times the program's product statement and purchase order against libxlsxwriter functions that
// write matching sheets by hand. Both sides take their data from the one composition in world(),
// which main builds before the benchmarks start, so its generation is in no measurement.
// writeStatementLxw has to add up the products first, whereas writeOrderLxw walks menus, dishes
// and products and writes as it goes. The layout here must follow the program's documents, since a
// change on one side alone would skew the ratio.
constexpr int kMenus = 5, kDishes = 100, kProducts = 15;

struct World {
    ym::bench::Doc_World folders;
    Composition comp = ym::bench::Doc_Composition(kMenus, kDishes, kProducts);
    QDateTime date{QDate(2026, 3, 20), QTime(0, 0)};
};

World& world()
{
    static World w;
    return w;
}

std::string lxwPath(const char* name)
{
    return world().folders.path(QString::fromLatin1(name)).toStdString();
}

// ---- libxlsxwriter writing what the documents write ----------------------------------------

lxw_format* boxed(const ym::bench::Lxw& x, lxw_workbook* wb, const char* num)
{
    // Without a number format the cell keeps the workbook's default one. Formats belong to the
    // workbook, so each new book needs its own.
    lxw_format* f = x.addFormat(wb);
    if (num)
        x.setNumFormat(f, num);
    x.setTop(f, LXW_BORDER_THIN);
    x.setBottom(f, LXW_BORDER_THIN);
    x.setLeft(f, LXW_BORDER_THIN);
    x.setRight(f, LXW_BORDER_THIN);
    return f;
}

lxw_format* heading(const ym::bench::Lxw& x, lxw_workbook* wb)
{
    lxw_format* f = boxed(x, wb, nullptr);
    x.setBold(f);
    x.setAlign(f, LXW_ALIGN_CENTER);
    return f;
}

void writeStatementLxw(const std::string& path)
{
    const auto& x = ym::bench::lxw();
    // The statement's rows as the program sums them (the same work on both sides).
    std::map<int, std::pair<double, double>> totals;
    // The map sorts by code, so this list keeps the order in which the products first appear,
    // which is the order of the sheet.
    std::vector<int> order;
    Composition& comp = world().comp;
    for (int m = 1; m <= kMenus; ++m)
        for (int i = 1; i <= kDishes; ++i) {
            const clsProds& d = *comp.Menu_Rations(m).colBludo()->Item(i)->clsProds();
            // The dish's ID leads to its product lines. Menus, dishes and lines are all numbered
            // from 1.
            colBludo& lines = comp.Menu_Sostav(d.ID().toInt());
            for (int k = 1; k <= lines.Count(); ++k) {
                const clsProds& l = *lines.Item(k)->clsProds();
                const int code = l.KodText().toInt();
                // Adds a pair of zeros for a new code and leaves an existing one alone, so the
                // sums below work in both cases.
                auto [it, added] = totals.try_emplace(code, 0.0, 0.0);
                if (added)
                    order.push_back(code);
                // The 10 is the number of portions that the order also writes for every dish: 150
                // g in a portion adds 1500 g to the product's total.
                it->second.first += l.Brutto() * 10;
                it->second.second += l.Netto() * 10;
            }
        }
    lxw_workbook* wb = x.newBook(path.c_str());
    lxw_worksheet* ws = x.addSheet(wb, nullptr);
    lxw_format* bold = x.addFormat(wb);
    x.setBold(bold);
    lxw_format* head = heading(x, wb);
    lxw_format* text = boxed(x, wb, nullptr);
    lxw_format* grams = boxed(x, wb, "0.000");
    x.setColumn(ws, 0, 0, 13, nullptr);
    x.setColumn(ws, 1, 1, 40, nullptr);
    x.setColumn(ws, 2, 3, 14, nullptr);
    x.writeString(ws, 0, 0, "ВЕДОМОСТЬ ПОТРЕБНОСТИ В ПРОДУКТАХ", bold);
    x.writeString(ws, 1, 0, "Предприятие:", nullptr);
    x.writeString(ws, 2, 0, "Дата:", nullptr);
    x.writeString(ws, 2, 1, "20.03.2026", bold);
    const char* heads[] = {"Код", "Наименование продукта", "Брутто, г", "Нетто, г"};
    for (int c = 0; c < 4; ++c)
        x.writeString(ws, 4, lxw_col_t(c), heads[c], head);
    // Index 5 is sheet row 6, directly under the headings.
    lxw_row_t r = 5;
    for (int code : order) {
        x.writeString(ws, r, 0, std::to_string(code).c_str(), text);
        x.writeString(ws, r, 1, ("Продукт " + std::to_string(code)).c_str(), text);
        x.writeNumber(ws, r, 2, totals[code].first, grams);
        x.writeNumber(ws, r, 3, totals[code].second, grams);
        ++r;
    }
    x.close(wb);
}

void writeOrderLxw(const std::string& path)
{
    const auto& x = ym::bench::lxw();
    Composition& comp = world().comp;
    lxw_workbook* wb = x.newBook(path.c_str());
    lxw_worksheet* ws = x.addSheet(wb, nullptr);
    lxw_format* title = x.addFormat(wb);
    x.setBold(title);
    x.setSize(title, 14);
    lxw_format* head = heading(x, wb);
    lxw_format* f2 = x.addFormat(wb);
    x.setNumFormat(f2, "0.00");
    lxw_format* f3 = x.addFormat(wb);
    x.setNumFormat(f3, "0.000");
    lxw_format* f1 = x.addFormat(wb);
    x.setNumFormat(f1, "0.0");
    lxw_format* under = x.addFormat(wb);
    x.setBottom(under, LXW_BORDER_THIN);
    lxw_format* under2 = x.addFormat(wb);
    x.setBottom(under2, LXW_BORDER_THIN);
    x.setNumFormat(under2, "0.00");
    const double widths[] = {30, 9, 10, 8, 28, 11, 11, 12, 12};
    for (int c = 0; c < 9; ++c)
        x.setColumn(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    x.writeString(ws, 0, 0, "НАРЯД НА ЗАКУПКУ", title);
    const char* labels[] = {"Организация:", "Предприятие:", "Точка реализации:", "Меню на дату:", "Составлен:"};
    for (int i = 0; i < 5; ++i)
        x.writeString(ws, lxw_row_t(1 + i), 0, labels[i], nullptr);
    x.writeString(ws, 4, 2, "20.03.2026", nullptr);
    const char* heads[] = {"Меню, блюдо", "Выход", "Цена блюда", "Порций", "Продукт", "Брутто на порцию, г",
                           "Цена за 1 кг", "Количество, кг", "Сумма"};
    for (int c = 0; c < 9; ++c)
        x.writeString(ws, 8, lxw_col_t(c), heads[c], head);
    // Index 9 is sheet row 10. The grand total below starts its range at I10, so the two must move
    // together.
    lxw_row_t r = 9;
    // Turns a row counted from 0 into the number used in formulas: 9 becomes "10".
    auto row = [&](lxw_row_t at) { return std::to_string(at + 1); };
    for (int m = 1; m <= kMenus; ++m) {
        x.writeString(ws, r++, 0, ("Меню " + std::to_string(m)).c_str(), nullptr);
        for (int i = 1; i <= kDishes; ++i) {
            const clsProds& d = *comp.Menu_Rations(m).colBludo()->Item(i)->clsProds();
            colBludo& lines = comp.Menu_Sostav(d.ID().toInt());
            // The dish's name, yield and price share a row with its first product, and the dish
            // total starts its range here.
            const lxw_row_t first = r;
            x.writeString(ws, r, 0, d.FullName().toUtf8().constData(), nullptr);
            x.writeString(ws, r, 1, d.out().toUtf8().constData(), nullptr);
            double price = 0;
            // The dish price stands in the first row, before the products are written, so the
            // lines are gone through once just for the sum.
            for (int k = 1; k <= lines.Count(); ++k)
                price += lines.Item(k)->clsProds()->En();
            x.writeNumber(ws, r, 2, price * 1.125, f2);
            for (int k = 1; k <= lines.Count(); ++k, ++r) {
                const clsProds& l = *lines.Item(k)->clsProds();
                x.writeNumber(ws, r, 3, 10, nullptr);
                x.writeString(ws, r, 4, l.FullName().toUtf8().constData(), nullptr);
                x.writeNumber(ws, r, 5, l.Brutto(), f1);
                // Turns the cost of one portion's amount into a price for 1 kg: 3 for 150 g gives
                // 3 / 150 * 1000 = 20.
                x.writeNumber(ws, r, 6, l.En() / l.Brutto() * 1000, f2);
                // With 150 g and 10 portions this shows 150 * 10 / 1000 = 1.5 kg, and the next
                // column 1.5 * 20 = 30. An empty input gives an empty text instead of a zero, and
                // the sum passes that on.
                x.writeFormula(ws, r, 7, ("=IF(OR(D" + row(r) + "=\"\",F" + row(r) + "=\"\"),\"\",F" + row(r) + "*D" + row(r) + "/1000)").c_str(), f3);
                x.writeFormula(ws, r, 8, ("=IF(H" + row(r) + "=\"\",\"\",H" + row(r) + "*G" + row(r) + ")").c_str(), f2);
            }
            x.writeString(ws, r, 0, "Итого:", under);
            // The empty cells carry the bottom border, so the line under the dish runs on from the
            // label to the total.
            for (int c = 1; c < 8; ++c)
                x.writeString(ws, r, lxw_col_t(c), "", under);
            // After the loop r is the total's own row, so the range ends one above it. The first
            // dish starts in sheet row 11 and its 15 products give =SUM($I$11:$I$25), written in
            // I26.
            x.writeFormula(ws, r, 8, ("=SUM($I$" + row(first) + ":$I$" + row(r - 1) + ")").c_str(), under2);
            ++r;
        }
    }
    // Three hidden rows follow the last dish. The grand total's range runs to the last of them.
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    for (int k = 0; k < 3; ++k)
        x.setRowOpt(ws, r + lxw_row_t(k), LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    // The range holds every product's sum and also every dish total, so each amount is counted
    // twice and the result is halved: 30 + 20 and their total 50 make 100, and half is 50.
    x.writeFormula(ws, r + 5, 8, ("=SUM(I10:I" + row(r + 2) + ")/2").c_str(), f2);
    x.close(wb);
}

// ---- our documents --------------------------------------------------------------------------

void BM_Statement(benchmark::State& state)
{
    World& w = world();
    w.folders.run(state, [&] { GetVed(Menu_Doc_Context{w.comp, QString(), w.date, 0}); });
    // Taken after the timed runs, from the global list of statement rows.
    state.counters["rows"] = double(Ved_Prod.rows.size());
}
BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond);

void BM_StatementLxw(benchmark::State& state)
{
    ym::bench::Run_Lxw(state, [] { writeStatementLxw(lxwPath("statement.xlsx")); });
}
BENCHMARK(BM_StatementLxw)->Unit(benchmark::kMillisecond);

void BM_Order(benchmark::State& state)
{
    World& w = world();
    w.folders.run(state, [&] { PreviewNaryad(Menu_Doc_Context{w.comp, QString(), w.date, 0}); });
    // Each menu has a name row, and each dish its products and a total: 5 * (1 + 100 * 16) = 8005
    // rows.
    state.counters["rows"] = kMenus * (1 + kDishes * (kProducts + 1));
}
BENCHMARK(BM_Order)->Unit(benchmark::kMillisecond);

void BM_OrderLxw(benchmark::State& state)
{
    ym::bench::Run_Lxw(state, [] { writeOrderLxw(lxwPath("order.xlsx")); });
}
BENCHMARK(BM_OrderLxw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ym::bench::initializeRepeated(argc, argv);
    // Builds the composition and the folders now, so that the first benchmark does not pay for
    // them.
    world();
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("medians of the repetitions; %d menus x %d dishes x %d products:\n", kMenus, kDishes, kProducts);
    // These names must equal those of the registered functions, since the reporter finds the times
    // by name.
    reporter.ratio("BM_Statement", "BM_StatementLxw", 2);
    reporter.ratio("BM_Order", "BM_OrderLxw", 2);
    benchmark::Shutdown();
    return 0;
}
