#include "costing/hstext.h"

#include "platform/values/values.h"

QString HS_To_Text(const QString&)
{
    ym::raise(5, QStringLiteral("HS_To_Text"));
}
