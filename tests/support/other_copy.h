#pragma once
// A second copy of the program writing to a base at the same moment as the test's own: its
// write transaction holds the base when the test's starts its own, and commits as soon as the
// test's connection has to wait for it (install commitOther as that connection's busy handler).
#include <sqlite3.h>

namespace ym::test {

struct OtherCopy {
    sqlite3* db = nullptr;
    bool committed = false;
};

inline int commitOther(void* other, int)
{
    auto* o = static_cast<OtherCopy*>(other);
    if (!o->committed)
        o->committed = sqlite3_exec(o->db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    return 1; // try again
}

} // namespace ym::test
