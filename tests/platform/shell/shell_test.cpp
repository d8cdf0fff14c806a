/*
 * Tests the helpers that deal with files, folders and the desktop: existence checks, listing,
 * caseless search, write permission, the lock that reveals a second running copy, and opening a
 * file in its program. File tests run in a fresh temporary folder per test. The lock and the
 * opener outlast a single call, so the tests that use them reset them before they end. Failures to
 * open are read from scripted dialogs, which record the message boxes.
 */
#include "platform/shell/shell.h"
#include "platform/dialogs/dialogs.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ym::shell;

namespace {
// Creates an empty file, which is enough where only names and permissions count. A file that is
// already there would be emptied.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// GoogleTest builds a new fixture object for each test, so each gets its own folder, removed along
// with the object. at() only joins a path and creates nothing.
class Folder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString at(const QString& name) const { return tmp.filePath(name); }
};
} // namespace

TEST_F(Folder, FileAndFolderTestsTreatDotNamesAsMissing)
{
    touch(at("db101.mdb"));
    touch(at(".hidden.mdb"));
    QDir(tmp.path()).mkdir("sub");
    QDir(tmp.path()).mkdir(".cache");

    EXPECT_TRUE(fileExists(at("db101.mdb")));
    EXPECT_FALSE(fileExists(at(".hidden.mdb")));
    EXPECT_FALSE(fileExists(at("sub")));      // a folder is no file
    EXPECT_FALSE(fileExists(at("none.mdb")));
    EXPECT_FALSE(fileExists(QString()));

    EXPECT_TRUE(folderExists(at("sub")));
    // A slash at the end makes no difference.
    EXPECT_TRUE(folderExists(at("sub") + "/"));
    EXPECT_FALSE(folderExists(at(".cache")));
    EXPECT_FALSE(folderExists(at("db101.mdb")));
    EXPECT_FALSE(folderExists(at("none")));
}

TEST_F(Folder, ListsFilesByExtensionSortedWithoutCase)
{
    // Four of the seven names are expected back. The hidden one, the .txt and e.mdb.bak, whose
    // last extension is not mdb, are left out.
    for (const char* n : {"b.mdb", "A.MDB", "c.Mdb", "a2.mdb", ".x.mdb", "d.txt", "e.mdb.bak"})
        touch(at(n));
    // A folder whose name ends in the extension must not be listed as a file.
    QDir(tmp.path()).mkdir("f.mdb");

    const QStringList expected{"A.MDB", "a2.mdb", "b.mdb", "c.Mdb"};
    EXPECT_EQ(listFiles(tmp.path(), "mdb"), expected);
    // The extension may be given with its dot or without.
    EXPECT_EQ(listFiles(tmp.path(), ".mdb"), expected);
    EXPECT_TRUE(listFiles(at("none"), "mdb").isEmpty());
}

TEST_F(Folder, FindsFileWithoutRegardToLetterCase)
{
    QDir(tmp.path()).mkpath("Bases/Old");
    touch(at("Bases/db011.MDB"));
    touch(at("Bases/.db012.mdb"));
    touch(at("Bases/Old/calc.xlt"));

    struct Case { QString asked; QString found; };
    // The answer has the spelling found on disk, in the folders as well as in the file name. An
    // empty string means not found, which also covers folders, hidden files and an empty question.
    const Case cases[] = {
        {at("Bases/db011.MDB"), at("Bases/db011.MDB")}, // exact name
        {at("Bases/db011.mdb"), at("Bases/db011.MDB")},
        {at("bases/DB011.mdb"), at("Bases/db011.MDB")}, // the folder too
        {at("BASES/old/CALC.XLT"), at("Bases/Old/calc.xlt")},
        {at("Bases/db012.mdb"), QString()},             // hidden
        {at("Bases/.DB012.mdb"), QString()},
        {at("Bases"), QString()},                       // a folder
        {at("Bases/none.mdb"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findFileNoCase(c.asked), c.found) << c.asked.toStdString();
}

TEST_F(Folder, MakesReadOnlyFileWritable)
{
    const QString f = at("ro.mdb");
    touch(f);
    // Takes away the owner's right to write and leaves group reading, which must still be there
    // afterwards.
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_TRUE(makeWritable(f));
    EXPECT_TRUE(QFile::permissions(f) & QFileDevice::WriteOwner);
    EXPECT_TRUE(QFile::permissions(f) & QFileDevice::ReadGroup); // the rest kept
    EXPECT_FALSE(makeWritable(at("none.mdb")));
}

TEST_F(Folder, SecondCopyIsSeenWhileFirstHoldsTheLock)
{
    // The first call asks and also takes the lock if it is free, so the second call must recognise
    // the lock as its own.
    EXPECT_FALSE(anotherCopyRunning(tmp.path()));
    EXPECT_FALSE(anotherCopyRunning(tmp.path())); // this copy already holds it
    // The lock file lies in the folder passed to the check; locking it directly plays the part of
    // the other copy.
    QLockFile other(at("smetria.lock"));
    EXPECT_FALSE(other.tryLock(0));
    // Until this release the other lock cannot be taken, as the failed try above shows.
    releaseCopyLock();

    ASSERT_TRUE(other.tryLock(0));
    EXPECT_TRUE(anotherCopyRunning(tmp.path()));
    other.unlock();
    EXPECT_FALSE(anotherCopyRunning(tmp.path()));
    // The check above took the lock again; it is given back before the temporary folder goes.
    releaseCopyLock();
}

TEST(Shell, OpensThroughReplaceableOpenerAndTellsWhatFailedWhere)
{
    ym::ui::ScriptedDialogs dlg;
    QStringList opened;
    // Stands in for the desktop: it notes each path and reports success for .xlsx only, so the
    // .xltx file below fails.
    setOpener([&](const QString& p) { opened.append(p); return p.endsWith(".xlsx"); });
    EXPECT_TRUE(openInDesktop("/tmp/a b.xlsx"));
    EXPECT_TRUE(dlg.boxes().isEmpty());
    EXPECT_FALSE(openInDesktop("/tmp/Шаблоны/calc.xltx"));
    // The opener holds a reference to the local list, so it has to be taken out before the test
    // ends.
    setOpener({});
    EXPECT_EQ(opened, (QStringList{"/tmp/a b.xlsx", "/tmp/Шаблоны/calc.xltx"}));
    ASSERT_EQ(dlg.boxes().size(), 1);
    // The message gives the bare file name in quotes and, separately, the folder it lies in.
    EXPECT_TRUE(dlg.last().text.contains("«calc.xltx»"));
    EXPECT_TRUE(dlg.last().text.contains("/tmp/Шаблоны"));
}

TEST(Shell, DesktopWithoutAProgramForTheTypeIsReported)
{
    ym::ui::ScriptedDialogs dlg;
    QTemporaryDir tmp;
    // No opener is set here, so the request takes the default way; the extension is one that no
    // program should be registered for.
    const QString path = tmp.filePath("данные.неведомое");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_FALSE(openInDesktop(path));
    ASSERT_EQ(dlg.boxes().size(), 1);
    EXPECT_TRUE(dlg.last().text.contains("«данные.неведомое»"));
}

TEST(Shell, NormPathTurnsBackslashes)
{
    EXPECT_EQ(normPath("YM_Bases\\Old\\db101.mdb"), "YM_Bases/Old/db101.mdb");
    EXPECT_EQ(normPath("/home/u/db.mdb"), "/home/u/db.mdb");
}
