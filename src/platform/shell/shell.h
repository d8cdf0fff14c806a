#pragma once
// Files, folders and the desktop: the few things the program asks of the system around it.
#include <QString>
#include <QStringList>
#include <functional>

namespace ym::shell {

// True when another copy of the program holds the lock in lockFolder (empty: the user's runtime
// folder). Otherwise this copy takes the lock and keeps it for the life of the program.
bool anotherCopyRunning(const QString& lockFolder = QString());
// Gives the lock back (tests; a second call of anotherCopyRunning takes it anew).
void releaseCopyLock();

// An ordinary file (no folder); a name beginning with "." is hidden and counts as missing.
bool fileExists(const QString& path);
// A folder; a hidden one counts as missing.
bool folderExists(const QString& path);
// Names (not paths) of the ordinary, not hidden files in folder whose extension is ext
// ("mdb" or ".mdb", any letter case), sorted by name without regard to letter case.
QStringList listFiles(const QString& folder, const QString& ext);
// Gives the owner write access to the file; false when that fails.
bool makeWritable(const QString& path);
// The path itself when it names an existing file, else the one existing file whose name (and
// folders) match it without regard to letter case; empty when there is none.
QString findFileNoCase(const QString& path);

// Opens a file or folder in the desktop's program for it; never through a shell command. When
// that fails (no program for the file's type) the user is told which file and where it lies.
bool openInDesktop(const QString& path);
// Replaces the opener openInDesktop uses (tests); an empty function restores the desktop's.
void setOpener(std::function<bool(const QString&)> opener);

// A stored path with "\" as its separator, with "/".
QString normPath(const QString& text);
// A path as the program keeps it: "/" as the separator, no doubled or trailing "/", no "." or
// ".." parts (the root stays "/").
QString cleanPath(const QString& text);
// Whether two paths name one file: the same file on disk when both exist, else the same
// cleaned path.
bool sameFile(const QString& a, const QString& b);
// What a failed file operation's system error number means, in Russian ("на диске нет места").
QString systemErrorText(int err);

} // namespace ym::shell
