#include "core/errbox.h"

#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QCoreApplication>
#include <QEventLoop>

void Err_Message(const QString& message, const QString& module, const QString& procedure, qint32 code)
{
    const QString text = message + '\r' + module + '\r' + procedure + '\r' + QStringLiteral("Код: ") +
                         QString::number(code);
    ym::ui::MsgBox(text, ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Яствомер"));
}

void Err_Failure(const ym::VbError& e, const QString& module, const QString& procedure)
{
    Err_Message(QStringLiteral("Ошибка выполнения функции: ") + e.description(), module, procedure, e.number());
}

void Err_Failure_Described(const ym::VbError& e, const QString& module, const QString& procedure)
{
    Err_Message(QStringLiteral("Ошибка выполнения функции. Описание: ") + e.description(), module, procedure,
                e.number());
}

void Show_Mess(const QString& text)
{
    if (ym::ui::Feedback* f = ym::ui::feedback())
        f->status(text);
    ym::doEvents();
}

void ym::doEvents()
{
    // User input stays queued, so no other command can start in the middle of a long operation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
