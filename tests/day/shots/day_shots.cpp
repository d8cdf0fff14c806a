// The README's pictures of the first day: the program started on copies of the demo bases, the
// day walked up to a composed menu with its portions, the main window shot with the menu window
// in it (menu.png), and the costing cards of the composed menu saved as card.xlsx, all into the
// folder given. Run on a display (tools/screenshots.sh starts one); exits 1 on failure.
#include "day/walk/daywalk.h"

#include "core/ui/mdimain.h"
#include "menu/ui/frmmenu.h"
#include "platform/ui/tree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: day_shots FOLDER\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    try {
        day::World world(QStringLiteral(YM_DATA_DIR "/DB"));
        world.addNewProductRecipe(QStringLiteral("bl_garn"));
        day::Walk walk(world, day::Demo_Plan());
        walk.start();
        walk.products();
        frmMenu& menu = walk.openMenu();
        walk.addDishes();
        walk.setPortions();
        // The window over the whole frame, its composed menu open down to the product lines of
        // the first dish.
        walk.frame().Sub_Window_Of(QStringLiteral("Menu"))->showMaximized();
        for (const char* key : {"mmn0001", "mmn0002", "mmn0003", "smn00020001"})
            if (ym::ui::Tree::Node n = menu.trvMenu->node(QString::fromLatin1(key)))
                ym::ui::Tree::setExpanded(n, true);
        if (ym::ui::Tree::Node n = menu.trvMenu->node(QStringLiteral("mmn0002")))
            menu.trvMenu->select(n);
        QTest::qWait(1500); // the window manager frames and paints the window
        const QPixmap shot = walk.frame().screen()->grabWindow(0);
        if (!shot.save(folder + QStringLiteral("/menu.png")))
            throw day::Walk_Error("menu.png not written");
        const QStringList cards = walk.cards();
        if (cards.isEmpty())
            throw day::Walk_Error("no costing card was written");
        QFile::remove(folder + QStringLiteral("/card.xlsx"));
        // The lunch's book of cards.
        if (!QFile::copy(cards.value(1, cards.first()), folder + QStringLiteral("/card.xlsx")))
            throw day::Walk_Error("card.xlsx not written");
        for (const auto& s : walk.strays())
            std::fprintf(stderr, "unexpected box in %s: %s\n", qPrintable(s.step), qPrintable(s.text));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "day_shots: %s\n", e.what());
        return 1;
    }
    return 0;
}
