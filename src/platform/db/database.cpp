#include "platform/db/database.h"

namespace ym::db {
void executeScript(const QString&, const QString&, bool) {}
}
