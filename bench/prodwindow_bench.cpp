// The product window on a generated base of 20,000 products, offscreen, against the same work
// done plainly: opening the window (list filled, first product shown) against the window's query
// of the products stepped with sqlite3 and their full names put into a plain list widget (budget
// 1.5; a second figure against every field of the products read so), and one keystroke of the type-ahead search that finds the last product (the selection
// moves and that product is shown) against a case-insensitive scan of the names held in memory
// (budget 2). Nine interleaved repetitions by default; prints the medians and their ratios.
#include "core/dbconn.h"
#include "core/globals.h"
#include "gen/medians.h"
#include "gen/largebases.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/ui/find.h"
#include "products/ui/frmprodnew.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kProducts = 20000;
QString g_prodPath;
// The search text before the keystroke and the character typed: together they name only the
// last product, so the search passes every entry.
const QString kTyped = QStringLiteral("Позиция 2000");
const QChar kKey = u'0';

void connectBases(const QString& folder)
{
    ym::bench::LargeBaseSizes sizes;
    sizes.products = kProducts;
    sizes.dishes = 20;
    sizes.menuRows = 100;
    const ym::bench::LargeBaseFiles files = ym::bench::writeLargeBases(folder, sizes);
    g_prodPath = files.prod;
    Path_Bases = folder;
    Path_DB = QStringLiteral(".");
    File_Calc = QStringLiteral("db101.mdb");
    File_Prod = QStringLiteral("db011.MDB");
    File_Bl = QStringLiteral("bl_base.mdb");
    Tb_Prod = QStringLiteral("dt010");
    Tb_Price = QStringLiteral("dt102");
    Tb_Real = QStringLiteral("dt103");
    Tb_EdI = QStringLiteral("dt105");
    Tb_Client = QStringLiteral("dt101");
    Tb_Menu = QStringLiteral("Menu");
    Tb_BlBases = QStringLiteral("Base_ID");
    Connect_Init();
    ConnectSet(File_Calc, QStringLiteral("dt101"), true);
    Conn_Prod = ConnectSet(File_Prod, QStringLiteral("SELECT * FROM dt010 WHERE 0"), true);
    ConnectSet(File_Bl, Tb_BlBases, true);
}

// The products' full names as a bare query gives them, with the row ids the window keeps (its own
// query) or from every field of the rows.
QStringList bareNames(sqlite3* db, bool everyField = false)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       everyField ? "SELECT * FROM dt010"
                                  : "SELECT rowid AS ym_rowid, \"Имя2\" FROM dt010 ORDER BY rowid",
                       -1, &st, nullptr);
    int name = 0;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (QString::fromUtf8(sqlite3_column_name(st, c)) == QStringLiteral("Имя2"))
            name = c;
    QStringList names;
    QVector<qint64> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!everyField)
            rows.append(sqlite3_column_int64(st, 0));
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, name)),
                                       sqlite3_column_bytes(st, name)));
    }
    sqlite3_finalize(st);
    return names;
}

void bareOpen(benchmark::State& state, bool everyField)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_prodPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ym::db::registerFunctions(db);
    for (auto _ : state) {
        QListWidget list;
        list.setUniformItemSizes(true);
        list.addItems(bareNames(db, everyField));
        benchmark::DoNotOptimize(list.count());
    }
    sqlite3_close_v2(db);
}

// The window's own query.
void BareOpen(benchmark::State& state)
{
    bareOpen(state, false);
}

// Every field of every product, as a window that held them all would read them.
void BareOpenEveryField(benchmark::State& state)
{
    bareOpen(state, true);
}

void WindowOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto w = std::make_unique<frmProdNew>();
        w->Form_Load();
        benchmark::DoNotOptimize(w->lProds->count());
    }
}

void PlainScan(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(g_prodPath).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QStringList names = bareNames(db);
    sqlite3_close_v2(db);
    const QString text = kTyped + kKey;
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains(text, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void WindowKeystroke(benchmark::State& state)
{
    frmProdNew w;
    w.Form_Load();
    w.show();
    QApplication::setActiveWindow(&w);
    w.lProds->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const QSignalBlocker quiet(w.lProds);
            w.lProds->setCurrentRow(0);
        }
        w.lFind->setProperty("Tag", kTyped);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QString(kKey));
        QApplication::sendEvent(w.lProds, &press);
    }
    if (w.lProds->currentRow() != kProducts - 1)
        state.SkipWithError("the keystroke did not find the last product");
}

BENCHMARK(BareOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BareOpenEveryField)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainScan)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowKeystroke)->Unit(benchmark::kMillisecond);

void ratio(ym::bench::RatioReporter& r, const char* what, const char* ours, const char* base, double budget)
{
    const double a = r.times[ours], b = r.times[base];
    if (a > 0 && b > 0)
        std::printf("%s: %.3f ms against %.3f ms, ratio %.2f (budget %.2f)\n", what, a, b, a / b, budget);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    ym::settings::setStoreFile(tmp.filePath(QStringLiteral("settings.conf")));
    ym::ui::ScriptedDialogs dialogs;
    connectBases(tmp.path());
    ym::bench::initializeRepeated(argc, argv);
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratio(reporter, "opening the window", "WindowOpen", "BareOpen", 1.5);
    ratio(reporter, "opening the window against every field read bare", "WindowOpen", "BareOpenEveryField", 1.5);
    ratio(reporter, "one keystroke of the type-ahead", "WindowKeystroke", "PlainScan", 2.0);
    if (!dialogs.boxes().isEmpty())
        std::printf("boxes shown: %s\n", qPrintable(dialogs.boxes().first().text));
    benchmark::Shutdown();
    return 0;
}
