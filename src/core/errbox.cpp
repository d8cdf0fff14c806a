#include "core/errbox.h"

#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>

namespace {
QPointer<QLabel> g_status;
}

void Err_Message(const QString& message, const QString& module, const QString& procedure, qint32 code)
{
    const QString text = message + '\r' + module + '\r' + procedure + '\r' + QStringLiteral("Код: ") +
                         QString::number(code);
    ym::ui::MsgBox(text, ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Яствомер"));
}

void Set_Status_Label(QLabel* label)
{
    g_status = label;
}

QLabel* Status_Label()
{
    return g_status.data();
}

void Show_Mess(const QString& text)
{
    if (g_status) {
        g_status->setText(text);
        g_status->repaint();
    }
    ym::doEvents();
}

void ym::doEvents()
{
    // User input stays queued, so no other command can start in the middle of a long operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
