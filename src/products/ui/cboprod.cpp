/*
 * Shows product names in a popup list and turns typing, keys and clicks into a choice of one of
 * them. The event filter passes the list's key presses to KeyPress, which edits the typed text and
 * searches again, and the releases of the arrow keys to KeyUp, which goes on to the next match.
 * Choose ends the work: it moves the product catalogue's current position, has the owner redraw
 * itself and closes the window. List rows and catalogue positions run in step, so Form_Load has to
 * fill the list before a choice can mean anything.
 */
#include "products/ui/cboprod.h"

#include "core/errbox.h"
#include "core/registry.h"
#include "core/ui/qtentry.h"
#include "platform/ui/find.h"
#include "platform/values/values.h"
#include "products/catalogue.h"
#include "products/ui/frmprodnew.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

cboProd::cboProd(frmProdNew* owner) : QWidget(owner, Qt::Popup), m_owner(owner)
{
    setObjectName(QStringLiteral("cboProd"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for a product's full name; the old size was 3090 x 1545 twips.
    resize(std::max(Twips(3090), owner ? owner->lProds->width() : 0), Twips(3090));
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("cboProd"));
    list->setToolTip(QStringLiteral("Список продуктов, имеющихся в системе"));
    list->setUniformItemSizes(true);
    lblBuff = new QLabel(this);
    lblBuff->setObjectName(QStringLiteral("lblBuff"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    lay->addWidget(list);
    lay->addWidget(lblBuff);
    // The list holds the focus and gets the keys first, so they are caught there and not in this
    // widget's own key handlers.
    list->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { Choose(list->row(it), true); });
}

void cboProd::Form_Load()
{
    const QStringList names = Prod_Load();
    list->clear();
    list->addItems(names);
    m_typed.clear();
    lblBuff->clear();
}

void cboProd::Choose(int row, bool withButtons)
{
    // One picker makes one choice: a second call, say from a double click while the window is
    // already closing, is ignored. The flag is set before the steps, so it stays set when they
    // fail.
    if (m_done)
        return;
    m_done = true;
    try {
        if (m_owner && list->count() > 0) {
            // Rows count from 0 and catalogue positions from 1: row 4 is position 5, and row -1
            // becomes position 1.
            Prod_Move_To(row >= 0 ? row + 1 : 1);
            m_owner->Show_Act_Prod();
            if (withButtons)
                m_owner->Button();
        }
    } catch (const ym::VbError& e) {
        Err_Failure(e, QStringLiteral("cboProd"), QStringLiteral("cboProd_Click"));
    }
    close();
}

void cboProd::Search()
{
    // The topmost match wins. Without a match the former selection stays, while the label still
    // shows the typed text.
    for (int i = 0; i < list->count(); ++i)
        if (ym::ui::findMatches(list->item(i)->text(), m_typed)) {
            list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            break;
        }
    lblBuff->setText(m_typed);
}

// True means the key is used up and the list does not see it. Esc works in two stages: with text
// typed it clears the text, with none it chooses the first product.
bool cboProd::KeyPress(int code)
{
    switch (code) {
    case 27:
        if (m_typed.isEmpty()) {
            Choose(-1, true);
            return true;
        }
        m_typed.clear();
        break;
    case 13:
        if (list->currentRow() >= 0 && list->currentItem()->isSelected())
            Choose(list->currentRow(), true);
        return true;
    case 8:
        if (m_typed.isEmpty())
            return true;
        m_typed.chop(1);
        break;
    case 127:
        if (m_typed.isEmpty())
            return true;
        m_typed.clear();
        break;
    default:
        if (code < 32)
            return false; // Tab and the like keep their meaning
        // Just the first character is raised to upper case: "m" then "I" gives "MI", and "m" then
        // "i" gives "Mi".
        m_typed = m_typed.isEmpty() ? QString(QChar(char16_t(code))).toUpper() : m_typed + QChar(char16_t(code));
        break;
    }
    Search();
    return true;
}

void cboProd::KeyUp(int key)
{
    // The list has already moved one step: the search goes on from there.
    const int cur = list->currentRow();
    if (cur < 0)
        return;
    const int step = key == Qt::Key_Down ? 1 : -1;
    // The row reached by the arrow is tested too. With matches in rows 2 and 7, Down moves the
    // list from 2 to 3 and the search goes on to 7; with no further match row 3 stays selected.
    for (int i = cur; i >= 0 && i < list->count(); i += step)
        if (ym::ui::findMatches(list->item(i)->text(), m_typed)) {
            list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return;
        }
}

bool cboProd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        int code = ym::entry::keyAscii(*e);
        // Ctrl+Backspace becomes code 127, which clears the typed text at once instead of its last
        // character.
        if (code == 8 && (e->modifiers() & Qt::ControlModifier))
            code = 127;
        if (code != 0 && KeyPress(code))
            return true;
    } else if (watched == list && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up)
            KeyUp(key);
    }
    return QWidget::eventFilter(watched, event);
}

int cboProd::Selected_Row() const
{
    const QListWidgetItem* it = list->currentItem();
    return it && it->isSelected() ? list->currentRow() : -1;
}

void cboProd::mousePressEvent(QMouseEvent* event)
{
    // A press outside closes the picker. Into another window of the program it takes the focus
    // from the list, which shows its item; the buttons stay as they were.
    if (rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->globalPosition().toPoint();
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool intoProgram = std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) {
        return w != this && w->isVisible() && w->frameGeometry().contains(at);
    });
    // With no item selected the row is -1, which Choose turns into the first product.
    if (intoProgram)
        Choose(Selected_Row(), false);
    else
        close();
}
