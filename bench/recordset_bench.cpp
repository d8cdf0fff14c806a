// Opening a recordset over 20,000 rows and reading three fields of every row through the
// connection layer, against the same query stepped with sqlite3 directly and its three values read
// into plain C++ values (the main figure, budget 2), and against that stepping with every value
// made into the QVariant the program works with (a second figure). Runs nine interleaved
// repetitions by default and prints the medians and their ratios.
#include "core/dbconn.h"
#include "core/globals.h"
#include "gen/report.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

const char* const kQuery = "SELECT Код, Имя, Цена FROM Товары WHERE Код > ? ORDER BY Код";
QString g_path;

void makeBase(const QString& dir)
{
    g_path = dir + "/bench.mdb";
    ym::db::executeScript(g_path,
                          "CREATE TABLE Товары (Код INTEGER PRIMARY KEY AUTOINCREMENT, Имя TEXT COLLATE NOCASE, "
                          "Цена REAL, Дата DATETIME, Группа INTEGER);"
                          "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
                          "INSERT INTO Товары (Имя, Цена, Дата, Группа) "
                          "SELECT 'Продукт ' || x, x * 1.25, '2026-01-01 00:00:00', x % 50 FROM n;",
                          true);
    Path_Bases = dir;
    Path_DB = ".";
    Connect_Init();
    ConnectSet("bench.mdb", "SELECT Код FROM Товары WHERE Код = 1", true);
}

// Steps the query directly once per iteration, adding up what readRow makes of every row.
template <typename ReadRow>
void stepDirectly(benchmark::State& state, ReadRow readRow)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    ym::db::registerFunctions(db);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
        sqlite3_bind_int(st, 1, 0);
        double sum = 0;
        qint64 rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += readRow(st);
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_close_v2(db);
}

// The values as SQLite gives them: no Qt objects.
void Direct(benchmark::State& state)
{
    stepDirectly(state, [](sqlite3_stmt* st) {
        const auto* name = sqlite3_column_text(st, 1);
        const int size = sqlite3_column_bytes(st, 1);
        return double(sqlite3_column_int64(st, 0)) + size + (size == 0 ? 0 : name[0]) + sqlite3_column_double(st, 2);
    });
}

// The values made into the field values the program works with: QVariant, the text as QString.
void DirectQVariant(benchmark::State& state)
{
    stepDirectly(state, [](sqlite3_stmt* st) {
        double sum = QVariant(qlonglong(sqlite3_column_int64(st, 0))).toLongLong();
        const QString name = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                        sqlite3_column_bytes(st, 1)))
                                 .toString();
        sum += name.size() + (name.isEmpty() ? 0 : name[0].unicode());
        return sum + QVariant(sqlite3_column_double(st, 2)).toDouble();
    });
}

void Layer(benchmark::State& state)
{
    for (auto _ : state) {
        Base_Select("1");
        Rec_Open(QString::fromUtf8(kQuery), {0});
        double sum = 0;
        const qint32 n = Rec_Count();
        for (qint32 i = 1; i <= n; ++i) {
            sum += Fld("Код").value().toLongLong();
            const QString name = Fld("Имя").value().toString();
            sum += name.size() + (name.isEmpty() ? 0 : name[0].unicode());
            sum += Fld("Цена").value().toDouble();
            Rec_MoveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The open alone, to tell loading from reading.
void OpenOnly(benchmark::State& state)
{
    for (auto _ : state) {
        Base_Select("1");
        Rec_Open(QString::fromUtf8(kQuery), {0});
        benchmark::DoNotOptimize(Rec_Count());
    }
}

BENCHMARK(Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectQVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenOnly)->Unit(benchmark::kMillisecond);

// Keeps the median time per iteration of every benchmark (the time of its run when it ran once).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && r.repetitions <= 1)
                times[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    makeBase(tmp.path());
    ym::bench::initialize(argc, argv, 9);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double direct = reporter.times["Direct"], converted = reporter.times["DirectQVariant"],
                 layer = reporter.times["Layer"];
    if (direct > 0 && layer > 0)
        std::printf("sqlite3 directly: %.3f ms, recordset layer: %.3f ms, ratio %.2f (budget 2.00)\n", direct, layer,
                    layer / direct);
    if (converted > 0 && layer > 0)
        std::printf("sqlite3 with QVariant values: %.3f ms, ratio of the layer to it %.2f\n", converted,
                    layer / converted);
    benchmark::Shutdown();
    return 0;
}
