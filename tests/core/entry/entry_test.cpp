/*
 * These tests drive the dialog, status line, busy pointer, key filter and folder helpers through
 * their visible results. Message boxes go to a scripted recorder, while widget tests work on real
 * Qt widgets and read back their text, selection or cursor. The folder tests use a temporary
 * directory and compare its listing, so a leftover file would show. Some helpers keep
 * application-wide state, such as the status label and the override cursor, which the tests put
 * back before they end.
 */
#include "core/entry.h"
#include "core/ui/qtentry.h"
#include "core/errbox.h"
#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ym::ui;

TEST(ErrMessage, FourLinesJoinedByCarriageReturnInCriticalBox)
{
    // The last row differs in both text and title: with module, proc and code all unset, the
    // message stands alone. Row one also has code 0 but names a routine, so it keeps its code
    // line. In row three the empty module and proc still take their lines, hence three carriage
    // returns in a row.
    struct Case { QString msg, module, proc; qint32 code; QString text, title; };
    const Case cases[] = {
        {"Нет полного комплекта баз", "Start_UP", "Main", 0, "Нет полного комплекта баз\rStart_UP\rMain\rКод: 0", "Яствомер"},
        {"Сбой", "mMenu", "Add_Bludo_To_Menu", -2147217900, "Сбой\rmMenu\rAdd_Bludo_To_Menu\rКод: -2147217900", "Яствомер"},
        {"Ошибка записи", "", "", 3021, "Ошибка записи\r\r\rКод: 3021", "Яствомер"},
        // A refusal: no routine, no failure number.
        {"Необходимо указать число!", "", "", 0, "Необходимо указать число!", "Сметрия"},
    };
    for (const Case& c : cases) {
        ScriptedDialogs d;
        Err_Message(c.msg, c.module, c.proc, c.code);
        ASSERT_EQ(d.boxes().size(), 1);
        EXPECT_EQ(d.last().text, c.text);
        EXPECT_EQ(d.last().title, c.title);
        EXPECT_EQ(d.last().icon(), vbCritical);
        EXPECT_EQ(d.last().buttons(), vbOKOnly);
    }
}

TEST(ShowMess, WritesStatusLineAndRunsPendingEvents)
{
    QWidget w;
    auto* status = new QLabel(&w);
    w.show();
    Set_Status_Label(status);

    bool timerRan = false;
    // A zero timer fires only when events are processed. The test itself never does that, so
    // timerRan turns true only if Show_Mess runs the event queue.
    QTimer::singleShot(0, &w, [&] { timerRan = true; });

    Show_Mess("Загрузка меню...");
    Show_Mess("Программа загружена и готова к работе.");
    EXPECT_EQ(status->text(), "Программа загружена и готова к работе.");
    EXPECT_TRUE(timerRan);

    // The label belongs to w and dies with it at the end of the test, so the shared pointer has to
    // be cleared before then.
    Set_Status_Label(nullptr);
    Show_Mess("без строки состояния"); // no label: nothing to write, no failure
    EXPECT_EQ(status->text(), "Программа загружена и готова к работе.");
}

// False turns the busy pointer on and true turns it off. Qt stacks override cursors, so if the
// second false pushed another one, a single true would leave it in place. The last true shows that
// switching off twice does no harm.
TEST(MouseWait, BusyPointerDoesNotNest)
{
    Install_Qt_Feedback();
    Mouse_Wait(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Mouse_Wait(false);
    Mouse_Wait(true);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Mouse_Wait(true);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(KeyAsciiNumCheck, AcceptedCharacters)
{
    struct Case { int code; bool plain; bool slashes; };
    // Two rows guard against narrowing the code: 0x0430 cut to eight bits would be 0x30, the digit
    // 0, and 0x10000 cut to sixteen bits would be the accepted 0.
    const Case cases[] = {
        {8, true, true},   {13, true, true},  {3, true, true},   {22, true, true}, {24, true, true},
        {0, true, true},   {27, false, false}, {32, false, false},
        {'0', true, true}, {'5', true, true}, {'9', true, true}, {',', true, true},
        {'.', false, false}, {'-', false, false}, {'/', false, true}, {'\\', false, true},
        {'a', false, false}, {0x0430, false, false} /* Cyrillic а */, {0xE0, false, false},
        {0x10000, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyAscii_Num_Check(c.code, false), c.plain) << c.code;
        EXPECT_EQ(KeyAscii_Num_Check(c.code, true), c.slashes) << c.code;
    }
}

TEST(NumKeysOnly, BoxKeepsOnlyAcceptedKeys)
{
    for (bool slashes : {false, true}) {
        QLineEdit box;
        ym::entry::numKeysOnly(&box, slashes);
        QTest::keyClicks(&box, "1.2/3\\");
        // The letter comes as text with key number 0, so the filter can recognise it only by its
        // text.
        QKeyEvent cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("а"));
        QApplication::sendEvent(&box, &cyrillic);
        QTest::keyClicks(&box, ",5 x");
        // Without slashes the first burst leaves 123, with them 12/3\. The second burst adds only
        // the comma and the 5.
        EXPECT_EQ(box.text(), slashes ? "12/3\\,5" : "123,5");
        QTest::keyClick(&box, Qt::Key_Backspace);
        EXPECT_EQ(box.text(), slashes ? "12/3\\," : "123,");
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier); // Ctrl keys pass: select all, cut
        EXPECT_EQ(box.text(), "");
    }
}

TEST(SelectAllActive, SelectsTheFocusedTextBoxOnly)
{
    QWidget w;
    auto* box = new QLineEdit("12,5", &w);
    auto* other = new QLineEdit("7", &w);
    auto* button = new QPushButton("OK", &w);
    auto* lay = new QVBoxLayout(&w);
    lay->addWidget(box);
    lay->addWidget(other);
    lay->addWidget(button);
    w.show();
    w.activateWindow();
    // Keyboard focus counts only in an active window, so nothing below is meaningful before this
    // wait succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    box->setFocus();
    // Starting in the middle shows that the selection covers the whole text and not just the part
    // after the cursor.
    box->setCursorPosition(2);
    Select_All_Active();
    EXPECT_EQ(box->selectedText(), "12,5");
    EXPECT_EQ(box->selectionStart(), 0);
    EXPECT_FALSE(other->hasSelectedText());

    box->deselect();
    button->setFocus();
    Select_All_Active(); // not a text box: nothing happens
    EXPECT_FALSE(box->hasSelectedText());

    ym::entry::selectAllOnFocus(other);
    other->setCursorPosition(0);
    other->setFocus();
    // Lets a selection that is posted until after the focus change take effect before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(other->selectedText(), "7");
}

namespace {
// Hidden entries are included so that a dot file left behind would be noticed, and sorting by name
// makes two listings comparable.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

TEST(FolderWritable, CompletesTextAndLeavesFolderAsItWas)
{
    QTemporaryDir tmp;
    QFile keep(tmp.filePath("~00000.tmp")); // a file of the fixed old name stays untouched
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("data");
    keep.close();
    const QStringList before = entries(tmp.path());

    const QString base = tmp.path();
    QString backslashed = base;
    backslashed.replace('/', '\\');
    // Folder_Writable rewrites its argument, so each pass works on a copy. All four spellings must
    // end as the same path with forward slashes and one final slash.
    for (QString text : {base, base + "/", backslashed, backslashed + "\\"}) {
        EXPECT_TRUE(Folder_Writable(text));
        EXPECT_EQ(text, base + "/");
    }
    EXPECT_EQ(entries(tmp.path()), before);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "data");
}

TEST(FolderWritable, MissingOrUnwritableFolderIsFalse)
{
    QTemporaryDir tmp;
    QString missing = tmp.filePath("нет/глубже");
    EXPECT_FALSE(Folder_Writable(missing));
    // The path is completed even when the answer is false.
    EXPECT_EQ(missing, tmp.filePath("нет/глубже/"));
    EXPECT_TRUE(entries(tmp.path()).isEmpty()); // nothing created

    QString empty;
    EXPECT_FALSE(Folder_Writable(empty));

    QFile file(tmp.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString notFolder = file.fileName();
    EXPECT_FALSE(Folder_Writable(notFolder));

    // Root writes into any folder its mode forbids; /proc refuses new files even to root.
    const bool root = geteuid() == 0;
    const QString ro = root ? QStringLiteral("/proc") : tmp.filePath("ro");
    if (!root) {
        QDir().mkdir(ro);
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QString text = ro;
    EXPECT_FALSE(Folder_Writable(text));
    EXPECT_EQ(text, ro + "/");
    if (!root)
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only names with a tilde are looked at, because /proc has many entries of its own and cannot
    // be expected to be empty.
    EXPECT_TRUE(entries(ro).filter("~").isEmpty()); // no probe left behind
}
