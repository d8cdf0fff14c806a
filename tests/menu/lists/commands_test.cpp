/*
 * Runs the commands that open the list windows through the main window, and checks that a repeated
 * command finds the window already open and that a window comes back where it was closed. The
 * fixture registers the three windows, then builds and activates the frame. From there the tests
 * work by command name: Run_Command opens, and Window_Of and Sub_Window_Of look up the result.
 * Windows closed by a test are really destroyed only once the posted deferred deletes are
 * delivered.
 */
#include "lists_fixture.h"

#include "core/globals.h"
#include "core/ui/mdimain.h"
#include "menu/ui/fmenu.h"
#include "menu/ui/freal.h"
#include "menu/ui/frmrenamemenu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class ListCommands : public lists::Windows {
protected:
    void SetUp() override
    {
        Windows::SetUp();
        // Registrations outlast a single test, so they are cleared both here and in TearDown to
        // start each test from a known set.
        Clear_Commands();
        Register_fReal();
        Register_fMenu();
        Register_frmRenameMenu();
        File_Calc = QStringLiteral("db101.mdb");
        frame = std::make_unique<mdiMain>();
        frame->show();
        QApplication::setActiveWindow(frame.get());
    }
    void TearDown() override
    {
        // The frame and the windows inside it go first, while the commands and the bases of the
        // fixture still exist.
        frame.reset();
        Clear_Commands();
        Windows::TearDown();
    }
    std::unique_ptr<mdiMain> frame;
};

TEST_F(ListCommands, TheSettingsMenuOpensEachWindowOnce)
{
    struct Case {
        const char* command;
        const char* window;
        bool visible;
    };
    // Rename_Menu has a hidden menu item, but its command is registered and must still open the
    // window.
    for (const Case& c : {Case{"real", "fReal", true}, Case{"Menu_Rename", "fMenu", true},
                          Case{"Rename_Menu", "frmRenameMenu", false}}) {
        SCOPED_TRACE(c.command);
        QAction* item = frame->Command_Action(QString::fromLatin1(c.command));
        ASSERT_TRUE(item);
        EXPECT_TRUE(Command_Registered(QString::fromLatin1(c.command)));
        EXPECT_EQ(item->isVisible(), c.visible);
        frame->Run_Command(QString::fromLatin1(c.command));
        QWidget* w = frame->Window_Of(QString::fromLatin1(c.command));
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(c.window));
        EXPECT_FALSE(lines(*w).isEmpty());
        // The second run must hand back the same window: the pointer is compared, and the count of
        // subwindows stays at 1.
        frame->Run_Command(QString::fromLatin1(c.command));
        EXPECT_EQ(frame->Window_Of(QString::fromLatin1(c.command)), w);
        EXPECT_EQ(frame->mdiArea->subWindowList().size(), 1);
        frame->mdiArea->closeAllSubWindows();
        // No event loop runs here, so deferred deletes are delivered by hand. Without this the
        // closed window could still be found when the next case counts subwindows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(ListCommands, CtrlF4ClosesAListWindowWhosePlaceIsKept)
{
    frame->Run_Command("real");
    QMdiSubWindow* sub = frame->Sub_Window_Of("real");
    ASSERT_TRUE(sub);
    sub->setGeometry(30, 20, 420, 300);
    frame->Window_Of("real")->findChild<QListWidget*>("lReal")->setFocus();
    // The key goes to the frame while the focus is in the list inside the subwindow.
    QTest::keyClick(frame.get(), Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame->Sub_Window_Of("real"));

    frame->Run_Command("real");
    sub = frame->Sub_Window_Of("real");
    ASSERT_TRUE(sub);
    // The old subwindow is gone by now, so the geometry can only come from what was remembered
    // when it closed.
    EXPECT_EQ(sub->geometry(), QRect(30, 20, 420, 300));
}

} // namespace
