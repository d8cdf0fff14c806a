#include "core/entry.h"

#include "platform/shell/shell.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QTimer>

void Mouse_Wait(bool done)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return; // no windows, no pointer to change
    if (done) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else if (QApplication::overrideCursor()) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void Select_All_Active()
{
    QWidget* w = QApplication::focusWidget();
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

bool KeyAscii_Num_Check(int keyAscii, bool slashes)
{
    if (keyAscii < 27)
        return true;
    const QString accepted = slashes ? QStringLiteral("0123456789,\\/") : QStringLiteral("0123456789,");
    return keyAscii <= 0xFFFF && accepted.contains(QChar(char16_t(keyAscii)));
}

bool Folder_Writable(QString& folder)
{
    if (folder.isEmpty())
        return false; // no folder chosen: never test the root folder in its place
    folder = ym::shell::normPath(folder);
    if (!folder.endsWith('/'))
        folder += '/';
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("~XXXXXX.tmp"));
    if (!probe.open())
        return false;
    probe.close();
    return probe.remove();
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
    box->installEventFilter(new NumKeys(box, slashes));
}

void selectAllOnFocus(QWidget* box)
{
    box->installEventFilter(new SelectOnFocus(box));
}

} // namespace ym::entry
