// Start-up from Main to the ready message, offscreen, on the demo bases and on a large generated
// base. Start-up must not grow with the bases: the large base may take at most 1.5 times as long.
//   startup_bench [--demo=<data folder>] [benchmark options]
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/ui/mdimain.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "gen/largebases.h"
#include "platform/settings/settings.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

QString g_demoFolder;  // the demo data folder (with DB/)
QString g_demoCopy;    // copies the runs work on
QString g_largeFolder; // generated data folder
double g_seconds[2] = {0, 0};

// Copies a folder tree, so the runs never change the demo bases next to the program.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + '/' + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

void runStart(benchmark::State& state, const QString& folder, double& seconds)
{
    ym::ui::ScriptedDialogs dialogs;
    Set_Second_Copy_Check([] { return false; });
    const QStringList args{QStringLiteral("/DIR:") + folder};
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = Main(args);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        delete Main_Form;
        Main_Form = nullptr;
        Conn_Reset();
        state.ResumeTiming();
        if (!ok || !dialogs.boxes().isEmpty()) {
            state.SkipWithError(dialogs.boxes().isEmpty() ? "start-up ended"
                                                          : qPrintable(dialogs.last().text.left(200)));
            break;
        }
    }
    if (state.iterations() > 0)
        seconds = total / double(state.iterations());
}

void BM_StartDemo(benchmark::State& state)
{
    runStart(state, g_demoCopy, g_seconds[0]);
}

void BM_StartLarge(benchmark::State& state)
{
    runStart(state, g_largeFolder, g_seconds[1]);
}

BENCHMARK(BM_StartDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartLarge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program folder is the build folder, one above this benchmark.
    g_demoFolder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../YM_Bases")).absolutePath();
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--demo=", 7) == 0)
            g_demoFolder = QString::fromLocal8Bit(argv[i] + 7);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir work;
    ym::settings::setStoreFile(work.filePath(QStringLiteral("settings.conf")));
    g_demoCopy = work.filePath(QStringLiteral("demo"));
    g_largeFolder = work.filePath(QStringLiteral("large"));
    if (!QFileInfo(g_demoFolder + QStringLiteral("/DB/db101.mdb")).isFile() ||
        !copyTree(g_demoFolder + QStringLiteral("/DB"), g_demoCopy + QStringLiteral("/DB"))) {
        std::fprintf(stderr, "No demo bases in %s (build the target demo-bases first)\n", qPrintable(g_demoFolder));
        return 1;
    }
    ym::bench::writeLargeBases(g_largeFolder + QStringLiteral("/DB"), ym::bench::LargeBaseSizes{});

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_seconds[0] > 0 && g_seconds[1] > 0) {
        const double ratio = g_seconds[1] / g_seconds[0];
        std::printf("start-up: demo %.1f ms, large %.1f ms, ratio %.2f (limit 1.50) %s\n", g_seconds[0] * 1000,
                    g_seconds[1] * 1000, ratio, ratio <= 1.5 ? "ok" : "TOO SLOW");
        return ratio <= 1.5 ? 0 : 2;
    }
    return 0;
}
