// The menu for a period over 100 and 200 stored dates (two menus of ten dishes of ten products a
// date) of a costing base on disk: the dates listed, each date's menus loaded as the menu window
// loads them and exported below the date before, against the bare work: the same SQLite reads and
// libxlsxwriter writing the same cells. Goals: at most twice the bare work; 200 dates at most 2.2
// times 100.
#include "core/dbconn.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/startup.h"
#include "documents/period.h"
#include "gen/docworld.h"
#include "gen/largebases.h"
#include "gen/lxw.h"
#include "gen/medians.h"
#include "menu/menumodel.h"
#include "menu/storage.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds one SQLite base for each number of days, then times two ways of turning it into a
// workbook. The static world() makes both bases once, before any timing, and connect points the
// program's global connection 1 at the base to be measured. BM_Period takes the program's own
// path, in which Period_Form drives a Loader that fills a composition, while BM_PeriodBare steps
// SQLite and calls libxlsxwriter itself. Both must cover the same rows and similar cells, or the
// ratio means nothing. The ratios at the end find their figures by benchmark name, so those names
// must match the registered ones.
constexpr int kDishes = 10, kProducts = 10;
const char* const kMenus[] = {"Обед", "Ужин"};

QDate dayOf(int d)
{
    return QDate(2026, 1, 1).addDays(d);
}

// A costing base with the stored menus of `dates` days for outlet 1, one per number of days.
QString storedMenus(ym::bench::Doc_World& world, int dates)
{
    // Both bases have the file name db101.mdb, since connect opens them by that name, so each
    // needs a folder of its own.
    const QString dir = world.path(QStringLiteral("bases%1").arg(dates));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/db101.mdb");
    QFile schema(ym::bench::schemaDir() + QStringLiteral("/calc.sql"));
    schema.open(QIODevice::ReadOnly);
    ym::db::executeScript(path, QString::fromUtf8(schema.readAll()), true);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // One transaction holds all the inserts and the index. With 200 dates that is 200 * 2 * 10 *
    // 10 = 40,000 rows, and a commit for each row would make the preparation very slow.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая')", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Menu (ID_Real, Date, NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN, Brutto,"
                       " Netto, Price, Code_Dish, sOut, \"Кол_порц\") VALUES (1, ?, ?, ?, ?, 250, 12.5, ?, ?, ?, ?, ?, ?, ?,"
                       " '250/50', 10)",
                       -1, &st, nullptr);
    for (int d = 0; d < dates; ++d) {
        const QByteArray date = dayOf(d).toString(QStringLiteral("dd.MM.yyyy")).toUtf8();
        for (const char* menu : kMenus)
            for (int i = 1; i <= kDishes; ++i) {
                const QByteArray dish = QStringLiteral("Блюдо № %1").arg(i).toUtf8();
                const QByteArray base = QStringLiteral("Сборник %1").arg(i % 3 + 1).toUtf8();
                for (int p = 1; p <= kProducts; ++p) {
                    const QByteArray name = QStringLiteral("Продукт %1").arg(i * 7 + p).toUtf8();
                    sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 2, menu, -1, SQLITE_STATIC);
                    sqlite3_bind_text(st, 3, base.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 4, dish.constData(), -1, SQLITE_TRANSIENT);
                    // Codes overlap between neighbouring dishes: dish 1 with p = 8 and dish 2 with
                    // p = 1 both give 15, so a product can occur in more than one dish of a menu.
                    sqlite3_bind_int(st, 5, i * 7 + p);
                    sqlite3_bind_text(st, 6, name.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 7, name.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_double(st, 8, 10.0 * p);
                    sqlite3_bind_double(st, 9, 8.0 * p);
                    sqlite3_bind_double(st, 10, 0.375 * p);
                    // The number's byte array is a temporary that dies at the end of this
                    // statement, so SQLite has to take its own copy. The menu name above is a
                    // literal that outlives the statement and can be bound without one.
                    sqlite3_bind_text(st, 11, QByteArray::number(100 + i).constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(st);
                    sqlite3_reset(st);
                }
            }
    }
    // The statement must be finalized before sqlite3_close, which refuses to close a connection
    // that still has statements.
    sqlite3_finalize(st);
    // The key index of the days, which the program makes on its first look-up of a day.
    sqlite3_exec(db, ym::db::keyIndexSql(QStringLiteral("Menu"), QStringLiteral("Date")).toUtf8().constData(), nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

struct World {
    ym::bench::Doc_World folders;
    std::map<int, QString> bases;

    World()
    {
        // The folders member is constructed before this body runs. The two paths are kept as they
        // stand then and put back after the settings and constants are read, so that those calls
        // cannot leave other values in them.
        const QString bases0 = Path_Bases, shablon = Path_Shablon;
        Read_Start_Settings();
        Init_Constants();
        Path_Bases = bases0;
        Path_Shablon = shablon;
        for (int dates : {100, 200})
            bases[dates] = storedMenus(folders, dates);
    }
    // Connection 1 on the base of that many dates.
    void connect(int dates)
    {
        // The old connections are dropped first, so that the base chosen here becomes connection
        // 1, the number BM_Period passes on. Without the reset the second size could be measured
        // on the first base.
        Conn_Reset();
        Connect_Init();
        ConnectSet(QStringLiteral("db101.mdb"), QStringLiteral("dt103"), true, QString(),
                   QFileInfo(bases[dates]).absolutePath());
    }
};

World& world()
{
    // Built on the first call. main makes that call before it registers the benchmarks, so writing
    // the bases is in no measurement.
    static World w;
    return w;
}

// The menu window's loading of a run, without the window.
class Loader : public Period_Target {
public:
    Composition& composition() override { return comp; }
    void loadRun(const QDate& date, qint32 outletId, const QStringList& menus) override
    {
        // The composition is reset for the whole list of menus before any is loaded. Menus are
        // numbered from 1 in the composition but from 0 in the list, hence menus[i - 1].
        Menu_Reset(comp, menus);
        for (int i = 1; i <= menus.size(); ++i)
            Menu_Load(comp, i, date, outletId, menus[i - 1], unread);
    }
    Composition comp;
    QList<Menu_Unread> unread;
};

void BM_Period(benchmark::State& state, int dates)
{
    World& w = world();
    w.connect(dates);
    // Listing the dates is part of the timed work. Each run has a fresh Loader, so no composition
    // or unread entry carries over from the run before, and the list of true values selects every
    // row found.
    w.folders.run(state, [] {
        const QList<Period_Row> rows = Period_Rows(1);
        Loader loader;
        Period_Form(Period_Runs(rows, QList<bool>(rows.size(), true)), 1, loader);
    });
    state.counters["dates"] = dates;
}

// ---- the bare work: the same reads, libxlsxwriter writing the same cells ----------------------

void BM_PeriodBare(benchmark::State& state, int dates)
{
    const auto& x = ym::bench::lxw();
    // Without the library there is nothing to compare with, so the benchmark is reported as an
    // error instead of timing the reads alone.
    if (!x.ok) {
        state.SkipWithError("libxlsxwriter not found");
        return;
    }
    const std::string path = world().folders.path(QStringLiteral("bare.xlsx")).toStdString();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Opening and closing the base are inside the loop and so are timed. Without the create
        // flag a wrong path fails instead of making an empty base.
        sqlite3_open_v2(QFile::encodeName(world().bases[dates]).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* list = nullptr;
        // The loop below starts a date heading whenever the date changes, so equal dates must come
        // one after another. The order is that of the stored text, day first: 01.02.2026 comes
        // before 02.01.2026.
        sqlite3_prepare_v2(db, "SELECT DISTINCT Date, NameMenu FROM Menu WHERE ID_Real = ? ORDER BY Date, NameMenu", -1,
                           &list, nullptr);
        sqlite3_bind_int(list, 1, 1);
        std::vector<std::pair<std::string, std::string>> pairs;
        while (sqlite3_step(list) == SQLITE_ROW)
            pairs.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                               reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        sqlite3_finalize(list);
        sqlite3_stmt* rows = nullptr;
        // The rows of a day's menu through the key index of the days, as the program reads them.
        const QByteArray byDay = (QStringLiteral("SELECT * FROM Menu WHERE ") + ym::db::keySql(QStringLiteral("Date")) +
                                  QStringLiteral(" = ") + ym::db::keySql(QStringLiteral("?2")) +
                                  QStringLiteral(" AND Date = ?2 AND ID_Real = ?1 AND NameMenu = ?3 ORDER BY ID"))
                                     .toUtf8();
        sqlite3_prepare_v2(db, byDay.constData(), -1, &rows, nullptr);
        lxw_workbook* wb = x.newBook(path.c_str());
        lxw_worksheet* ws = x.addSheet(wb, nullptr);
        lxw_format* bold = x.addFormat(wb);
        x.setBold(bold);
        lxw_format* centre = x.addFormat(wb);
        x.setAlign(centre, LXW_ALIGN_CENTER);
        x.writeString(ws, 0, 0, "МЕНЮ", bold);
        x.writeString(ws, 4, 0, "01.01.2026", bold);
        // Rows count from 0 here, so 9 is sheet row 10. Each date takes 1 + 2 * (1 + 10 * 2) = 43
        // rows: its heading, and for each menu a name and two rows a dish. For 100 dates r ends at
        // 4309.
        lxw_row_t r = 9;
        std::string date;
        for (const auto& [d, menu] : pairs) {
            if (d != date) {
                date = d;
                x.merge(ws, r, 1, r, 7, d.c_str(), centre);
                ++r;
            }
            x.writeString(ws, r++, 1, menu.c_str(), nullptr);
            sqlite3_bind_int(rows, 1, 1);
            // Bound without a copy: the strings belong to pairs, which does not change while the
            // statement is stepped.
            sqlite3_bind_text(rows, 2, d.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(rows, 3, menu.c_str(), -1, SQLITE_STATIC);
            std::string dish;
            double price = 0;
            int n = 0;
            // Writes the line of the dish whose products have just been read. Its price is known
            // only after its last product, so this runs when the name changes and once more after
            // the loop. The empty name at the start of a menu writes nothing.
            auto flush = [&] {
                if (dish.empty())
                    return;
                ++n;
                // Written as a formula that yields a text, such as ="1/1", so that a spreadsheet
                // does not take it for a date. The number starts again at 1 in each menu.
                x.writeFormula(ws, r, 0, ("=\"" + std::to_string(n) + "/" + std::to_string(n) + "\"").c_str(), nullptr);
                x.writeString(ws, r, 1, dish.c_str(), nullptr);
                x.writeString(ws, r, 8, "250/50", nullptr);
                // The ten products of a dish cost 0.375 * (1 + ... + 10) = 20.625, and 20.625 *
                // 1.125 is written as the text 23.203125.
                x.writeString(ws, r, 9, std::to_string(price * 1.125).c_str(), nullptr);
                ++r;
            };
            while (sqlite3_step(rows) == SQLITE_ROW) {
                // Every value of the row read as its type, as a reader copying them out does.
                const int cols = sqlite3_column_count(rows);
                // The values are added up and handed to DoNotOptimize, so the compiler cannot drop
                // the reads.
                double sink = 0;
                for (int c = 0; c < cols; ++c)
                    switch (sqlite3_column_type(rows, c)) {
                    case SQLITE_INTEGER:
                        sink += double(sqlite3_column_int64(rows, c));
                        break;
                    case SQLITE_FLOAT:
                        sink += sqlite3_column_double(rows, c);
                        break;
                    case SQLITE_TEXT:
                        sink += sqlite3_column_bytes(rows, c) + (sqlite3_column_text(rows, c) ? 0 : 1);
                        break;
                    default:
                        break;
                    }
                benchmark::DoNotOptimize(sink);
                // Columns 4, 5 and 13 are positions in SELECT *, so they depend on the column
                // order of Menu in calc.sql. If that order changes, these numbers must change with
                // it.
                const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(rows, 5));
                if (name != dish) {
                    flush();
                    dish = name;
                    price = 0;
                    x.writeString(ws, r++, 1, reinterpret_cast<const char*>(sqlite3_column_text(rows, 4)), bold);
                }
                price += sqlite3_column_double(rows, 13);
            }
            // No further name follows the last dish of a menu, so it has to be written here.
            flush();
            // SQLite accepts new bindings only on a statement that has been reset, and the next
            // menu binds it again.
            sqlite3_reset(rows);
        }
        sqlite3_finalize(rows);
        x.close(wb);
        sqlite3_close(db);
    }
    state.counters["dates"] = dates;
}

} // namespace

int main(int argc, char** argv)
{
    ym::bench::initializeRepeated(argc, argv);
    world();
    for (int dates : {100, 200}) {
        benchmark::RegisterBenchmark(("BM_Period" + std::to_string(dates)).c_str(), BM_Period, dates)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PeriodBare" + std::to_string(dates)).c_str(), BM_PeriodBare, dates)
            ->Unit(benchmark::kMillisecond);
    }
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Gives 0 for a benchmark that did not run, for instance one left out by a filter, without
    // adding an entry to the times.
    auto of = [&](const char* name) {
        const auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    std::printf("medians of the repetitions; two menus of %d dishes of %d products a date:\n", kDishes, kProducts);
    reporter.ratio("BM_Period100", "BM_PeriodBare100", 2);
    reporter.ratio("BM_Period200", "BM_PeriodBare200", 2);
    reporter.ratio("BM_Period200", "BM_Period100", 2.2);
    std::printf("(%.1f ms and %.1f ms for 100 and 200 dates)\n", of("BM_Period100"), of("BM_Period200"));
    benchmark::Shutdown();
    return 0;
}
