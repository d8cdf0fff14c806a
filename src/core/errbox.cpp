#include "core/errbox.h"

#include "core/dbconn.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <new>

void Err_Message(const QString& message, const QString& module, const QString& procedure, qint32 code)
{
    // A refusal of a command names no routine and no failure: the user sees what to do alone,
    // under the program's name, not two empty lines and "Код: 0".
    if (module.isEmpty() && procedure.isEmpty() && code == 0) {
        ym::ui::MsgBox(message, ym::ui::vbCritical | ym::ui::vbOKOnly, ym::ui::appTitle());
        return;
    }
    const QString text = message + '\r' + module + '\r' + procedure + '\r' + QStringLiteral("Код: ") +
                         QString::number(code);
    ym::ui::MsgBox(text, ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Яствомер"));
}

void Err_Failure(const ym::VbError& e, const QString& module, const QString& procedure)
{
    Err_Message(QStringLiteral("Ошибка выполнения функции: ") + Db_Failure_Text(e), module, procedure, e.number());
}

void Err_Failure_Described(const ym::VbError& e, const QString& module, const QString& procedure)
{
    Err_Message(QStringLiteral("Ошибка выполнения функции. Описание: ") + Db_Failure_Text(e), module, procedure,
                e.number());
}

Failure Current_Failure()
{
    try {
        throw;
    } catch (const ym::VbError& e) {
        return {e.number(), Db_Failure_Text(e)};
    } catch (const std::bad_alloc&) {
        return {7, QStringLiteral("Недостаточно памяти для выполнения операции")};
    } catch (...) {
        // The standard library's texts are English and name its internals: none is shown.
        return {51, QStringLiteral("Внутренняя ошибка")};
    }
}

bool Run_Guarded(const QString& module, const QString& procedure, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        const Failure f = Current_Failure();
        Err_Message(QStringLiteral("Ошибка выполнения функции: ") + f.text, module, procedure, f.number);
        return false;
    }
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
