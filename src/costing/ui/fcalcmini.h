#pragma once
// The preliminary costing of one dish: the user picks an outlet, types a yield (or leaves it
// empty for the recipe's own) and double-clicks a dish in the tree of recipe collections; the
// grid lists the dish's raw materials with the norm, price and sum for 100 dishes, then the
// total, the sale price of one dish, the price with VAT and the yield. The dish is costed into
// a composition of this window's own, so the menu window's composition is never touched.
#include "core/dopbases.h"
#include "prices/prices.h"
#include "model/composition.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace ym::ui {
class Grid;
class Tree;
}

class fCalcMini : public QWidget {
    Q_OBJECT
public:
    explicit fCalcMini(QWidget* parent = nullptr);

    // Fills the tree and the dishes of the first collection, sets up the grid, lists the outlets.
    void Form_Load();
    // Lays the controls out for the window's size.
    void Form_Resize();
    // Builds the grid's columns from the stored layout and restores its order and sort column.
    void Form_SGR_Calc();
    // Costs the dish of the selected tree node (nothing for any other node).
    void tvBases_DblClick();
    // Fills the grid from the costed dish.
    void Show_Calc();

    // The composition the window costs into.
    Composition& Calc_Composition() { return m_composition; }

    QLabel* lblReal;
    QComboBox* cboReal;
    QLabel* lblBl;
    ym::ui::Tree* tvBases;
    QLabel* lOut;
    QLineEdit* tOut;
    ym::ui::Grid* sCalc;

    // The designed size, 10155 x 6765 twips.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the grid shows besides the composition, read from the settings.
    struct View {
        double factor = 1;   // "dKoefPrice", rounded to a whole number
        double unitKoef = 0; // the unit the price column is recalculated into, 0 for none
        Costing_Units units; // what the norm and price columns count in
        QString total, sale, vatCaption, yield;
        double vat = 0;
    };
    void showUnits(const Costing_Units& units);
    void tvBases_NodeClick(const QString& key);
    void costSelected();
    static View readView();
    void fill(const View& view);

    Composition m_composition;
    // Another base: its outlets and collections are shown, a costing of the old ones cleared.
    Bases_Watch m_bases;
};

// Registers the window with the main window's command "mnuCalcMini".
void Register_fCalcMini();
