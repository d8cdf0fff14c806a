#include "products/numbers.h"

#include "platform/values/values.h"

#include <cmath>

bool Typed_Number(const QString& text, double& out)
{
    double x = 0;
    if (!ym::parseStoredNumber(text, x) || !std::isfinite(x))
        return false;
    out = x;
    return true;
}
