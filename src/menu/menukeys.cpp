/*
 * Checks that the up to four characters after the prefix are digits before converting, so signs
 * and spaces raise a type mismatch.
 */
#include "menu/menukeys.h"

#include "platform/values/values.h"

qint32 FIndex(const QString& sKey)
{
    const QString digits = sKey.mid(3, 4);
    for (const QChar c : digits)
        if (!c.isDigit())
            ym::raise(ym::errTypeMismatch);
    if (digits.isEmpty())
        ym::raise(ym::errTypeMismatch);
    return ym::clng(QVariant(digits));
}
