// The README's pictures of the first day and the documents behind them: the program started on
// copies of the demo bases, the day walked up to a composed menu with its portions, the main
// window shot with the menu window in it (menu.png), and then every document of the day written
// into the folder given, under fixed names (cards-1.xlsx per menu's book of cards, menu-1.xlsx per
// menu, statement.xlsx, naryad.xlsx, period.xlsx, prices.xlsx). Run on a display
// (tools/screenshots.sh starts one); exits 1 on failure.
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

namespace {

// The workbooks a step showed, copied as name.xlsx (one) or name-1.xlsx, name-2.xlsx, ...
void keep(const QString& folder, const QString& name, const QStringList& books)
{
    if (books.isEmpty())
        throw day::Walk_Error(("no workbook for " + name).toStdString());
    for (int i = 0; i < books.size(); ++i) {
        const QString to = folder + u'/' + name + (books.size() > 1 ? QStringLiteral("-%1").arg(i + 1) : QString()) +
                           QStringLiteral(".xlsx");
        QFile::remove(to);
        if (!QFile::copy(books[i], to))
            throw day::Walk_Error((to + " not written").toStdString());
    }
}

} // namespace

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
        walk.frame().Sub_Window_Of(QStringLiteral("Menu"))->showNormal();

        // The documents, in the day's order; the period needs the day stored.
        walk.saveAll();
        keep(folder, QStringLiteral("cards"), walk.cards());
        keep(folder, QStringLiteral("menu"), walk.menuDocument());
        keep(folder, QStringLiteral("statement"), walk.statement());
        keep(folder, QStringLiteral("naryad"), walk.purchaseOrder());
        keep(folder, QStringLiteral("period"), walk.period());
        keep(folder, QStringLiteral("prices"), walk.priceStatement());
        for (const auto& s : walk.strays())
            std::fprintf(stderr, "unexpected box in %s: %s\n", qPrintable(s.step), qPrintable(s.text));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "day_shots: %s\n", e.what());
        return 1;
    }
    return 0;
}
