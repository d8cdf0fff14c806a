// Dish insertion on generated large bases on disk, as a user's are: a small world (1,000 dishes a
// collection, a register of 100,000 rows) and a large one (10,000 and 1,000,000). The insertion
// must not grow with the collection or the register: the large world at most 1.2 times the small
// one. Against it, the bare SQLite statements doing the same work on the same files: the dish's
// rows through the same index, one price look-up per product, the seasonal look-up and the
// register's write transaction. Also a collection of 500 dishes added to one section against 500
// single insertions, and the small world's insertion on tmpfs beside its figure on disk.
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/upgrade.h"
#include "prices/prices.h"
#include "costing/addbludo.h"
#include "costing/hstext.h"
#include "costing/register.h"
#include "costing/rollup.h"
#include "recipes/blread.h"
#include "gen/largebases.h"
#include "platform/db/database.h"
#include "platform/settings/settings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOutlet = 3;
const QString kTable = QStringLiteral("bl_big1");

// A raw connection with the program's collation and LIKE, for the bare statements.
class Raw {
public:
    explicit Raw(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ym::raise(3001, path);
        sqlite3_busy_timeout(m_db, 3000);
        ym::db::registerFunctions(m_db);
    }
    ~Raw() { sqlite3_close(m_db); }
    sqlite3_stmt* prepare(const QString& sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
            ym::raise(5, QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(": ") + sql);
        return s;
    }
    void exec(const QString& sql) const
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ym::raise(5, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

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

// One set of bases: its folder, raw connections for the bare side and the dishes the runs cost.
struct World {
    std::string label;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Raw> calc, bl, prod;
    QString dish15;                  // a dish of exactly 15 products
    std::vector<QString> collection; // 500 dishes of one collection
    qint64 registerTop = 0;          // the register's highest key before the runs
};
std::vector<std::unique_ptr<World>> g_worlds;
World* g_connected = nullptr;
std::unique_ptr<ym::ui::ScriptedDialogs> g_dialogs;
std::unique_ptr<QTemporaryDir> g_settings;

// The program's connections on a world's bases.
void connect(World& w)
{
    if (g_connected == &w)
        return;
    Conn_Reset();
    Path_Bases = w.dir->path();
    Path_DB = QStringLiteral("DB");
    Connect_Init();
    if (ConnectSet(QStringLiteral("db101.mdb"), Tb_Real, true) != 1 ||
        ConnectSet(QStringLiteral("db011.MDB"), Tb_Prod, true) != 2 ||
        ConnectSet(QStringLiteral("bl_base.mdb"), Tb_BlBases, true) != 3)
        ym::raise(3001, QStringLiteral("the large bases did not connect"));
    g_connected = &w;
}

// Removes the register rows the runs added, so that every run sees the same register.
void resetRegister(World& w)
{
    w.calc->exec(QStringLiteral("DELETE FROM \"Реестр_Калькуляций\" WHERE \"Код\" > %1").arg(w.registerTop));
}

// Makes a world's bases (or copies another's into folder) and readies them as a start of the
// program does: the register's indexes by the upgrade, the collection's index by its first use.
World& makeWorld(const std::string& label, const QString& root, const ym::bench::LargeBaseSizes& sizes,
                 const World* copyOf = nullptr)
{
    auto w = std::make_unique<World>();
    w->label = label;
    w->dir = std::make_unique<QTemporaryDir>(root + QStringLiteral("/ym_bench_XXXXXX"));
    if (!w->dir->isValid())
        ym::raise(75, QStringLiteral("no folder for the bases in ") + root);
    const QString db = w->dir->filePath(QStringLiteral("DB"));
    if (copyOf) {
        QDir().mkpath(db);
        for (const char* f : {"db101.mdb", "db011.MDB", "bl_base.mdb"})
            QFile::copy(copyOf->dir->filePath(QStringLiteral("DB/") + QString::fromLatin1(f)),
                        db + u'/' + QString::fromLatin1(f));
    } else {
        std::printf("making the %s world in %s ...\n", label.c_str(), qPrintable(w->dir->path()));
        std::fflush(stdout);
        ym::bench::writeLargeBases(db, sizes);
    }
    connect(*w);
    Upgrade_Costing_Base();
    Base_Select(QStringLiteral("3"));
    Base_Db()->ensureKeyIndex(kTable, QStringLiteral("l1"));

    w->calc = std::make_unique<Raw>(db + QStringLiteral("/db101.mdb"));
    w->bl = std::make_unique<Raw>(db + QStringLiteral("/bl_base.mdb"));
    w->prod = std::make_unique<Raw>(db + QStringLiteral("/db011.MDB"));
    // A dish from the middle of the table, so that no query finds it early by chance.
    sqlite3_stmt* s = w->bl->prepare(QStringLiteral("SELECT l1 FROM bl_big1 WHERE l15 LIKE 'pro*' GROUP BY l1 "
                                                    "HAVING COUNT(*) = 15 ORDER BY MIN(rowid)"));
    std::vector<QString> fifteen;
    while (sqlite3_step(s) == SQLITE_ROW)
        fifteen.push_back(columnText(s, 0));
    sqlite3_finalize(s);
    if (!fifteen.empty())
        w->dish15 = fifteen[fifteen.size() / 2];
    s = w->bl->prepare(QStringLiteral("SELECT l1 FROM bl_big1 WHERE l13 = '0' ORDER BY rowid LIMIT 500"));
    while (sqlite3_step(s) == SQLITE_ROW)
        w->collection.push_back(columnText(s, 0));
    sqlite3_finalize(s);
    s = w->calc->prepare(QStringLiteral("SELECT MAX(\"Код\") FROM \"Реестр_Калькуляций\""));
    if (sqlite3_step(s) == SQLITE_ROW)
        w->registerTop = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    if (w->dish15.isEmpty() || w->collection.size() != 500)
        ym::raise(5, QStringLiteral("the generated base lacks the dishes the runs need"));
    g_worlds.push_back(std::move(w));
    return *g_worlds.back();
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

// The bare costing: the dish's product rows through the key index of its name; per product one
// statement for its price row, unit coefficient, outlet rule and outlet mark-up, and one for its
// seasonal flag and this month's percentage; then the register's write transaction: the name's
// count, first date and latest card through its index, the highest card when the name is new,
// the new row. The cost is computed as the insertion computes it.
void bare15(benchmark::State& state, World& w)
{
    const QString key = ym::db::keySql(QStringLiteral("l1")) + QStringLiteral(" = ") + ym::db::keySql(QStringLiteral("?1"));
    sqlite3_stmt* rows = w.bl->prepare(QStringLiteral("SELECT l14, l17, l18, l20, l21 FROM bl_big1 WHERE ") + key +
                                       QStringLiteral(" AND l1 = ?1 AND l15 LIKE 'pro*'"));
    sqlite3_stmt* price = w.calc->prepare(QStringLiteral(
        "SELECT p.Price, p.Nac, u.Koef,"
        " (SELECT r.Nac FROM dt102 r WHERE r.ID_Real = ?1 AND r.KodProd = p.KodProd ORDER BY r.rowid LIMIT 1),"
        " (SELECT o.l2 FROM dt103 o WHERE o.ID = ?1)"
        " FROM dt102 p LEFT JOIN dt105 u ON u.ID = p.EdI WHERE p.KodProd = ?2 AND p.ID_Sel > 0"));
    sqlite3_stmt* season = w.prod->prepare(QStringLiteral("SELECT l72, \"Потери%1\" FROM dt010 WHERE \"Код\" = ?")
                                               .arg(QDate::currentDate().month()));
    const QString name = ym::db::keySql(QStringLiteral("\"Имя_Карты\"")) + QStringLiteral(" = ") +
                         ym::db::keySql(QStringLiteral("?1")) + QStringLiteral(" AND \"Имя_Карты\" = ?1");
    sqlite3_stmt* earlier = w.calc->prepare(
        QStringLiteral("SELECT count(*), min(\"Дата\"), (SELECT \"Код_Карты\" FROM \"Реестр_Калькуляций\" WHERE ") + name +
        QStringLiteral(" ORDER BY \"Дата\" DESC, rowid DESC LIMIT 1) FROM \"Реестр_Калькуляций\" WHERE ") + name);
    sqlite3_stmt* maxCard = w.calc->prepare(QStringLiteral("SELECT MAX(\"Код_Карты\") FROM \"Реестр_Калькуляций\""));
    sqlite3_stmt* add = w.calc->prepare(QStringLiteral(
        "INSERT INTO \"Реестр_Калькуляций\" (\"Имя_Карты\", \"Дата\", \"Код_Карты\", \"Код_Калькуляции\") "
        "VALUES (?, datetime('now'), ?, ?)"));
    for (auto _ : state) {
        double total = 0;
        bindText(rows, 1, w.dish15);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const int code = sqlite3_column_int(rows, 0);
            double brutto = sqlite3_column_double(rows, 1);
            const double netto = sqlite3_column_double(rows, 2);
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
            sqlite3_bind_int(season, 1, code);
            if (sqlite3_step(season) == SQLITE_ROW && sqlite3_column_int(season, 0) == 1 &&
                sqlite3_column_double(season, 1) != 0)
                brutto = netto * 100 / sqlite3_column_double(season, 1);
            sqlite3_reset(season);
            total += p * brutto;
        }
        sqlite3_reset(rows);
        w.calc->exec(QStringLiteral("BEGIN IMMEDIATE"));
        bindText(earlier, 1, w.dish15);
        sqlite3_step(earlier);
        const int count = sqlite3_column_int(earlier, 0);
        int card = sqlite3_column_int(earlier, 2);
        sqlite3_reset(earlier);
        if (count == 0) {
            sqlite3_step(maxCard);
            card = sqlite3_column_int(maxCard, 0) + 1;
            sqlite3_reset(maxCard);
        }
        bindText(add, 1, w.dish15);
        sqlite3_bind_int(add, 2, card);
        sqlite3_bind_int(add, 3, count + 1);
        sqlite3_step(add);
        sqlite3_reset(add);
        w.calc->exec(QStringLiteral("COMMIT"));
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        resetRegister(w);
        state.ResumeTiming();
    }
    for (sqlite3_stmt* s : {rows, price, season, earlier, maxCard, add})
        sqlite3_finalize(s);
}

void addOne(benchmark::State& state, World& w, bool on)
{
    display(on);
    for (auto _ : state) {
        Composition c;
        c.Menu_Rations.ReDim(1);
        c.Menu_Sostav.ReDim(1);
        insert(c, w.dish15, 1);
        benchmark::DoNotOptimize(c.Menu_Sostav.UBound());
        state.PauseTiming();
        resetRegister(w);
        state.ResumeTiming();
    }
    display(false);
    if (!g_dialogs->boxes().isEmpty())
        state.SkipWithError(qPrintable(g_dialogs->last().text));
}

void partRegister(benchmark::State& state, World& w)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Reg_New_Calc(w.dish15));
        state.PauseTiming();
        resetRegister(w);
        state.ResumeTiming();
    }
}

void partDishRows(benchmark::State& state, World& w)
{
    for (auto _ : state) {
        Base_Select(QStringLiteral("3"));
        Bl_Open_Dish(kTable, w.dish15, QStringLiteral("l1, l2, l3, l13, l14, l15, l16, l17, l18, l20, l21"));
        benchmark::DoNotOptimize(Rec_Count());
    }
}

void collection500(benchmark::State& state, World& w, bool oneSection)
{
    for (auto _ : state) {
        if (oneSection) {
            Composition c;
            c.Menu_Rations.ReDim(3);
            c.Menu_Sostav.ReDim(1);
            for (const QString& dish : w.collection)
                insert(c, dish, 2);
            if (c.Menu_Sostav.UBound() != 500)
                state.SkipWithError("not every dish was added");
        } else {
            for (const QString& dish : w.collection) {
                Composition c;
                c.Menu_Rations.ReDim(3);
                c.Menu_Sostav.ReDim(1);
                insert(c, dish, 2);
            }
        }
        state.PauseTiming();
        resetRegister(w);
        state.ResumeTiming();
    }
}

// Registers a run on a world, connecting the program to it first.
void add(const std::string& name, World& w, void (*run)(benchmark::State&, World&), bool once = false)
{
    World* world = &w;
    auto* b = benchmark::RegisterBenchmark((name + "/" + w.label).c_str(), [world, run](benchmark::State& s) {
        connect(*world);
        run(s, *world);
    });
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(once ? 3 : 5)->ReportAggregatesOnly(true);
    if (once)
        b->Iterations(1);
}

// Prints as usual and keeps the median real time per iteration of every benchmark, in
// milliseconds (the machine may be shared: medians of repetitions, not single runs).
class Keeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World *small = nullptr, *large = nullptr, *memory = nullptr;
    try {
        g_settings = std::make_unique<QTemporaryDir>();
        ym::settings::setStoreFile(g_settings->filePath(QStringLiteral("settings.conf")));
        g_dialogs = std::make_unique<ym::ui::ScriptedDialogs>();
        Read_Start_Settings(); // the defaults: the settings file is new
        Init_Constants();
        const QString disk = QDir::tempPath();
        ym::bench::LargeBaseSizes s;
        s.dishes = 5000; // 1,000 a collection
        s.registerRows = 100000;
        small = &makeWorld("1k", disk, s);
        ym::bench::LargeBaseSizes l = s;
        l.dishes = 50000;
        l.registerRows = 1000000;
        large = &makeWorld("10k", disk, l);
        if (QDir(QStringLiteral("/dev/shm")).exists())
            memory = &makeWorld("1k_tmpfs", QStringLiteral("/dev/shm"), s, small);
    } catch (const ym::VbError& e) {
        std::fprintf(stderr, "addbludo_bench: %s\n", qPrintable(e.description()));
        return 1;
    }
    for (World* w : {small, large}) {
        std::printf("%s: bases in %s; dish of 15 products: %s; register of %lld rows\n", w->label.c_str(),
                    qPrintable(w->dir->path()), qPrintable(w->dish15), w->registerTop);
        add("BM_Bare15", *w, bare15);
        add("BM_Add15_DisplayOff", *w, [](benchmark::State& st, World& x) { addOne(st, x, false); });
        add("BM_Add15_DisplayOn", *w, [](benchmark::State& st, World& x) { addOne(st, x, true); });
        add("BM_Part_Register", *w, partRegister);
        add("BM_Part_DishRows", *w, partDishRows);
    }
    if (memory) {
        add("BM_Bare15", *memory, bare15);
        add("BM_Add15_DisplayOff", *memory, [](benchmark::State& st, World& x) { addOne(st, x, false); });
    }
    add("BM_Single500", *small, [](benchmark::State& st, World& x) { collection500(st, x, false); }, true);
    add("BM_Collection500", *small, [](benchmark::State& st, World& x) { collection500(st, x, true); }, true);
    Keeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);

    auto& ms = keeper.ms;
    const auto ratio = [&](const std::string& a, const std::string& b, double limit) {
        if (!ms.count(a) || !ms.count(b) || ms[b] <= 0)
            return;
        const double r = ms[a] / ms[b];
        std::printf("%-28s / %-28s = %6.2f (%.3f ms / %.3f ms", a.c_str(), b.c_str(), r, ms[a], ms[b]);
        if (limit > 0)
            std::printf("; at most %.1f: %s", limit, r <= limit ? "met" : "NOT MET");
        std::printf(")\n");
    };
    std::printf("\n");
    for (const char* name : {"BM_Add15_DisplayOff", "BM_Add15_DisplayOn", "BM_Part_Register", "BM_Part_DishRows"})
        ratio(std::string(name) + "/10k", std::string(name) + "/1k", 1.2);
    for (const char* world : {"/1k", "/10k"}) {
        ratio(std::string("BM_Add15_DisplayOff") + world, std::string("BM_Bare15") + world, 3);
        ratio(std::string("BM_Add15_DisplayOn") + world, std::string("BM_Bare15") + world, 3);
    }
    ratio("BM_Add15_DisplayOff/1k", "BM_Add15_DisplayOff/1k_tmpfs", 0); // what the disk adds
    ratio("BM_Bare15/1k", "BM_Bare15/1k_tmpfs", 0);
    ratio("BM_Collection500/1k", "BM_Single500/1k", 1.2);
    benchmark::Shutdown();
    Conn_Reset();
    g_worlds.clear();
    return 0;
}
