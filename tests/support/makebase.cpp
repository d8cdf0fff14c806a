/*
 * Builds SQLite files for tests from SQL text, and the SQL of a recipe table that such a text can
 * include.
 */
#include "support/makebase.h"

#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ym::test {

QString makeBase(const QString& dir, const QString& fileName, const QString& sql)
{
    const QString path = QDir(dir).filePath(fileName);
    // Opening a SQLite file does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ym::db::executeScript(path, sql, true);
    return path;
}

QString recipeTableSql(const QString& name)
{
    QStringList cols;
    for (int i = 1; i <= 27; ++i)
        cols.append(i == 25 ? QStringLiteral("l25 INTEGER") : QStringLiteral("l%1 TEXT COLLATE NOCASE").arg(i));
    return QStringLiteral("CREATE TABLE %1 (%2);").arg(name, cols.join(QStringLiteral(", ")));
}

} // namespace ym::test
