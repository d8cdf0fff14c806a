#pragma once
// Small SQLite bases for tests, made from SQL text.
#include <QString>

namespace ym::test {

// Makes dir/fileName from sql (with the layer's collation) and returns its full path.
QString makeBase(const QString& dir, const QString& fileName, const QString& sql);
// "CREATE TABLE name (...);" of a recipe table: texts l1 to l27, the flag l25 a whole number.
QString recipeTableSql(const QString& name);

} // namespace ym::test
