// Writes large costing, product and recipe bases for the benchmarks:
// makebigbases FOLDER [products outlets dishes menu-rows]
#include "gen/largebases.h"
#include "platform/values/values.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Turns the command line into the sizes for writeLargeBases, which does all the writing, then
// prints the three file paths it returns and the seconds taken. With a folder alone the default
// sizes hold. Bad arguments end with code 2 before anything is written, a VbError with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || (args.size() != 1 && args.size() != 5)) {
        std::fprintf(stderr, "usage: makebigbases FOLDER [products outlets dishes menu-rows]\n");
        return 2;
    }
    ym::bench::LargeBaseSizes sizes;
    if (args.size() == 5) {
        bool ok[4];
        sizes = {args[1].toInt(&ok[0]), args[2].toInt(&ok[1]), args[3].toInt(&ok[2]), args[4].toInt(&ok[3])};
        // toInt gives 0 and clears its flag for text that is no number, so the flags are tested as
        // well as the ranges. A menuRows of 0 passes.
        if (!(ok[0] && ok[1] && ok[2] && ok[3]) || sizes.products < 1 || sizes.outlets < 1
            || sizes.dishes < 1 || sizes.menuRows < 0) {
            std::fprintf(stderr, "makebigbases: the sizes must be whole numbers above 0\n");
            return 2;
        }
    }
    QElapsedTimer timer;
    timer.start();
    try {
        const auto files = ym::bench::writeLargeBases(args[0], sizes);
        std::printf("%s\n%s\n%s\n%.1f s\n", qPrintable(files.calc), qPrintable(files.prod),
                    qPrintable(files.bl), double(timer.elapsed()) / 1000);
    } catch (const ym::VbError& e) {
        std::fprintf(stderr, "makebigbases: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
