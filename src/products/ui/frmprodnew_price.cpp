// The price rows and the outlet mark-up rules of the product window's shown product: both grids
// are edited in place and every change is written at once; the mark-up grid prices its rules on
// the price row selected in the price grid.
#include "products/ui/frmprodnew.h"

#include "core/ui/gridlayout.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"
#include "products/numbers.h"
#include "products/ui/grideditor.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

using ym::ui::Grid;
using ym::ui::Popup;

namespace {

// Links the two grids to their stored rows through m_prices and m_rules, whose index is the grid
// row less one. Show_Price fills the price grid and selects its first row; that selection signal
// runs Show_Nac, which takes the row's supplier, finds the base price and prices the rules on it.
// Starting an edit opens the editor that suits the column, and confirming it checks the input,
// writes the row and redraws. A refused entry is replaced by re-reading what is stored, so the
// vectors must be updated before any write.
enum Price_Item { priceAdd = 1, priceDel };
// Popup items count from 1 in the order Load_Menu_Nac adds them, so both must change together.
enum Nac_Item { nacAdd = 1, nacDel };

// Fills a drop-down list and chooses the item with the id (none when no item has it).
template <class Items>
void fill(QComboBox* box, const Items& items, qint32 id)
{
    box->clear();
    // With no match the box is left without a selection, which the AfterEdit handlers read as
    // "nothing chosen". If two items share the id, the later one wins.
    int chosen = -1;
    for (int i = 0; i < items.size(); ++i) {
        box->addItem(items[i].text());
        if (items[i].id == id)
            chosen = i;
    }
    box->setCurrentIndex(chosen);
}

// What a list item shows: choices and outlets name themselves differently.
struct Item {
    qint32 id;
    QString label;
    QString text() const { return label; }
};

// Keeps the order of the source, so an index in the drop-down list is also an index into m_choices
// or m_outlets; sorting here would make the AfterEdit handlers store the wrong id.
template <class T, class Text>
QVector<Item> items(const QVector<T>& from, Text text)
{
    QVector<Item> out;
    for (const T& t : from)
        out.append({t.id, text(t)});
    return out;
}

} // namespace

// The grids and popups must exist before this runs, and it must run once for a window: a second
// call would connect everything again and each handler would act twice. The editors are looked up
// when a signal arrives, not here.
void frmProdNew::Connect_Price_Grids()
{
    for (Grid* g : {sgrPrice, sgrNac}) {
        g->setColumnsMovable(true);
        connect(g, &Grid::columnOrderChanged, this, [this, g] { guarded("ColumnOrderChange", [&] { Save_Grid_Col_Order(g); }); });
        connect(g, &Grid::gotFocus, this, [this, g] { grid_GotFocus(g); });
    }
    connect(sgrPrice, &Grid::editRequested, this, &frmProdNew::sgrPrice_StartEdit);
    connect(sgrPrice, &Grid::editConfirmed, this, &frmProdNew::sgrPrice_AfterEdit);
    // The signal does not tell which editor was open, so all three are hidden.
    connect(sgrPrice, &Grid::editEnded, this, [this] {
        m_edPrice->hide();
        m_edPriceUnit->hide();
        m_edPriceSupplier->hide();
    });
    // A different price row means a different supplier and so possibly another base price; the
    // rules are therefore priced again on each change of selection.
    connect(sgrPrice, &Grid::selectionChanged, this,
            [this] { guarded("sgrPrice_SelectionChange", [&] { Show_Nac(Show_Kod_Act_Prod()); }); });
    connect(sgrPrice, &Grid::columnWidthChanged, this,
            [this](int col, int width) { Save_Width(QStringLiteral("col"), col, width); });
    // During an edit Insert and Delete belong to the editor's text, not to the rows.
    connect(sgrPrice, &Grid::keyUp, this, [this](QKeyEvent* e) {
        if (sgrPrice->editing())
            return;
        if (e->key() == Qt::Key_Insert)
            guarded("sgrPrice_KeyUp", [&] { Price_Add(); });
        else if (e->key() == Qt::Key_Delete)
            guarded("sgrPrice_KeyUp", [&] { Price_Del(); });
    });
    connect(cPPrice, &Popup::clicked, this, [this](int item) {
        guarded("cPPrice_Click", [&] {
            if (item == priceAdd)
                Price_Add();
            else if (item == priceDel)
                Price_Del();
            else
                ym::ui::MsgBox(QStringLiteral("Для данной функции нет ассоциаций"), ym::ui::vbOKOnly);
        });
    });
    ym::ui::onContextPopup(sgrPrice, [this](const QPoint& pos) { sgrPrice_Popup(pos); });

    connect(sgrNac, &Grid::editRequested, this, &frmProdNew::sgrNac_StartEdit);
    connect(sgrNac, &Grid::editConfirmed, this, &frmProdNew::sgrNac_AfterEdit);
    connect(sgrNac, &Grid::editEnded, this, [this] {
        m_edNac->hide();
        m_edNacOutlet->hide();
    });
    connect(sgrNac, &Grid::columnWidthChanged, this,
            [this](int col, int width) { Save_Width(QStringLiteral("ncl"), col, width); });
    // The keys delete without a question, as ask defaults to false; the popup command passes true.
    connect(sgrNac, &Grid::keyUp, this, [this](QKeyEvent* e) {
        if (!sgrNac->editing() && (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace))
            guarded("sgrNac_KeyUp", [&] { Nac_Del(); });
    });
    connect(cPNac, &Popup::clicked, this, [this](int item) {
        guarded("cPNac_Click", [&] {
            if (item == nacAdd)
                Nac_Add();
            else if (item == nacDel)
                Nac_Del(true);
            else
                ym::ui::MsgBox(QStringLiteral("Для данной функции нет ассоциаций"), ym::ui::vbOKOnly);
        });
    });
    ym::ui::onContextPopup(sgrNac, [this](const QPoint& pos) { sgrNac_Popup(pos); });
}

void frmProdNew::Load_Menu_Price()
{
    cPPrice->clear();
    cPPrice->setOwner(sgrPrice);
    // The order must match Price_Item: the click handler and the enabling in sgrPrice_Popup
    // address items by those numbers.
    cPPrice->addItem(QStringLiteral("&Добавить"), QStringLiteral("Добавление строки цены"));
    cPPrice->addItem(QStringLiteral("&Удалить"), QStringLiteral("Удаление строки цены"));
    Popup_Style(cPPrice);
}

void frmProdNew::Load_Menu_Nac()
{
    cPNac->clear();
    cPNac->setOwner(sgrNac);
    cPNac->addItem(QStringLiteral("&Добавить"));
    cPNac->addItem(QStringLiteral("&Удалить"));
    Popup_Style(cPNac);
}

// --- Price rows ---

void frmProdNew::Show_Price(qint32 lngKod)
{
    sgrPrice->clear();
    // The whole vector is loaded before the first row is drawn, because Price_Row_Show reads its
    // data from m_prices by row number.
    m_prices = Price_Rows(lngKod);
    for (int i = 0; i < m_prices.size(); ++i)
        Price_Row_Show(sgrPrice->addRow());
    // The selection handler takes the product from lblCodeActProd, not from lngKod, so the label
    // must already hold this product's code when the grid is filled.
    if (sgrPrice->rows() > 0)
        sgrPrice->setSelected(1, 1); // which redraws the mark-up grid
    else
        Show_Nac(lngKod); // rules priced on no row
}

// Draws grid row 1 from m_prices[0] and so on. There is no range check here, so the caller must
// pass a row that has its entry.
void frmProdNew::Price_Row_Show(int row)
{
    const Price_Row& r = m_prices[row - 1];
    sgrPrice->setCell(row, "pro01", Price_Supplier_Text(r));
    sgrPrice->setCell(row, "kol01", r.kol);
    sgrPrice->setCell(row, "prc01", r.price); // the value as stored: the column's format rounds its display only
    sgrPrice->setCell(row, "nac01", r.nac);
    sgrPrice->setCell(row, "dat01", r.date);
    sgrPrice->setCell(row, "kod01", r.supplier);
    sgrPrice->setCell(row, "idd01", r.id);
    sgrPrice->setCell(row, "edi01", Price_Unit_Text(r));
}

// Writes what m_prices holds, not the grid's cells, so an edit must be put into the vector first.
// After a refusal the grid is rebuilt, which also moves the selection to the first row.
void frmProdNew::Rec_Postav(int row)
{
    if (row < 1 || row > m_prices.size())
        return;
    if (!::Rec_Postav(m_prices[row - 1]))
        Show_Price(Show_Kod_Act_Prod()); // what is stored, not what was refused
}

void frmProdNew::Price_Add()
{
    if (!m_shown.valid())
        return;
    // A zero id means that no row was added, and the grid stays as it is.
    const qint32 id = ::Price_Add(m_shown.code);
    if (id == 0)
        return;
    // The new row's place is decided by the order in which Price_Rows returns the rows, so it is
    // looked up by id after the reload and its price cell is selected.
    Show_Price(m_shown.code);
    for (int i = 0; i < m_prices.size(); ++i)
        if (m_prices[i].id == id)
            sgrPrice->setSelected(i + 1, "prc01");
    sgrPrice->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Price_Del()
{
    const int row = sgrPrice->selectedRow();
    if (row < 1 || row > m_prices.size())
        return;
    const QString question = QStringLiteral("Удалить строку цены поставщика '") +
                             Price_Supplier_Text(m_prices[row - 1]) + QStringLiteral("' ?");
    if (ym::ui::MsgBox(question, ym::ui::vbQuestion | ym::ui::vbYesNo) != ym::ui::vbYes)
        return;
    // The id must be taken before Show_Price, which replaces m_prices and with it the meaning of
    // the row number.
    Price_Delete(m_prices[row - 1].id);
    Show_Price(Show_Kod_Act_Prod());
}

void frmProdNew::sgrPrice_Popup(const QPoint& pos)
{
    guarded("sgrPrice_MouseUp", [&] {
        if (!m_shown.valid())
            return;
        cPPrice->setEnabled(priceDel, sgrPrice->selectedRow() > 0);
        cPPrice->showAt(pos);
    });
}

void frmProdNew::sgrPrice_StartEdit(int row, int col, bool* cancel)
{
    guarded("sgrPrice_StartEdit", [&] {
        const QString key = sgrPrice->columnKey(col);
        // value() gives a default row when the number is out of range, where operator[] would not
        // be allowed; with row 0 the index is -1 and r is simply empty.
        const Price_Row& r = m_prices.value(row - 1);
        // Any text is taken as typed and checked on confirming, so that a refusal is said.
        if (key == QLatin1String("prc01") || key == QLatin1String("nac01") || key == QLatin1String("dat01")) {
            m_edPrice->open(row, col, sgrPrice->cellText(row, col));
        } else if (key == QLatin1String("edi01")) {
            // The list is read afresh at each opening and kept in m_choices, since
            // sgrPrice_AfterEdit receives just an index. Units and suppliers share that vector, so
            // it belongs to whichever list was opened last.
            const QVector<Price_Choice> units = Units_List();
            m_choices = units;
            fill(cboEDI, items(units, [](const Price_Choice& c) { return c.text; }), r.unit);
            m_edPriceUnit->open(row, col);
        } else if (key == QLatin1String("pro01")) {
            const QVector<Price_Choice> suppliers = Suppliers_List();
            m_choices = suppliers;
            fill(cboPostav, items(suppliers, [](const Price_Choice& c) { return c.text; }), r.supplier);
            m_edPriceSupplier->open(row, col);
        } else {
            *cancel = true;
        }
    });
}

void frmProdNew::sgrPrice_AfterEdit(int row, int col)
{
    guarded("sgrPrice_AfterEdit", [&] {
        if (row < 1 || row > m_prices.size())
            return;
        // A reference, so the edit lands in m_prices, where Rec_Postav picks it up. Show_Price
        // replaces the vector and leaves r dangling; that is why the refusal branches return at
        // once and r is not touched after Rec_Postav.
        Price_Row& r = m_prices[row - 1];
        const QString key = sgrPrice->columnKey(col);
        const QString text = txtEditPrice->text();
        if (key == QLatin1String("prc01") || key == QLatin1String("nac01")) {
            // The mark-up of a price row is checked with 0 as the second argument, that of an
            // outlet rule with -100, so the two checks are not interchangeable.
            const std::optional<double> v = key == QLatin1String("prc01") ? Price_Typed(text, Price_Title)
                                                                          : Nac_Typed(text, 0, Price_Title);
            if (!v) {
                Show_Price(m_shown.code);
                return;
            }
            (key == QLatin1String("prc01") ? r.price : r.nac) = *v;
            sgrPrice->setCell(row, col, text); // as typed until the product is shown again
        } else if (key == QLatin1String("dat01")) {
            // The outer optional tells a refusal from an accepted entry; the QVariant inside is
            // stored and shown as it comes.
            const std::optional<QVariant> d = Date_Typed(text, Price_Title);
            if (!d) {
                Show_Price(m_shown.code);
                return;
            }
            r.date = *d;
            sgrPrice->setCell(row, col, *d);
        } else if (key == QLatin1String("edi01") || key == QLatin1String("pro01")) {
            QComboBox* box = key == QLatin1String("edi01") ? cboEDI : cboPostav;
            const int i = box->currentIndex();
            // Index 2 in the box stands for m_choices[2]; an index of -1 arises when the row's id
            // was not in the list and the user picked nothing.
            if (i < 0 || i >= m_choices.size())
                return; // nothing chosen: nothing changes
            if (key == QLatin1String("edi01")) {
                // Id, name and known flag change together, so the row never pairs a new id with
                // the old name.
                r.unit = m_choices[i].id;
                r.unitName = m_choices[i].text;
                r.unitKnown = true;
            } else {
                r.supplier = m_choices[i].id;
                r.supplierName = m_choices[i].text;
                r.supplierKnown = true;
                // The supplier's code has a column of its own, which has to follow the name being
                // edited.
                sgrPrice->setCell(row, "kod01", r.supplier);
            }
            sgrPrice->setCell(row, col, box->currentText());
        } else {
            return;
        }
        Rec_Postav(row);
        // An edit need not change the selection, so the signal cannot be relied on here; yet a new
        // price or supplier may change the base price of the rules.
        Show_Nac(Show_Kod_Act_Prod());
    });
}

// --- Mark-up rules ---

void frmProdNew::Show_Nac(qint32 lngKod)
{
    // The base price first: it reads the price table on the connection the rules are read on.
    const int priceRow = sgrPrice->selectedRow();
    // With row 2 selected the supplier comes from m_prices[1]; with nothing selected, or a row
    // beyond the vector, it is 0.
    const qint32 supplier = priceRow >= 1 && priceRow <= m_prices.size() ? m_prices[priceRow - 1].supplier : 0;
    m_base = Nac_Base_Price(supplier, lngKod);
    // Clearing the grid loses the selection, so it is noted first and put back at the end.
    const int keepRow = sgrNac->selectedRow(), keepCol = sgrNac->selectedCol();
    // Just stored rules come back: a row added by Nac_Add whose outlet was not yet chosen
    // disappears at the next redraw.
    m_rules = Nac_Rules(lngKod);
    sgrNac->clear();
    for (const Nac_Rule& r : m_rules) {
        const int row = sgrNac->addRow();
        sgrNac->setCell(row, "nam01", r.outletName);
        sgrNac->setCell(row, "nac01", r.nac);
        const std::optional<double> price = Nac_Rule_Price(m_base, r.nac);
        sgrNac->setCell(row, "prc01", price ? QVariant(*price) : QVariant()); // no price without a base
    }
    // The old row number may be gone: after deleting row 3 of 3, two rows remain and 3 is not
    // selected again.
    if (keepRow > 0 && keepCol > 0 && keepRow <= sgrNac->rows())
        sgrNac->setSelected(keepRow, keepCol);
}

void frmProdNew::Nac_Add()
{
    if (!m_shown.valid())
        return;
    // Each outlet is meant to have one rule, so as many rows as outlets leaves none to add. Rows
    // still waiting for an outlet count as well.
    if (sgrNac->rows() >= Nac_Outlet_Count()) {
        ym::ui::MsgBox(QStringLiteral("Все точки реализации уже использованы"), ym::ui::vbOKOnly);
        return;
    }
    // The vector and the grid must grow together, or the edit handlers would reject the new row as
    // out of range.
    m_rules.append(Nac_Rule{}); // stored once its outlet is chosen
    const int row = sgrNac->addRow();
    sgrNac->setSelected(row, 1);
    sgrNac->setFocus(Qt::OtherFocusReason);
}

void frmProdNew::Nac_Del(bool ask)
{
    const int row = sgrNac->selectedRow();
    if (row < 1 || row > m_rules.size())
        return;
    const Nac_Rule rule = m_rules[row - 1];
    if (ask && ym::ui::MsgBox(QStringLiteral("Удалить правило реализации для '") + rule.outletName +
                                  QStringLiteral("' ?"),
                              ym::ui::vbQuestion | ym::ui::vbYesNo) != ym::ui::vbYes)
        return;
    // Must come before the redraw; Show_Nac then rebuilds m_rules, and the row numbers below the
    // deleted rule move up.
    Nac_Delete(rule);
    Show_Nac(Show_Kod_Act_Prod());
}

void frmProdNew::sgrNac_Popup(const QPoint& pos)
{
    guarded("sgrNac_MouseUp", [&] {
        if (!m_shown.valid())
            return;
        cPNac->setEnabled(nacDel, sgrNac->rows() > 0 && sgrNac->selectedRow() > 0);
        cPNac->showAt(pos);
    });
}

void frmProdNew::sgrNac_StartEdit(int row, int col, bool* cancel)
{
    guarded("sgrNac_StartEdit", [&] {
        const QString key = sgrNac->columnKey(col);
        if (!m_shown.valid() || row < 1 || row > m_rules.size()) {
            *cancel = true;
        } else if (key == QLatin1String("nam01")) {
            // The outlets without a rule of this product, then the row's own.
            m_outlets = Nac_Free_Outlets(m_shown.code);
            // Tested before the row's own outlet is added: when no other outlet is free, a list
            // holding just the present one would offer no choice.
            if (m_outlets.isEmpty()) {
                *cancel = true;
                return;
            }
            const Nac_Rule& r = m_rules[row - 1];
            // The own outlet has a rule and is therefore not among the free ones; without adding
            // it, fill could not preselect it.
            if (r.outlet > 0)
                m_outlets.append({r.outlet, r.outletName});
            fill(cboEdit, items(m_outlets, [](const Nac_Outlet& o) { return o.name; }), r.outlet);
            m_edNacOutlet->open(row, col);
        } else if (key == QLatin1String("nac01") || key == QLatin1String("prc01")) {
            // Mark-up and price share one text editor; sgrNac_AfterEdit tells them apart by the
            // column key.
            m_edNac->open(row, col, sgrNac->cellText(row, col));
        } else {
            *cancel = true;
        }
    });
}

void frmProdNew::sgrNac_AfterEdit(int row, int col)
{
    guarded("sgrNac_AfterEdit", [&] {
        if (row < 1 || row > m_rules.size())
            return;
        const Nac_Rule rule = m_rules[row - 1];
        const QString key = sgrNac->columnKey(col);
        const qint32 code = m_shown.code;
        if (key == QLatin1String("nam01")) {
            const int i = cboEdit->currentIndex();
            if (i < 0 || i >= m_outlets.size())
                return; // no outlet chosen: nothing stored
            sgrNac->setCell(row, col, cboEdit->currentText());
            // Receives the rule as it was before the edit along with the new outlet's id, so the
            // old rule can be told from the new choice. The redraw then shows the stored result.
            Nac_Set_Outlet(code, rule, m_outlets[i].id);
            Show_Nac(code);
            return;
        }
        const QString text = txtEdit->text();
        sgrNac->setCell(row, col, text);
        // A mark-up needs an outlet to belong to, so a rule with a negative one stops here before
        // anything is stored.
        if (rule.outlet < 0) {
            ym::ui::MsgBox(QStringLiteral("Ошибка определения точки реализации"), ym::ui::vbOKOnly);
            return;
        }
        std::optional<double> nac;
        if (key == QLatin1String("prc01")) {
            // A wanted price becomes the mark-up that gives it on the base price.
            const qint32 supplier = sgrPrice->selectedRow() > 0 ? m_prices.value(sgrPrice->selectedRow() - 1).supplier : 0;
            // The base price is read again instead of using the value from the last redraw, with
            // supplier 0 when no price row is selected.
            m_base = Nac_Base_Price(supplier, code);
            // A blank text skips Price_Typed, so it leads to no stored change, and the redraw
            // brings the old price back.
            const std::optional<double> wanted =
                text.trimmed().isEmpty() ? std::nullopt : Price_Typed(text, Nac_Title);
            // Three steps must succeed: a valid price, a mark-up derivable from the base, and that
            // mark-up passing the same check as a typed one. If one fails, nac stays empty and the
            // rule keeps its mark-up.
            if (wanted)
                if (const std::optional<double> m = Nac_From_Wanted(m_base, *wanted))
                    nac = Nac_Typed(ym::numberText(*m), -100, Nac_Title);
        } else {
            nac = Nac_Typed(text, -100, Nac_Title);
        }
        if (nac)
            Nac_Set_Markup(code, rule, *nac);
        Show_Nac(code); // what is stored, a refused text too
    });
}
