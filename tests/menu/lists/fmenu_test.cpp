/*
 * Drives the window of menu kinds by keyboard and mouse and checks after each change that the
 * table menu_name and the program's own copy, Menu_Names, agree. SetUp loads that copy once from
 * the fixture's rows; afterwards the window has to keep it fresh. kinds() reads the table and
 * program() reads the copy, both as "name=mark-up", so a change that reached only one of them
 * shows up. Answers to dialogs are queued before the action that opens them.
 */
#include "lists_fixture.h"

#include "core/globals.h"
#include "core/startup.h"
#include "menu/ui/fmenu.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace ym::ui;

class KindsWindow : public lists::Windows {
protected:
    void SetUp() override
    {
        Windows::SetUp();
        Load_Menu_Names();
    }
    // In SQL, joining with NULL gives NULL, so ifnull keeps an unset mark-up visible. Nac is REAL,
    // which is why 20 reads as 20.0.
    QStringList kinds() { return column(QStringLiteral("SELECT menu_name || '=' || ifnull(Nac, 'null') AS v FROM menu_name ORDER BY id")); }
    // Menu_Names as "name=mark-up".
    static QStringList program()
    {
        QStringList out;
        // Menu_Names holds two parallel lists, names at 0 and mark-ups at 1, so one index serves
        // both.
        for (int i = 0; i < Menu_Names[0].size(); ++i)
            out.append(Menu_Names[0][i] + QLatin1Char('=') + Menu_Names[1][i]);
        return out;
    }
};

TEST_F(KindsWindow, EveryChangeReachesTheTableAndTheProgramsKinds)
{
    auto f = open<fMenu>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Варианты меню"));
    EXPECT_EQ(f->lReal->objectName(), QStringLiteral("lReal"));
    EXPECT_EQ(lines(*f), (QStringList{"Завтрак", "Обед"}));
    EXPECT_EQ(f->tNac->text(), QStringLiteral("20"));

    dlg->queueInput(QStringLiteral("Полдник"));
    key(*f, Qt::Key_Insert);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Меню"));
    EXPECT_EQ(dlg->last().defaultText, QStringLiteral("(наименование)"));
    EXPECT_EQ(f->tNac->text(), QStringLiteral("0"));
    EXPECT_EQ(program(), (QStringList{"Завтрак=20", "Обед=0", "Полдник=0"}));

    // The new kind at row 2 is still the selected one. Clicking row 1 only takes the focus out of
    // the box, and the mark-up must land on "Полдник", not on the clicked "Обед".
    typeMarkup(*f, "12,5", 1);
    EXPECT_EQ(kinds(), (QStringList{"Завтрак=20.0", "Обед=null", "Полдник=12.5"}));
    // The table holds the number 12.5 while the program's copy holds text with a comma; the unset
    // mark-up of "Обед" becomes 0 there.
    EXPECT_EQ(program(), (QStringList{"Завтрак=20", "Обед=0", "Полдник=12,5"}));
    click(*f, 2);
    EXPECT_EQ(f->tNac->text(), QStringLiteral("12,5"));

    dlg->queueInput(QStringLiteral("Ужин"));
    doubleClick(*f, 1);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Варианты меню"));
    EXPECT_EQ(program(), (QStringList{"Завтрак=20", "Ужин=0", "Полдник=12,5"}));

    dlg->queueAnswer(vbYes);
    // The double click above left row 1 selected, so Delete acts on the kind just renamed to
    // "Ужин".
    key(*f, Qt::Key_Delete);
    EXPECT_EQ(dlg->last().text, QStringLiteral("Удалить - 'Ужин' ?"));
    EXPECT_EQ(program(), (QStringList{"Завтрак=20", "Полдник=12,5"}));
    EXPECT_EQ(kinds(), (QStringList{"Завтрак=20.0", "Полдник=12.5"}));
}

TEST_F(KindsWindow, TheProgramsKindsAreReadAgainWheneverTheBoxIsLeft)
{
    auto f = open<fMenu>();
    // Another copy changed the table: leaving the box, even with nothing stored, reads it again.
    calc(QStringLiteral("UPDATE menu_name SET Nac = 30 WHERE menu_name = 'Обед';"));
    // "x" is no number, so nothing is stored and one message appears, yet the 30 written behind
    // the window's back must reach Menu_Names.
    typeMarkup(*f, "x", 1);
    EXPECT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(program(), (QStringList{"Завтрак=20", "Обед=30"}));
}

TEST_F(KindsWindow, DeletingTheLastKindLeavesTheSingleMenu)
{
    // This runs before the window opens, so its list starts with "Завтрак" alone and the deletion
    // below is that of the last kind.
    calc(QStringLiteral("DELETE FROM menu_name WHERE menu_name = 'Обед';"));
    auto f = open<fMenu>();
    dlg->queueAnswer(vbYes);
    f->cDel->click();
    EXPECT_EQ(dlg->last().text, QStringLiteral("Удалить - 'Завтрак' ?\rЭто последний вариант меню: новое меню будет "
                                               "состоять из одного меню «Меню»."));
    EXPECT_TRUE(kinds().isEmpty());
    // With the table empty the program still has one entry to work with, "Меню" with mark-up 0.
    EXPECT_EQ(program(), QStringList{"Меню=0"});
}

} // namespace
