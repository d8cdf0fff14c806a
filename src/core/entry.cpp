/*
 * Independent helpers that keep no state: keys are judged one at a time, and a folder is tested by
 * really creating a file.
 */
#include "core/entry.h"

#include "platform/dialogs/dialogs.h"
#include "platform/shell/shell.h"

#include <QFileInfo>
#include <QTemporaryFile>

void Mouse_Wait(bool done)
{
    if (ym::ui::Feedback* f = ym::ui::feedback())
        f->busy(!done);
}

bool KeyAscii_Num_Check(int keyAscii, bool slashes)
{
    if (keyAscii < 27)
        return true;
    const QString accepted = slashes ? QStringLiteral("0123456789,\\/") : QStringLiteral("0123456789,");
    // Without the range test the cast would keep only the low 16 bits, and 0x10030 would pass as
    // "0" (0x30).
    return keyAscii <= 0xFFFF && accepted.contains(QChar(char16_t(keyAscii)));
}

bool Folder_Writable(QString& folder)
{
    if (folder.isEmpty())
        return false; // no folder chosen: never test the root folder in its place
    folder = ym::shell::normPath(folder);
    if (!folder.endsWith('/'))
        folder += '/';
    // The caller's string is already rewritten here, even when the result is false.
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("~XXXXXX.tmp"));
    if (!probe.open())
        return false;
    probe.close();
    // A folder where the file can be created but not deleted also gives false.
    return probe.remove();
}
