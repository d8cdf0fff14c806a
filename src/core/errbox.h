#pragma once
// The common error box and the status line.
#include <QString>

// One box: message, module, procedure and "Код: " + code on lines joined by "\r";
// critical icon, OK, title "Яствомер".
void Err_Message(const QString& message, const QString& module, const QString& procedure, qint32 code);

// Writes the status line (through the installed feedback) and lets pending window events
// (never user input) be handled.
void Show_Mess(const QString& text);

namespace ym {
// Lets pending window events run without user input: for long loops, so that no other command
// starts in the middle of them and moves the shared current recordset.
void doEvents();
} // namespace ym
