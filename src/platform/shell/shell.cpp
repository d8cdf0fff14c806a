/*
 * Asks the system about the copy lock, files, folders and paths, and opens files in the desktop's
 * programs. Two pieces of state outlive a call: g_lock, which keeps the copy lock held, and
 * g_opener, which stands in for the desktop when set. Names beginning with "." count as missing in
 * fileExists and folderExists; findFileNoCase ends with fileExists and so follows the same rule.
 * When openInDesktop fails, it tells the user through MsgBox.
 */
#include "platform/shell/shell.h"

#include "platform/dialogs/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <algorithm>
#include <memory>

namespace ym::shell {

namespace {
std::unique_ptr<QLockFile> g_lock;
std::function<bool(const QString&)> g_opener;

bool hiddenName(const QFileInfo& fi)
{
    return fi.fileName().startsWith('.');
}

QString joined(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool byNameNoCase(const QString& a, const QString& b)
{
    // std::sort is not stable, so names equal but for case need a tie-break: "A.mdb" comes before
    // "a.mdb" by code value.
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The entries of folder named like name without regard to case, in a stable order.
QStringList namesLike(const QString& folder, const QString& name, QDir::Filters kind)
{
    QStringList all = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).entryList(kind | QDir::NoDotAndDotDot);
    QStringList found;
    for (const QString& n : all)
        if (QString::compare(n, name, Qt::CaseInsensitive) == 0)
            found.append(n);
    std::sort(found.begin(), found.end());
    return found;
}
} // namespace

bool anotherCopyRunning(const QString& lockFolder)
{
    // This copy already holds the lock; a second QLockFile on the same file would fail and make
    // this process look like another copy.
    if (g_lock)
        return false;
    QString folder = lockFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    auto lock = std::make_unique<QLockFile>(joined(folder, QStringLiteral("smetria.lock")));
    // A lock is stale only when its owner has gone, never by its age.
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait. Moving the lock into g_lock keeps it held after the return, since
    // destroying a QLockFile unlocks it.
    if (lock->tryLock(0)) {
        g_lock = std::move(lock);
        return false;
    }
    // A lock that cannot be written at all is no sign of another copy.
    return lock->error() == QLockFile::LockFailedError;
}

void releaseCopyLock()
{
    g_lock.reset();
}

bool fileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.isFile() && !hiddenName(fi);
}

bool folderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    // With a trailing "/" fileName() would be empty and the hidden test would miss: "/a/.b/" is
    // cleaned to "/a/.b", whose name ".b" is hidden.
    const QFileInfo fi(QDir::cleanPath(path));
    return fi.isDir() && !hiddenName(fi);
}

QStringList listFiles(const QString& folder, const QString& ext)
{
    QString e = ext;
    if (e.startsWith('.'))
        e.remove(0, 1);
    QDir dir(folder);
    // Without QDir::Hidden, names beginning with "." stay out; name filters ignore letter case.
    QStringList names = dir.entryList({QStringLiteral("*.") + e}, QDir::Files);
    std::sort(names.begin(), names.end(), byNameNoCase);
    return names;
}

bool makeWritable(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // setPermissions replaces the whole set, so the owner's write bit is added to the permissions
    // already there.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

// Walks the path part by part, keeping a name that exists as written and otherwise taking the
// first that differs in case alone. For "/Data/Base.MDB" with "/data/base.mdb" on disk, cur goes
// "/", "/data", "/data/base.mdb". The choice made at one level is not revisited when a later part
// has no match.
QString findFileNoCase(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (fileExists(path))
        return path;
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split('/');
    QString cur = clean.startsWith('/') ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty())
            continue;
        const bool last = i == parts.size() - 1;
        const QString exact = joined(cur, part);
        if (last ? QFileInfo(exact).isFile() : QFileInfo(exact).isDir()) {
            cur = exact;
            continue;
        }
        const QStringList like = namesLike(cur, part, last ? QDir::Files : QDir::Dirs);
        if (like.isEmpty())
            return {};
        cur = joined(cur, like.first());
    }
    // The exact match above tests isFile alone, so a hidden name is turned away here.
    return fileExists(cur) ? cur : QString();
}

namespace {

// Whether the desktop names a program for the file's type. A folder always has one; without
// the desktop's tools the answer is no.
bool desktopHasProgramFor(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    // The arguments go to the program as a list, so no shell reads the path. Each query may block
    // the caller for three seconds; a failed start, a timeout and a nonzero exit all give an empty
    // string.
    const auto ask = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdg-mime"), args);
        if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString type = ask({QStringLiteral("query"), QStringLiteral("filetype"), path});
    return !type.isEmpty() && !ask({QStringLiteral("query"), QStringLiteral("default"), type}).isEmpty();
}

bool desktopOpen(const QString& path)
{
    return desktopHasProgramFor(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

bool openInDesktop(const QString& path)
{
    const bool opened = g_opener ? g_opener(path) : desktopOpen(path);
    if (!opened) {
        const QFileInfo fi(path);
        // Both values go into one arg call, so a "%2" inside the file name is not taken for a
        // place marker.
        ym::ui::MsgBox(QStringLiteral("Не удалось открыть «%1» в программе рабочего стола: для файлов этого "
                                      "типа не назначена программа, или она не запустилась.\rФайл лежит в папке: %2")
                           .arg(fi.fileName(), QDir::toNativeSeparators(fi.absolutePath())),
                       ym::ui::vbExclamation | ym::ui::vbOKOnly);
    }
    return opened;
}

void setOpener(std::function<bool(const QString&)> opener)
{
    g_opener = std::move(opener);
}

QString normPath(const QString& text)
{
    QString s = text;
    s.replace('\\', '/');
    return s;
}

QString cleanPath(const QString& text)
{
    return text.isEmpty() ? text : QDir::cleanPath(normPath(text));
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a == b;
    // canonicalFilePath resolves links and is empty for a missing path, so two links to one file
    // are equal, while a missing file leaves the comparison to the text of the paths.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return cleanPath(a) == cleanPath(b);
}

QString systemErrorText(int err)
{
    switch (err) {
    case ENOSPC: return QStringLiteral("на диске нет места");
    case EDQUOT: return QStringLiteral("превышена квота диска");
    case EACCES:
    case EPERM: return QStringLiteral("нет прав на запись");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENOENT: return QStringLiteral("нет такой папки или файла");
    case ENOTDIR: return QStringLiteral("в пути есть файл вместо папки");
    case EISDIR: return QStringLiteral("на этом месте папка");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя");
    case EMFILE:
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    case EIO: return QStringLiteral("ошибка чтения или записи диска");
    case EXDEV: return QStringLiteral("файл нельзя перенести на другой диск");
    default: return QStringLiteral("системная ошибка %1").arg(err);
    }
}

} // namespace ym::shell
