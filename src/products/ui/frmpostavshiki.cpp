/*
 * Shows the suppliers in a grid and adds or deletes them through its popup menu. Form_Load has to
 * run after the constructor and builds the columns before the rows, since Load_Data fills the
 * cells by column key. A hidden ID column ties a grid row to its record in the base, and deletion
 * relies on it. Changes go to the base first and to the grid after, so a failed step leaves the
 * grid as it was.
 */
#include "products/ui/frmpostavshiki.h"

#include "core/errbox.h"
#include "core/registry.h"
#include "core/ui/mdimain.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"
#include "products/ui/prodwindow.h"

#include <QTableWidget>
#include <QTimer>
#include <memory>

using ym::ui::Grid;
using ym::ui::Popup;

namespace {

// Positions of the popup's items, counted from 1 in the order Load_Menu_Poastav adds them; a
// change there needs the same change here.
enum Postav_Item { postavAdd = 1, postavDel };

const char* const kModule = "frmPostavshiki";

// The settings of this window are kept under its title as the section name.
QString setting(const QString& key, const QString& def)
{
    return ym::settings::GetSetting(Reg_App_Name, Postav_Title, key, def);
}

// Reads a stored whole number from 1 to 9999. Text that is no number, 0 and 10000 give the
// default, and a fraction is cut off: 250.7 becomes 250.
int number(const QString& key, int def)
{
    double v = 0;
    return ym::parseNumber(setting(key, QString()), v) && v >= 1 && v < 10000 ? int(v) : def;
}

// Text that cannot be read as a yes or no throws, and the default decides instead. That default
// must be spelt exactly "True" to count as yes.
bool on(const QString& key, const char* def)
{
    try {
        return ym::cbool(setting(key, QString::fromLatin1(def)));
    } catch (const ym::VbError&) {
        return QLatin1String(def) == QLatin1String("True");
    }
}

void guarded(const char* procedure, const std::function<void()>& f)
{
    Run_Guarded(QString::fromLatin1(kModule), QString::fromLatin1(procedure), f);
}

} // namespace

frmPostavshiki::frmPostavshiki(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(kModule));
    setWindowTitle(Postav_Title);
    resize(sizeHint());
    sgrPostav = new Grid(this);
    sgrPostav->setObjectName(QStringLiteral("sgrPostav"));
    sgrPostav->setRowMode(true);
    // Tab moves on to the next control instead of walking through the cells.
    sgrPostav->table()->setTabKeyNavigation(false);
    cPPostav = new Popup(this);
    connect(cPPostav, &Popup::clicked, this, [this](int item) {
        if (item == postavAdd)
            Postav_Add_Click();
        else if (item == postavDel)
            Postav_Del_Click();
    });
    ym::ui::onContextPopup(sgrPostav, [this](const QPoint& pos) { Popup_Open(pos); });
}

QSize frmPostavshiki::sizeHint() const
{
    return QSize(Twips(9600), Twips(4800));
}

void frmPostavshiki::Form_Load()
{
    Form_SGR_Postav();
    Load_Menu_Poastav();
    Load_Data();
}

void frmPostavshiki::Form_SGR_Postav()
{
    // Drawing is held back until the columns are complete; the matching call at the end has to
    // switch it on again.
    sgrPostav->setRedraw(false);
    // Wide enough for the names and comments of the base at the opening size.
    sgrPostav->addColumn(QStringLiteral("colName"), QStringLiteral("Название"), 0, -1,
                         number(QStringLiteral("col1"), 250));
    sgrPostav->addColumn(QStringLiteral("colComm"), QStringLiteral("Комментарий"), 0, -1,
                         number(QStringLiteral("col2"), 350));
    sgrPostav->addColumn(QStringLiteral("colID"), QStringLiteral("ID"), 0, -1, 50, false);
    // Two equal positions (none stored reads 1 for both) would put the comment first: the stored
    // order applies when it tells the columns apart.
    const int first = std::clamp(number(QStringLiteral("Col1Order"), 1), 1, 3);
    // The limit is 3 because the hidden ID column counts as well. Stored positions 2 and 1 put the
    // comment first, 7 is read as 3, and 2 and 2 leave the built order.
    const int second = std::clamp(number(QStringLiteral("Col2Order"), 1), 1, 3);
    if (first != second) {
        sgrPostav->setColumnOrder(1, first);
        sgrPostav->setColumnOrder(2, second);
    }
    sgrPostav->setRedraw(true);
}

void frmPostavshiki::Load_Menu_Poastav()
{
    cPPostav->clear();
    cPPostav->setOwner(sgrPostav);
    cPPostav->addItem(QStringLiteral("&Добавить"));
    cPPostav->addItem(QStringLiteral("&Удалить"));
    cPPostav->setOfficeXP(on(QStringLiteral("OfficeXpStyle"), "True"));
    cPPostav->setGradientHighlight(on(QStringLiteral("GradientHighlight"), "False"));
    cPPostav->setButtonHighlight(on(QStringLiteral("ButtonHighlight"), "False"));
    cPPostav->setHeaderStyle(number(QStringLiteral("HeaderStyle"), 1));
}

void frmPostavshiki::Load_Data()
{
    // Emptied first, so the same method serves the opening and the refresh after a failed
    // deletion.
    sgrPostav->clear();
    for (const Postav_Row& r : Postav_List()) {
        const int row = sgrPostav->addRow();
        sgrPostav->setCell(row, "colName", r.name);
        sgrPostav->setCell(row, "colComm", r.comment);
        sgrPostav->setCell(row, "colID", r.id);
    }
}

void frmPostavshiki::Postav_Add_Click()
{
    guarded("cPPostav_Click", [&] {
        const qint32 id = Postav_Add();
        const int row = sgrPostav->addRow();
        sgrPostav->setCell(row, "colID", id);
        // Selected once the mouse release that opened the popup has reached the grid, which
        // would clear a selection made before.
        QTimer::singleShot(0, sgrPostav, [this, row] {
            // The row may have gone before the timer fires, hence the test. With the grid as the
            // timer's context, the call is dropped if the grid is destroyed first.
            if (row <= sgrPostav->rows())
                sgrPostav->setSelected(row, 1);
        });
    });
}

void frmPostavshiki::Postav_Del_Click()
{
    guarded("cPPostav_Click", [&] {
        const int row = sgrPostav->selectedRow();
        // Grid rows count from 1, and 0 means that none is selected.
        if (row == 0)
            return;
        const QString name = sgrPostav->cellText(row, "colName");
        // The ID is read before the questions are asked, and it, not the name, decides what is
        // deleted: names may be empty or repeated.
        const qint32 id = ym::clng(sgrPostav->cellValue(row, "colID"));
        // Its price rows would lose their supplier and still price their products.
        if (const int uses = Postav_Uses(id); uses > 0) {
            ym::ui::MsgBox(QStringLiteral("Поставщика '") + name + QStringLiteral("' удалить нельзя: его называют ") +
                               QString::number(uses) + QStringLiteral(" строк цен продуктов.\rСначала укажите в них другого поставщика или удалите их"),
                           ym::ui::vbExclamation, Postav_Title);
            return;
        }
        if (ym::ui::MsgBox(QStringLiteral("Удалить поставщика '") + name + QStringLiteral("'?"),
                           ym::ui::vbQuestion | ym::ui::vbYesNo, Postav_Title) != ym::ui::vbYes)
            return;
        if (Postav_Delete(id))
            sgrPostav->removeRow(row);
        else
            Load_Data(); // gone already: the grid shows what is there
    });
}

void frmPostavshiki::Popup_Open(const QPoint& pos)
{
    guarded("sgrPostav_MouseUp", [&] {
        const bool selected = sgrPostav->selectedRow() > 0;
        if (pos == QPoint(0, 0) && !selected)
            return; // the menu key opens it only over a row
        // Over an empty part of the grid the popup still offers adding, with deletion greyed out.
        cPPostav->setEnabled(postavDel, selected);
        cPPostav->showAt(pos);
    });
}

void frmPostavshiki::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid fills the window, 100 twips from its edges.
    const int m = Twips(100);
    // A width of 9600 twips leaves the grid 9400; the lower limit of 0 covers a window narrower
    // than both margins.
    sgrPostav->setGeometry(m, m, std::max(0, width() - 2 * m), std::max(0, height() - 2 * m));
}


void Register_frmPostavshiki()
{
    Register_Window(QStringLiteral("Поставщики"), [] {
        // The smart pointer frees the window if Form_Load throws; on success the bare pointer is
        // handed over.
        auto w = std::make_unique<frmPostavshiki>();
        w->Form_Load();
        return w.release();
    });
}
