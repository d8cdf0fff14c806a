#include "menu_fixture.h"

#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "model/composition.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

using menutest::MenuWindow;
using ym::ui::Tree;

namespace {

class StoredMenus : public MenuWindow {
protected:
    // The status line's texts, as the window writes them.
    struct Status : ym::ui::Feedback {
        QStringList texts;
        void status(const QString& text) override { texts << text; }
        void busy(bool) override {}
    };
    // Rows stored for the canteen, on a day and with a condition.
    int count(const QString& day, const QString& where = "1")
    {
        return ym::db::Database::open(calcPath)
            ->scalar("SELECT count(*) FROM Menu WHERE ID_Real = 1 AND Date = ? AND (" + where + ")", {day})
            .toInt();
    }
    // Product lines of the composition.
    static int productLines()
    {
        int n = 0;
        for (int m = 1; m <= Menu_List.UBound(2); ++m) {
            const auto list = Menu_Rations(m).colBludo();
            for (int j = 1; j <= list->Count(); ++j)
                n += Menu_Sostav(list->Item(j)->clsProds()->ID().toInt()).Count();
        }
        return n;
    }
    // Rows stored for the canteen on a day, per menu name.
    int rows(const QString& day, const QString& menu)
    {
        return ym::db::Database::open(calcPath)
            ->scalar("SELECT count(*) FROM Menu WHERE ID_Real = 1 AND Date = ? AND NameMenu = ?", {day, menu})
            .toInt();
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    void load(frmMenu& f, const QString& day)
    {
        f.cboMenu->setCurrentIndex(f.cboMenu->findText(day));
        ASSERT_GE(f.cboMenu->currentIndex(), 0) << day.toStdString();
        f.cboMenu->setFocus();
        QTest::keyClick(f.cboMenu, Qt::Key_Return);
    }
};

TEST_F(StoredMenus, SavingStoresEveryMenuWithDishesAndAsksBeforeReplacing)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Борщ с капустой и картофелем", "bl_first", 2);
    f->SaveAllMenuToBase();
    ASSERT_EQ(dlg->boxes().size(), 1) << texts().join(" | ").toStdString();
    EXPECT_EQ(dlg->last().text, "В меню: Ужин\rнет рецептур");
    EXPECT_EQ(dlg->last().icon(), ym::ui::vbInformation);
    const int omelet = rows("15.03.2026", "Завтрак"), borsch = rows("15.03.2026", "Обед");
    EXPECT_GT(omelet, 0);
    EXPECT_GT(borsch, 0);
    EXPECT_FALSE(f->Unsaved());

    // Stored again: a question for each menu; Yes replaces, No keeps.
    dlg->clear();
    add(*f, "Чай с сахаром", "bl_drink", 1);
    dlg->queueAnswer(ym::ui::vbYes);
    dlg->queueAnswer(ym::ui::vbNo);
    f->SaveAllMenuToBase();
    ASSERT_EQ(dlg->boxes().size(), 3);
    EXPECT_EQ(dlg->boxes()[0].text, "Завтрак на 15.03.2026\r уже существует в базе.\r Удалить его?");
    EXPECT_EQ(dlg->boxes()[0].title, "Удаление меню");
    EXPECT_GT(rows("15.03.2026", "Завтрак"), omelet);
    EXPECT_EQ(rows("15.03.2026", "Обед"), borsch);
    EXPECT_TRUE(f->Unsaved()); // the lunch was not stored this time

    // The day saved is listed at once, in the order of the days; the same outlet chosen again
    // once the menus are cleared lists it so too.
    EXPECT_EQ(items(f->cboMenu), (QStringList{"15.03.2026", "28.11.2026", "14.12.2026", "15.12.2026", "02.01.2027"}));
    f->cmdClear_Click(false);
    ASSERT_TRUE(f->cboReal->isEnabled());
    QCoreApplication::processEvents(); // the user's choice comes from the event loop
    emit f->cboReal->activated(f->cboReal->currentIndex());
    EXPECT_EQ(items(f->cboMenu), (QStringList{"15.03.2026", "28.11.2026", "14.12.2026", "15.12.2026", "02.01.2027"}));
    // Another outlet chosen: its days.
    const int other = f->cboReal->findText("Буфет (корпус Б)");
    f->cboReal->setCurrentIndex(other);
    emit f->cboReal->activated(other);
    EXPECT_TRUE(items(f->cboMenu).isEmpty());
}

// A save says in the status line what it stored, or that it stored nothing; the day chosen in
// the list of days stays chosen.
TEST_F(StoredMenus, SavingSaysWhatItStoredInTheStatusLine)
{
    auto f = open();
    Status status;
    ym::ui::Feedback* before = ym::ui::setFeedback(&status);
    f->cboMenu->setCurrentIndex(f->cboMenu->findText("14.12.2026"));
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Борщ с капустой и картофелем", "bl_first", 2);
    f->SaveAllMenuToBase();
    EXPECT_EQ(status.texts.value(status.texts.size() - 1), "Меню на 15.03.2026 сохранено: «Завтрак», «Обед».");
    EXPECT_EQ(f->cboMenu->currentText(), "14.12.2026");
    EXPECT_EQ(f->cboMenu->findText("15.03.2026"), 0);

    dlg->queueAnswer(ym::ui::vbNo);
    dlg->queueAnswer(ym::ui::vbNo);
    f->SaveAllMenuToBase();
    EXPECT_EQ(status.texts.last(), "Меню на 15.03.2026 не сохранено.");
    ym::ui::setFeedback(before);
}

// A dish line without product lines shows in the tree: its menu is saved, as the tree has it,
// and the dish leaves no row; a menu of such dishes alone replaces the stored one by nothing.
TEST_F(StoredMenus, TheTreeDecidesWhatIsSaved)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    add(*f, "Чай с сахаром", "bl_drink", 1);
    f->SaveAllMenuToBase();
    ASSERT_GT(rows("15.03.2026", "Завтрак"), 0);
    const int tea = count("15.03.2026", "NameBl = 'Чай с сахаром'");
    ASSERT_GT(tea, 0);

    struct Case {
        int slot;     // the dish line whose product lines go
        int expected; // rows of the breakfast afterwards
    };
    for (const Case k : {Case{1, tea}, Case{2, 0}}) {
        SCOPED_TRACE(k.slot);
        colBludo& products = Menu_Sostav(k.slot);
        while (products.Count() > 0)
            products.Remove(1);
        f->Composition_Changed();
        f->Generate_Tree_Menu();
        ASSERT_EQ(keys(f->trvMenu, "blu").size(), 2); // both dishes still show
        dlg->clear();
        dlg->queueAnswer(ym::ui::vbYes);
        f->SaveAllMenuToBase();
        QStringList texts;
        for (const auto& b : dlg->boxes())
            texts << b.text;
        EXPECT_EQ(texts, (QStringList{"Завтрак на 15.03.2026\r уже существует в базе.\r Удалить его?",
                                      "В меню: Обед\rнет рецептур", "В меню: Ужин\rнет рецептур"}));
        EXPECT_EQ(rows("15.03.2026", "Завтрак"), k.expected);
        EXPECT_FALSE(f->Unsaved());
    }
}

// A stored day with unreadable values: every readable row loads, the others are named in one
// box; a save of that day asks before it replaces the stored menus with less.
TEST_F(StoredMenus, ADamagedStoredDayLoadsWhatCanBeReadAndSaveAsksFirst)
{
    auto f = open();
    const QString day = "14.12.2026";
    const int all = count(day);
    ASSERT_GT(all, 20);
    ym::db::executeScript(calcPath,
                          "UPDATE Menu SET Price = 'abc' WHERE ID_Real = 1 AND Date = '14.12.2026' AND ID % 5 = 0;"
                          "UPDATE Menu SET Brutto = NULL WHERE ID_Real = 1 AND Date = '14.12.2026' AND ID % 7 = 0;"
                          "UPDATE Menu SET NameBl = NULL WHERE ID_Real = 1 AND Date = '14.12.2026' AND ID % 4 = 1;",
                          false);
    const int readable = count(day, "ID % 5 <> 0 AND ID % 7 <> 0 AND ID % 4 <> 1");
    load(*f, day);
    EXPECT_EQ(productLines(), readable);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith(QString("Не прочитаны строки сохранённого меню: %1. Они не загружены:\r14.12.2026, меню «")
                                                .arg(all - readable)))
        << dlg->last().text.toStdString();
    // 15 rows named, then how many more, each on a line of its own between the two texts.
    ASSERT_GT(all - readable, 15);
    EXPECT_EQ(dlg->last().text.count('\r'), 1 + 15 + 1);
    EXPECT_EQ(dlg->last().title, "Загрузка меню");
    // No dish line without a name or merged from the rows around a left-out one.
    for (int m = 1; m <= Menu_List.UBound(2); ++m)
        for (const QString& line : lines(m))
            EXPECT_FALSE(line.section(' ', 1, 1).isEmpty()) << line.toStdString();
    EXPECT_TRUE(f->Unsaved());

    // Saving that day asks first; No stores nothing.
    const QString question = QString("Меню на 14.12.2026 загружено не полностью: не прочитано строк: %1").arg(all - readable);
    dlg->clear();
    dlg->queueAnswer(ym::ui::vbNo);
    f->SaveAllMenuToBase();
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith(question + " («Завтрак», «Обед»).\r")) << dlg->last().text.toStdString();
    EXPECT_EQ(dlg->last().style & ym::ui::vbDefaultButton2, ym::ui::vbDefaultButton2);
    EXPECT_EQ(count(day), all);
    EXPECT_TRUE(f->Unsaved());

    // Yes, then Yes to each replace question: the day holds what was loaded, and is asked no more.
    dlg->clear();
    for (int i = 0; i < 4; ++i)
        dlg->queueAnswer(ym::ui::vbYes);
    f->SaveAllMenuToBase();
    EXPECT_TRUE(dlg->boxes().first().text.startsWith(question));
    EXPECT_EQ(count(day), readable);
    EXPECT_FALSE(f->Unsaved());
    dlg->clear();
    dlg->queueAnswer(ym::ui::vbNo);
    dlg->queueAnswer(ym::ui::vbNo);
    dlg->queueAnswer(ym::ui::vbNo);
    f->SaveAllMenuToBase();
    for (const auto& b : dlg->boxes())
        EXPECT_FALSE(b.text.startsWith("Меню на 14.12.2026 загружено")) << b.text.toStdString();
}

TEST_F(StoredMenus, LoadingGivesBackEachStoredDishLine)
{
    auto f = open();
    EXPECT_EQ(items(f->cboMenu), (QStringList{"28.11.2026", "14.12.2026", "15.12.2026", "02.01.2027"}));
    EXPECT_EQ(f->cboMenu->currentIndex(), -1);
    QTest::keyClick(f->cboMenu, Qt::Key_Return); // no day chosen: nothing
    EXPECT_EQ(Menu_List.UBound(2), 3);

    load(*f, "02.01.2027");
    EXPECT_EQ(keys(f->trvMenu, "mmn"), (QStringList{"mmn0001", "mmn0002"}));
    EXPECT_EQ(Tree::text(f->trvMenu->node(1)), "Завтрак");
    EXPECT_EQ(f->trvMenu->selected(), f->trvMenu->node(1));
    EXPECT_EQ(f->dtpDate->date(), QDate(2027, 1, 2));
    // The tea stored twice comes back twice; the two soups of the collections named alike
    // each with their own product lines.
    EXPECT_EQ(lines(1), (QStringList{"1 Чай с сахаром 20 60", "2 Чай с сахаром 20 60"}));
    EXPECT_EQ(lines(2), (QStringList{"3 Щи из свежей капусты с картофелем 25 100",
                                     "4 Щи из свежей капусты с картофелем 25 100"}));
    EXPECT_EQ(Menu_Sostav(3).Count(), 13);
    EXPECT_EQ(Menu_Sostav(4).Count(), 8);
    EXPECT_FALSE(f->cboReal->isEnabled());
    EXPECT_FALSE(f->Unsaved());

    // A dish stored by an older version: its yield from the value, no portions.
    load(*f, "28.11.2026");
    EXPECT_EQ(lines(1), (QStringList{"1 Гуляш из говядины 25 80", "2 Компот из свежих яблок 25 0"}));
    EXPECT_EQ(Menu_Rations(1).colBludo()->Item(2)->clsProds()->out(), "200");

    // An outlet without stored menus lists none.
    f->cmdClear_Click(false);
    f->cboReal->setCurrentIndex(f->cboReal->findText("Буфет (корпус Б)"));
    EXPECT_TRUE(items(f->cboMenu).isEmpty());
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(StoredMenus, UnsavedDishesAreNotLostToALoadOrAFailedSave)
{
    auto f = open();
    add(*f, "Омлет натуральный", "bl_second", 1);
    // Loading over them asks first; Cancel keeps the composition.
    dlg->queueAnswer(ym::ui::vbCancel);
    load(*f, "14.12.2026");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Составленное меню не сохранено.\rСохранить меню?");
    EXPECT_EQ(lines(1), (QStringList{"1 Омлет натуральный 0 "}));

    // A save the base refuses: the message, the stored menu and the composition as they were.
    dlg->clear();
    f->SaveAllMenuToBase();
    const int stored = rows("15.03.2026", "Завтрак");
    add(*f, "Чай с сахаром", "bl_drink", 1);
    ym::db::executeScript(calcPath, "CREATE TRIGGER refuse BEFORE INSERT ON Menu WHEN NEW.NameBl = 'Чай с сахаром'"
                                    " BEGIN SELECT RAISE(ABORT, 'база не принимает строки'); END;", false);
    dlg->clear();
    dlg->queueAnswer(ym::ui::vbYes); // replace the breakfast
    f->SaveAllMenuToBase();
    QStringList texts;
    for (const auto& b : dlg->boxes())
        texts << b.text;
    ASSERT_EQ(texts.size(), 4) << texts.join(" / ").toStdString();
    EXPECT_TRUE(texts[1].startsWith("Меню «Завтрак» на 15.03.2026 не сохранено:\r")) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].endsWith("\rСохранённое меню осталось прежним."));
    EXPECT_EQ(rows("15.03.2026", "Завтрак"), stored);
    EXPECT_EQ(lines(1).size(), 2);
    EXPECT_TRUE(f->Unsaved());

    // Closed with Yes once the base takes rows again: saved, then closed.
    ym::db::executeScript(calcPath, "DROP TRIGGER refuse;", false);
    dlg->clear();
    dlg->queueAnswer(ym::ui::vbYes); // save
    dlg->queueAnswer(ym::ui::vbYes); // replace the breakfast
    EXPECT_TRUE(f->close());
    EXPECT_GT(rows("15.03.2026", "Завтрак"), stored);
}

} // namespace
