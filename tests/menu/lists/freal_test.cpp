/*
 * Drives the window of outlets over the rows of dt103 and compares what it shows with what the
 * table holds. Two of the four outlets share a name and one has none, so a change aimed by name
 * instead of by row would hit the wrong outlet and show up in names() or markups(). The tests
 * cover adding, renaming and deleting, the moments when a typed mark-up is stored, and the
 * refusals. Others change the table from outside, or use a combo box filled earlier, to check that
 * IDs and not positions decide.
 */
#include "lists_fixture.h"

#include "outlets/outlets.h"
#include "outlets/ui/realist.h"
#include "menu/ui/freal.h"
#include "platform/dialogs/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace ym::ui;

class OutletsWindow : public lists::Windows {
protected:
    // Both helpers sort by ID, so the same index in names() and markups() means the same outlet:
    // 3, 7, 9, 11 for 0 to 3.
    QStringList names() { return column(QStringLiteral("SELECT l1 AS v FROM dt103 ORDER BY ID")); }
    QStringList markups() { return column(QStringLiteral("SELECT l2 AS v FROM dt103 ORDER BY ID")); }
};

TEST_F(OutletsWindow, OpensWithTheOutletsAndTheFirstOnesMarkup)
{
    auto f = open<fReal>();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Точки реализации"));
    // A NULL name is replaced in the list only; the table keeps the NULL.
    EXPECT_EQ(lines(*f), (QStringList{"Столовая", "(без имени)", "Буфет", "Буфет"}));
    EXPECT_EQ(f->lReal->currentRow(), 0);
    EXPECT_EQ(f->tNac->text(), QStringLiteral("12,5"));
    EXPECT_EQ(f->findChild<QPushButton*>("cAdd")->toolTip(), QStringLiteral("Добавить новую позицию"));
    EXPECT_EQ(f->findChild<QPushButton*>("cDel")->text(), QStringLiteral("-"));
    EXPECT_EQ(f->findChild<QLabel*>("lNac")->buddy(), f->tNac);
    EXPECT_TRUE(f->tNac->alignment() & Qt::AlignRight);

    // A mark-up that is no number, and an unset one, show 0.
    click(*f, 2);
    // Row 2 is outlet 9, whose stored mark-up is the text 'abc'.
    EXPECT_EQ(f->tNac->text(), QStringLiteral("0"));
    click(*f, 3);
    EXPECT_EQ(f->tNac->text(), QStringLiteral("0"));
    click(*f, 1);
    EXPECT_EQ(f->tNac->text(), QStringLiteral("5"));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(OutletsWindow, AnEmptyTableOpensSilentlyAndInsertAddsTheFirst)
{
    calc(QStringLiteral("DELETE FROM dt103;"));
    auto f = open<fReal>();
    EXPECT_TRUE(lines(*f).isEmpty());
    EXPECT_EQ(f->tNac->text(), QString());
    // With no outlet selected a mark-up would belong to nobody, so the box is closed to typing.
    EXPECT_FALSE(f->tNac->isEnabled());
    key(*f, Qt::Key_Delete);
    key(*f, Qt::Key_Backspace);
    f->cDel->click();
    // With nothing selected, neither the keys nor the button ask anything.
    EXPECT_TRUE(dlg->boxes().isEmpty());

    dlg->queueInput(QStringLiteral("Кафе «Встреча»"));
    key(*f, Qt::Key_Insert);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().kind, QStringLiteral("input"));
    EXPECT_EQ(dlg->last().text, QStringLiteral("Введите наименование:"));
    EXPECT_EQ(dlg->last().title, QStringLiteral("Точки реализации"));
    EXPECT_EQ(dlg->last().defaultText, QStringLiteral("точка реализации"));
    EXPECT_EQ(lines(*f), QStringList{"Кафе «Встреча»"});
    EXPECT_EQ(f->lReal->currentRow(), 0);
    EXPECT_EQ(f->tNac->text(), QStringLiteral("0"));
    EXPECT_TRUE(f->tNac->isEnabled());
    EXPECT_EQ(names(), QStringList{"Кафе «Встреча»"});
    // A new outlet gets no mark-up at all: the box shows 0, but the column stays NULL.
    EXPECT_EQ(markups(), QStringList{"<null>"});
}

TEST_F(OutletsWindow, RenameAndDeleteActOnTheSelectedLineOfTwoOfOneName)
{
    auto f = open<fReal>();
    dlg->queueInput(QStringLiteral("Буфет (корпус Б)"));
    // Row 3 is outlet 11. Its namesake in row 2, outlet 9, must keep the old name.
    doubleClick(*f, 3);
    EXPECT_EQ(dlg->last().text, QStringLiteral("Введите новое название:"));
    EXPECT_EQ(dlg->last().defaultText, QStringLiteral("Буфет"));
    EXPECT_EQ(names(), (QStringList{"Столовая", "<null>", "Буфет", "Буфет (корпус Б)"}));
    EXPECT_EQ(lines(*f).at(3), QStringLiteral("Буфет (корпус Б)"));

    // Declined, then confirmed.
    click(*f, 2);
    // Empties the record of earlier boxes so that the count below covers this deletion alone.
    dlg->clear();
    dlg->queueAnswer(vbNo);
    key(*f, Qt::Key_Backspace);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, QStringLiteral("Удалить - 'Буфет' ?"));
    EXPECT_EQ(dlg->last().style, vbQuestion | vbYesNo);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Сметрия"));
    EXPECT_EQ(names().size(), 4);
    dlg->queueAnswer(vbYes);
    // After the refusal the same line is still selected, so no new click is needed.
    key(*f, Qt::Key_Delete);
    EXPECT_EQ(names(), (QStringList{"Столовая", "<null>", "Буфет (корпус Б)"}));
    EXPECT_EQ(lines(*f), (QStringList{"Столовая", "(без имени)", "Буфет (корпус Б)"}));
    // Nothing is selected afterwards: the box keeps its text but takes nothing.
    EXPECT_EQ(f->lReal->currentRow(), -1);
    // This 0 is left over from the deleted outlet 9, whose 'abc' was shown as 0.
    EXPECT_EQ(f->tNac->text(), QStringLiteral("0"));
    EXPECT_FALSE(f->tNac->isEnabled());
    EXPECT_FALSE(f->shownRow().has_value());
}

TEST_F(OutletsWindow, NamesThatAreEmptyOrTooLongAreRefusedAndCancelChangesNothing)
{
    auto f = open<fReal>();
    struct Case {
        // No value stands for Cancel, while an empty QString is an answer given with nothing in
        // it. Only the second is worth a message.
        std::optional<QString> answer;
        QString message; // empty: none
    };
    const QList<Case> cases = {
        {std::nullopt, {}},
        {QString(), QStringLiteral("Наименование не может быть пустым.")},
        {QStringLiteral("   "), QStringLiteral("Наименование не может быть пустым.")},
        {QString(300, QChar(u'ы')), QStringLiteral("Наименование длиннее 255 знаков (300): сократите его.")},
    };
    for (const Case& c : cases) {
        // Adding and renaming go through the same list of answers, so both must apply the same
        // rules to a name.
        for (auto command : {&fReal::Add_Line, &fReal::Rename_Line}) {
            dlg->clear();
            dlg->queueInput(c.answer);
            ((*f).*command)();
            // The input box itself counts as one; a refusal adds the message as the second.
            ASSERT_EQ(dlg->boxes().size(), c.message.isEmpty() ? 1 : 2);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(dlg->last().text, c.message);
                EXPECT_EQ(dlg->last().style, vbExclamation);
                EXPECT_EQ(dlg->last().title, QStringLiteral("Точки реализации"));
            }
        }
    }
    EXPECT_EQ(names(), (QStringList{"Столовая", "<null>", "Буфет", "Буфет"}));
    EXPECT_EQ(lines(*f).size(), 4);
}

TEST_F(OutletsWindow, AMarkupLandsOnTheOutletItWasTypedForAndOnlyWhenItIsANumber)
{
    auto f = open<fReal>();
    click(*f, 3); // the second "Буфет"
    // The click on row 0 both ends the typing and changes the selection. The value belongs to
    // outlet 11, which was selected while it was typed, and the box then shows the 12,5 of row 0.
    typeMarkup(*f, "7,5", 0);
    EXPECT_EQ(markups(), (QStringList{"12,5", "5", "abc", "7,5"}));
    EXPECT_EQ(f->tNac->text(), QStringLiteral("12,5"));
    click(*f, 3);
    EXPECT_EQ(f->tNac->text(), QStringLiteral("7,5"));
    // The stored text "7,5" with its comma is read back as the number 7.5.
    EXPECT_DOUBLE_EQ(Get_Real_Nac(11), 7.5);
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // No number, or nothing: said, stored nowhere; the box keeps the text until a line is chosen.
    for (const char* bad : {"abc", ""}) {
        dlg->clear();
        // Row 3 is the line the text was typed for, so leaving the box sets off the check without
        // a move to another outlet. For "" the helper still clears the box first, so an emptied
        // box is tested too.
        typeMarkup(*f, bad, 3);
        ASSERT_EQ(dlg->boxes().size(), 1) << bad;
        EXPECT_EQ(dlg->last().text, QStringLiteral("Величина наценки должна быть числом, например 12,5.\rНаценка не сохранена."));
        EXPECT_EQ(markups(), (QStringList{"12,5", "5", "abc", "7,5"}));
    }
}

TEST_F(OutletsWindow, AMarkupTypedIsStoredWhenTheWindowCloses)
{
    auto f = open<fReal>();
    f->tNac->setFocus();
    f->tNac->selectAll();
    QTest::keyClicks(f->tNac, "3");
    // No line is clicked after the typing, so closing is the only thing that can store the 3.
    f->close();
    EXPECT_EQ(markups(), (QStringList{"3", "5", "abc", "<null>"}));

    // Nothing typed: closing stores nothing.
    calc(QStringLiteral("UPDATE dt103 SET l2 = '9' WHERE ID = 3;"));
    auto g = open<fReal>();
    g->close();
    EXPECT_EQ(markups(), (QStringList{"9", "5", "abc", "<null>"}));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(OutletsWindow, DeletingAnOutletWithStoredMenusOrTheLastOneSaysSo)
{
    auto f = open<fReal>();
    // The refusal keeps outlet 3, as only the wording of the question matters here.
    dlg->queueAnswer(vbNo);
    f->cDel->click();
    // The fixture stores two menus for outlet 3 on two different dates, which gives the 2 in the
    // text.
    EXPECT_EQ(dlg->last().text, QStringLiteral("Удалить - 'Столовая' ?\rДля неё сохранены меню (дат: 2): они останутся в "
                                               "базе, но открыть их будет нельзя."));
    // Outlet 9 alone remains. It has no stored menus, so the question carries just the warning
    // about the last outlet.
    calc(QStringLiteral("DELETE FROM dt103 WHERE ID <> 9;"));
    auto g = open<fReal>();
    dlg->queueAnswer(vbYes);
    g->cDel->click();
    EXPECT_EQ(dlg->last().text,
              QStringLiteral("Удалить - 'Буфет' ?\rЭто последняя точка реализации: без точек реализации меню не составить."));
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(lines(*g).isEmpty());
}

TEST_F(OutletsWindow, ABoxFilledBeforeTheWindowsChangesStillNamesItsOutlets)
{
    QComboBox box;
    // The box is filled while the outlets are 3, 7, 9, 11; the window then removes 3 and adds a
    // new one.
    Fill_Real_List(&box);
    auto f = open<fReal>();
    dlg->queueAnswer(vbYes);
    key(*f, Qt::Key_Delete); // "Столовая"
    dlg->queueInput(QStringLiteral("Кафе"));
    f->cAdd->click();
    dlg->clear();

    box.setCurrentIndex(3);
    // Index 3 still means outlet 11, although the fourth outlet in the table is now "Кафе". The
    // box therefore answers with the IDs it was filled with, not with today's order.
    EXPECT_EQ(Get_Real_ID(&box), 11);
    box.setCurrentIndex(2);
    EXPECT_EQ(Get_Real_ID(&box), 9);
    EXPECT_TRUE(dlg->boxes().isEmpty());
    box.setCurrentIndex(0);
    // Index 0 named the deleted outlet 3: the answer is -1, with one message.
    EXPECT_EQ(Get_Real_ID(&box), -1);
    EXPECT_EQ(dlg->boxes().size(), 1);
}

TEST_F(OutletsWindow, ARowDeletedByAnotherCopyIsSaidAndTheListReadAgain)
{
    auto f = open<fReal>();
    click(*f, 2);
    // The row vanishes behind the open window, whose list still shows it as the selected line.
    calc(QStringLiteral("DELETE FROM dt103 WHERE ID = 9;"));
    dlg->queueInput(QStringLiteral("Бар"));
    f->Rename_Line();
    EXPECT_EQ(dlg->last().text, QStringLiteral("Строки 'Буфет' уже нет в базе.\rСписок прочитан заново."));
    EXPECT_EQ(lines(*f), (QStringList{"Столовая", "(без имени)", "Буфет"}));
    // "Бар" must not land on outlet 11, the other "Буфет" that has moved up into the same row.
    EXPECT_EQ(names(), (QStringList{"Столовая", "<null>", "Буфет"}));
}

} // namespace
