/*
 * Gives the current local time cut to whole seconds, or the fixed time while a valid one is set.
 */
#include "platform/values/clock.h"

namespace ym {
namespace {
QDateTime g_fixed;
}

QDateTime Now()
{
    if (g_fixed.isValid())
        return g_fixed;
    const QDateTime n = QDateTime::currentDateTime();
    return QDateTime(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()));
}

QDate Today()
{
    return Now().date();
}

void setClock(const QDateTime& fixed)
{
    g_fixed = fixed;
}
} // namespace ym
