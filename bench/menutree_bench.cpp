// The composed-menu tree rebuilt from a composition of 5 menus x 100 dishes x 15 products (and
// of 10 menus, for linearity), against filling a bare QTreeWidget with the same nodes and texts,
// the items built apart and the roots added at the end as the program's tree adds them.
// Runs nine interleaved repetitions by default and prints the medians and their ratios.
#include "core/globals.h"
#include "gen/composition.h"
#include "gen/medians.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "menu/menumodel.h"
#include "menu/menutree.h"
#include "menu/ui/frmmenu.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "model/composition.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDishes = 100, kProducts = 15;

void compose(Composition& c, int menus)
{
    ym::bench::composeMenus(c, menus, kDishes, kProducts);
}

struct World {
    QTemporaryDir dir;
    std::unique_ptr<ym::ui::ScriptedDialogs> dialogs;
    std::unique_ptr<frmMenu> window;
    QTreeWidget bare;
    std::map<int, Menu_Tree> nodes; // the texts of each size, for the bare fill
};
World* g_world = nullptr;

void BM_Generate(benchmark::State& state)
{
    compose(Program_Composition(), int(state.range(0)));
    for (auto _ : state)
        g_world->window->Generate_Tree_Menu();
    if (g_world->window->trvMenu->nodeCount() != int(g_world->nodes[int(state.range(0))].nodes.size()))
        state.SkipWithError("the tree does not hold every node");
}

// The nodes and texts alone, for reading the figure.
void BM_Part_Build(benchmark::State& state)
{
    compose(Program_Composition(), int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Menu_Tree_Build(Program_Composition()).nodes.size());
}

void BM_BareTree(benchmark::State& state)
{
    const Menu_Tree& t = g_world->nodes[int(state.range(0))];
    QTreeWidget& tree = g_world->bare;
    std::vector<QTreeWidgetItem*> made(t.nodes.size());
    for (auto _ : state) {
        tree.clear();
        for (size_t i = 0; i < made.size(); ++i) {
            const Menu_Tree_Node& n = t.nodes[qsizetype(i)];
            made[i] = n.parent < 0 ? new QTreeWidgetItem(&tree) : new QTreeWidgetItem(made[size_t(n.parent)]);
            made[i]->setText(0, n.text);
        }
    }
}

void BM_BareDetached(benchmark::State& state)
{
    const Menu_Tree& t = g_world->nodes[int(state.range(0))];
    QTreeWidget& tree = g_world->bare;
    std::vector<QTreeWidgetItem*> made(t.nodes.size());
    for (auto _ : state) {
        tree.clear();
        QList<QTreeWidgetItem*> roots;
        for (size_t i = 0; i < made.size(); ++i) {
            const Menu_Tree_Node& n = t.nodes[qsizetype(i)];
            made[i] = n.parent < 0 ? new QTreeWidgetItem : new QTreeWidgetItem(made[size_t(n.parent)]);
            made[i]->setText(0, n.text);
            if (n.parent < 0) roots.append(made[i]);
        }
        tree.addTopLevelItems(roots);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ym::bench::initializeRepeated(argc, argv);

    g_world = new World;
    ym::settings::setStoreFile(g_world->dir.filePath(QStringLiteral("settings.conf")));
    ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Перевод"), QStringLiteral("Яйца"), QStringLiteral("14;40;1"));
    ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Calc"), QStringLiteral("bShowPriceMenu"), QStringLiteral("1"));
    g_world->dialogs = std::make_unique<ym::ui::ScriptedDialogs>();
    g_world->window = std::make_unique<frmMenu>();
    for (const int menus : {5, 10}) {
        compose(Program_Composition(), menus);
        g_world->nodes[menus] = Menu_Tree_Build(Program_Composition());
        std::printf("%d menus x %d dishes x %d products: %lld nodes\n", menus, kDishes, kProducts,
                    qlonglong(g_world->nodes[menus].nodes.size()));
        using Fn = void (*)(benchmark::State&);
        const std::pair<const char*, Fn> runs[] = {{"BM_Generate", BM_Generate}, {"BM_BareTree", BM_BareTree},
                                                   {"BM_BareDetached", BM_BareDetached}, {"BM_Part_Build", BM_Part_Build}};
        for (const auto& [name, fn] : runs)
            benchmark::RegisterBenchmark(name, fn)->Arg(menus)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    ym::bench::RatioReporter medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    const auto ratio = [&](const char* a, const char* b, double limit) { medians.ratio(a, b, limit); };
    // The program builds the items apart and adds the roots at the end: the detached bare fill
    // does the same work; the fill item by item into the tree is slower and only shown.
    std::printf("\nmedians; against the detached bare fill (the items built apart, the roots added at the end, "
                "as the program's tree does), and the fill item by item into the tree for reading\n");
    ratio("BM_Generate/5", "BM_BareDetached/5", 2);
    ratio("BM_Generate/10", "BM_BareDetached/10", 2);
    ratio("BM_Generate/10", "BM_Generate/5", 2.2);
    ratio("BM_Part_Build/5", "BM_BareDetached/5", 0);
    ratio("BM_Generate/5", "BM_BareTree/5", 0);
    ratio("BM_Generate/10", "BM_BareTree/10", 0);
    benchmark::Shutdown();
    g_world->window.reset();
    delete g_world;
    return 0;
}
