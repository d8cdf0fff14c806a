#pragma once
// The menu window on copies of the demo bases (costing, products, recipes and the school
// recipe base in the additional folder), its kinds "Завтрак", "Обед", "Ужин" loaded, the clock
// at 15.03.2026.
#include "support/prices_bases.h"
#include "support/print.h"

#include "platform/ui/tree.h"

#include <QString>
#include <QStringList>
#include <memory>

class frmMenu;

namespace menutest {

class MenuWindow : public ym::test::PricesBases {
protected:
    void SetUp() override;
    void TearDown() override;
    void makeBases() override;

    // Makes, loads and shows the window.
    std::unique_ptr<frmMenu> open();
    // Puts a dish of a recipe table into a menu, as the insertion does for the window, with
    // the given mark-up; then rebuilds the tree and sets the outlet box.
    void add(frmMenu& f, const QString& dish, const QString& table, int menu, double markup = 0);
    // Keys of the composed-menu tree in the order added; those of one kind with kind.
    static QStringList keys(const ym::ui::Tree* tree, const QString& kind = QString());
    // Selects a node by key and clicks a button of the window.
    static void select(ym::ui::Tree* tree, const QString& key);
    static void click(frmMenu& f, const char* button);
    // Each dish line of menu as "ID name mark-up portions".
    static QStringList lines(int menu);
    // Selects a recipe-tree node as the user does (its dishes or product lines load); a dish is
    // named by its collection's key and its name.
    static void choose(frmMenu& f, const QString& key);
    static void chooseDish(frmMenu& f, const QString& collection, const QString& name);
};

} // namespace menutest
