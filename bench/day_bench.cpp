// The day's walk through the program's windows (tests/day), without the price statement, timed
// from the program's start to the menu for a period: on copies of the demo bases, and on copies
// of large generated bases (20,000 products, 5,000 dishes, 100,000 stored menu rows) holding the
// walk's recipes and the additional costing base of the demo), both as bases in use (the key
// indexes the program makes on first need already made). Each run gets fresh copies, made outside
// the timing; the bases lie on disk. Nine interleaved repetitions by default; the
// medians and the ratio of the large bases to the demo are printed (asked: at most 1.5).
#include "day/walk/daywalk.h"
#include "gen/largebases.h"
#include "gen/medians.h"

#include "core/dbconn.h"
#include "menu/storage.h"
#include "platform/db/database.h"
#include "platform/db/rows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString kDemo = QStringLiteral(YM_DATA_DIR "/DB");

day::Plan largePlan()
{
    day::Plan p = day::Demo_Plan();
    p.day = QDate(2027, 1, 15); // no menus stored yet: the generated year is 2026
    p.priceStatementBoxes.clear();
    return p;
}

// The bases as a day finds them once they are in use: the indexes the program makes on first
// need (stored days, dishes of each collection) or at its first start (the costing register's)
// are there, as after the first day's work.
void inUse(const day::World& w)
{
    auto costing = ym::db::Database::open(w.baseDir() + QStringLiteral("/db101.mdb"));
    Menu_Ensure_Indexes(*costing, QStringLiteral("Menu"));
    if (costing->hasTable(QStringLiteral("Реестр_Калькуляций")))
        for (const QString& sql : Register_Index_Sql())
            costing->execute(sql);
    auto bl = ym::db::Database::open(w.baseDir() + QStringLiteral("/bl_base.mdb"));
    const ym::db::Rows tables = bl->query(QStringLiteral("SELECT BD_Table FROM Base_ID"));
    for (int i = 0; i < tables.count(); ++i)
        bl->ensureKeyIndex(tables.value(i, 0).toString(), QStringLiteral("l1"));
}

// The bases each run copies: the demo's and large generated ones, each with the new product's
// recipe; the large ones with the walk's recipes copied from the demo's collections of the same
// names (semi-finished products and eggs included) and the demo's additional costing base.
struct Masters {
    QTemporaryDir generated;
    std::unique_ptr<day::World> demo, large;
};
Masters* g_masters = nullptr;

void makeMasters()
{
    g_masters = new Masters;
    const QString gen = g_masters->generated.path();
    ym::bench::writeLargeBases(gen, ym::bench::LargeBaseSizes());
    QDir().mkpath(gen + QStringLiteral("/dop_calc"));
    QFile::copy(kDemo + QStringLiteral("/dop_calc/kafe.mdb"), gen + QStringLiteral("/dop_calc/kafe.mdb"));
    {
        auto bl = ym::db::Database::open(gen + QStringLiteral("/bl_base.mdb"));
        bl->execute(QStringLiteral("ATTACH ? AS demo"), {kDemo + QStringLiteral("/bl_base.mdb")});
        // The generated collections bl_big1..5 follow the demo's order of names.
        const struct {
            const char* from;
            const char* to;
        } tables[] = {{"bl_second", "bl_big2"}, {"bl_garn", "bl_big3"}};
        for (const auto& t : tables)
            for (const day::Dish_Plan& d : largePlan().dishes)
                bl->execute(QStringLiteral("INSERT INTO %1 SELECT * FROM demo.%2 WHERE l1 = ?")
                                .arg(QLatin1String(t.to), QLatin1String(t.from)),
                            {d.dish});
        bl->execute(QStringLiteral("DETACH demo"));
    }
    g_masters->large = std::make_unique<day::World>(gen);
    g_masters->large->addNewProductRecipe(QStringLiteral("bl_big3"));
    inUse(*g_masters->large);
    g_masters->demo = std::make_unique<day::World>(kDemo);
    g_masters->demo->addNewProductRecipe(QStringLiteral("bl_garn"));
    inUse(*g_masters->demo);
}

QList<QPair<QString, double>> g_steps[2]; // of the last run: demo, large

void BM_Day(benchmark::State& state, bool large)
{
    const day::World& master = large ? *g_masters->large : *g_masters->demo;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<day::World>(master.baseDir());
        auto walk = std::make_unique<day::Walk>(*world, large ? largePlan() : day::Demo_Plan());
        state.ResumeTiming();
        try {
            walk->all(false);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        g_steps[large] = walk->times();
        if (!walk->strays().isEmpty()) {
            state.SkipWithError(("an unexpected box: " + walk->strays().first().text).toStdString().c_str());
            break;
        }
        walk.reset();
        world.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ym::bench::initializeRepeated(argc, argv);
    makeMasters();
    benchmark::RegisterBenchmark("BM_DayDemo", BM_Day, false)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DayLarge", BM_Day, true)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("medians of the repetitions; the day without the price statement, demo bases against large ones"
                " (20000 products, 5000 dishes, 100000 stored menu rows):\n");
    reporter.ratio("BM_DayLarge", "BM_DayDemo", 1.5);
    std::printf("the steps of the last runs, ms (demo / large):\n");
    for (int i = 0; i < g_steps[0].size() && i < g_steps[1].size(); ++i)
        std::printf("  %-16s %9.1f %9.1f\n", g_steps[0][i].first.toUtf8().constData(), g_steps[0][i].second,
                    g_steps[1][i].second);
    benchmark::Shutdown();
    delete g_masters;
    return 0;
}
