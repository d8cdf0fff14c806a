#pragma once
// What the document benchmarks run in: a data folder with the built templates, a settings file of
// its own, scripted dialogs, and shown workbooks written into a folder of the run (the desktop is
// never asked to open them); and compositions of a given size.
#include "platform/dialogs/dialogs.h"
#include "model/composition.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace ym::bench {

class Doc_World {
public:
    Doc_World();
    ~Doc_World();
    Doc_World(const Doc_World&) = delete;
    Doc_World& operator=(const Doc_World&) = delete;

    // Times document, each run with a fresh output folder for the workbooks it shows, dropped
    // (with the application) outside the timing.
    void run(benchmark::State& state, const std::function<void()>& document);
    QString path(const QString& name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
    int m_runs = 0;
    ym::ui::ScriptedDialogs m_dialogs;
};

// Times the libxlsxwriter side of a benchmark; skipped when the library is not installed.
void Run_Lxw(benchmark::State& state, const std::function<void()>& write);

// menus x dishes x products: dish d of all menus has ID d, portions 10 and a mark-up of 12.5;
// its products take their codes from a pool of codes (so a product is in many dishes), their
// collection from five, and costs of 0.0375 a gram.
Composition Doc_Composition(int menus, int dishes, int products, int codes = 300);

} // namespace ym::bench
