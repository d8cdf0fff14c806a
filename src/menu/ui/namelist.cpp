/*
 * Builds the window's controls and turns buttons, key releases, double clicks and focus changes
 * into commands that a subclass carries out. Each command runs inside guarded, checks the selected
 * line or the entered name, and only then calls addLine, renameLine or deleteLine. A subclass can
 * update the list with appendLine and removeLine, which lead to lineSelected, so the mark-up box
 * can follow the selection. Layout is computed in twips and turned into pixels when a control is
 * placed.
 */
#include "menu/ui/namelist.h"

#include "core/errbox.h"
#include "core/registry.h"
#include "core/ui/qtentry.h"
#include "outlets/markups.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The fraction of a pixel is cut off toward zero, not rounded.
int px(double twips)
{
    return int(twips / Twips_Per_Pixel);
}

double tw(int pixels)
{
    return double(pixels) * Twips_Per_Pixel;
}

} // namespace

frmNameList::frmNameList(const Design& design, QWidget* parent) : QWidget(parent), m_design(design)
{
    setWindowTitle(design.caption);
    // Qt holds back the resize event of a window that is not yet shown, so Form_Resize does not
    // run before the controls below exist.
    resize(sizeHint());

    cAdd = new QPushButton(QStringLiteral("+"), this);
    cAdd->setObjectName(QStringLiteral("cAdd"));
    cAdd->setToolTip(QStringLiteral("Добавить новую позицию"));
    cAdd->setGeometry(px(design.buttons.x()), px(design.buttons.y()), px(375), px(375));
    cDel = new QPushButton(QStringLiteral("-"), this);
    cDel->setObjectName(QStringLiteral("cDel"));
    cDel->setToolTip(QStringLiteral("Удалить выделенное"));
    cDel->setGeometry(px(design.buttons.x() + 480), px(design.buttons.y()), px(375), px(375));

    list = new QListWidget(this);
    // onList builds the procedure names for failure reports from this object name.
    list->setObjectName(QLatin1String(design.listName));
    list->setGeometry(px(design.buttons.x()), px(design.buttons.y() + 480), px(6015), px(3375));
    list->setSelectionMode(QAbstractItemView::SingleSelection);

    // The letter of "наценки" that the main menu's "Настройки" does not use.
    lNac = new QLabel(QStringLiteral("Величина на&ценки:"), this);
    lNac->setObjectName(QStringLiteral("lNac"));
    tNac = new QLineEdit(this);
    tNac->setObjectName(QStringLiteral("tNac"));
    tNac->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tNac->resize(px(1095), px(375));
    // With the buddy set, Alt and the letter marked by & in the label move the focus into the box.
    lNac->setBuddy(tNac);
    lNac->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lNac->resize(lNac->sizeHint().width(), tNac->height());
    lNac->move(px(120), px(design.buttons.y() + 3960));
    tNac->move(px(1800), lNac->y());
    ym::entry::selectAllOnFocus(tNac);
    tNac->setEnabled(false); // until a line is selected

    connect(cAdd, &QPushButton::clicked, this, [this] { Add_Line(); });
    connect(cDel, &QPushButton::clicked, this, [this] { Delete_Line(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { Rename_Line(); });
    connect(list, &QListWidget::currentRowChanged, this, [this] { guarded(onList("Click"), [this] { lineSelected(); }); });
    // Both filters lead to eventFilter: the list for its command keys, the box for the loss of
    // focus.
    list->installEventFilter(this);
    tNac->installEventFilter(this);
}

QSize frmNameList::sizeHint() const
{
    return QSize(px(m_design.client.width()), px(m_design.client.height()));
}

void frmNameList::guarded(const QString& procedure, const std::function<void()>& steps)
{
    Run_Guarded(objectName(), procedure, steps);
}

QString frmNameList::onList(const char* event) const
{
    return list->objectName() + QLatin1Char('_') + QLatin1String(event);
}

// Must be called after construction: loadLines is pure virtual, so the base constructor could not
// reach the subclass's version.
void frmNameList::Form_Load()
{
    guarded(QStringLiteral("Form_Load"), [this] { loadLines(); });
    Form_Resize();
}

void frmNameList::say(const QString& text, int style) const
{
    ym::ui::MsgBox(text, style, windowTitle());
}

// The button and the Insert key share this method, so a failure from either is reported under the
// list's KeyUp.
void frmNameList::Add_Line()
{
    guarded(onList("KeyUp"), [this] {
        if (!canAdd())
            return;
        const std::optional<QString> name =
            ym::ui::InputBox(QStringLiteral("Введите наименование:"), m_design.addTitle, m_design.addDefault);
        // No value from the prompt ends the command silently, while an empty text goes on and is
        // refused by Name_Fault with a message.
        if (!name)
            return;
        if (const QString fault = Name_Fault(*name); !fault.isEmpty())
            return say(fault, ym::ui::vbExclamation);
        // Name_Fault judges the trimmed name, so the trimmed name is also what is handed on.
        addLine(name->trimmed());
    });
}

void frmNameList::Rename_Line()
{
    guarded(onList("DblClick"), [this] {
        const int row = list->currentRow();
        if (row < 0)
            return;
        const std::optional<QString> name = ym::ui::InputBox(QStringLiteral("Введите новое название:"),
                                                             m_design.renameTitle, list->item(row)->text());
        if (!name)
            return;
        if (const QString fault = Name_Fault(*name); !fault.isEmpty())
            return say(fault, ym::ui::vbExclamation);
        renameLine(row, name->trimmed());
    });
}

void frmNameList::Delete_Line()
{
    guarded(onList("KeyUp"), [this] {
        const int row = list->currentRow();
        if (row < 0)
            return;
        const QString question =
            QStringLiteral("Удалить - '") + list->item(row)->text() + QStringLiteral("' ?") + deleteNote(row);
        // Any answer other than Yes leaves the line alone.
        if (ym::ui::MsgBox(question, ym::ui::vbQuestion | ym::ui::vbYesNo) != ym::ui::vbYes)
            return;
        deleteLine(row);
    });
}

QString frmNameList::deleteNote(int)
{
    return QString();
}

void frmNameList::markupLeft() {}

void frmNameList::removeLine(int row)
{
    {
        // Without the block, takeItem could make a neighbour current and run lineSelected for it.
        // Blocked, the step runs once, below, when no line is selected any more.
        const QSignalBlocker block(list);
        // takeItem gives up the list's ownership of the item, so it has to be deleted here.
        delete list->takeItem(row);
        list->setCurrentItem(nullptr);
        list->clearSelection();
    }
    lineSelected();
}

void frmNameList::appendLine(const QString& text, const QVariant& data)
{
    auto* item = new QListWidgetItem(text, list);
    // The data goes in before the line is selected, as the selection step may read it.
    item->setData(Qt::UserRole, data);
    list->setCurrentItem(item);
}

// When the window is too small the list keeps its former size, but the label and the box are still
// moved.
void frmNameList::Form_Resize()
{
    const double w = tw(width()), h = tw(height());
    const double boxH = tw(tNac->height());
    if (m_design.layout == Layout::Below) {
        const double listTop = tw(list->y());
        if (w - 100 >= 0)
            list->resize(px(w - 100), list->height());
        // The height leaves room for a gap of 50 and the box. With h 5000, listTop 600 and boxH
        // 375 it is 3975: the list ends at 4575, the label and box start at 4625 and end at 5000,
        // the window's lower edge.
        if (const double listH = h - listTop - boxH - 50; listH >= 0)
            list->resize(list->width(), px(listH));
        // Measured from the list's actual height, so the label stays under the list even if the
        // height step was skipped.
        lNac->move(px(50), px(listTop + tw(list->height()) + 50));
        tNac->move(lNac->x() + lNac->width(), lNac->y());
    } else {
        const double top = tw(cAdd->y()) + tw(cAdd->height()) + 50;
        // Unlike the other layout, both sizes must fit or neither is applied. With the button at
        // 120 and 375 high, h 5000 and boxH 375, top is 545 and listH 3930: the list ends at 4475,
        // the box spans 4525 to 4900, and 100 remain below.
        const double listW = w - 100, listH = h - tw(cAdd->height()) - tw(cAdd->y()) - 100 - boxH - 100;
        if (listW >= 0 && listH >= 0)
            list->setGeometry(px(50), px(top), px(listW), px(listH));
        lNac->move(list->x(), list->y() + list->height() + px(50));
        tNac->move(lNac->x() + lNac->width() + px(50), lNac->y());
    }
}

void frmNameList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// eventFilter clears the modified flag once it has handled the box, so closing does not handle the
// same text twice.
void frmNameList::closeEvent(QCloseEvent* event)
{
    // A mark-up typed and not yet stored is not lost with the window.
    if (tNac->isModified())
        guarded(QStringLiteral("tNac_LostFocus"), [this] { markupLeft(); });
    // The window closes even if the typed mark-up was refused.
    event->accept();
}

bool frmNameList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key held down sends repeated releases marked as auto-repeat. Skipping them makes the
        // command run once, at the real release.
        if (key->isAutoRepeat())
            return false;
        switch (key->key()) {
        case Qt::Key_Insert: Add_Line(); return true;
        case Qt::Key_Delete:
        case Qt::Key_Backspace: Delete_Line(); return true;
        default: return false;
        }
    }
    if (watched == tNac && event->type() == QEvent::FocusOut && !m_leaving) {
        // Only a move to another control of this window, not to another window or a popup.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt sets the new focus widget before it sends FocusOut, so this is already the control
        // that receives the focus, or null if none does.
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next && isAncestorOf(next)) {
            // markupLeft may open a message box, and the focus changes that causes must not start
            // this step again.
            m_leaving = true;
            guarded(QStringLiteral("tNac_LostFocus"), [this] { markupLeft(); });
            // Cleared also after a refused value, so the same text does not bring the message
            // again at closing.
            tNac->setModified(false);
            m_leaving = false;
        }
    }
    // The focus event is passed on, as the line edit needs it for its own handling.
    return QWidget::eventFilter(watched, event);
}
