// Dish insertion on a generated large base, against the bare SQLite queries the same costing
// needs (the dish's product rows and one price lookup per product), and a collection of 500
// dishes added to one section against 500 single insertions.
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/prices/prices.h"
#include "costing/addbludo.h"
#include "costing/hstext.h"
#include "costing/register.h"
#include "costing/rollup.h"
#include "recipes/blread.h"
#include "gen/largebases.h"
#include "gen/medians.h"
#include "platform/db/database.h"
#include "platform/settings/settings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "recipes/model/composition.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kOutlet = 3;
const QString kTable = QStringLiteral("bl_big1");

// A raw connection with the program's collation and LIKE, for the bare queries.
class Raw {
public:
    explicit Raw(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ym::raise(3001, path);
        ym::db::registerFunctions(m_db);
    }
    ~Raw() { sqlite3_close(m_db); }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            ym::raise(5, QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(": ") + QString::fromUtf8(sql));
        return s;
    }
    void exec(const QString& sql) const
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ym::raise(5, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

void bindText(sqlite3_stmt* s, int i, const QString& t)
{
    const QByteArray u = t.toUtf8();
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
}

// The bases live in memory when the machine has a tmpfs: the runs then measure the program's
// work, not the disk's flush of each register row.
QString scratchRoot()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/ym_bench_XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/ym_bench_XXXXXX");
}

struct World {
    QTemporaryDir dir{scratchRoot()};
    std::unique_ptr<Raw> calc, bl;
    std::unique_ptr<ym::ui::ScriptedDialogs> dialogs;
    QString dish15;                 // a dish of exactly 15 products
    std::vector<QString> collection; // 500 dishes of one collection
    qint64 registerTop = 0;         // the register's highest key before the runs
};
World* g_world = nullptr;

// Removes the register rows the runs added, so that every run sees the same register.
void resetRegister()
{
    g_world->calc->exec(QStringLiteral("DELETE FROM \"Реестр_Калькуляций\" WHERE \"Код\" > %1").arg(g_world->registerTop));
}

void setup()
{
    auto* w = g_world = new World;
    if (!w->dir.isValid())
        ym::raise(75, QStringLiteral("no temporary folder"));
    ym::settings::setStoreFile(w->dir.filePath(QStringLiteral("settings.conf")));
    w->dialogs = std::make_unique<ym::ui::ScriptedDialogs>();
    const ym::bench::LargeBaseFiles files = ym::bench::writeLargeBases(w->dir.filePath(QStringLiteral("DB")), {});

    ym::bench::connectLargeBases(w->dir.path());

    w->calc = std::make_unique<Raw>(files.calc);
    w->bl = std::make_unique<Raw>(files.bl);
    // A dish from the middle of the table, so that no query finds it early by chance.
    sqlite3_stmt* s = w->bl->prepare("SELECT l1 FROM bl_big1 WHERE l15 LIKE 'pro*' GROUP BY l1 HAVING COUNT(*) = 15"
                                     " ORDER BY MIN(rowid)");
    std::vector<QString> fifteen;
    while (sqlite3_step(s) == SQLITE_ROW)
        fifteen.push_back(columnText(s, 0));
    sqlite3_finalize(s);
    if (!fifteen.empty())
        w->dish15 = fifteen[fifteen.size() / 2];
    s = w->bl->prepare("SELECT l1 FROM bl_big1 WHERE l13 = '0' ORDER BY rowid LIMIT 500");
    while (sqlite3_step(s) == SQLITE_ROW)
        w->collection.push_back(columnText(s, 0));
    sqlite3_finalize(s);
    s = w->calc->prepare("SELECT MAX(\"Код\") FROM \"Реестр_Калькуляций\"");
    if (sqlite3_step(s) == SQLITE_ROW)
        w->registerTop = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (w->dish15.isEmpty() || w->collection.size() != 500)
        ym::raise(5, QStringLiteral("the generated base lacks the dishes the runs need"));
}

void display(bool on)
{
    Reg_Save(15, QStringLiteral("bShowHSMenu"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void insert(Composition& c, const QString& dish, qint32 section)
{
    QString out = QStringLiteral("0");
    double markup = 20;
    Add_Bludo_To_Menu(c, dish, kTable, out, section, kOutlet, true, markup, 0);
}

// The bare costing: the product rows, then per product one query for its price row, unit
// coefficient, outlet rule and outlet mark-up; the cost computed as the insertion does.
void BM_Bare15(benchmark::State& state)
{
    World& w = *g_world;
    sqlite3_stmt* rows = w.bl->prepare("SELECT l14, l17, l18, l20, l21 FROM bl_big1 WHERE l1 = ? AND l15 LIKE 'pro*'");
    sqlite3_stmt* price = w.calc->prepare(
        "SELECT p.Price, p.Nac, u.Koef,"
        " (SELECT r.Nac FROM dt102 r WHERE r.ID_Real = ?1 AND r.KodProd = p.KodProd ORDER BY r.rowid LIMIT 1),"
        " (SELECT o.l2 FROM dt103 o WHERE o.ID = ?1)"
        " FROM dt102 p LEFT JOIN dt105 u ON u.ID = p.EdI WHERE p.KodProd = ?2 AND p.ID_Sel > 0");
    for (auto _ : state) {
        double total = 0;
        bindText(rows, 1, w.dish15);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const int code = sqlite3_column_int(rows, 0);
            const double brutto = sqlite3_column_double(rows, 1);
            sqlite3_bind_int(price, 1, kOutlet);
            sqlite3_bind_int(price, 2, code);
            double p = 0;
            if (sqlite3_step(price) == SQLITE_ROW) {
                p = sqlite3_column_double(price, 0) * (100 + sqlite3_column_double(price, 1)) / 100;
                p *= (100 + sqlite3_column_double(price, 3)) / 100;
                p *= sqlite3_column_type(price, 2) == SQLITE_NULL ? 1 : sqlite3_column_double(price, 2);
                p *= (100 + std::nearbyint(sqlite3_column_double(price, 4))) / 100;
            }
            sqlite3_reset(price);
            total += p * brutto;
        }
        sqlite3_reset(rows);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(price);
}

// The parts of an insertion, for reading its figure.
void BM_Part_Prices15(benchmark::State& state)
{
    std::vector<int> codes;
    sqlite3_stmt* rows = g_world->bl->prepare("SELECT l14 FROM bl_big1 WHERE l1 = ? AND l15 LIKE 'pro*'");
    bindText(rows, 1, g_world->dish15);
    while (sqlite3_step(rows) == SQLITE_ROW)
        codes.push_back(sqlite3_column_int(rows, 0));
    sqlite3_finalize(rows);
    for (auto _ : state)
        for (int code : codes)
            benchmark::DoNotOptimize(Get_Price_Prod(0, code, true, kOutlet, true));
}

void BM_Part_Register(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Reg_New_Calc(g_world->dish15));
        state.PauseTiming();
        resetRegister();
        state.ResumeTiming();
    }
}

void BM_Part_DishRows(benchmark::State& state)
{
    for (auto _ : state) {
        Base_Select(QStringLiteral("3"));
        Rec_Open(QStringLiteral("SELECT l1, l2, l3, l13, l14, l15, l16, l17, l18, l20, l21 FROM bl_big1 WHERE l1 = ? ORDER BY rowid"),
                 {g_world->dish15});
        benchmark::DoNotOptimize(Rec_Count());
    }
}

void BM_Part_Composition(benchmark::State& state)
{
    display(true);
    for (auto _ : state) {
        Bl_List.ReDim(1);
        QString file, out;
        Base_Bl_Read3(g_world->dish15, 1, kTable, 1, file, ym::zeroDate(), QString(), out);
        Summ_Rec_New(1);
        benchmark::DoNotOptimize(HS_To_Text(QString()));
    }
    display(false);
}

void addOne(benchmark::State& state, bool on)
{
    display(on);
    for (auto _ : state) {
        Composition c;
        c.Menu_Rations.ReDim(1);
        c.Menu_Sostav.ReDim(1);
        insert(c, g_world->dish15, 1);
        benchmark::DoNotOptimize(c.Menu_Sostav.UBound());
        state.PauseTiming();
        resetRegister();
        state.ResumeTiming();
    }
    display(false);
}

void BM_Add15_DisplayOff(benchmark::State& state)
{
    addOne(state, false);
}

void BM_Add15_DisplayOn(benchmark::State& state)
{
    addOne(state, true);
}

void BM_Collection500(benchmark::State& state)
{
    for (auto _ : state) {
        Composition c;
        c.Menu_Rations.ReDim(3);
        c.Menu_Sostav.ReDim(1);
        for (const QString& dish : g_world->collection)
            insert(c, dish, 2);
        if (c.Menu_Sostav.UBound() != 500)
            state.SkipWithError("not every dish was added");
        state.PauseTiming();
        resetRegister();
        state.ResumeTiming();
    }
}

void BM_Single500(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QString& dish : g_world->collection) {
            Composition c;
            c.Menu_Rations.ReDim(3);
            c.Menu_Sostav.ReDim(1);
            insert(c, dish, 2);
        }
        state.PauseTiming();
        resetRegister();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        setup();
    } catch (const ym::VbError& e) {
        std::fprintf(stderr, "addbludo_bench: %s\n", qPrintable(e.description()));
        return 1;
    }
    std::printf("bases in %s; dish of 15 products: %s; collection: %zu dishes of %s\n", qPrintable(g_world->dir.path()),
                qPrintable(g_world->dish15), g_world->collection.size(), qPrintable(kTable));

    benchmark::RegisterBenchmark("BM_Bare15", BM_Bare15)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Add15_DisplayOff", BM_Add15_DisplayOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Add15_DisplayOn", BM_Add15_DisplayOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Part_Prices15", BM_Part_Prices15)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Part_Register", BM_Part_Register)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Part_DishRows", BM_Part_DishRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Part_Composition", BM_Part_Composition)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Single500", BM_Single500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Collection500", BM_Collection500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    // The machine may be shared: medians of repetitions, not single runs.
    ym::bench::Medians medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::printf("\n");
    medians.ratio("BM_Add15_DisplayOff", "BM_Bare15", 3);
    medians.ratio("BM_Add15_DisplayOn", "BM_Bare15", 3);
    medians.ratio("BM_Collection500", "BM_Single500", 1.2);
    benchmark::Shutdown();
    Conn_Reset();
    delete g_world;
    return 0;
}
