/*
 * Sets up and tears down the surroundings of the document benchmarks, times them, and builds
 * compositions for them. Doc_World points global paths, settings and the shell opener at a
 * temporary folder, and its destructor hands the hooks back. Since those are globals, two of these
 * objects should not be alive at once.
 */
#include "gen/docworld.h"

#include "gen/lxw.h"

#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/startup.h"
#include "platform/excel/excel.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>

namespace ym::bench {

Doc_World::Doc_World()
{
    Path_Bases = m_root.path();
    Path_Shablon = QStringLiteral("Шаблоны");
    QDir(m_root.path()).mkpath(Path_Shablon);
    for (const char* t : {"calc.xltx", "menucalc.xltx", "svod_calc.xltx", "naryad.xltx"})
        QFile::copy(QStringLiteral(YM_DATA_DIR) + QStringLiteral("/Шаблоны/") + QString::fromLatin1(t),
                    m_root.filePath(Path_Shablon + u'/' + QString::fromLatin1(t)));
    // The store is redirected before the settings are loaded, so that loading works on the run's
    // own file.
    ym::settings::setStoreFile(m_root.filePath(QStringLiteral("settings.conf")));
    Load_Menu_Template_Settings();
    ym::shell::setOpener([](const QString&) { return true; });
}

Doc_World::~Doc_World()
{
    // The application goes first, while the output folder and the hooks it ran with are still in
    // place. The temporary folder itself is removed after this body, when m_root is destroyed.
    Excel_App.reset();
    ym::shell::setOpener({});
    ym::excel::setOutputFolder({});
    ym::settings::setStoreFile(QString());
}

void Doc_World::run(benchmark::State& state, const std::function<void()>& document)
{
    for (auto _ : state) {
        // The counter is a member and is not set back between calls, so a second benchmark in the
        // same world goes on with out8 after out7 and meets no earlier folder.
        const QString out = m_root.filePath(QStringLiteral("out%1").arg(++m_runs));
        ym::excel::setOutputFolder(out);
        document();
        state.PauseTiming();
        Excel_App.reset();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
}

void Run_Lxw(benchmark::State& state, const std::function<void()>& write)
{
    // Skipping has to return before the loop, because the pointers write would call may be null.
    if (!lxw().ok) {
        state.SkipWithError("libxlsxwriter not found");
        return;
    }
    for (auto _ : state)
        write();
}

Composition Doc_Composition(int menus, int dishes, int products, int codes)
{
    Composition comp;
    comp.Menu_List.ReDim(2, menus);
    comp.Menu_Rations.ReDim(menus);
    comp.Menu_Sostav.ReDim(menus * dishes);
    int id = 0;
    for (int m = 1; m <= menus; ++m) {
        comp.Menu_List(1, m) = QStringLiteral("Меню %1").arg(m);
        comp.Menu_List(2, m) = QString::number(m);
        for (int i = 1; i <= dishes; ++i) {
            const int d = ++id;
            clsProds& dish = *comp.Menu_Rations(m).colBludo()->Add()->clsProds();
            dish.ID(QString::number(d));
            dish.FullName(QStringLiteral("Блюдо № %1 с длинным названием").arg(d));
            dish.out(QStringLiteral("250/50"));
            dish.SV(12.5);
            dish.ID_Price(QString::number(100 + d));
            dish.Num_Norm(QStringLiteral("10"));
            for (int p = 1; p <= products; ++p) {
                clsProds& l = *comp.Menu_Sostav(d).Add()->clsProds();
                // Gives codes from 1 to codes, which must not be zero. With 300 codes, dish 1
                // starts at 9 and dish 43 at 302 % 300 + 1 = 3, so dishes share products, while
                // lines within a dish differ as long as products does not exceed codes.
                l.Kod(QString::number((d * 7 + p) % codes + 1));
                l.FullName(QStringLiteral("Продукт %1").arg(l.KodText()));
                l.ShortName(l.FullName());
                l.Brutto(10.0 * p + d % 7);
                l.Netto(8.0 * p + d % 5);
                // Reads back the gross weight just set: dish 1, product 1 has 10 + 1 = 11 g and
                // costs 0.4125.
                l.En(l.Brutto() * 0.0375);
                l.NameND(dish.FullName());
                l.out(dish.out());
                l.ID(QStringLiteral("Сборник %1").arg(d % 5 + 1));
                l.Num_Norm(QString::number(d));
                l.Num_In_Base(QStringLiteral("1"));
                l.ID_Prod(QStringLiteral("15.03.2026 10:00:00"));
                l.ID_Price(QStringLiteral("0:00:00"));
            }
        }
    }
    return comp;
}

} // namespace ym::bench
