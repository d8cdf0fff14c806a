// The write-off of a day's menu (the demo day's four dishes over three menus, their portions set)
// from the portions list's popup, as the user starts it, against the bare inserts of the same rows:
// one header and one goods row per product, in one transaction, on the same costing base on
// disk. Asked: the write-off at most 0.2 s. Nine interleaved repetitions by default; min, median
// and max of each, and their ratios, are printed.
#include "day/walk/daywalk.h"
#include "gen/medians.h"

#include "core/dbconn.h"
#include "documents/statement.h"
#include "platform/db/database.h"
#include "platform/values/clock.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Day {
    std::unique_ptr<day::World> world;
    std::unique_ptr<day::Walk> walk;
    int products = 0; // rows of the day's statement
};
Day* g_day = nullptr;

// The program started on copies of the demo bases, the day's menu composed and its portions set.
void makeDay()
{
    g_day = new Day;
    g_day->world = std::make_unique<day::World>(QStringLiteral(YM_DATA_DIR "/DB"));
    g_day->world->addNewProductRecipe(QStringLiteral("bl_garn"));
    g_day->walk = std::make_unique<day::Walk>(*g_day->world, day::Demo_Plan());
    g_day->walk->start();
    g_day->walk->products();
    g_day->walk->openMenu();
    g_day->walk->addDishes();
    g_day->walk->setPortions();
    g_day->walk->writeOff(QStringLiteral("Обед")); // once, for the statement's rows
    g_day->products = int(Ved_Prod.rows.size());
}

void BM_WriteOff(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            g_day->walk->writeOff(QStringLiteral("Обед"));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    if (!g_day->walk->strays().isEmpty())
        state.SkipWithError(("an unexpected box: " + g_day->walk->strays().first().text).toStdString().c_str());
}

// The same rows as the write-off writes them, through a handle of its own on the same file.
void BM_BareInserts(benchmark::State& state)
{
    auto db = ym::db::Database::open(g_day->world->baseDir() + QStringLiteral("/db101.mdb"));
    const QString header = QStringLiteral(
        "INSERT INTO \"Накладные_Заголовки\" (\"Поставщик\", \"Дата\", \"Дата_Операции\", \"Пользователь\", "
        "\"Документ\", \"Примечание\") VALUES (?, ?, ?, ?, ?, ?)");
    const QString goods = QStringLiteral(
        "INSERT INTO \"Расход_Товара\" (\"Код_Прод\", \"Название_рецептуры\", \"Выход\", \"Количество_Пор\", "
        "\"Код_Накл\", \"Код_Склада\", \"Брутто\", \"Нетто\", \"Дата\", \"Дата_Операции\") "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime day(QDate(2026, 12, 16), QTime(0, 0));
    for (auto _ : state) {
        db->transaction([&] {
            db->execute(header, {0, day, ym::Now(), 1, 2, QStringLiteral("Обед")});
            const qlonglong document = db->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            for (int i = 1; i <= g_day->products; ++i)
                db->execute(goods, {i, QStringLiteral("Меню рационов на 16.12.2026"), -1, 1.0, document, 1,
                                    100.0 * i, 90.0 * i, day, ym::Now()});
        });
    }
}

// Every repetition's time per iteration, by benchmark.
class Spread_Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    struct Spread {
        double min = 0, median = 0, max = 0;
    };
    Spread spread(const std::string& name)
    {
        std::vector<double> v = times[name];
        if (v.empty())
            return {};
        std::sort(v.begin(), v.end());
        return {v.front(), v[v.size() / 2], v.back()};
    }
    std::map<std::string, std::vector<double>> times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ym::bench::initializeRepeated(argc, argv);
    makeDay();
    benchmark::RegisterBenchmark("BM_WriteOff", BM_WriteOff)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareInserts", BM_BareInserts)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
    Spread_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto w = reporter.spread("BM_WriteOff"), b = reporter.spread("BM_BareInserts");
    std::printf("the write-off of the day's menu (%d products) against the bare inserts of its rows, ms:\n",
                g_day->products);
    std::printf("  %-8s %10s %10s %8s\n", "", "write-off", "inserts", "ratio");
    const auto line = [](const char* what, double x, double y) {
        std::printf("  %-8s %10.3f %10.3f %8.2f\n", what, x, y, y > 0 ? x / y : 0.0);
    };
    line("min", w.min, b.min);
    line("median", w.median, b.median);
    line("max", w.max, b.max);
    std::printf("asked: the write-off at most 200 ms: %s\n", w.max > 0 && w.max <= 200 ? "met" : "NOT MET");
    benchmark::Shutdown();
    delete g_day;
    return 0;
}
