/*
 * Prepares the bases and menu names for the menu window tests and gives them short ways to open
 * the window, fill it, work its trees and buttons, and read the result. add() goes straight to the
 * composition, while click() and choose() go through the window. keys() reads the tree and lines()
 * the composition.
 */
#include "menu_fixture.h"

#include "core/globals.h"
#include "core/startup.h"
#include "costing/addbludo.h"
#include "menu/ui/frmmenu.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace menutest {

void MenuWindow::SetUp()
{
    PricesBases::SetUp();
    Load_Menu_Names();
}

void MenuWindow::TearDown()
{
    Menu_Names.clear();
    PricesBases::TearDown();
}

void MenuWindow::makeBases()
{
    copyDemoBases();
    const QString dop = baseDir() + QStringLiteral("/") + Path_DopBB;
    QDir().mkpath(dop);
    // QFile::copy creates no folders and does not overwrite, so the folder is made first and must
    // not hold the file yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(YM_DATA_DIR) + QStringLiteral("/DB/dop_bb/school_2026.mdb"),
                            dop + QStringLiteral("/school_2026.mdb")));
}

std::unique_ptr<frmMenu> MenuWindow::open()
{
    auto f = std::make_unique<frmMenu>();
    f->Form_Load();
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
}

void MenuWindow::add(frmMenu& f, const QString& dish, const QString& table, int menu, double markup)
{
    QString yield = QStringLiteral("0");
    // The dish goes in past the window's own controls, so the three calls after it bring the
    // window up to date.
    Add_Bludo_To_Menu(Program_Composition(), dish, table, yield, menu, 1, true, markup, 0);
    f.Composition_Changed();
    f.Generate_Tree_Menu();
    f.Button();
}

QStringList MenuWindow::keys(const ym::ui::Tree* tree, const QString& kind)
{
    QStringList out;
    for (int i = 1; i <= tree->nodeCount(); ++i) {
        const QString k = ym::ui::Tree::key(tree->node(i));
        if (kind.isEmpty() || k.startsWith(kind))
            out << k;
    }
    return out;
}

void MenuWindow::select(ym::ui::Tree* tree, const QString& key)
{
    ym::ui::Tree::Node n = tree->node(key);
    ASSERT_NE(n, nullptr) << key.toStdString();
    tree->select(n);
}

void MenuWindow::click(frmMenu& f, const char* button)
{
    auto* b = f.findChild<QAbstractButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

void MenuWindow::choose(frmMenu& f, const QString& key)
{
    select(f.trvBl, key);
    // The click handler is called by hand after the selection, so that the node's children get
    // listed.
    f.trvBl_NodeClick();
}

void MenuWindow::chooseDish(frmMenu& f, const QString& collection, const QString& name)
{
    choose(f, collection);
    ym::ui::Tree::Node c = f.trvBl->node(collection);
    for (int i = 1; i <= ym::ui::Tree::childCount(c); ++i) {
        ym::ui::Tree::Node d = ym::ui::Tree::child(c, i);
        // The spaces and bracket end the name, so "Омлет" would not match "Омлет натуральный
        // [".
        if (ym::ui::Tree::text(d).startsWith(name + QStringLiteral("     ["))) {
            choose(f, ym::ui::Tree::key(d));
            return;
        }
    }
    ADD_FAILURE() << "no dish " << name.toStdString();
}

QStringList MenuWindow::lines(int menu)
{
    QStringList out;
    const auto list = Menu_Rations(menu).colBludo();
    for (int j = 1; j <= list->Count(); ++j) {
        const auto d = list->Item(j)->clsProds();
        // An empty number leaves a space at the end, as in "1 Омлет натуральный 0 "; with markup
        // 20 and number 5 the line reads "2 Чай с сахаром 20 5".
        out << d->ID() + ' ' + d->FullName() + ' ' + ym::numberText(d->SV()) + ' ' + d->Num_Norm();
    }
    return out;
}

} // namespace menutest
