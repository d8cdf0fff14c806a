#pragma once
// The common error box and the status line.
#include <QString>
#include <functional>

namespace ym {
class VbError;
}

// One box: message, module, procedure and "Код: " + code on lines joined by "\r";
// critical icon, OK, title "Яствомер". A refusal (no module, no procedure, code 0) shows the
// message alone, titled with the program's name.
void Err_Message(const QString& message, const QString& module, const QString& procedure, qint32 code);

// The box of a failure inside a command: "Ошибка выполнения функции: " and the failure's
// description, then module, procedure and the failure's number (Err_Message).
void Err_Failure(const ym::VbError& e, const QString& module, const QString& procedure);
// The same with the dish insertion's wording, "Ошибка выполнения функции. Описание: ".
void Err_Failure_Described(const ym::VbError& e, const QString& module, const QString& procedure);

// A failure of any kind as a box shows it: its number and its text (a base's failure in Russian,
// naming the file; "Недостаточно памяти..." when memory ran out).
struct Failure {
    qint32 number;
    QString text;
};
// Inside a catch block: the failure being handled.
Failure Current_Failure();
// Runs body; a failure of any kind is shown as Err_Failure shows one, so that none escapes to the
// window system (which would end the program). False when body failed.
bool Run_Guarded(const QString& module, const QString& procedure, const std::function<void()>& body);

// Writes the status line (through the installed feedback) and lets pending window events
// (never user input) be handled.
void Show_Mess(const QString& text);

namespace ym {
// Lets pending window events run without user input: for long loops, so that no other command
// starts in the middle of them and moves the shared current recordset.
void doEvents();
} // namespace ym
