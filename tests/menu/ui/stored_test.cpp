#include "menu_fixture.h"

#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "recipes/model/composition.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

using menutest::MenuWindow;
using ym::ui::Tree;

namespace {

class StoredMenus : public MenuWindow {
protected:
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
    ASSERT_EQ(dlg->boxes().size(), 1);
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

    // Saving leaves the list of days as it was; the outlet chosen again, the same one once the
    // menus are cleared, lists the new day in the order of the days.
    EXPECT_EQ(items(f->cboMenu), (QStringList{"28.11.2026", "14.12.2026", "15.12.2026", "02.01.2027"}));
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
