#pragma once
// The number of the VbError that f throws, 0 when it throws none.
#include "platform/values/values.h"

#include <functional>

namespace ym::test {

inline int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ym::VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace ym::test
