/*
 * Tests a settings store that keeps its entries in one text file, with [[application]] lines,
 * [section] lines and key=value lines. The tests work through the free functions, which share one
 * current store file per process, and through Store objects bound to a path of their own. Each
 * test makes a TempSettings first, so that the shared functions work on a temporary file. Data
 * goes in either by a save or as hand-made bytes, and is then checked by reading it back or by
 * looking at the raw text. Where a test must prove that something reached the disk, it drops the
 * in-memory copy between the write and the check.
 */
#include "platform/settings/settings.h"
#include "platform/values/values.h"
#include "platform/settings/store.h"
#include "support/settings_fixture.h"

#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>

using namespace ym::settings;

namespace {

// Being Cyrillic, the name takes non-ASCII text through the file's encoding and, when asked for in
// capitals, through the caseless comparison.
const QString App = QStringLiteral("Яствомер");

// Opened without the Text flag, so "\r\n" line ends arrive unchanged and exact comparisons can see
// them. A file that cannot be opened gives an empty string.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Replaces the whole file with exactly these bytes; without the Text flag no line end is
// translated. The QFile closes at the end of the function, so the bytes are written out before the
// caller's next read. It returns void because the ASSERT macros need that.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Forgets the in-memory copy so the next read comes from the file.
void reread(const TempSettings& t)
{
    // Setting the same path again is enough: it is the call that drops the copy, not a change of
    // path.
    setStoreFile(t.path());
}

} // namespace

TEST(SettingsStore, RawValuesSurviveTheFile)
{
    TempSettings t;
    // The values hold characters that mean something in the file's syntax: the equals sign,
    // quotes, brackets, semicolons, backslashes and line breaks. The empty string and the one with
    // outer spaces would suffer from careless trimming.
    const QStringList values = {
        QStringLiteral("12,5"), QStringLiteral("101;40;1"), QString(), QStringLiteral(" padded "),
        QStringLiteral("a=b=c"), QStringLiteral("\"quoted\""), QStringLiteral("\"open"),
        QStringLiteral("line1\rline2\nline3"), QStringLiteral("C:\\Bases\\"), QStringLiteral("[x]"),
        QStringLiteral("; not a comment"), QStringLiteral("Яствомер"),
    };
    // The key number is the position in the list, so k1 is "101;40;1", which the last check looks
    // for in the raw text, and k2 is the empty value.
    for (int i = 0; i < values.size(); ++i)
        SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k%1").arg(i), values[i]);
    // Keys can clash with the syntax as well: this one holds the separator, the next looks like a
    // section line.
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("odd = key"), QStringLiteral("v"));
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("[odd]"), QStringLiteral("w"));
    reread(t);
    // The default "dflt" tells a lost key from a stored empty value: if k2 were missing, the
    // result would be "dflt" and not the expected empty string.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("k%1").arg(i), QStringLiteral("dflt")), values[i])
            << i;
    EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("odd = key")), QStringLiteral("v"));
    EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("[odd]")), QStringLiteral("w"));
    // Plain values stay readable by hand.
    EXPECT_TRUE(fileText(t.path()).contains(QStringLiteral("\nk1=101;40;1\n")));
}

TEST(SettingsStore, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    TempSettings t;
    SaveSetting(App, QStringLiteral("Data"), QStringLiteral("Dir_Book"), QStringLiteral("one"));
    // Section and key both differ from the first save in letter case only, so this replaces "one"
    // and adds neither a second entry nor a second section.
    SaveSetting(App, QStringLiteral("DATA"), QStringLiteral("Dir_book"), QStringLiteral("two"));
    SaveSetting(App, QStringLiteral("Перевод"), QStringLiteral("Ключ"), QStringLiteral("x"));
    reread(t);
    // All three names are asked for in another case, the application in Cyrillic capitals, so
    // folding only ASCII letters would fail here.
    EXPECT_EQ(GetSetting(QStringLiteral("ЯСТВОМЕР"), QStringLiteral("data"), QStringLiteral("DIR_BOOK")), QStringLiteral("two"));
    const auto all = GetAllSettings(App, QStringLiteral("Data"));
    ASSERT_EQ(all.size(), 1);
    // The spelling of the first save stays, although the value comes from the second.
    EXPECT_EQ(all[0].first, QStringLiteral("Dir_Book"));
    EXPECT_EQ(GetSetting(App, QStringLiteral("ПЕРЕВОД"), QStringLiteral("ключ")), QStringLiteral("x"));
    EXPECT_TRUE(fileText(t.path()).contains(QStringLiteral("[Data]")));
    EXPECT_FALSE(fileText(t.path()).contains(QStringLiteral("[DATA]")));
}

TEST(SettingsStore, AbsentKeysGiveTheDefaultAndDeletesAreQuiet)
{
    TempSettings t;
    EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("none"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("none")).isEmpty());
    EXPECT_NO_THROW(DeleteSetting(App, QStringLiteral("Calc"), QStringLiteral("none")));
    // Without a key the call is for a whole section; one that does not exist is passed over like a
    // missing key.
    EXPECT_NO_THROW(DeleteSetting(App, QStringLiteral("Nowhere")));
    EXPECT_FALSE(QFile::exists(t.path())); // reading and deleting nothing writes nothing

    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("a"), QStringLiteral("1"));
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("b"), QStringLiteral("2"));
    // Deleting ignores case too, and must take only "a": the neighbour "b" is checked after the
    // file is read again.
    DeleteSetting(App, QStringLiteral("calc"), QStringLiteral("A"));
    reread(t);
    // The default "gone" proves that the key is absent; without a default a key stored as empty
    // would look the same.
    EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("a"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("b")), QStringLiteral("2"));
    // An empty section name is refused with an exception on saving.
    EXPECT_THROW(SaveSetting(App, QString(), QStringLiteral("k"), QStringLiteral("v")), ym::VbError);
}

TEST(SettingsStore, NestedSectionsAreSeparateAndGoWithTheirParent)
{
    // A backslash in a section name makes a nested section. The third name, DocumentsX, begins
    // with the same letters but is no child, so a plain prefix comparison on delete would wrongly
    // take it too.
    TempSettings t;
    SaveSetting(App, QStringLiteral("Documents"), QStringLiteral("k"), QStringLiteral("top"));
    SaveSetting(App, QStringLiteral("Documents\\TTK"), QStringLiteral("k"), QStringLiteral("nested"));
    SaveSetting(App, QStringLiteral("DocumentsX"), QStringLiteral("k"), QStringLiteral("other"));
    reread(t);
    EXPECT_EQ(GetSetting(App, QStringLiteral("documents\\ttk"), QStringLiteral("k")), QStringLiteral("nested"));
    // Listing a section gives its own keys only: the k of Documents\TTK is not counted.
    EXPECT_EQ(GetAllSettings(App, QStringLiteral("Documents")).size(), 1);
    DeleteSetting(App, QStringLiteral("Documents"));
    // Read again from the file, so that the checks below show what the delete left on disk.
    reread(t);
    EXPECT_TRUE(GetAllSettings(App, QStringLiteral("Documents\\TTK")).isEmpty());
    EXPECT_EQ(GetSetting(App, QStringLiteral("DocumentsX"), QStringLiteral("k")), QStringLiteral("other"));
}

TEST(SettingsStore, HandWrittenFileIsReadInOrder)
{
    TempSettings t;
    // Line ends are mixed on purpose: CRLF up to the [[Other]] line and plain LF after it. Comment
    // lines start with ";" or "#". The same section name appears under both applications.
    writeFile(t.path(), "; rules written by hand\r\n[[\xd0\xaf\xd1\x81\xd1\x82\xd0\xb2\xd0\xbe\xd0\xbc\xd0\xb5\xd1\x80]]\r\n"
                        "\r\n[\xd0\x9f\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb2\xd0\xbe\xd0\xb4]\r\n  z = 101;40;1\r\na=7;62,5;1\r\n"
                        "# another\r\n[[Other]]\n[\xd0\x9f\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb2\xd0\xbe\xd0\xb4]\nq=1\n");
    const auto rules = GetAllSettings(App, QStringLiteral("Перевод"));
    // Two, not three: the entry q belongs to the section of the same name under [[Other]].
    ASSERT_EQ(rules.size(), 2);
    // Spaces around the key are dropped, but what follows "=" is the value as it stands: "  z =
    // 101;40;1" gives the key "z" and the value " 101;40;1" with its leading space. The entry z
    // comes before a, so the order is that of the file and not of the alphabet.
    EXPECT_EQ(rules[0], qMakePair(QStringLiteral("z"), QStringLiteral(" 101;40;1")));
    EXPECT_EQ(rules[1], qMakePair(QStringLiteral("a"), QStringLiteral("7;62,5;1")));
    // Another application's sections survive a write.
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("v"));
    // Only the file can show that the save kept the sections of the other application.
    reread(t);
    EXPECT_EQ(GetSetting(QStringLiteral("Other"), QStringLiteral("Перевод"), QStringLiteral("q")), QStringLiteral("1"));
}

TEST(SettingsStore, SectionsBeforeAnyApplicationLineBelongToTheProgram)
{
    {   // no application line at all: the first application that asks takes them
        TempSettings t;
        writeFile(t.path(), "[Calc]\nk=1\n");
        EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("k")), QStringLiteral("1"));
        // The save must keep the section with the application that has just read it: after the
        // file is read again, k and n are found together and another application sees neither.
        SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("n"), QStringLiteral("2"));
        reread(t);
        EXPECT_EQ(GetAllSettings(App, QStringLiteral("Calc")).size(), 2);
        EXPECT_TRUE(GetAllSettings(QStringLiteral("Other"), QStringLiteral("Calc")).isEmpty());
    }
    {   // otherwise the first application the file names, merged with its own sections
        TempSettings t;
        writeFile(t.path(), "[Calc]\nk=1\n[[Other]]\n[Calc]\nq=2\n");
        // The file names Other first, so the leading [Calc] is Other's, and App gets nothing even
        // though it asks first.
        EXPECT_TRUE(GetAllSettings(App, QStringLiteral("Calc")).isEmpty());
        // The entry k from before the application line and q from after it make two, found under a
        // name in another letter case.
        EXPECT_EQ(GetAllSettings(QStringLiteral("other"), QStringLiteral("Calc")).size(), 2);
    }
}

TEST(SettingsStore, UnreadableFilesReadEmptyAndAreKeptAside)
{
    // The arrays with a zero byte are given their length, since a QByteArray built from a bare
    // char pointer stops at the first zero. "[Calc]\nk=v\0\n" counts 6 + 1 + 3 + 1 + 1 = 12.
    const QList<QByteArray> files = {
        QByteArray(),                        // empty
        QByteArray("\x00\x01\x02garbage", 10), // binary
        QByteArray("\xff\xfe[Calc]\nk=v\n"),   // not UTF-8
        QByteArray("[Calc]\nk=v\0\n", 12),     // a NUL inside
    };
    for (const QByteArray& bytes : files) {
        TempSettings t;
        writeFile(t.path(), bytes);
        EXPECT_TRUE(GetAllSettings(QString(), QStringLiteral("Calc")).isEmpty()) << bytes.toHex().constData();
        // Nothing is salvaged: the last array has a well-formed k=v before its zero byte, yet the
        // default comes back.
        EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
        // Saving over unreadable content has to work, and by the time it is done the old bytes
        // must lie in a ".bad" file beside the store, byte for byte.
        SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("n"), QStringLiteral("1"));
        reread(t);
        EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("n")), QStringLiteral("1"));
        // The empty file has no content worth keeping, so the copy is looked for only with the
        // other three.
        if (!bytes.isEmpty()) {
            QFile kept(t.path() + QStringLiteral(".bad"));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), bytes);
        }
    }
    // No file is written here at all: a missing store reads the same as an empty one.
    TempSettings missing;
    EXPECT_TRUE(GetAllSettings(App, QStringLiteral("Calc")).isEmpty());
}

TEST(SettingsStore, AFailedWriteIsReportedAndLeavesTheFileAlone)
{
    TempSettings t;
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("v"));
    // Taken before the store file is switched, as the text that the failed save must leave alone.
    const QString before = fileText(t.path());
    // A store file below a regular file cannot be written.
    setStoreFile(t.path() + QStringLiteral("/inside.conf"));
    try {
        SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("w"));
        // Reached only if the save throws nothing; without this line such a silent failure would
        // pass the test.
        ADD_FAILURE() << "no failure";
    } catch (const ym::VbError& e) {
        // 75 is the error number for failed access to a path or file.
        EXPECT_EQ(e.number(), 75);
    }
    EXPECT_EQ(fileText(t.path()), before);
}

TEST(SettingsStore, FixtureRestoresThePreviousFile)
{
    // The file in use before the fixture, whatever it is; the fixture has to put it back when its
    // scope ends. The other tests lean on this, as each of them switches the shared store file.
    const QString outer = storeFile();
    {
        TempSettings t;
        EXPECT_EQ(storeFile(), t.path());
        // The temporary file must differ from the default one, or the tests would write into the
        // user's real settings.
        EXPECT_NE(storeFile(), defaultStoreFile());
    }
    EXPECT_EQ(storeFile(), outer);
    EXPECT_TRUE(defaultStoreFile().endsWith(QStringLiteral("/smetria/settings.conf")));
}

TEST(SettingsStore, RunningCopiesKeepEachOthersChanges)
{
    TempSettings t;
    // Two stores on one file stand for two running copies of the program, each with its own memory
    // of the content.
    Store a(t.path()), b(t.path());
    a.save(App, QStringLiteral("Calc"), QStringLiteral("bNDS"), QStringLiteral("0"));
    EXPECT_EQ(b.get(App, QStringLiteral("Calc"), QStringLiteral("bNDS")), QStringLiteral("0"));
    b.save(App, QStringLiteral("Calc"), QStringLiteral("bNDS"), QStringLiteral("1"));
    // Store a last saw bNDS as 0, and b has set it to 1 since. If a wrote out its own old content
    // here, b's change would be lost; it has to take in the file first and change only its own
    // entry.
    a.save(App, QStringLiteral("Меню"), QStringLiteral("Width"), QStringLiteral("9000"));
    EXPECT_EQ(a.get(App, QStringLiteral("Calc"), QStringLiteral("bNDS")), QStringLiteral("1"));
    // A store made now has no earlier memory, so what it gives comes from the file.
    Store c(t.path());
    EXPECT_EQ(c.get(App, QStringLiteral("Calc"), QStringLiteral("bNDS")), QStringLiteral("1"));
    EXPECT_EQ(c.get(App, QStringLiteral("Меню"), QStringLiteral("Width")), QStringLiteral("9000"));
    b.remove(App, QStringLiteral("Меню"), QStringLiteral("Width"));
    // The same danger with a removal: a once saved Width itself and must not bring it back by
    // writing another key.
    a.save(App, QStringLiteral("Calc"), QStringLiteral("bLongPrice"), QStringLiteral("1"));
    // Store c has read Width before, so it must notice that the file has changed since.
    EXPECT_TRUE(c.all(App, QStringLiteral("Меню")).isEmpty());
    // The two are bNDS and bLongPrice.
    EXPECT_EQ(c.all(App, QStringLiteral("Calc")).size(), 2);
}

TEST(SettingsStore, HandEditsWhileRunningAreReadAndKept)
{
    TempSettings t;
    const QString rules = QStringLiteral("Перевод");
    writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Перевод]\nЯйца=14;40;1\n").toUtf8());
    // This read fills the in-memory copy that the rewrites below have to make stale.
    ASSERT_EQ(GetAllSettings(App, rules).size(), 1);
    // Rewritten in place in quick turns with the same size: within one tick of the file
    // system's clock only the content tells the change.
    for (int i = 0; i < 10; ++i) {
        // The digit i gives the values 14;50;1 to 14;59;1, each as long as the first 14;40;1, so
        // the file size never changes.
        writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Перевод]\nЯйца=14;5%1;1\n").arg(i).toUtf8());
        EXPECT_EQ(GetSetting(App, rules, QStringLiteral("Яйца")), QStringLiteral("14;5%1;1").arg(i));
    }
    writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Перевод]\nЯйца=14;50;1\nСыр=7;20;1\n").toUtf8());
    EXPECT_EQ(GetAllSettings(App, rules).size(), 2);
    // The save follows a hand edit and must keep the line that was added by hand.
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("v"));
    reread(t);
    EXPECT_EQ(GetSetting(App, rules, QStringLiteral("Сыр")), QStringLiteral("7;20;1"));
    // With the file gone the store reads as empty and does not go on serving its last copy.
    QFile::remove(t.path());
    EXPECT_TRUE(GetAllSettings(App, rules).isEmpty());
}

// Within a hold the file is checked once: a hand edit meanwhile is seen after it ends; the
// program's own saves are seen at once and keep what others wrote.
TEST(SettingsStore, SteadyReadsCheckTheFileOnce)
{
    TempSettings t;
    const QString calc = QStringLiteral("Calc");
    writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Calc]\na=1\n").toUtf8());
    {
        const Steady_Reads outer;
        // The first read inside the hold checks the file, and a=1 then stays in force while the
        // file is rewritten.
        EXPECT_EQ(GetSetting(App, calc, QStringLiteral("a")), QStringLiteral("1"));
        writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Calc]\na=2\nb=3\n").toUtf8());
        {
            // A nested hold joins the outer one: it starts no check of its own, so a is still 1.
            const Steady_Reads inner;
            EXPECT_EQ(GetSetting(App, calc, QStringLiteral("a")), QStringLiteral("1"));
        }
        // The end of the inner hold does not end the outer one, so the b=3 already on disk is
        // still not seen.
        EXPECT_EQ(GetSetting(App, calc, QStringLiteral("b")), QString());
        // The save takes in the file before it writes, so the result holds the hand-written a=2
        // and b=3 as well as c=4.
        SaveSetting(App, calc, QStringLiteral("c"), QStringLiteral("4"));
        EXPECT_EQ(GetSetting(App, calc, QStringLiteral("c")), QStringLiteral("4"));
        EXPECT_EQ(GetSetting(App, calc, QStringLiteral("b")), QStringLiteral("3")); // the save read the file
    }
    // No hold is open any more, so the next read looks at the file again.
    writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Calc]\na=5\n").toUtf8());
    EXPECT_EQ(GetSetting(App, calc, QStringLiteral("a")), QStringLiteral("5"));
    {
        const Steady_Reads again; // a new hold checks the file anew
        // The hold is already open when the file changes, yet 6 is read: the check falls on the
        // first read within a hold, not on its start.
        writeFile(t.path(), QStringLiteral("[[Яствомер]]\n[Calc]\na=6\n").toUtf8());
        EXPECT_EQ(GetSetting(App, calc, QStringLiteral("a")), QStringLiteral("6"));
    }
}

TEST(SettingsStore, ASaveWaitsForTheLockOfAnotherCopy)
{
    TempSettings t;
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("v"));
    const QString before = fileText(t.path());
    // The name has to be the one the store locks, the store path plus ".lock", or the two would
    // not shut each other out.
    QLockFile other(t.path() + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    Store s(t.path(), 50);
    try {
        s.save(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("w"));
        ADD_FAILURE() << "no failure";
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), 75);
        // The message names the file, so the user can tell which one could not be written.
        EXPECT_TRUE(e.description().contains(t.path())) << e.description().toStdString();
    }
    EXPECT_EQ(fileText(t.path()), before);
    other.unlock();
    // The same Store saves normally once the lock is free, so the failed attempt leaves no lasting
    // state behind.
    s.save(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("w"));
    EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), QStringLiteral("k")), QStringLiteral("w"));
}

TEST(SettingsStore, BadLinesAreSkippedAndKeptInPlace)
{
    TempSettings t;
    // Unusable lines of several kinds: an entry before any section, words without "=", an entry
    // with no key, a section with no name and a quote that is not closed. The "[]" does not end
    // [Calc], so n=2 still belongs to it.
    const QString text = QStringLiteral("[[Яствомер]]\nстрока вне раздела=1\n[Calc]\nk=1\njust words\n=no key\n[]\n"
                                        "\"unclosed=2\nn=2\n");
    writeFile(t.path(), text.toUtf8());
    const auto all = GetAllSettings(App, QStringLiteral("Calc"));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], qMakePair(QStringLiteral("k"), QStringLiteral("1")));
    EXPECT_EQ(all[1], qMakePair(QStringLiteral("n"), QStringLiteral("2")));
    SaveSetting(App, QStringLiteral("Calc"), QStringLiteral("k"), QStringLiteral("5"));
    // The expected text is the original with one value changed, so each skipped line must still
    // stand where it was.
    EXPECT_EQ(fileText(t.path()), QString(text).replace(QStringLiteral("k=1"), QStringLiteral("k=5")));
    // Bad lines alone do not make a file unreadable, so no copy is put aside.
    EXPECT_FALSE(QFile::exists(t.path() + QStringLiteral(".bad")));
}

TEST(SettingsStore, EditsKeepTheRestOfAHandWrittenFile)
{
    TempSettings t;
    writeFile(t.path(), QStringLiteral("; мои правила\r\n[[Яствомер]]\r\n[Перевод]\r\n  z = 101;40;1\r\n# яйца\r\n"
                                       "Яйца=14;40;1\r\n\r\n[Calc]\r\nbNDS=0\r\n").toUtf8());
    // A new key goes after the last entry of its section and before the blank line that parts it
    // from the next one.
    SaveSetting(App, QStringLiteral("Перевод"), QStringLiteral("Сыр"), QStringLiteral("7;20;1"));
    // Only the value on the line changes, from 0 to 1; the spelling bNDS stays.
    SaveSetting(App, QStringLiteral("calc"), QStringLiteral("BNDS"), QStringLiteral("1"));
    // A section that does not exist yet is added at the end, after a blank line.
    SaveSetting(App, QStringLiteral("Меню"), QStringLiteral("Width"), QStringLiteral("9000"));
    // Matches the line "  z = 101;40;1" despite its case and spacing and removes that line alone;
    // the comment below it stays.
    DeleteSetting(App, QStringLiteral("Перевод"), QStringLiteral("Z"));
    // The lines that were added end in CRLF too, like the rest of the file.
    EXPECT_EQ(fileText(t.path()), QStringLiteral("; мои правила\r\n[[Яствомер]]\r\n[Перевод]\r\n# яйца\r\n"
                                                 "Яйца=14;40;1\r\nСыр=7;20;1\r\n\r\n[Calc]\r\nbNDS=1\r\n"
                                                 "\r\n[Меню]\r\nWidth=9000\r\n"));
}

TEST(SettingsStore, ValuesReadAsWrittenAndLineBreaksAreEscaped)
{
    struct Case { const char* line; QString key; QString value; };
    // With a bare key the value is taken literally: quotes, backslashes and spaces are part of it.
    // Escapes are decoded only where key and value are both quoted, and there spaces around "="
    // are allowed. A quoted key with a bare value is read as well.
    const Case read[] = {
        {"k=\"x\"", QStringLiteral("k"), QStringLiteral("\"x\"")},
        {"k=C:\\new\\", QStringLiteral("k"), QStringLiteral("C:\\new\\")},
        {"k= a ", QStringLiteral("k"), QStringLiteral(" a ")},
        {"k=a=b", QStringLiteral("k"), QStringLiteral("a=b")},
        {"k=", QStringLiteral("k"), QString()},
        {"\"k\"=\"a\\r\\nb \\\\ \\\"\"", QStringLiteral("k"), QStringLiteral("a\r\nb \\ \"")},
        {"\"k = 1\" = \"v\"", QStringLiteral("k = 1"), QStringLiteral("v")},
        {"\"k\"=raw", QStringLiteral("k"), QStringLiteral("raw")},
    };
    for (const Case& c : read) {
        TempSettings t;
        writeFile(t.path(), QByteArray("[Calc]\n") + c.line + "\n");
        const auto all = GetAllSettings(App, QStringLiteral("Calc"));
        ASSERT_EQ(all.size(), 1) << c.line;
        EXPECT_EQ(all[0], qMakePair(c.key, c.value)) << c.line;
    }
    // Saving keeps to the bare form where it can, even for quotes and backslashes. It turns to the
    // quoted form for a value with a line break or a zero character, or a key that holds "=".
    const Case written[] = {
        {"k=\"x\"", QStringLiteral("k"), QStringLiteral("\"x\"")},
        {"k=C:\\new\\", QStringLiteral("k"), QStringLiteral("C:\\new\\")},
        {"\"k\"=\"a\\r\\nb\"", QStringLiteral("k"), QStringLiteral("a\r\nb")},
        {"\"odd = key\"=\"v\"", QStringLiteral("odd = key"), QStringLiteral("v")},
        {"\"k\"=\"a\\0b\"", QStringLiteral("k"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (const Case& c : written) {
        TempSettings t;
        SaveSetting(App, QStringLiteral("Calc"), c.key, c.value);
        // The line breaks on both sides make this match a whole line and not a part of a longer
        // one.
        EXPECT_TRUE(fileText(t.path()).contains(QLatin1Char('\n') + QString::fromUtf8(c.line) + QLatin1Char('\n')))
            << c.line << "\n" << fileText(t.path()).toStdString();
        reread(t);
        EXPECT_EQ(GetSetting(App, QStringLiteral("Calc"), c.key), c.value) << c.line;
    }
}

TEST(SettingsStore, FailuresAreDescribedInRussian)
{
    TempSettings t;
    try {
        // An empty key is refused as an invalid argument, number 5.
        SaveSetting(App, QStringLiteral("Calc"), QString(), QStringLiteral("v"));
        ADD_FAILURE() << "no failure";
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(), QStringLiteral("Недопустимый вызов процедуры или аргумент"));
    }
}
