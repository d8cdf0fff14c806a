// Builds one demo base from SQL files: makebase [--force] OUT DIR ITEM...
// ITEM is a file below DIR, or "file@name" for a file whose "@table@" stands for
// the table name given. An existing OUT is kept unless --force is given, so a base
// the user has changed is never overwritten by a rebuild.
#include "platform/db/database.h"
#include "platform/values/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

QString readItem(const QString& dir, const QString& item)
{
    const qsizetype at = item.indexOf(u'@');
    const QString path = dir + u'/' + (at < 0 ? item : item.left(at));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ym::VbError(53, QStringLiteral("Нет файла: ") + path);
    QString sql = QString::fromUtf8(f.readAll());
    if (at >= 0)
        sql.replace(QStringLiteral("@table@"), item.mid(at + 1));
    return sql;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "makebase: %s\n", text.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool force = !args.isEmpty() && args.first() == QStringLiteral("--force");
    if (force)
        args.removeFirst();
    if (args.size() < 3)
        return fail(QStringLiteral("usage: makebase [--force] OUT DIR ITEM..."));

    const QString out = args[0];
    if (QFileInfo::exists(out) && !force)
        return 0;
    try {
        QString sql;
        for (const QString& item : args.mid(2))
            sql += readItem(args[1], item) + u'\n';
        QDir().mkpath(QFileInfo(out).absolutePath());
        // Written beside the target and renamed, so a failed script leaves no half base.
        const QString tmp = out + QStringLiteral(".tmp");
        QFile::remove(tmp);
        ym::db::executeScript(tmp, sql, true);
        QFile::remove(out);
        if (!QFile::rename(tmp, out))
            return fail(QStringLiteral("cannot rename ") + tmp);
        std::printf("makebase: %s\n", out.toLocal8Bit().constData());
    } catch (const ym::VbError& e) {
        QFile::remove(out + QStringLiteral(".tmp"));
        return fail(out + QStringLiteral(": ") + e.description());
    }
    return 0;
}
