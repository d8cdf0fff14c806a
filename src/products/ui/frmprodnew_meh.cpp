// The losses grid of the product window: the shown product's standard value, processing variants
// or months, edited in place, with its popup and keys.
#include "products/ui/frmprodnew.h"

#include "core/errbox.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"
#include "products/ui/grideditor.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

using ym::ui::Grid;

namespace {
// Keeps the losses grid and m_meh in step with what is stored for m_shown. Show_Meh refills both
// from the store; grid rows count from 1, so row 3 is m_meh.rows[2]. An edit passes through
// sgrMeh_StartEdit, which opens the editor or cancels, and sgrMeh_AfterEdit, which checks the text
// and stores it. The popup and the Delete key end in the same commands, which store first and then
// redraw.
enum Meh_Item { mehAdd = 1, mehDel, mehDef };
}

// The mode is read together with the rows because Meh_Show formats each value by it, and
// sgrMeh_AfterEdit later reads typed text by the same m_yield.
void frmProdNew::Show_Meh()
{
    m_yield = Meh_Yield_Mode();
    m_meh = Meh_Read();
    sgrMeh->clear();
    for (const Meh_Row& r : m_meh.rows) {
        const int row = sgrMeh->addRow();
        sgrMeh->setCell(row, "nam01", r.name);
        sgrMeh->setCell(row, "pot01", Meh_Show(r.value, m_yield));
    }
}

void frmProdNew::chkSez_Click()
{
    guarded("chkSez_Click", [&] {
        if (Prod_Set_Seasonal(m_shown, chkSez->isChecked()))
            Show_Meh();
    });
}

// The storing is done by the global function of the same name; the leading :: is needed, as a
// plain call would find this member. Focus returns to the grid whether or not a row was added.
void frmProdNew::Meh_Obr_Add()
{
    if (::Meh_Obr_Add(m_shown))
        Show_Meh();
    sgrMeh->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Del_Meh_Obr()
{
    if (::Del_Meh_Obr(m_shown, sgrMeh->selectedRow()))
        Show_Meh();
    sgrMeh->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Def_Meh_Obr()
{
    ::Def_Meh_Obr(m_shown, sgrMeh->selectedRow());
    sgrMeh->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::cPMeh_Click(int item)
{
    guarded("cPMeh_Click", [&] {
        switch (item) {
        case mehAdd: Meh_Obr_Add(); break;
        case mehDel: Del_Meh_Obr(); break;
        case mehDef: Def_Meh_Obr(); break;
        default:
            ym::ui::MsgBox(QStringLiteral("Для данной функции нет ассоциаций"), ym::ui::vbOKOnly);
            sgrMeh->setFocus(Qt::OtherFocusReason);
            break;
        }
    });
}

void frmProdNew::sgrMeh_Popup(const QPoint& pos)
{
    guarded("sgrMeh_MouseUp", [&] {
        if (chkSez->isChecked() || !m_shown.valid())
            return; // a seasonal product has no variants
        // Deleting and choosing a default apply to a list of variants; for the other shapes just
        // adding stays enabled.
        const bool variants = m_meh.shape == Meh_Shape::Variants;
        cPMeh->setEnabled(mehDel, variants);
        cPMeh->setEnabled(mehDef, variants);
        cPMeh->showAt(pos);
    });
}

void frmProdNew::sgrMeh_KeyUp(QKeyEvent* e)
{
    // While a cell is edited, Delete and Backspace belong to the text box, so they must not remove
    // the row.
    guarded("sgrMeh_KeyUp", [&] {
        if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && !chkSez->isChecked() &&
            !sgrMeh->editing())
            Del_Meh_Obr();
    });
}

// Gives a filled grid without a selection its first cell, so that key commands have a row to act
// on. The price and mark-up grids use it too. An error here is dropped, as merely gaining focus
// should not raise a message.
void frmProdNew::grid_GotFocus(Grid* g)
{
    try {
        if (g->rows() > 0 && g->selectedRow() == 0)
            g->setSelected(1, 1);
    } catch (const ym::VbError&) {
    }
}

void frmProdNew::sgrMeh_StartEdit(int row, int col, bool* cancel)
{
    guarded("sgrMeh_StartEdit", [&] {
        // Month names and the standard row's name are fixed.
        if (!m_shown.valid() || (col == 1 && m_meh.shape != Meh_Shape::Variants)) {
            *cancel = true;
            return;
        }
        m_edMeh->open(row, col, sgrMeh->cellText(row, col));
    });
}

void frmProdNew::sgrMeh_AfterEdit(int row, int col)
{
    guarded("sgrMeh_AfterEdit", [&] {
        if (row < 1 || row > m_meh.rows.size())
            return;
        const QString text = txtEdit2->text();
        if (col == 1) {
            if (text.isEmpty()) { // the variant goes, and the later ones move up
                if (Meh_Store_Name(m_shown, row, text))
                    Show_Meh();
                return;
            }
            sgrMeh->setCell(row, col, text);
            Meh_Store_Name(m_shown, row, text);
            // The grid is not re-read on this path, so the copy in m_meh has to follow the cell by
            // hand.
            m_meh.rows[row - 1].name = text;
            return;
        }
        // An empty result means the text was refused. A good one is a share already converted from
        // the shown form, so the cell keeps the typed text while the store and m_meh get the
        // share.
        const std::optional<double> share = Meh_Typed(text, m_yield);
        if (!share) { // refused: the grid shows what is stored
            Show_Meh();
            return;
        }
        sgrMeh->setCell(row, col, text);
        Meh_Store_Value(m_shown, row, *share);
        m_meh.rows[row - 1].value = *share;
    });
}
