// Opening a recordset over 20,000 rows and reading three fields of every row through the
// connection layer, against the same query stepped with sqlite3 directly with every value made
// into the QVariant the program works with (the same work: the main figure, budget 1.2), and
// against that stepping reading plain C++ values (the floor, a second figure). Also the rows copied out by
// Database::query against the same QVariant stepping, and a thousand one-row opens by key against
// one statement reset and stepped for each key. Runs nine interleaved repetitions by default and
// prints the medians and their ratios.
#include "core/dbconn.h"
#include "core/globals.h"
#include "gen/medians.h"
#include "platform/db/database.h"
#include "platform/db/rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sqlite3.h>

namespace {

const char* const kQuery = "SELECT Код, Имя, Цена FROM Товары WHERE Код > ? ORDER BY Код";
const char* const kByKey = "SELECT * FROM Товары WHERE Код = ?";
constexpr int kKeys = 1000; // opens by key, spread over the table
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
double readVariants(sqlite3_stmt* st)
{
    double sum = QVariant(qlonglong(sqlite3_column_int64(st, 0))).toLongLong();
    const QString name = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                    sqlite3_column_bytes(st, 1)))
                             .toString();
    sum += name.size() + (name.isEmpty() ? 0 : name[0].unicode());
    return sum + QVariant(sqlite3_column_double(st, 2)).toDouble();
}

void DirectQVariant(benchmark::State& state)
{
    stepDirectly(state, readVariants);
}

// Adds up three fields of a result read by name, as the program reads them.
double readFields()
{
    double sum = Fld("Код").value().toLongLong();
    const QString name = Fld("Имя").value().toString();
    sum += name.size() + (name.isEmpty() ? 0 : name[0].unicode());
    return sum + Fld("Цена").value().toDouble();
}

void Layer(benchmark::State& state)
{
    for (auto _ : state) {
        Base_Select("1");
        Rec_Open(QString::fromUtf8(kQuery), {0});
        double sum = 0;
        const qint32 n = Rec_Count();
        for (qint32 i = 1; i <= n; ++i) {
            sum += readFields();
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

// The same rows copied out by a query of the database, read by field number.
void Query(benchmark::State& state)
{
    const std::shared_ptr<ym::db::Database> db = ym::db::Database::open(g_path);
    for (auto _ : state) {
        const ym::db::Rows rows = db->query(QString::fromUtf8(kQuery), {0});
        double sum = 0;
        for (int i = 0; i < rows.count(); ++i) {
            sum += rows.value(i, 0).toLongLong();
            const QString name = rows.value(i, 1).toString();
            sum += name.size() + (name.isEmpty() ? 0 : name[0].unicode());
            sum += rows.value(i, 2).toDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// One record by key, kKeys times: one statement prepared once, reset and stepped for each key.
void DirectByKey(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    ym::db::registerFunctions(db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kByKey, -1, &st, nullptr);
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < kKeys; ++k) {
            sqlite3_reset(st);
            sqlite3_bind_int(st, 1, 1 + k * 20);
            if (sqlite3_step(st) == SQLITE_ROW)
                sum += readVariants(st);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

// The same through the connection layer: an open of the current recordset for each key.
void LayerByKey(benchmark::State& state)
{
    for (auto _ : state) {
        Base_Select("1");
        double sum = 0;
        for (int k = 0; k < kKeys; ++k) {
            Rec_Open(QString::fromUtf8(kByKey), {1 + k * 20});
            if (Rec_Count() > 0)
                sum += readFields();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Registered in main, which may fix the iterations (for instruction counts under callgrind).
const std::pair<const char*, void (*)(benchmark::State&)> kBenchmarks[] = {
    {"Direct", Direct}, {"DirectQVariant", DirectQVariant}, {"Layer", Layer},
    {"OpenOnly", OpenOnly}, {"Query", Query}, {"DirectByKey", DirectByKey}, {"LayerByKey", LayerByKey}};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    makeBase(tmp.path());
    // Nine repetitions, interleaved so that a busy machine slows every figure alike, unless the
    // command line asks otherwise (a later flag wins). "--iterations=N" runs each benchmark N
    // times once instead, for counting instructions: callgrind --toggle-collect='*Layer*'.
    std::vector<char*> args(argv, argv + argc);
    long iterations = 0;
    for (auto it = args.begin() + 1; it != args.end();) {
        if (std::strncmp(*it, "--iterations=", 13) == 0) {
            iterations = std::strtol(*it + 13, nullptr, 10);
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (iterations <= 0)
        args.insert(args.begin() + 1, {repetitions, interleave});
    for (const auto& [name, function] : kBenchmarks) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, function);
        b->Unit(benchmark::kMillisecond);
        if (iterations > 0)
            b->Iterations(iterations);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The layer hands out QVariant values: the same stepping making them is the side of the
    // same work (budget 1.2); the raw values are the floor.
    std::printf("\nmedians: the recordset layer against sqlite3 stepping that makes the same QVariant values, "
                "against raw stepping, the copied rows, and %d opens by key against one statement:\n",
                kKeys);
    reporter.ratio("Layer", "DirectQVariant", 1.2);
    reporter.ratio("Layer", "Direct", 0);
    reporter.ratio("Query", "DirectQVariant", 0);
    reporter.ratio("LayerByKey", "DirectByKey", 0);
    benchmark::Shutdown();
    return 0;
}
