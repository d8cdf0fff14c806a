// Saving a composition of 5 menus x 100 dishes x 15 products into the stored-menu table of a
// large costing base (a year of menus in it) and loading it back, against the bare SQLite
// statements on the same rows through the same index (the day's key), the save committing once a
// menu as the program does and the load reading a menu at a time; 10 menus for linearity. The base
// lies on disk. Runs nine interleaved repetitions by default and prints the medians and ratios.
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/startup.h"
#include "gen/composition.h"
#include "gen/largebases.h"
#include "gen/medians.h"
#include "menu/menumodel.h"
#include "menu/storage.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// With these sizes one menu is 100 x 15 = 1,500 rows, so 5 menus make 7,500 and 10 make 15,000.
constexpr int kDishes = 100, kProducts = 15, kOutlet = 1;
const QDate kDay(2027, 2, 2);
// Must spell the same day as kDay: the program's calls take the date, the bare statements this
// text, and BM_BareLoad looks up by the text what Menu_Store saved under the date.
const QString kDayText = QStringLiteral("02.02.2027");

// State shared by setup, the benchmarks and main. raw is a bare SQLite handle that nothing here
// closes by itself, so main closes it before deleting the World, whose temporary folder goes with
// it.
struct World {
    QTemporaryDir dir; // on disk, not in memory
    std::unique_ptr<ym::ui::ScriptedDialogs> dialogs;
    sqlite3* raw = nullptr;
    Composition c;
    int composed = 0;
};
World* g_world = nullptr;

// Recomposes only when the size changes, since interleaved runs may switch between 5 and 10 menus
// at any point. The benchmarks call it before their timed loop, which keeps composing out of the
// figures. The reference is to the one shared composition, so a call with another size changes
// what earlier callers hold.
Composition& composition(int menus)
{
    if (g_world->composed != menus) {
        ym::bench::composeMenus(g_world->c, menus, kDishes, kProducts);
        g_world->composed = menus;
    }
    return g_world->c;
}

void exec(const char* sql)
{
    if (sqlite3_exec(g_world->raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        ym::raise(5, QString::fromUtf8(sqlite3_errmsg(g_world->raw)));
}

// The caller owns the statement and has to finalize it: sqlite3_close in main refuses to close a
// connection that still has statements. The length -1 makes SQLite read up to the terminating
// zero.
sqlite3_stmt* prepare(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(g_world->raw, sql, -1, &s, nullptr) != SQLITE_OK)
        ym::raise(5, QString::fromUtf8(sqlite3_errmsg(g_world->raw)));
    return s;
}

void bindText(sqlite3_stmt* s, int i, const QString& t)
{
    const QByteArray u = t.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; u is destroyed on return, before the
    // statement is stepped, so a static binding would be left pointing at freed memory.
    sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void BM_Save(benchmark::State& state)
{
    Composition& c = composition(int(state.range(0)));
    for (auto _ : state)
        for (int m = 1; m <= Menu_Count(c); ++m)
            Menu_Store(c, m, kDay, kOutlet);
}

// The stored menu's rows as the program finds them: through the key index of the day, the
// outlet's index kept out ("+ID_Real"), as the program's look-up does.
const ym::db::KeyMatch kDayKey = ym::db::keyMatch(QStringLiteral("Date"), kDayText);
// Built from kDayKey, so it must stay below it: globals of one file are initialised in the order
// they are defined. The placeholders run key parameters, outlet, menu name, the order bindKey
// fills them in.
const QByteArray kWhere = (QStringLiteral(" WHERE ") + kDayKey.sql + QStringLiteral(" AND +ID_Real = ? AND NameMenu = ?")).toUtf8();

// Binds the day's key, the outlet and the menu's name to the statement's first parameters.
void bindKey(sqlite3_stmt* s, const QString& name)
{
    // SQLite numbers parameters from 1, hence the increment before use. If the key had two
    // parameters they would take 1 and 2, the outlet 3 and the name 4.
    int i = 0;
    for (const QVariant& v : kDayKey.params)
        bindText(s, ++i, v.toString());
    sqlite3_bind_int(s, ++i, kOutlet);
    bindText(s, ++i, name);
}

// The same rows replaced through one prepared statement, one transaction a menu as the
// program's save commits each menu.
void BM_BareSave(benchmark::State& state)
{
    Composition& c = composition(int(state.range(0)));
    // Both statements are prepared once, ahead of the timed loop, so parsing the SQL does not
    // count towards the bare figure.
    sqlite3_stmt* del = prepare(QByteArray("DELETE FROM Menu" + kWhere).constData());
    sqlite3_stmt* ins = prepare(
        "INSERT INTO Menu (KodProd, Out, \"Кол_порц\", sOut, NameBl, \"Хим_состав\", Kol, Price, \"Дата_Утв\","
        " \"Дата_Сост\", Brutto, Netto, SN, FN, BaseName, Date, ID_Real, Code_Dish, NameMenu, \"Реестр_Код\","
        " \"Код_Карты\", \"Код_Калькуляции\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (auto _ : state) {
        for (int m = 1; m <= Menu_Count(c); ++m) {
            // Takes the write lock at the start, and the delete and the inserts of one menu then
            // commit together: 5 menus cost 5 commits an iteration.
            exec("BEGIN IMMEDIATE");
            const QString name = Menu_Name(c, m);
            bindKey(del, name);
            sqlite3_step(del);
            // A stepped statement has to be reset before new values can be bound to it for the
            // next menu.
            sqlite3_reset(del);
            const auto dishes = c.Menu_Rations(m).colBludo();
            for (int j = 1; j <= dishes->Count(); ++j) {
                const clsProds& d = *dishes->Item(j)->clsProds();
                // The product lines are kept apart from the dish and found by its line ID. Each
                // becomes one row, so the dish's own fields are repeated on all 15 rows of its
                // products.
                colBludo& lines = c.Menu_Sostav(Menu_Line_ID(d));
                for (int k = 1; k <= lines.Count(); ++k) {
                    const clsProds& p = *lines.Item(k)->clsProds();
                    // The numbers follow the column list of the INSERT, so a column put in the
                    // middle shifts all the later ones. Amounts, weights and names come from the
                    // dish d or the product p; columns 2, 3, 9 and 10 get the same literals on
                    // every row.
                    sqlite3_bind_int(ins, 1, p.KodText().toInt());
                    sqlite3_bind_double(ins, 2, 200);
                    sqlite3_bind_double(ins, 3, 3);
                    bindText(ins, 4, d.out());
                    bindText(ins, 5, d.FullName());
                    bindText(ins, 6, d.KodText());
                    sqlite3_bind_double(ins, 7, d.SV());
                    sqlite3_bind_double(ins, 8, p.En());
                    bindText(ins, 9, QStringLiteral("2027-02-02 08:00:00"));
                    bindText(ins, 10, QStringLiteral("1899-12-30 00:00:00"));
                    sqlite3_bind_double(ins, 11, p.Brutto());
                    sqlite3_bind_double(ins, 12, p.Netto());
                    bindText(ins, 13, p.ShortName());
                    bindText(ins, 14, p.FullName());
                    bindText(ins, 15, p.ID());
                    bindText(ins, 16, kDayText);
                    sqlite3_bind_int(ins, 17, kOutlet);
                    bindText(ins, 18, d.ID_Price());
                    bindText(ins, 19, name);
                    sqlite3_bind_int(ins, 20, p.ID_MB());
                    sqlite3_bind_int(ins, 21, p.Num_Norm().toInt());
                    sqlite3_bind_int(ins, 22, p.Num_In_Base().toInt());
                    sqlite3_step(ins);
                    sqlite3_reset(ins);
                }
            }
            exec("COMMIT");
        }
    }
    sqlite3_finalize(del);
    sqlite3_finalize(ins);
}

void BM_Load(benchmark::State& state)
{
    const int menus = int(state.range(0));
    Composition& c = composition(menus);
    // Stores the menus itself, untimed, because in a random order of runs no save of this size
    // need have come before.
    for (int m = 1; m <= menus; ++m)
        Menu_Store(c, m, kDay, kOutlet);
    QStringList names;
    for (int m = 1; m <= menus; ++m)
        names << Menu_Name(c, m);
    // A composition apart from the shared one, so loading leaves the source of the other
    // benchmarks alone; declared outside the loop so that the check below can see the last load.
    Composition back;
    QList<Menu_Unread> unread;
    for (auto _ : state) {
        Menu_Reset(back, names);
        for (int m = 1; m <= Menu_Count(back); ++m)
            Menu_Load(back, m, kDay, kOutlet, Menu_Name(back, m), unread);
    }
    // Counts dishes, not product rows: 5 menus must give back 500.
    if (Menu_Dish_Count(back) != menus * kDishes || !unread.isEmpty())
        state.SkipWithError("not every dish line came back");
}

// The same rows read a menu at a time as the program reads them, every field into values of the
// program's types.
void BM_BareLoad(benchmark::State& state)
{
    const int menus = int(state.range(0));
    Composition& c = composition(menus);
    for (int m = 1; m <= menus; ++m)
        Menu_Store(c, m, kDay, kOutlet);
    // The condition is the same as for the bare delete; ordering by ID fixes the sequence in which
    // the rows are read.
    sqlite3_stmt* sel = prepare(QByteArray("SELECT * FROM Menu" + kWhere + " ORDER BY ID").constData());
    std::vector<QVariant> row;
    for (auto _ : state) {
        size_t rows = 0;
        for (int m = 1; m <= menus; ++m) {
            bindKey(sel, Menu_Name(c, m));
            while (sqlite3_step(sel) == SQLITE_ROW) {
                // Clearing keeps the vector's capacity, so later rows do not pay for growing it
                // again.
                row.clear();
                for (int i = 0; i < sqlite3_column_count(sel); ++i) {
                    switch (sqlite3_column_type(sel, i)) {
                    case SQLITE_INTEGER: row.emplace_back(qlonglong(sqlite3_column_int64(sel, i))); break;
                    case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(sel, i)); break;
                    case SQLITE_TEXT:
                        // The text belongs to SQLite and lasts only until the next step, so
                        // fromUtf8 copies it out.
                        row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(sel, i)),
                                                           sqlite3_column_bytes(sel, i)));
                        break;
                    // NULL, and a blob too, becomes an empty QVariant.
                    default: row.emplace_back(); break;
                    }
                }
                ++rows;
            }
            sqlite3_reset(sel);
        }
        // Uses the row count, so the compiler cannot drop it as unused.
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(sel);
}

void setup()
{
    auto* w = g_world = new World;
    if (!w->dir.isValid())
        ym::raise(75, QStringLiteral("no temporary folder"));
    ym::settings::setStoreFile(w->dir.filePath(QStringLiteral("settings.conf")));
    w->dialogs = std::make_unique<ym::ui::ScriptedDialogs>();
    ym::bench::LargeBaseSizes sizes;
    sizes.dishes = 500;
    const ym::bench::LargeBaseFiles files = ym::bench::writeLargeBases(w->dir.filePath(QStringLiteral("DB")), sizes);
    ym::bench::connectLargeBases(w->dir.path());
    // A second connection to the costing base, beside those the program opens. Without the create
    // flag a missing file is an error rather than a new empty base.
    if (sqlite3_open_v2(files.calc.toUtf8().constData(), &w->raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ym::raise(3001, files.calc);
    // SQLite keeps application-defined functions per connection, so this handle needs its own
    // registration.
    ym::db::registerFunctions(w->raw);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ym::bench::initializeRepeated(argc, argv);
    try {
        setup();
    } catch (const ym::VbError& e) {
        std::fprintf(stderr, "menustore_bench: %s\n", qPrintable(e.description()));
        return 1;
    }
    std::printf("costing base in %s, %lld stored-menu rows before the runs\n", qPrintable(g_world->dir.path()),
                ym::db::Database::open(g_world->dir.filePath(QStringLiteral("DB/db101.mdb")))
                    ->scalar(QStringLiteral("SELECT count(*) FROM Menu"))
                    .toLongLong());
    for (const int menus : {5, 10}) {
        using Fn = void (*)(benchmark::State&);
        const std::pair<const char*, Fn> runs[] = {
            {"BM_Save", BM_Save}, {"BM_BareSave", BM_BareSave}, {"BM_Load", BM_Load}, {"BM_BareLoad", BM_BareLoad}};
        // The argument becomes part of the name under which the reporter keeps the times,
        // "BM_Save/5" for instance; the ratios below look the figures up by exactly that text.
        for (const auto& [name, fn] : runs)
            benchmark::RegisterBenchmark(name, fn)->Arg(menus)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    ym::bench::RatioReporter medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::printf("\nmedians: %d x %d dishes x %d products = %d rows a save for 5 menus\n", 5, kDishes, kProducts,
                5 * kDishes * kProducts);
    // The results of these calls are not used: a limit that is not met shows in the printed line,
    // while the exit status stays 0.
    medians.ratio("BM_Save/5", "BM_BareSave/5", 2);
    medians.ratio("BM_Load/5", "BM_BareLoad/5", 2);
    // Twice the menus should take about twice the time, so 2.2 allows a tenth above linear growth.
    medians.ratio("BM_Save/10", "BM_Save/5", 2.2);
    medians.ratio("BM_Load/10", "BM_Load/5", 2.2);
    medians.ratio("BM_Save/10", "BM_BareSave/10", 2);
    medians.ratio("BM_Load/10", "BM_BareLoad/10", 2);
    benchmark::Shutdown();
    // Comes after the runs, when the benchmarks have finalized their statements, and before the
    // World and its folder are deleted.
    sqlite3_close(g_world->raw);
    Conn_Reset();
    delete g_world;
    return 0;
}
