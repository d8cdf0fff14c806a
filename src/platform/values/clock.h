#pragma once
// The program's clock: every reading of the current date and time goes through here, so that
// tests can set it.
#include <QDateTime>

namespace ym {
QDateTime Now();
QDate Today();
// A fixed time for tests; an invalid QDateTime returns to the system clock.
void setClock(const QDateTime& fixed);
} // namespace ym
