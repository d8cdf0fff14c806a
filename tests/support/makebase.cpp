#include "support/makebase.h"

#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>

namespace ym::test {

QString makeBase(const QString& dir, const QString& fileName, const QString& sql)
{
    const QString path = QDir(dir).filePath(fileName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ym::db::executeScript(path, sql, true);
    return path;
}

} // namespace ym::test
