/*
 * Links the program's feedback and entry helpers to Qt widgets. One shared feedback object holds
 * the status label and drives the override cursor; setting a label also installs that object, so
 * the label needs no separate install call. The key filter turns each press into a character code
 * and lets KeyAscii_Num_Check decide, while the focus filter queues a select-all that looks up the
 * focused box when it runs.
 */
#include "core/ui/qtentry.h"

#include "core/entry.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace {

// The main window's status line and the program's busy pointer.
class QtFeedback : public ym::ui::Feedback {
public:
    void status(const QString& text) override
    {
        if (label) {
            label->setText(text);
            // Paints at once, so the text shows even while long work keeps the event loop from
            // running.
            label->repaint();
        }
    }
    void busy(bool on) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return; // no windows, no pointer to change
        // Override cursors form a stack. Turning busy on replaces the top one instead of pushing
        // another, and turning it off empties the stack, so calls do not nest: one off ends
        // several ons.
        if (!on) {
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        } else if (QApplication::overrideCursor()) {
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    // Becomes null when the label is destroyed, after which status() does nothing.
    QPointer<QLabel> label;
};

QtFeedback& qtFeedback()
{
    static QtFeedback f;
    return f;
}

} // namespace

void Install_Qt_Feedback()
{
    ym::ui::setFeedback(&qtFeedback());
}

void Set_Status_Label(QLabel* label)
{
    qtFeedback().label = label;
    Install_Qt_Feedback();
}

QLabel* Status_Label()
{
    return qtFeedback().label.data();
}

void Select_All_Active()
{
    QWidget* w = QApplication::focusWidget();
    // Without a focus widget in the application, the active window's own remembered focus child is
    // used.
    if (!w)
        if (QWidget* active = QApplication::activeWindow())
            w = active->focusWidget();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setSelection(0, e->text().size());
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->selectAll();
}


namespace ym::entry {

int keyAscii(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    // Taken from the key, not the text: Ctrl+A gives 1, Ctrl+V gives 22.
    if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return e.key() - Qt::Key_A + 1;
    const QString text = e.text();
    if (text.isEmpty())
        return 0;
    return text.at(0).unicode();
}

namespace {
class NumKeys : public QObject {
public:
    NumKeys(QObject* parent, bool slashes) : QObject(parent), m_slashes(slashes) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Code 0, as from the arrow keys, passes; returning true swallows a refused press.
        if (event->type() == QEvent::KeyPress) {
            const int code = keyAscii(*static_cast<QKeyEvent*>(event));
            // Esc types nothing; it stays free to close the dialog.
            if (code != 0 && code != 27 && !KeyAscii_Num_Check(code, m_slashes))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_slashes;
};

class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued: the mouse press that gave the focus would place the cursor after a direct select.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, watched, [] { Select_All_Active(); });
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void numKeysOnly(QWidget* box, bool slashes)
{
    // The box owns its filter, which is deleted with it.
    box->installEventFilter(new NumKeys(box, slashes));
}

void selectAllOnFocus(QWidget* box)
{
    box->installEventFilter(new SelectOnFocus(box));
}

} // namespace ym::entry
