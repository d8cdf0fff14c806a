#pragma once
// The product window "Продукты": the product list of the product base in use with type-ahead,
// the two names of the chosen product, adding and deleting products, moving through them, the
// switch to another product base, and the chosen product's price rows, mark-up rules per outlet
// and losses by mechanical processing. The current product is the current record of the product
// base's connection; the list's selected entry is always the product shown.
#include "core/dopbases.h"
#include "products/catalogue.h"
#include "products/losses.h"
#include "products/pricerows.h"
#include "products/rules.h"

#include <QPointer>
#include <functional>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Grid_Editor;
class cboProd;

namespace ym::ui {
class Grid;
class Popup;
}

class frmProdNew : public QWidget {
    Q_OBJECT
public:
    explicit frmProdNew(QWidget* parent = nullptr);
    ~frmProdNew() override;

    // Popups, grid columns, the list, the first product.
    void Form_Load();
    // Shows the current product in the name boxes, the seasonal box and the grids, and selects
    // its list entry.
    void Show_Act_Prod();
    // The enabling of the navigation, save and delete commands from the current position.
    void Button();
    // Refills the list from the products table; the first product becomes current.
    void LoadProds();
    // The shown product's code from lblCodeActProd; -1 when it holds no number.
    int Show_Kod_Act_Prod() const;
    // Enables or disables the three grids and the seasonal box together.
    void sgr_Enabed(bool enabled);
    // The grids' columns with their stored widths.
    void Form_SGR();
    // Selects the text of the focused text box.
    void select_All_Str();

    // Commands (buttons, popup items, keys).
    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdUpdate_Click();
    void Navigate(Prod_Step step);
    // Opens the product picker beside the hidden "..." button.
    void cmdSpis_Click();

    // The losses grid.
    void Show_Meh();
    void Meh_Obr_Add();
    void Del_Meh_Obr();
    void Def_Meh_Obr();

    // The price and mark-up grids of the shown product.
    void Show_Price(qint32 lngKod);
    // Writes the price grid's row back to the price table.
    void Rec_Postav(int row);
    void Price_Add();
    void Price_Del();
    void Show_Nac(qint32 lngKod);
    void Nac_Add();
    // Deletes the rule of the selected row, asking first when ask is set.
    void Nac_Del(bool ask = false);

    // Called by the frame each time the window becomes the active child: a product base switched
    // elsewhere is shown from its first product.
    Q_INVOKABLE void Form_Activate();

    QSize sizeHint() const override;

    // Controls, by the names their objectName carries.
    QPushButton *cmdAdd, *cmdDel, *cmdSpis, *cmdFirst, *cmdBack, *cmdForw, *cmdEnd, *cmdUpdate;
    QListWidget* lProds;
    QLabel* lFind;
    QLabel *lblFN, *lblSN;
    QLineEdit *txtFN, *txtSN;
    QLabel* lblCodeActProd;
    QLabel *lblPrice, *lblNac, *lblMeh;
    QCheckBox* chkSez;
    ym::ui::Grid *sgrPrice, *sgrNac, *sgrMeh;
    QLineEdit *txtEdit2, *txtEdit, *txtEditPrice;
    QComboBox *cboEdit, *cboEDI, *cboPostav;
    ym::ui::Popup *cPMe, *cPMeh, *cPNac, *cPPrice;

    // The picker while it is open.
    cboProd* Picker() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Resize();
    void Load_Menu_Form();
    void Load_Menu_Meh();
    void Load_Menu_Nac();
    void Load_Menu_Price();
    void Connect_Price_Grids();
    void Price_Row_Show(int row);
    void sgrPrice_StartEdit(int row, int col, bool* cancel);
    void sgrPrice_AfterEdit(int row, int col);
    void sgrPrice_Popup(const QPoint& pos);
    void sgrNac_StartEdit(int row, int col, bool* cancel);
    void sgrNac_AfterEdit(int row, int col);
    void sgrNac_Popup(const QPoint& pos);
    void Popup_Style(ym::ui::Popup* p) const;
    void lProds_Click(int row);
    void lProds_Popup(const QPoint& pos);
    // Another base is in use: the window shows what it holds.
    void Bases_Switched(Dop_Kind kind);
    void lProds_KeyUp(QKeyEvent* e);
    bool lProds_KeyPress(QKeyEvent* e);
    bool Form_KeyDown(QKeyEvent* e);
    void cPMe_Click(int item);
    void Names_Leave(QLineEdit* box);
    // Stores both names of the shown product; left: the name box the focus left, if any.
    void Save_Names(QLineEdit* left);
    // Selects the first entry, which shows its product; an empty list shows the empty window.
    void Show_First();
    void Set_Save_Enabled(bool on);
    void Select_Entry(int row);
    void Show_Empty();

    void chkSez_Click();
    void sgrMeh_StartEdit(int row, int col, bool* cancel);
    void sgrMeh_AfterEdit(int row, int col);
    void sgrMeh_KeyUp(QKeyEvent* e);
    void sgrMeh_Popup(const QPoint& pos);
    void cPMeh_Click(int item);
    void grid_GotFocus(ym::ui::Grid* grid);
    void Save_Width(const QString& prefix, int col, int width);

    // Runs a handler; a failure is shown in the common error box and goes no further.
    void guarded(const char* procedure, const std::function<void()>& f);

    Prod_Key m_shown;           // the product the boxes and grids were filled for
    Bases_Watch m_bases;        // follows every switch of the product or costing base
    bool m_showing = false;     // the list's selection is being set by Show_Act_Prod
    bool m_yield = false;       // the losses grid shows yields
    Meh_Table m_meh;            // what the losses grid shows
    Grid_Editor *m_edMeh = nullptr, *m_edNac = nullptr, *m_edNacOutlet = nullptr, *m_edPrice = nullptr,
                *m_edPriceUnit = nullptr, *m_edPriceSupplier = nullptr;
    QVector<Price_Row> m_prices;        // the price grid's rows as stored, then as edited
    QVector<Price_Choice> m_choices;    // the items of the open unit or supplier list
    QVector<Nac_Rule> m_rules;          // the mark-up grid's rules
    QVector<Nac_Outlet> m_outlets;      // the items of the open outlet list
    double m_base = 0;                  // the mark-up grid's base price
    QPointer<cboProd> m_picker;
};

// Registers the window with the main window's command "base_prod" (F2).
void Register_frmProdNew();
