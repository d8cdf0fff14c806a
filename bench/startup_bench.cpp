// Start-up from Main to the ready message, offscreen, on the demo bases and on a large generated
// base. Start-up must not grow with the bases: the large base may take at most 1.5 times as long.
// Also the whole process, from its start to the main window shown (this benchmark started again
// as a child that starts the program as main does), against a bare Qt process showing an empty
// main window of the same kind: the loading of the libraries and of Qt is on both sides.
//   startup_bench [--demo=<data folder>] [benchmark options]
#include "app/windows.h"
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/ui/mdimain.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "gen/largebases.h"
#include "gen/medians.h"
#include "platform/settings/settings.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

QString g_demoFolder;  // the demo data folder (with DB/)
QString g_demoCopy;    // copies the runs work on
QString g_largeFolder; // generated data folder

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

void runStart(benchmark::State& state, const QString& folder)
{
    ym::ui::ScriptedDialogs dialogs;
    Set_Second_Copy_Check([] { return false; });
    const QStringList args{QStringLiteral("/DIR:") + folder};
    for (auto _ : state) {
        const bool ok = Main(args);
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
}

void BM_StartDemo(benchmark::State& state)
{
    runStart(state, g_demoCopy);
}

void BM_StartLarge(benchmark::State& state)
{
    runStart(state, g_largeFolder);
}

BENCHMARK(BM_StartDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartLarge)->Unit(benchmark::kMillisecond);

QString g_settingsFile;

// Starts this benchmark again with the child's arguments and times it until it says "shown".
void runProcess(benchmark::State& state, const QStringList& childArgs)
{
    for (auto _ : state) {
        QProcess p;
        p.setProgram(QCoreApplication::applicationFilePath());
        p.setArguments(childArgs);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto t0 = std::chrono::steady_clock::now();
        p.start();
        bool shown = false;
        QByteArray out;
        while (!shown && p.waitForReadyRead(60000)) {
            out += p.readAllStandardOutput();
            shown = out.contains("shown");
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        p.waitForFinished(60000);
        if (!shown) {
            state.SkipWithError(("the child did not show its window: " + out.left(200)).constData());
            break;
        }
    }
}

void BM_ProcessDemo(benchmark::State& state)
{
    runProcess(state, {QStringLiteral("--child=program"), QStringLiteral("--settings=") + g_settingsFile,
                       QStringLiteral("--folder=") + g_demoCopy});
}

void BM_ProcessBare(benchmark::State& state)
{
    runProcess(state, {QStringLiteral("--child=bare")});
}

BENCHMARK(BM_ProcessDemo)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ProcessBare)->Unit(benchmark::kMillisecond)->UseManualTime();

// The child: the program started as main starts it (its boxes scripted, for nothing may wait on
// a user), or a bare main window with an MDI area; "shown" once the window is shown.
int child(int argc, char** argv, const QString& kind, const QString& settings, const QString& folder)
{
    QApplication app(argc, argv);
    if (kind == QLatin1String("bare")) {
        QMainWindow w;
        w.setCentralWidget(new QMdiArea);
        w.showMaximized();
        QApplication::processEvents();
        std::printf("shown\n");
        std::fflush(stdout);
        return 0;
    }
    ym::settings::setStoreFile(settings);
    Install_Russian_Texts();
    ym::ui::ScriptedDialogs dialogs;
    Set_Second_Copy_Check([] { return false; });
    Register_Program_Windows();
    if (!Main({QStringLiteral("/DIR:") + folder}))
        return 1;
    QApplication::processEvents();
    std::printf(Main_Form && Main_Form->isVisible() && dialogs.boxes().isEmpty() ? "shown\n" : "not shown\n");
    std::fflush(stdout);
    delete Main_Form;
    Main_Form = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QString kind, settings, folder;
        for (int i = 1; i < argc; ++i)
            for (auto [flag, value] : {std::pair{"--child=", &kind}, {"--settings=", &settings}, {"--folder=", &folder}})
                if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                    *value = QString::fromLocal8Bit(argv[i] + std::strlen(flag));
        if (!kind.isEmpty())
            return child(1, argv, kind, settings, folder);
    }
    QApplication app(argc, argv);
    // The program folder is the build folder, one above this benchmark.
    g_demoFolder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../YM_Bases")).absolutePath();
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--demo=", 7) == 0)
            g_demoFolder = QString::fromLocal8Bit(argv[i] + 7);
    ym::bench::initializeRepeated(argc, argv);

    QTemporaryDir work;
    g_settingsFile = work.filePath(QStringLiteral("settings.conf"));
    ym::settings::setStoreFile(g_settingsFile);
    g_demoCopy = work.filePath(QStringLiteral("demo"));
    g_largeFolder = work.filePath(QStringLiteral("large"));
    if (!QFileInfo(g_demoFolder + QStringLiteral("/DB/db101.mdb")).isFile() ||
        !copyTree(g_demoFolder + QStringLiteral("/DB"), g_demoCopy + QStringLiteral("/DB"))) {
        std::fprintf(stderr, "No demo bases in %s (build the target demo-bases first)\n", qPrintable(g_demoFolder));
        return 1;
    }
    ym::bench::writeLargeBases(g_largeFolder + QStringLiteral("/DB"), ym::bench::LargeBaseSizes{});

    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nmedians: the whole process to the main window shown, the program on the demo bases against a "
                "bare Qt main window:\n");
    reporter.ratio("BM_ProcessDemo", "BM_ProcessBare", 0);
    // Judged by the medians: the last repetition alone read a busy moment as too slow.
    return reporter.ratio("BM_StartLarge", "BM_StartDemo", 1.5) ? 0 : 2;
}
