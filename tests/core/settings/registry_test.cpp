/*
 * Checks the settings calls that address a section by number, and the saving and restoring of
 * window placement built on the same store. Placement goes into a section named after the window's
 * caption, in units of 15 to the pixel. The tests begin with their own TempSettings, but the
 * blocks inside one test share it, so their order matters. Form_Pos_Keeper is tested as the link
 * between a window's load and resize events and the stored values.
 */
#include "core/registry.h"
#include "core/ui/placement.h"
#include "platform/settings/settings.h"
#include "support/settings_fixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using ym::settings::GetSetting;
using ym::settings::SaveSetting;

TEST(NumberedSections, RoundTripThroughEveryNumber)
{
    TempSettings t;
    const QList<QPair<int, QString>> table = {
        {0, "Data"}, {1, "Documents"}, {2, "Bl"}, {3, "Prod"}, {5, "MB"}, {6, "Language"},
        {7, "Losses"}, {8, "HelpSystem"}, {9, "User"}, {10, "UserInterface"},
        {11, "Documents\\TTK"}, {12, "Documents\\TTKk"}, {13, "Documents\\TK"},
        {14, "Documents\\TTKk_prom"}, {15, "Calc"}, {16, "ШаблонМеню"},
    };
    for (const auto& [n, section] : table) {
        // The number makes the value differ per section, for example "v3;1,5" for 3, and the
        // semicolon and comma must come back unchanged.
        const QString value = QStringLiteral("v%1;1,5").arg(n);
        Reg_Save(n, QStringLiteral("Key"), value);
        EXPECT_EQ(Reg_Current_Section(), section);
        // Reading by section name proves that the number led to the right section; a save and a
        // read by number alone would agree even if both went wrong. The three spellings of the key
        // show that its letter case does not count.
        EXPECT_EQ(GetSetting(Reg_App_Name, section, QStringLiteral("key")), value) << n;
        EXPECT_EQ(Reg_Get(n, QStringLiteral("KEY"), QStringLiteral("d")), value) << n;
        Reg_Delete(n, QStringLiteral("Key"));
        EXPECT_EQ(Reg_Get(n, QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d")) << n;
        // Once the key is deleted, the caller's default comes back, whatever it is.
        EXPECT_EQ(Reg_Get(n, QStringLiteral("Key"), QString()), QString()) << n;
    }
    // Number 4 and other unknown numbers keep the section of the previous call.
    Reg_Save(15, QStringLiteral("k"), QStringLiteral("calc"));
    // The current section is state shared between calls: 15 made "Calc" current, and neither 4 nor
    // -1 changes it, so both reads find the value saved there.
    EXPECT_EQ(Reg_Get(4, QStringLiteral("k")), QStringLiteral("calc"));
    EXPECT_EQ(Reg_Get(-1, QStringLiteral("k")), QStringLiteral("calc"));
    EXPECT_NO_THROW(Reg_Delete(4, QStringLiteral("never saved")));
}

TEST(NumberedSections, SaveConvertsValuesToText)
{
    TempSettings t;
    Reg_Save(15, QStringLiteral("d"), 12.5);
    Reg_Save(15, QStringLiteral("b"), true);
    Reg_Save(15, QStringLiteral("i"), 42);
    // Numbers are stored with a decimal comma, so 12.5 becomes "12,5"; code that reads the text
    // back has to expect that.
    EXPECT_EQ(Reg_Get(15, QStringLiteral("d")), QStringLiteral("12,5"));
    EXPECT_EQ(Reg_Get(15, QStringLiteral("b")), QStringLiteral("True"));
    EXPECT_EQ(Reg_Get(15, QStringLiteral("i")), QStringLiteral("42"));
}

namespace {

QString stored(const QString& section, const char* key)
{
    return GetSetting(Reg_App_Name, section, QString::fromLatin1(key));
}

// Two windows made with the same caption share one stored placement, which lets a second window
// stand for the reopened first one.
std::unique_ptr<QWidget> form(const QString& caption)
{
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(caption);
    return w;
}

} // namespace

TEST(FormPlacement, NormalMaximisedAndMinimisedRoundTrips)
{
    TempSettings t;
    const QString caption = QStringLiteral("Продукты");
    {
        auto w = form(caption);
        w->setGeometry(30, 40, 300, 200);
        w->show();
        // Taken after show() because pos() includes the window frame while setGeometry() does not,
        // so it need not be 30, 40.
        const QPoint pos = w->pos();
        Save_Form_Pos(QString(), w.get());
        EXPECT_EQ(stored(caption, "WindowState"), QStringLiteral("0"));
        // 300 pixels * 15 = 4500, and 200 * 15 = 3000 for the height.
        EXPECT_EQ(stored(caption, "Width"), QStringLiteral("4500"));
        EXPECT_EQ(stored(caption, "Height"), QStringLiteral("3000"));

        auto again = form(caption);
        Load_Form_Pos(QString(), again.get());
        EXPECT_EQ(again->size(), QSize(300, 200));
        EXPECT_EQ(again->pos(), pos);
        EXPECT_EQ(again->windowState(), Qt::WindowNoState);
    }
    {   // Maximised: only the state is saved and the size is not applied on load.
        auto w = form(caption);
        w->showMaximized();
        Save_Form_Pos(QString(), w.get());
        EXPECT_EQ(stored(caption, "WindowState"), QStringLiteral("2"));
        // Still the width from the first block: saving a maximised window must not overwrite the
        // last normal size.
        EXPECT_EQ(stored(caption, "Width"), QStringLiteral("4500"));
        auto again = form(caption);
        // A size unlike the stored 300 x 200, so that applying the stored one would be noticed.
        again->resize(123, 77);
        Load_Form_Pos(QString(), again.get());
        EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(again->size(), QSize(123, 77));
    }
    {   // Minimised reopens normal at the last normal size.
        auto w = form(caption);
        w->showMinimized();
        Save_Form_Pos(QString(), w.get());
        EXPECT_EQ(stored(caption, "WindowState"), QStringLiteral("1"));
        auto again = form(caption);
        // Starts out maximised so that the load has to clear the state, not merely leave it alone.
        again->setWindowState(Qt::WindowMaximized);
        Load_Form_Pos(QString(), again.get());
        EXPECT_EQ(again->windowState(), Qt::WindowNoState);
        EXPECT_EQ(again->size(), QSize(300, 200));
    }
}

TEST(FormPlacement, MdiChildKeepsItsSubWindowPlacement)
{
    TempSettings t;
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(900, 700);
    main.show();
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("Сводная ведомость по меню"));
    // The area wraps the child in a sub-window, and it is this wrapper's geometry that is saved
    // and restored. The main window owns the area and, through it, the child, so nothing is
    // deleted by hand.
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->setGeometry(10, 20, 400, 300);
    sub->show();
    // Both activations are needed before the call without arguments, which works on whatever
    // Active_Form() returns.
    QApplication::setActiveWindow(&main);
    area->setActiveSubWindow(sub);
    ASSERT_EQ(Active_Form(), child);
    Save_Form_Pos(); // the active window
    // 10 * 15 = 150 for the left edge, 20 * 15 = 300 for the top and 400 * 15 = 6000 for the
    // width.
    EXPECT_EQ(stored(child->windowTitle(), "Left"), QStringLiteral("150"));
    EXPECT_EQ(stored(child->windowTitle(), "Top"), QStringLiteral("300"));
    EXPECT_EQ(stored(child->windowTitle(), "Width"), QStringLiteral("6000"));

    sub->setGeometry(0, 0, 200, 150);
    Load_Form_Pos(QString(), child);
    EXPECT_EQ(sub->geometry(), QRect(10, 20, 400, 300));

    SaveSetting(Reg_App_Name, child->windowTitle(), QStringLiteral("WindowState"), QStringLiteral("2"));
    Load_Form_Pos(QString(), child);
    EXPECT_TRUE(sub->isMaximized());
}

TEST(FormPlacement, FirstResizeAfterLoadingIsNotSaved)
{
    TempSettings t;
    const QString caption = QStringLiteral("Продукты");
    SaveSetting(Reg_App_Name, caption, QStringLiteral("Width"), QStringLiteral("3000"));
    auto w = form(caption);
    Form_Pos_Keeper keeper;
    keeper.loaded(w.get());
    // 3000 / 15 = 200 pixels.
    EXPECT_EQ(w->width(), 200);
    w->resize(500, 100);
    keeper.resized(w.get()); // the resize that opening causes
    EXPECT_EQ(stored(caption, "Width"), QStringLiteral("3000"));
    keeper.resized(w.get());
    // loaded() arms the keeper to skip one resize; the second call saves 500 * 15 = 7500.
    EXPECT_EQ(stored(caption, "Width"), QStringLiteral("7500"));
}

TEST(FormPlacement, MissingOrBadValuesLeaveTheWindowAlone)
{
    TempSettings t;
    const QString caption = QStringLiteral("Меню");
    auto w = form(caption);
    w->setGeometry(5, 6, 210, 110);
    const QRect before = w->geometry();
    Load_Form_Pos(QString(), w.get()); // nothing stored: the design's placement
    EXPECT_EQ(w->geometry(), before);
    for (const char* key : {"WindowState", "Height", "Width", "Top", "Left"})
        SaveSetting(Reg_App_Name, caption, QString::fromLatin1(key), QStringLiteral("abc"));
    // Unlike "abc" this does parse as a number, but one far beyond any window size, so a check for
    // digits alone would not be enough.
    SaveSetting(Reg_App_Name, caption, QStringLiteral("Width"), QStringLiteral("1e300"));
    Load_Form_Pos(QString(), w.get());
    EXPECT_EQ(w->geometry(), before);
    EXPECT_EQ(w->windowState(), Qt::WindowNoState);
    EXPECT_NO_THROW(Load_Form_Pos(QString(), nullptr)); // no active window: nothing to do
}
