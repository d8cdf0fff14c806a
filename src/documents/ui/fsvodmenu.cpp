/*
 * Shows an outlet's stored dates and menu names and turns the chosen rows into one document. The
 * constructor only makes the controls; Form_Load must follow to fill the outlets and, through
 * Load_Dates, the list. Load_Dates fills m_rows and the list together in one order, which lets
 * cForm_Click hand the selection to Period_Runs by position. The runs then go to Period_Form with
 * the target that menuWindow supplies.
 */
#include "documents/ui/fsvodmenu.h"

#include "core/errbox.h"
#include "core/registry.h"
#include "core/ui/mdimain.h"
#include "documents/ui/periodwindow.h"
#include "outlets/ui/realist.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/listview.h"
#include "platform/values/values.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kCaption = QStringLiteral("Сводная ведомость по меню");

int px(int twips)
{
    return Twips(twips);
}

} // namespace

fSvodMenu::fSvodMenu(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fSvodMenu"));
    setWindowTitle(kCaption);
    cReal = new QComboBox(this);
    cReal->setObjectName(QStringLiteral("cReal"));
    cReal->setToolTip(QStringLiteral("Для кого составляется меню"));
    lvDates = new ym::ui::ListView(this);
    lvDates->setObjectName(QStringLiteral("lvDates"));
    lvDates->setMultiSelect(true);
    lvDates->addColumn(QStringLiteral("date"), QStringLiteral("Дата"), 120);
    lvDates->addColumn(QStringLiteral("menu"), QStringLiteral("Меню"), 160);
    // The zero width hides the sort key from the user while each row still carries it.
    lvDates->addColumn(QString(), QStringLiteral("SortDate"), 0);
    cForm = new QPushButton(QStringLiteral("&Сформировать"), this);
    cForm->setObjectName(QStringLiteral("cForm"));
    // Qt acts on a default button only inside a QDialog; in this plain widget keyPressEvent does
    // the pressing.
    cForm->setDefault(true);
    cForm->setAutoDefault(true);
    connect(cForm, &QPushButton::clicked, this, [this] { cForm_Click(); });
    // The activated signal comes from the user's choice only, not from an index set in code, which
    // is why Form_Load calls Load_Dates itself. Load_Dates has no guard of its own, unlike
    // cForm_Click, so it is wrapped here.
    connect(cReal, &QComboBox::activated, this, [this] { guarded("cReal_Click", [this] { Load_Dates(); }); });
    resize(sizeHint());
}

fSvodMenu::~fSvodMenu() = default;

QSize fSvodMenu::sizeHint() const
{
    return QSize(px(5400), px(5200));
}

void fSvodMenu::guarded(const char* procedure, const std::function<void()>& steps)
{
    Run_Guarded(objectName(), QString::fromLatin1(procedure), steps);
}

void fSvodMenu::Form_Load()
{
    guarded("Form_Load", [this] {
        Fill_Real_List(cReal);
        Load_Dates();
    });
    // Kept outside the guarded steps, so the controls are placed even after a load that failed and
    // was reported.
    layOut();
}

void fSvodMenu::Load_Dates()
{
    // Both are emptied before the outlet is looked at, so without an outlet no rows of an earlier
    // one remain.
    lvDates->clear();
    m_rows.clear();
    if (cReal->currentIndex() < 0)
        return; // no outlets: Fill_Real_List has said so
    m_rows = Period_Rows(Get_Real_ID(cReal));
    for (const Period_Row& r : std::as_const(m_rows)) {
        const int row = lvDates->addRow(QString(), r.date);
        lvDates->setText(row, 2, r.menu);
        lvDates->setText(row, 3, r.sortKey);
    }
}

void fSvodMenu::cForm_Click()
{
    guarded("cForm_Click", [this] {
        if (lvDates->rows() == 0) {
            ym::ui::MsgBox(QStringLiteral("Для этой точки реализации нет сохранённых меню"), ym::ui::vbOKOnly);
            return;
        }
        QList<bool> chosen;
        // List rows count from 1 and m_rows from 0: row r becomes chosen[r - 1], the flag of
        // m_rows[r - 1].
        for (int r = 1; r <= lvDates->rows(); ++r)
            chosen << lvDates->selected(r);
        if (!chosen.contains(true)) {
            ym::ui::MsgBox(QStringLiteral("Не выбраны даты для формирования!"), ym::ui::vbOKOnly);
            return;
        }
        const qint32 outlet = Get_Real_ID(cReal);
        if (outlet < 0)
            return;
        if (!menuWindow) {
            ym::ui::MsgBox(QStringLiteral("Нет окна меню, в которое загружаются меню дат"), ym::ui::vbCritical | ym::ui::vbOKOnly);
            return;
        }
        // Asked for after the other checks, because getting the window may open it and ask the
        // user to give up an unsaved composition.
        Period_Target* target = menuWindow(outlet);
        if (!target)
            return;
        Period_Form(Period_Runs(m_rows, chosen), outlet, *target);
    });
}

void fSvodMenu::layOut()
{
    // In twips, as the window was designed; a step the size cannot take is passed over.
    const int w = width() * Twips_Per_Pixel, h = height() * Twips_Per_Pixel;
    const int realH = cReal->height() * Twips_Per_Pixel;
    const int formW = cForm->width() * Twips_Per_Pixel, formH = cForm->height() * Twips_Per_Pixel;
    if (w - 100 > 0)
        cReal->setGeometry(px(50), px(50), px(w - 100), cReal->height());
    if (w - formW - 50 > 0 && h - formH - 50 > 0)
        cForm->move(px(w - formW - 50), px(h - formH - 50));
    // Uses the button's position, so the button has to be moved first. With the button at 4700
    // twips and a box 300 high the list gets 4200: it starts at 400 and ends at 4600, 100 above
    // the button.
    const int listH = cForm->y() * Twips_Per_Pixel - 200 - realH;
    if (w - 100 > 0 && listH > 0) {
        lvDates->setGeometry(px(50), px(realH + 100), px(w - 100), px(listH));
        // Each visible column gets half the width less 700 twips: a list 5300 wide gives two of
        // 1950 and leaves 1400 free.
        const int col = lvDates->width() * Twips_Per_Pixel / 2 - 700;
        if (col > 0) {
            lvDates->setColumnWidth(1, px(col));
            lvDates->setColumnWidth(2, px(col));
        }
    }
}

void fSvodMenu::keyPressEvent(QKeyEvent* event)
{
    // The window's default button: an Enter its controls leave presses "Сформировать".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cForm->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void fSvodMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void Register_fSvodMenu()
{
    Register_Window(QStringLiteral("menu_svod"), [] {
        auto* w = new fSvodMenu;
        // Supplied here and not by the constructor, so a window made elsewhere has no menu window
        // until its owner sets one, and cForm_Click reports that.
        w->menuWindow = [](qint32 outlet) { return Period_Menu_Window(outlet); };
        w->Form_Load();
        return w;
    });
}
