// Composing through the menu window on generated bases of 20,000 products and 5,000 dishes on
// disk: 10, 100 and 1,000 dishes of one collection added one by one with ">" into the menus in
// turn (a third of them each), the composed-menu tree shown and brought up to date after each add, the window's events
// handled between adds as a user's clicks leave time for. Against it, the insertion alone: the
// same dishes into the same menus of a composition, as the window's add inserts them. Asked: the
// time per add at 1,000 at most 1.3 times that at 10, and an add through the window at most
// twice the insertion. Every run starts from an empty composition and the same register.
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/startup.h"
#include "core/upgrade.h"
#include "costing/addbludo.h"
#include "gen/largebases.h"
#include "gen/medians.h"
#include "menu/adding.h"
#include "menu/menumodel.h"
#include "outlets/outlets.h"
#include "menu/recipetree.h"
#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/tree.h"
#include "model/composition.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using ym::ui::Tree;

const QString kCollection = QStringLiteral("bbl00010001");

struct World {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/ym_menuadd_XXXXXX")}; // on disk
    std::unique_ptr<ym::ui::ScriptedDialogs> dialogs;
    std::unique_ptr<frmMenu> window;
    std::shared_ptr<ym::db::Database> calc; // for putting the register back
    qint64 registerTop = 0;
    QStringList dishKeys, dishNames; // of the collection, in the recipe tree's order
    QString table;                   // the collection's recipe table
};
World* g_world = nullptr;

void resetRegister()
{
    g_world->calc->execute(QStringLiteral("DELETE FROM \"Реестр_Калькуляций\" WHERE \"Код\" > ?"),
                           {g_world->registerTop});
}

// The menus in turn, a block of dishes each, as a clerk composes the breakfast, then the lunch.
int menuOf(int j, int n)
{
    return j * Menu_Count(Program_Composition()) / n + 1;
}

void BM_WindowAdd(benchmark::State& state)
{
    frmMenu& f = *g_world->window;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        f.cmdClear_Click(false);
        resetRegister();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int j = 0; j < n; ++j) {
            f.trvBl->select(f.trvBl->node(g_world->dishKeys[j % g_world->dishKeys.size()]));
            // A clerk selects a menu once and adds dish after dish: an add selects the dish it
            // added, and the next add goes to that dish's menu. Selecting the menu's node before
            // every add would scroll a branch taller than the view away and back each time.
            if (j == 0 || menuOf(j, n) != menuOf(j - 1, n))
                f.trvMenu->select(f.trvMenu->node(Menu_Key(menuOf(j, n))));
            f.cmdAdd->click(); // the button's handler, as a click runs it
            QApplication::processEvents();
        }
        state.PauseTiming();
        if (Menu_Dish_Count(Program_Composition()) != n)
            state.SkipWithError("not every dish was added");
        for (int m = 1; m <= Menu_Count(Program_Composition()); ++m) {
            int expected = 0;
            for (int j = 0; j < n; ++j)
                expected += menuOf(j, n) == m;
            if (Program_Composition().Menu_Rations(m).colBludo()->Count() != expected)
                state.SkipWithError("a dish went into another menu");
        }
        state.ResumeTiming();
    }
    if (!g_world->dialogs->boxes().isEmpty())
        state.SkipWithError(qPrintable(g_world->dialogs->last().text));
}

void BM_Insert(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Composition c;
        Menu_Reset(c);
        resetRegister();
        state.ResumeTiming();
        for (int j = 0; j < n; ++j) {
            const int menu = menuOf(j, n);
            QString out = QStringLiteral("0");
            double markup = Menu_Markup(QString(), menu, Menu_Name(c, menu));
            Add_Bludo_To_Menu(c, g_world->dishNames[j % g_world->dishNames.size()], g_world->table, out, menu,
                              Get_Real_ID(1), true, markup, 0);
        }
        state.PauseTiming();
        if (Menu_Dish_Count(c) != n)
            state.SkipWithError("not every dish was inserted");
        state.ResumeTiming();
    }
}

void setup()
{
    auto* w = g_world = new World;
    w->dialogs = ym::bench::benchFolder(w->dir);
    const ym::bench::LargeBaseFiles files =
        ym::bench::writeLargeBases(w->dir.filePath(QStringLiteral("DB")), ym::bench::LargeBaseSizes());
    ym::bench::connectLargeBases(w->dir.path());
    Upgrade_Costing_Base();
    Load_Menu_Names();
    w->calc = ym::db::Database::open(files.calc);
    w->registerTop = w->calc->scalar(QStringLiteral("SELECT MAX(\"Код\") FROM \"Реестр_Калькуляций\"")).toLongLong();
    w->window = std::make_unique<frmMenu>();
    frmMenu& f = *w->window;
    f.Form_Load();
    f.show();
    QApplication::setActiveWindow(&f);
    // The collection opened once, as the user opens it before picking its dishes.
    f.trvBl->select(f.trvBl->node(kCollection));
    f.trvBl_NodeClick();
    const Tree::Node collection = f.trvBl->node(kCollection);
    for (int i = 1; i <= Tree::childCount(collection); ++i) {
        w->dishKeys << Tree::key(Tree::child(collection, i));
        w->dishNames << Bl_Dish_Name(Tree::text(Tree::child(collection, i)));
    }
    Bl_Open_Base(kCollection);
    w->table = Bl_Collection_Table(Bl_Key_Row(kCollection));
    if (w->dishKeys.size() < 100 || Get_Real_ID(1) < 0)
        ym::raise(5, QStringLiteral("the generated bases lack a collection or an outlet"));
}

} // namespace

int main(int argc, char** argv)
{
    ym::bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    ym::bench::initializeRepeated(argc, argv);
    if (!ym::bench::setUp("menuadd_bench", setup))
        return 1;
    std::printf("bases in %s; %lld dishes in the collection, %d menus\n", qPrintable(g_world->dir.path()),
                qlonglong(g_world->dishKeys.size()), Menu_Count(Program_Composition()));
    for (const int n : {10, 100, 1000})
        for (auto fn : {BM_WindowAdd, BM_Insert})
            benchmark::RegisterBenchmark(fn == BM_WindowAdd ? "BM_WindowAdd" : "BM_Insert", fn)
                ->Arg(n)
                ->Iterations(n == 10 ? 10 : n == 100 ? 2 : 1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    ym::bench::RatioReporter medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::printf("\nmedians; per add at 1,000 against per add at 10, and through the window against the insertion:\n");
    medians.ratio("BM_WindowAdd/1000", "BM_WindowAdd/10", 1.3, 10.0 / 1000);
    medians.ratio("BM_WindowAdd/100", "BM_WindowAdd/10", 1.3, 10.0 / 100);
    medians.ratio("BM_Insert/1000", "BM_Insert/10", 0, 10.0 / 1000);
    for (const char* n : {"/10", "/100", "/1000"})
        medians.ratio(std::string("BM_WindowAdd") + n, std::string("BM_Insert") + n, 2);
    benchmark::Shutdown();
    g_world->window.reset();
    Conn_Reset();
    delete g_world;
    return 0;
}
