// Writing a sheet of 100,000 cells (numbers and texts, a few formats) and saving it: our workbook
// layer against libxlsxwriter doing the same in the same run. Times come from Google Benchmark;
// the peak memory of each is measured in a child process of its own, five times each in turn. The
// goal: at most twice libxlsxwriter's time and 1.5 times its peak memory.
//
// Second, a purchase order grown one inserted row at a time, as the document does, for 110, 1,100
// and 11,000 product rows, against libxlsxwriter writing the same finished sheet row by row. The
// goal: linear growth, 11,000 rows at most 12 times the time of 1,100.
#include "gen/lxw.h"
#include "gen/peak.h"
#include "platform/excel/excel.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the same sheets twice, once through the workbook layer and once through libxlsxwriter,
// and compares time and peak memory. Both sides take their cell contents from textOf and numberOf,
// so a change there reaches both. main measures memory first, then runs the registered benchmarks
// with a Collect reporter, and works out the ratios from the medians it kept under the benchmark
// names. The files go to one temporary folder shared by all the writers.
constexpr int kRows = 10000;
constexpr int kCols = 10;

// The folder is made on the first call and removed with the static object when the process ends.
// main calls this before the memory runs, so the folder is there before the first child needs it.
QString tmpDir()
{
    static QTemporaryDir dir;
    return dir.path();
}

// The text depends on the cell alone, so every run writes the same. There are at most 1,000
// different texts, so many cells repeat one: row 2, column 1 gives (14 + 1) % 1000, "Продукт 15".
std::string textOf(int r, int c)
{
    return "Продукт " + std::to_string((r * 7 + c) % 1000);
}

// Steps of 0.125 are exact in binary: row 3, column 2 gives 2.375, which needs all three decimals
// of the format 0.000.
double numberOf(int r, int c)
{
    return r * 0.125 + c;
}

void writeOurs(const QString& path)
{
    auto app = ym::excel::Application::create();
    ym::excel::Workbook wb = app->Workbooks().Add();
    ym::excel::Worksheet ws = wb.ActiveSheet();
    for (int c = 1; c <= kCols; ++c)
        ws.Cells(1, c).setValue(QStringLiteral("Столбец %1").arg(c));
    for (int r = 2; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            // Odd columns hold texts and even ones numbers, five of each in a row. writeLxw makes
            // the same choice from its own one-based column number.
            if (c % 2)
                ws.Cells(r, c).setValue(QString::fromStdString(textOf(r, c)));
            else
                ws.Cells(r, c).setValue(numberOf(r, c));
        }
    ws.Rows(1).Font().setBold(true);
    // These ranges end at row 10000 as plain text, so they must be changed along with kRows.
    // Columns B, D and J are the 2, 4 and 10 that writeLxw tests for.
    ws.range("B2:B10000").setNumberFormat("0.000");
    ws.range("D2:D10000").setNumberFormat("0.00");
    ws.range("J2:J10000").Font().setItalic(true);
    wb.SaveAs(path);
    app->Quit();
}

// libxlsxwriter, loaded at run time (bench/gen).
using ym::bench::Lxw;
using ym::bench::lxw;

// libxlsxwriter takes a format together with each cell it writes, so the formats are made before
// the first cell, where writeOurs sets them on whole ranges afterwards.
void writeLxw(const std::string& path)
{
    const Lxw& x = lxw();
    lxw_workbook* wb = x.newBook(path.c_str());
    lxw_worksheet* ws = x.addSheet(wb, nullptr);
    lxw_format* bold = x.addFormat(wb);
    x.setBold(bold);
    lxw_format* f3 = x.addFormat(wb);
    x.setNumFormat(f3, "0.000");
    lxw_format* f2 = x.addFormat(wb);
    x.setNumFormat(f2, "0.00");
    lxw_format* italic = x.addFormat(wb);
    x.setItalic(italic);
    for (int c = 0; c < kCols; ++c)
        x.writeString(ws, 0, lxw_col_t(c), ("Столбец " + std::to_string(c + 1)).c_str(), bold);
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // The library counts rows and columns from 0, while textOf, numberOf and the choice of
            // format count from 1 as writeOurs does. Without the shift the two sheets would hold
            // different values.
            const int row = r + 1, col = c + 1;
            lxw_format* f = col == 2 ? f3 : col == 4 ? f2 : col == 10 ? italic : nullptr;
            if (col % 2)
                x.writeString(ws, lxw_row_t(r), lxw_col_t(c), textOf(row, col).c_str(), f);
            else
                x.writeNumber(ws, lxw_row_t(r), lxw_col_t(c), numberOf(row, col), f);
        }
    // Closing is what puts the file on disk and frees the workbook with its sheets and formats, so
    // it belongs to the measured work, as SaveAs does on the other side.
    x.close(wb);
}

void BM_OurLayer(benchmark::State& state)
{
    const QString path = tmpDir() + "/ours.xlsx";
    for (auto _ : state)
        writeOurs(path);
    state.counters["cells"] = kRows * kCols;
}
BENCHMARK(BM_OurLayer)->Unit(benchmark::kMillisecond);

void BM_Libxlsxwriter(benchmark::State& state)
{
    // Nothing may be called through lxw() unless ok is set. A skipped benchmark leaves no time in
    // Collect, and main then prints no ratio for it.
    if (!lxw().ok) {
        state.SkipWithError("libxlsxwriter not found");
        return;
    }
    const std::string path = (tmpDir() + "/lxw.xlsx").toStdString();
    for (auto _ : state)
        writeLxw(path);
    state.counters["cells"] = kRows * kCols;
}
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond);

// ---- the purchase order: rows inserted one at a time ---------------------------------------

constexpr int kDishProducts = 4; // products per dish, each dish closed by a subtotal row

// The order template: table rows 10 to 13 (12 the pattern row, 13 the end row), a kilogram and a
// sum formula on each, a total below.
QString orderTemplate()
{
    // The template is built once per process, and later calls return the kept path.
    static QString path;
    if (!path.isEmpty())
        return path;
    auto app = ym::excel::Application::create();
    ym::excel::Workbook wb = app->Workbooks().Add();
    ym::excel::Worksheet ws = wb.ActiveSheet();
    ws.setName(QStringLiteral("Наряд"));
    // writeOrder finds its place by these three names: the first table row 10, the end row 13 and
    // the sum column I. The sheet name inside the references must match the one set above.
    wb.AddName(QStringLiteral("Табл_старт"), QStringLiteral("='Наряд'!$A$10"));
    wb.AddName(QStringLiteral("Табл_Конец"), QStringLiteral("='Наряд'!$A$13"));
    wb.AddName(QStringLiteral("Кол_Сумма"), QStringLiteral("='Наряд'!$I$9"));
    for (int r = 10; r <= 12; ++r) {
        ws.Cells(r, 8).setFormula(QStringLiteral("=IF(OR(D%1=\"\",F%1=\"\"),\"\",F%1*D%1/1000)").arg(r));
        ws.Cells(r, 9).setFormula(QStringLiteral("=IF(H%1=\"\",\"\",H%1*G%1)").arg(r));
    }
    ws.range("H10:H12").setNumberFormat(QStringLiteral("0.000"));
    ws.range("I10:I13").setNumberFormat(QStringLiteral("0.00"));
    // Every product sum is counted twice, once in its own row and once in the dish's subtotal,
    // hence the half: products of 2 and 3 with their subtotal 5 add up to 10, and the total is 5.
    ws.range("I15").setFormula(QStringLiteral("=SUM(I10:I13)/2"));
    wb.SaveAs(tmpDir() + "/order.xlsx");
    app->Quit();
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(tmpDir() + "/order.xltx");
    QFile::rename(tmpDir() + "/order.xlsx", tmpDir() + "/order.xltx");
    path = tmpDir() + "/order.xltx";
    return path;
}

// The purchase order's filling: a menu row, then per dish its product rows and a subtotal row;
// moving onto the row above the end row inserts a copy of it first.
void writeOrder(int products, const QString& path)
{
    auto app = ym::excel::Application::create();
    ym::excel::Workbook wb = app->Workbooks().Open(orderTemplate());
    int row = app->range(QStringLiteral("Табл_старт")).Row();
    int end = app->range(QStringLiteral("Табл_Конец")).Row();
    const int sumCol = app->range(QStringLiteral("Кол_Сумма")).Column();
    // Keeps the empty pattern row at end - 1 and the current row just above it. From row 10 with
    // end 13, the first call only moves to 11. The second reaches 12, the pattern row, so a copy
    // is inserted there, the pattern moves to 13 and end becomes 14. From then on each call
    // inserts one row. The end row is counted here, and the name is not read again.
    auto advance = [&] {
        ++row;
        if (row == end - 1) {
            app->Rows(QStringLiteral("%1:%1").arg(row)).Select();
            app->Selection().Copy();
            app->Selection().Insert(ym::excel::xlShiftDown);
            app->ActiveSheet().Paste();
            ++end;
        }
    };
    app->Cells(row, 1).setValue(QStringLiteral("Обед"));
    advance();
    QString first;
    for (int p = 0; p < products; ++p) {
        if (p % kDishProducts == 0) {
            app->Cells(row, 1).setValue(QStringLiteral("Блюдо %1").arg(p / kDishProducts + 1));
            app->Cells(row, 2).setValue(QStringLiteral("150/50"));
            app->Cells(row, 3).setValue(85.5);
            // Later rows are inserted below this one, so the address stays right until the
            // subtotal uses it.
            first = app->Cells(row, sumCol).Address();
        }
        app->Cells(row, 5).setValue(QString::fromStdString(textOf(p, 5)));
        app->Cells(row, 6).setValue(numberOf(p, 6));
        app->Cells(row, 4).setValue(QStringLiteral("10"));
        app->Cells(row, 7).setValue(numberOf(p, 7) * 10);
        // The last product closes its dish even when the dish is short: 110 products make 27 full
        // dishes and one of two, so 28 subtotals.
        const bool last = p % kDishProducts == kDishProducts - 1 || p == products - 1;
        // Must be read before advance moves row on, or the subtotal would include its own cell.
        const QString lastAddress = app->Cells(row, sumCol).Address();
        advance();
        if (last) {
            app->Cells(row, 1).setValue(QStringLiteral("Итого:"));
            // Replaces the row formula copied into column I. For the first dish the menu row is
            // 10, the products fill 11 to 14, and row 15 sums I11 to I14.
            app->Cells(row, sumCol).setFormula("=SUM(" + first + ":" + lastAddress + ")");
            app->range(app->Cells(row, 1), app->Cells(row, sumCol)).Borders(ym::excel::xlEdgeBottom).setLineStyle(1);
            advance();
        }
    }
    // Three rows are left over and hidden: the current row that was never filled, the pattern row
    // and the end row.
    app->Rows(QStringLiteral("%1:%2").arg(row).arg(end)).EntireRow().setHidden(true);
    wb.SaveAs(path);
    app->Quit();
}

// The same finished sheet written row by row by libxlsxwriter.
void writeOrderLxw(int products, const std::string& path)
{
    // Here row is counted from 1, as the formulas need it, and each call to the library takes row
    // - 1.
    const Lxw& x = lxw();
    lxw_workbook* wb = x.newBook(path.c_str());
    lxw_worksheet* ws = x.addSheet(wb, "Наряд");
    lxw_format* kg = x.addFormat(wb);
    x.setNumFormat(kg, "0.000");
    lxw_format* sum = x.addFormat(wb);
    x.setNumFormat(sum, "0.00");
    lxw_format* line = x.addFormat(wb);
    x.setBottom(line, 1);
    // A cell takes a single format in libxlsxwriter, so the subtotal's sum needs one that joins
    // the number format and the bottom line.
    lxw_format* sumLine = x.addFormat(wb);
    x.setNumFormat(sumLine, "0.00");
    x.setBottom(sumLine, 1);
    int row = 10;
    // Writes the kilogram formula into column H (index 7) and the sum into I (index 8) of the
    // one-based row r, the same formulas as in the template.
    auto rowFormulas = [&](int r) {
        const std::string n = std::to_string(r);
        x.writeFormula(ws, lxw_row_t(r - 1), 7, ("=IF(OR(D" + n + "=\"\",F" + n + "=\"\"),\"\",F" + n + "*D" + n + "/1000)").c_str(), kg);
        x.writeFormula(ws, lxw_row_t(r - 1), 8, ("=IF(H" + n + "=\"\",\"\",H" + n + "*G" + n + ")").c_str(), sum);
    };
    x.writeString(ws, lxw_row_t(row - 1), 0, "Обед", nullptr);
    rowFormulas(row++);
    int first = 0;
    for (int p = 0; p < products; ++p) {
        if (p % kDishProducts == 0) {
            x.writeString(ws, lxw_row_t(row - 1), 0, ("Блюдо " + std::to_string(p / kDishProducts + 1)).c_str(), nullptr);
            x.writeString(ws, lxw_row_t(row - 1), 1, "150/50", nullptr);
            x.writeNumber(ws, lxw_row_t(row - 1), 2, 85.5, nullptr);
            first = row;
        }
        x.writeString(ws, lxw_row_t(row - 1), 4, textOf(p, 5).c_str(), nullptr);
        x.writeNumber(ws, lxw_row_t(row - 1), 5, numberOf(p, 6), nullptr);
        x.writeString(ws, lxw_row_t(row - 1), 3, "10", nullptr);
        x.writeNumber(ws, lxw_row_t(row - 1), 6, numberOf(p, 7) * 10, nullptr);
        rowFormulas(row);
        const bool last = p % kDishProducts == kDishProducts - 1 || p == products - 1;
        // lastRow keeps the product's row for the subtotal range while row moves on to the next
        // free one.
        const int lastRow = row++;
        if (last) {
            for (int c = 0; c < 8; ++c)
                x.writeString(ws, lxw_row_t(row - 1), lxw_col_t(c), c == 0 ? "Итого:" : "", line);
            x.writeFormula(ws, lxw_row_t(row - 1), 8,
                           ("=SUM($I$" + std::to_string(first) + ":$I$" + std::to_string(lastRow) + ")").c_str(), sumLine);
            ++row;
        }
    }
    lxw_row_col_options hidden{};
    hidden.hidden = 1;
    // The three hidden rows after the last subtotal stand for those writeOrder leaves over. They
    // carry formulas too, which give blanks as long as D and F are empty.
    for (int r = row; r <= row + 2; ++r) {
        rowFormulas(r);
        x.setRowOpt(ws, lxw_row_t(r - 1), LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    }
    x.writeFormula(ws, lxw_row_t(row + 4), 8, ("=SUM(I10:I" + std::to_string(row + 2) + ")/2").c_str(), sum);
    x.close(wb);
}

void BM_OrderRows(benchmark::State& state)
{
    const QString path = tmpDir() + "/order-ours.xlsx";
    // Builds the template before the timing loop, so that its cost does not fall on the first
    // iteration.
    orderTemplate();
    for (auto _ : state)
        writeOrder(int(state.range(0)), path);
}
// Each size is ten times the one before, so linear growth shows as a ratio near 10. main looks the
// results up by name and argument, so a changed size must be changed there as well.
BENCHMARK(BM_OrderRows)->Arg(110)->Arg(1100)->Arg(11000)->Unit(benchmark::kMillisecond);

void BM_OrderRowsLibxlsxwriter(benchmark::State& state)
{
    if (!lxw().ok) {
        state.SkipWithError("libxlsxwriter not found");
        return;
    }
    const std::string path = (tmpDir() + "/order-lxw.xlsx").toStdString();
    for (auto _ : state)
        writeOrderLxw(int(state.range(0)), path);
}
BENCHMARK(BM_OrderRowsLibxlsxwriter)->Arg(110)->Arg(1100)->Arg(11000)->Unit(benchmark::kMillisecond);

// Keeps the median time of every benchmark ("BM_OrderRows/1100"), or its time when it ran once.
class Collect : public benchmark::ConsoleReporter {
public:
    // With several repetitions the single runs are passed over and only the median aggregate is
    // kept. With one repetition there is no median, and the run's own time is taken. The times are
    // in each benchmark's unit, milliseconds for all of those here. The base class still prints
    // its usual table.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // A skipped or failed run has no usable time, and its name stays out of the map.
            if (r.error_occurred)
                continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                ms[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                ms[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Reading a missing name with [] adds it with 0, which is why main tests each time for being
    // above 0 before dividing.
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    // Five repetitions, interleaved so that a busy machine slows every figure alike, unless the
    // command line asks otherwise (a later flag wins).
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The defaults go right after the program name, ahead of the user's own flags, so that those
    // come later and win.
    args.insert(args.begin() + 1, {repetitions, interleave});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    // Memory first, from a fresh heap: memory the timed runs freed would hide a child's growth.
    tmpDir();
    // Loads the library before the first child is started, so the loading does not fall into one
    // side's measurement alone.
    lxw();
    std::vector<double> memoryRatios;
    long ours = -1, theirs = -1;
    for (int i = 0; i < 5; ++i) {
        ours = ym::bench::peakKb([] { writeOurs(tmpDir() + "/ours-mem.xlsx"); });
        theirs = lxw().ok ? ym::bench::peakKb([] { writeLxw((tmpDir() + "/lxw-mem.xlsx").toStdString()); }) : -1;
        // Only a round with both figures gives a ratio. Without libxlsxwriter theirs is -1 and the
        // list stays empty.
        if (ours > 0 && theirs > 0)
            memoryRatios.push_back(double(ours) / double(theirs));
    }
    // Once sorted, the front, middle and back are the minimum, median and maximum. With five
    // ratios the middle is index 2; with an even number it is the upper of the two middle ones.
    std::sort(memoryRatios.begin(), memoryRatios.end());
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("peak memory (last of five): our layer %ld KiB, libxlsxwriter %ld KiB\n", ours, theirs);
    // A benchmark left out by a filter on the command line reads as 0 here, and its line is not
    // printed.
    const double t1 = reporter.ms["BM_OurLayer"], t2 = reporter.ms["BM_Libxlsxwriter"];
    if (t1 > 0 && t2 > 0)
        std::printf("time: our layer %.1f ms, libxlsxwriter %.1f ms, ratio %.2f (goal <= 2)\n", t1, t2, t1 / t2);
    if (!memoryRatios.empty())
        std::printf("memory ratio min/median/max %.2f/%.2f/%.2f (goal <= 1.5: %s)\n", memoryRatios.front(),
                    memoryRatios[memoryRatios.size() / 2], memoryRatios.back(),
                    memoryRatios[memoryRatios.size() / 2] <= 1.5 ? "met" : "NOT MET");
    const double o1 = reporter.ms["BM_OrderRows/110"], o2 = reporter.ms["BM_OrderRows/1100"],
                 o3 = reporter.ms["BM_OrderRows/11000"], l3 = reporter.ms["BM_OrderRowsLibxlsxwriter/11000"];
    if (o1 > 0 && o2 > 0)
        std::printf("purchase order: 110 rows %.1f ms, 1,100 rows %.1f ms, ratio %.1f\n", o1, o2, o2 / o1);
    // Ten times the rows should take about ten times as long, so the goal of 12 leaves a fifth for
    // noise and fixed costs. Quadratic growth would come near 100.
    if (o2 > 0 && o3 > 0)
        std::printf("purchase order: 11,000 rows %.1f ms, ratio to 1,100 rows %.1f (goal <= 12)\n", o3, o3 / o2);
    if (o3 > 0 && l3 > 0)
        std::printf("purchase order of 11,000 rows: libxlsxwriter %.1f ms, ratio %.2f\n", l3, o3 / l3);
    benchmark::Shutdown();
    // A missed goal shows only in the printed text and does not change the exit code.
    return 0;
}
