#include "costing/rollup.h"

#include "platform/values/values.h"

void Summ_Rec_New(qint32)
{
    ym::raise(5, QStringLiteral("Summ_Rec_New"));
}
