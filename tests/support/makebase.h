#pragma once
// Small SQLite bases for tests, made from SQL text.
#include <QString>

namespace ym::test {

// Makes dir/fileName from sql (with the layer's collation) and returns its full path.
QString makeBase(const QString& dir, const QString& fileName, const QString& sql);

} // namespace ym::test
