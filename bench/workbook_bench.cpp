// Writing a sheet of 100,000 cells (numbers and texts, a few formats) and saving it: our workbook
// layer against libxlsxwriter doing the same in the same run. Times come from Google Benchmark;
// the peak memory of each is measured in a child process of its own. The goal: at most twice
// libxlsxwriter's time and three times its peak memory.
#include "platform/excel/excel.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 10;

QString tmpDir()
{
    static QTemporaryDir dir;
    return dir.path();
}

std::string textOf(int r, int c)
{
    return "Продукт " + std::to_string((r * 7 + c) % 1000);
}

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
            if (c % 2)
                ws.Cells(r, c).setValue(QString::fromStdString(textOf(r, c)));
            else
                ws.Cells(r, c).setValue(numberOf(r, c));
        }
    ws.Rows(1).Font().setBold(true);
    ws.range("B2:B10000").setNumberFormat("0.000");
    ws.range("D2:D10000").setNumberFormat("0.00");
    ws.range("J2:J10000").Font().setItalic(true);
    wb.SaveAs(path);
    app->Quit();
}

// libxlsxwriter, loaded at run time so the benchmark needs no link setting of its own.
struct Lxw {
    decltype(&workbook_new) newBook;
    decltype(&workbook_add_worksheet) addSheet;
    decltype(&workbook_add_format) addFormat;
    decltype(&format_set_bold) setBold;
    decltype(&format_set_italic) setItalic;
    decltype(&format_set_num_format) setNumFormat;
    decltype(&worksheet_write_number) writeNumber;
    decltype(&worksheet_write_string) writeString;
    decltype(&workbook_close) close;
    bool ok = false;

    Lxw()
    {
        void* h = dlopen("libxlsxwriter.so.4", RTLD_NOW);
        if (!h)
            h = dlopen("libxlsxwriter.so", RTLD_NOW);
        if (!h)
            return;
        auto get = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name));
            return f != nullptr;
        };
        ok = get(newBook, "workbook_new") && get(addSheet, "workbook_add_worksheet") &&
             get(addFormat, "workbook_add_format") && get(setBold, "format_set_bold") &&
             get(setItalic, "format_set_italic") && get(setNumFormat, "format_set_num_format") &&
             get(writeNumber, "worksheet_write_number") && get(writeString, "worksheet_write_string") &&
             get(close, "workbook_close");
    }
};

const Lxw& lxw()
{
    static Lxw l;
    return l;
}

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
            const int row = r + 1, col = c + 1;
            lxw_format* f = col == 2 ? f3 : col == 4 ? f2 : col == 10 ? italic : nullptr;
            if (col % 2)
                x.writeString(ws, lxw_row_t(r), lxw_col_t(c), textOf(row, col).c_str(), f);
            else
                x.writeNumber(ws, lxw_row_t(r), lxw_col_t(c), numberOf(row, col), f);
        }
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

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string k;
    long v = -1;
    while (in >> k) {
        if (k == key) {
            in >> v;
            return v;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// Peak memory of the work above the process's size before it, in a child process; -1 unknown.
long peakKb(const std::function<void()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        long result = -1;
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5" << std::flush; // resets the high-water mark
        if (reset.good()) {
            const long base = statusKb("VmRSS:");
            work();
            result = statusKb("VmHWM:") - base;
        }
        (void)!write(fds[1], &result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    long result = -1;
    if (read(fds[0], &result, sizeof result) != sizeof result)
        result = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return result;
}

class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Memory first, from a fresh heap: memory the timed runs freed would hide a child's growth.
    tmpDir();
    lxw();
    const long ours = peakKb([] { writeOurs(tmpDir() + "/ours-mem.xlsx"); });
    const long theirs = lxw().ok ? peakKb([] { writeLxw((tmpDir() + "/lxw-mem.xlsx").toStdString()); }) : -1;
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("peak memory: our layer %ld KiB, libxlsxwriter %ld KiB\n", ours, theirs);
    const double t1 = reporter.ms["BM_OurLayer"], t2 = reporter.ms["BM_Libxlsxwriter"];
    if (t1 > 0 && t2 > 0)
        std::printf("time: our layer %.1f ms, libxlsxwriter %.1f ms, ratio %.2f (goal <= 2)\n", t1, t2, t1 / t2);
    if (ours > 0 && theirs > 0)
        std::printf("memory ratio %.2f (goal <= 3)\n", double(ours) / double(theirs));
    benchmark::Shutdown();
    return 0;
}
