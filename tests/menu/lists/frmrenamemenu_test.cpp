/*
 * Drives the window of the older menu list, whose names are kept as numbered keys in the settings
 * and not in a table. stored() lists the keys as "number=name", so gaps and leftovers are visible
 * next to the lines the window shows. The tests follow the list through adding, renaming and
 * deleting down to nothing, then up to its limit of 100, and at last into a store that refuses to
 * be written, after which the window must show what the settings really hold.
 */
#include "lists_fixture.h"

#include "core/globals.h"
#include "core/options.h"
#include "core/startup.h"
#include "menu/ui/frmrenamemenu.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace ym::ui;

class OlderListWindow : public lists::Windows {
protected:
    static QStringList stored()
    {
        QStringList out;
        for (int n : Opt_Numbers(opt::MenuN))
            out.append(QStringLiteral("%1=%2").arg(n).arg(Opt_Get(opt::MenuN, n)));
        return out;
    }
};

TEST_F(OlderListWindow, TheListIsStoredWithoutGapsAfterEveryChange)
{
    Opt_Save(opt::MenuN, 1, "Первое");
    Opt_Save(opt::MenuN, 3, "Третье");
    // Emptied on purpose: if two kinds are found here later, they were loaded while the window was
    // at work.
    Menu_Names.clear();
    auto f = open<frmRenameMenu>();
    EXPECT_EQ(lines(*f), (QStringList{"Первое", "Третье"}));
    EXPECT_EQ(f->lMenu->currentRow(), 0);
    // The box stays closed even with a line selected, since this list stores names alone.
    EXPECT_FALSE(f->tNac->isEnabled());
    // Opening leaves the gap at key 2 alone. The first change rewrites the whole list, and
    // "Третье" moves from key 3 to key 2.
    EXPECT_EQ(stored(), (QStringList{"1=Первое", "3=Третье"}));

    dlg->queueInput(QStringLiteral("Новое"));
    key(*f, Qt::Key_Insert);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Меню"));
    EXPECT_EQ(dlg->last().defaultText, QStringLiteral("(наименование меню)"));
    EXPECT_EQ(f->lMenu->currentRow(), 2);
    EXPECT_EQ(stored(), (QStringList{"1=Первое", "2=Третье", "3=Новое"}));

    dlg->queueInput(QStringLiteral("Второе"));
    doubleClick(*f, 1);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Меню"));
    EXPECT_EQ(stored(), (QStringList{"1=Первое", "2=Второе", "3=Новое"}));

    click(*f, 0);
    dlg->queueAnswer(vbYes);
    key(*f, Qt::Key_Backspace);
    // Deleting the first line moves the others down: "Второе" from key 2 to 1, "Новое" from 3 to
    // 2, and key 3 goes.
    EXPECT_EQ(stored(), (QStringList{"1=Второе", "2=Новое"}));
    EXPECT_EQ(lines(*f), (QStringList{"Второе", "Новое"}));
    // The program's kinds are read again, from the table, which the list does not touch.
    ASSERT_EQ(Menu_Names.size(), 2);
    EXPECT_EQ(Menu_Names[0], (QStringList{"Завтрак", "Обед"}));

    // Every line deleted: no key is left, and the next opening stores the defaults again.
    for (int i = 0; i < 2; ++i) {
        // Row 0 is chosen afresh in each round; the second round removes the only line left.
        click(*f, 0);
        dlg->queueAnswer(vbYes);
        f->cDel->click();
    }
    EXPECT_TRUE(stored().isEmpty());
    auto g = open<frmRenameMenu>();
    EXPECT_EQ(lines(*g), (QStringList{"Основное меню", "Диетическое меню", "Банкетное меню"}));
    EXPECT_EQ(stored(), (QStringList{"1=Основное меню", "2=Диетическое меню", "3=Банкетное меню"}));
}

TEST_F(OlderListWindow, AHundredLinesAreTheMost)
{
    for (int n = 1; n <= 100; ++n)
        Opt_Save(opt::MenuN, n, QStringLiteral("Меню %1").arg(n));
    auto f = open<frmRenameMenu>();
    ASSERT_EQ(lines(*f).size(), 100);
    f->cAdd->click();
    // The single box is a message and not an input: the limit is checked before a name is asked
    // for.
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().kind, QStringLiteral("msg"));
    EXPECT_EQ(dlg->last().text, QStringLiteral("В списке может быть не больше 100 вариантов меню."));
    EXPECT_EQ(lines(*f).size(), 100);
    EXPECT_EQ(Opt_Numbers(opt::MenuN).size(), 100);
}

TEST_F(OlderListWindow, AFailedStoreIsSaidAndTheListShowsWhatIsStored)
{
    // A name at key 1 keeps the opening from storing the defaults, so the window opens before the
    // store is broken.
    Opt_Save(opt::MenuN, 1, "Первое");
    auto f = open<frmRenameMenu>();
    // From now on the settings cannot be written.
    const QString blocker = tmp.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ym::settings::setStoreFile(blocker + QStringLiteral("/settings.conf"));

    dlg->queueInput(QStringLiteral("Второе"));
    f->cAdd->click();
    // The first box is the request for a name, the second the failure to store it.
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_TRUE(dlg->last().text.startsWith(QStringLiteral("Ошибка выполнения функции: Не удалось записать файл настроек")));
    // The button was clicked, yet the message names lMenu_KeyUp as the procedure.
    EXPECT_TRUE(dlg->last().text.contains(QStringLiteral("frmRenameMenu\rlMenu_KeyUp")));
    // Even "Первое" is gone: the window drops its own lines and reads the list again after the
    // failure.
    EXPECT_TRUE(lines(*f).isEmpty()); // the unwritable store holds nothing
}

} // namespace
