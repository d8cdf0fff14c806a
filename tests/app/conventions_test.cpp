// The desktop conventions every window of the program keeps: access letters that leave the main
// menu's letters alone, Ctrl+F4 and Esc closing, dialog-like children shown with their frame.
#include "app/windows.h"
#include "core/dopbases.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "core/ui/mdimain.h"
#include "platform/ui/tree.h"
#include "support/db_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The letter after a lone "&" of a caption, lower case; none for a caption without one.
QString accessLetter(const QString& caption)
{
    // The loop ends one character early, so a trailing "&" gives no letter and caption[i + 1]
    // stays in range; an empty caption skips the loop.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        // A doubled "&" is a literal ampersand. Both characters are skipped, otherwise the second
        // would pass for a mark: "A && &B" gives "b", not a space.
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption.mid(i + 1, 1).toLower();
    }
    return {};
}

// Every access letter a window's labels, buttons and frames carry, with the caption.
QMap<QString, QString> windowLetters(QWidget* w)
{
    // Keyed by letter, so of two captions with the same letter the later one replaces the earlier.
    // That is enough here, since the clash test asks about letters and uses the caption for its
    // message.
    QMap<QString, QString> letters;
    auto add = [&](const QString& caption) {
        if (const QString l = accessLetter(caption); !l.isEmpty())
            letters.insert(l, caption);
    };
    // A QLabel takes its "&" as an access letter when it has a buddy to hand the focus to; without
    // one the "&" is plain text and must not count.
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy())
            add(l->text());
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        add(b->text());
    for (QGroupBox* g : w->findChildren<QGroupBox*>())
        add(g->title());
    return letters;
}

// Runs the whole program on a copy of the data folder. SetUp goes through the real start-up, so
// the tests act on the main window it made, by command name, and read the boxes recorded by dlg.
class Program : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The copies keep their paths relative to the DB folder, so the additional bases land in
        // the same subfolders below baseDir(), and switching or writing bases leaves the source
        // data unchanged.
        QDirIterator it(QStringLiteral(YM_DATA_DIR) + "/DB", QDir::Files, QDirIterator::Subdirectories);
        const QDir from(QStringLiteral(YM_DATA_DIR) + "/DB");
        while (it.hasNext()) {
            const QString f = it.next();
            const QString to = baseDir() + '/' + from.relativeFilePath(f);
            // QFile::copy neither creates folders nor overwrites a file, so the target folder has
            // to exist first.
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(f, to));
        }
        // Must be set before Main: the check then answers false whatever else runs on the machine.
        // TearDown takes it out again.
        Set_Second_Copy_Check([] { return false; });
        Register_Program_Windows();
        ASSERT_TRUE(Main({"/DIR:" + tmp.path()}));
        frame = Main_Form;
        // Forgets the boxes of start-up, so that a test finds just its own.
        dlg->clear();
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ended SetUp early; deleting a null Main_Form is harmless. The
        // global is cleared at once, so the next test cannot meet the deleted window.
        delete Main_Form;
        Main_Form = nullptr;
        Clear_Commands();
        Set_Second_Copy_Check({});
        DbTest::TearDown();
    }
    // The commands of the menu that open a window of their own.
    QStringList windowCommands() const
    {
        QStringList out;
        for (QAction* a : frame->findChildren<QAction*>()) {
            const QString c = a->objectName();
            // Actions without a name are no commands, and those with a menu merely open a submenu.
            // Hidden and disabled ones are left out too, as the caller requires Run_Command to
            // succeed for each name returned.
            if (c.isEmpty() || a->menu() || !a->isVisible() || !a->isEnabled() || c == "about")
                continue;
            if (c == "mEditCalc" || c == "mEditMenu" || c == "naryad" || c == "Prod_Svod")
                continue; // these hand a workbook to the desktop
            out << c;
        }
        return out;
    }
    // Borrowed from Main_Form, which TearDown deletes.
    mdiMain* frame = nullptr;
};

TEST_F(Program, NoChildWindowTakesAnAccessLetterOfTheMainMenu)
{
    QMap<QString, QString> menuLetters;
    for (QAction* a : frame->menuBar()->actions())
        if (const QString l = accessLetter(a->text()); !l.isEmpty())
            menuLetters.insert(l, a->text());
    // Without this and the check on the commands, an empty menu or list would let the test pass
    // with nothing compared.
    ASSERT_FALSE(menuLetters.isEmpty());
    const QStringList commands = windowCommands();
    ASSERT_FALSE(commands.isEmpty());
    for (const QString& c : commands) {
        SCOPED_TRACE(c.toStdString());
        ASSERT_TRUE(frame->Run_Command(c));
        QWidget* w = frame->Window_Of(c);
        ASSERT_NE(w, nullptr);
        const QMap<QString, QString> letters = windowLetters(w);
        for (auto it = letters.cbegin(); it != letters.cend(); ++it)
            EXPECT_FALSE(menuLetters.contains(it.key()))
                << it.value().toStdString() << " clashes with " << menuLetters.value(it.key()).toStdString();
        frame->Sub_Window_Of(c)->close();
    }
}

// Whether the command's child window is gone once closing has run its course.
bool closed(mdiMain* frame, const QString& command)
{
    // A deleteLater() waits for an event loop, which does not run here, so the pending deletions
    // are delivered by hand. Until then Sub_Window_Of could still find a window that is already
    // closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame->Sub_Window_Of(command) == nullptr;
}

TEST_F(Program, CtrlF4ClosesTheActiveChildAndEscADialogLikeOne)
{
    // Focus and shortcuts depend on the active window, so the frame is made active before keys are
    // sent.
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(frame->Run_Command("mnuCalcMini"));
    ASSERT_TRUE(frame->Run_Command("Feat_Sys"));
    QMdiSubWindow* settings = frame->Sub_Window_Of("Feat_Sys");
    ASSERT_EQ(frame->mdiArea->activeSubWindow(), settings);
    QWidget* box = settings->widget()->findChild<QWidget*>("chkBrutto");
    box->setFocus();
    // Sent to a check box inside the dialog, so the key has to work from a child widget and not
    // just from the window itself.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(closed(frame, "Feat_Sys"));

    // Esc in a window that is no dialog leaves it open; Ctrl+F4 closes it.
    QMdiSubWindow* costing = frame->Sub_Window_Of("mnuCalcMini");
    frame->mdiArea->setActiveSubWindow(costing);
    QWidget* tree = costing->widget()->findChild<QWidget*>("tvBases");
    tree->setFocus();
    // Goes to the widget that really holds the focus, which need not be the tree if it passes its
    // focus on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(closed(frame, "mnuCalcMini"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(closed(frame, "mnuCalcMini"));
}

TEST_F(Program, CtrlTabMovesToTheNextChild)
{
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(frame->Run_Command("mnuCalcMini"));
    ASSERT_TRUE(frame->Run_Command("Feat_Sys"));
    ASSERT_EQ(frame->mdiArea->activeSubWindow(), frame->Sub_Window_Of("Feat_Sys"));
    QWidget* box = frame->Window_Of("Feat_Sys")->findChild<QWidget*>("chkBrutto");
    box->setFocus();
    // With two children open, the next one after the last is the first, so this also covers the
    // wrap-around.
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), frame->Sub_Window_Of("mnuCalcMini"));
}

// A child that closes (the settings dialog, a chooser after its switch was told in a box) hands
// the focus back to the window the user was in, not to the oldest one.
TEST_F(Program, AClosingChildGivesTheFocusBackToTheWindowActiveBeforeIt)
{
    QApplication::setActiveWindow(frame);
    // The product window is opened first so that the oldest child and the previously active one
    // differ; with two windows the test could not tell them apart.
    ASSERT_TRUE(frame->Run_Command("base_prod"));
    ASSERT_TRUE(frame->Run_Command("mnuCalcMini"));
    QMdiSubWindow* costing = frame->Sub_Window_Of("mnuCalcMini");

    ASSERT_TRUE(frame->Run_Command("Feat_Sys"));
    frame->Sub_Window_Of("Feat_Sys")->close();
    EXPECT_TRUE(closed(frame, "Feat_Sys"));
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), costing);

    ASSERT_TRUE(frame->Run_Command("mDopProd"));
    QWidget* chooser = frame->Window_Of("mDopProd");
    chooser->findChild<QListWidget*>("lBases")->setCurrentRow(1);
    // The click switches the base, records the box and closes the chooser, so the chooser pointer
    // must not be used after it.
    chooser->findChild<QAbstractButton*>("cInst")->click();
    ASSERT_FALSE(dlg->boxes().isEmpty());
    EXPECT_TRUE(dlg->last().text.startsWith("Установлено подключение к базе: ")) << dlg->last().text.toStdString();
    EXPECT_TRUE(closed(frame, "mDopProd"));
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), costing);
}

TEST_F(Program, ADialogLikeChildOpensWithItsFrameOverAMaximisedOne)
{
    ASSERT_TRUE(frame->Run_Command("mnuCalcMini"));
    // QMdiArea by default carries the maximised state over to the child activated next; the
    // settings window has to escape that.
    frame->Sub_Window_Of("mnuCalcMini")->showMaximized();
    ASSERT_TRUE(frame->Run_Command("Feat_Sys"));
    EXPECT_FALSE(frame->Sub_Window_Of("Feat_Sys")->isMaximized());
}

TEST_F(Program, ASubmenuWhoseItemsAreAllDisabledIsDisabled)
{
    QAction* dop = frame->Command_Action("mDopBase");
    ASSERT_NE(dop, nullptr);
    bool anyItem = false;
    for (QAction* a : dop->menu()->actions())
        anyItem = anyItem || a->isEnabled();
    // Compared both ways: the submenu must be enabled when at least one item is, and disabled when
    // none is.
    EXPECT_EQ(dop->isEnabled(), anyItem);
}

// Every open window shows the base switched to, active or not, so that no command of it reaches
// a row of the old one.
TEST_F(Program, OpenWindowsFollowASwitchedBase)
{
    QApplication::setActiveWindow(frame);
    for (const char* c : {"real", "Menu_Rename", "mnuCalcMini"})
        ASSERT_TRUE(frame->Run_Command(c)) << c;
    // Reads the named list whether it is a list widget or a combo box: findChild matches type and
    // name, so the wrong type gives null and adds nothing. A name found as neither gives an empty
    // list, which fails the comparison.
    const auto lines = [&](const char* command, const char* list) {
        QStringList out;
        QWidget* w = frame->Window_Of(command);
        if (auto* l = w->findChild<QListWidget*>(list))
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->text();
        if (auto* box = w->findChild<QComboBox*>(list))
            for (int i = 0; i < box->count(); ++i)
                out << box->itemText(i);
        return out;
    };
    ASSERT_TRUE(Set_Dop_Calc_Base("kafe.mdb"));
    EXPECT_EQ(frame->windowTitle(), "Сметрия [dop_calc/kafe.mdb]");
    EXPECT_EQ(lines("real", "lReal"), (QStringList{"Кафе «Уют» (зал)", "Летняя веранда"}));
    EXPECT_EQ(lines("Menu_Rename", "lReal"), (QStringList{"Бизнес-ланч", "Банкет"}));
    EXPECT_EQ(lines("mnuCalcMini", "cboReal"), (QStringList{"Кафе «Уют» (зал)", "Летняя веранда"}));

    ASSERT_TRUE(Dop_Switch(Dop_Kind::Bl, "school_2026.mdb"));
    auto* tree = frame->Window_Of("mnuCalcMini")->findChild<ym::ui::Tree*>("tvBases");
    ASSERT_NE(tree, nullptr);
    // The key "lst1" is the first row of the collection list, so its text shows that the tree was
    // rebuilt from the new recipe base.
    EXPECT_EQ(ym::ui::Tree::text(tree->node("lst1")), "Первые блюда");
    EXPECT_EQ(tree->rootCount(), 2);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

} // namespace
