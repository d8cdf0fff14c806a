/*
 * Checks how the outlets in table dt103 are listed in boxes, traced back to their ids, read as
 * mark-ups and changed by id. A test writes its rows with calc, calls the outlet functions, then
 * compares the results with the widgets and with the messages collected in dlg. Those messages add
 * up during a test, so a test clears them or checks that there are none before it counts new ones.
 * An id and a position in a box are different numbers here, and many cases exist to catch one
 * being taken for the other.
 */
#include "outlets/ui/realist.h"
#include "outlets/outlets.h"

#include "core/dbconn.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "support/prices_bases.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using ym::test::PricesBases;

const char* const kNoOutlets = "Нет точек реализации\rПеред работой необходимо их добавить";
const char* const kNotListed = "Ошибка, точка реализации отсутствует в списке";

// Four outlets whose ids are not their positions; one has no name.
class Outlets : public PricesBases {
protected:
    // Position 3 is id 9, while id 3 is at position 1, so a mix-up of the two gives a wrong answer
    // instead of passing by chance. The mark-ups cover a decimal comma, a decimal point, text that
    // is no number, and NULL.
    void fillFour()
    {
        calc(QStringLiteral("INSERT INTO dt103 (ID, l1, l2) VALUES (3, 'Столовая', '12,5');"
                            "INSERT INTO dt103 (ID, l1, l2) VALUES (7, NULL, '12.5');"
                            "INSERT INTO dt103 (ID, l1, l2) VALUES (9, 'Буфет', 'abc');"
                            "INSERT INTO dt103 (ID, l1, l2) VALUES (11, 'Бар', NULL);"));
    }
};

TEST_F(Outlets, BoxesListTheOutletsInTableOrder)
{
    fillFour();
    QComboBox combo;
    int selections = 0;
    // Connected before the first addItem, because Qt selects the first entry added to an empty
    // combo and that already counts as one change. A total of two or more therefore needs at least
    // one change signalled by the fill itself.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&](int) { ++selections; });
    combo.addItem(QStringLiteral("старая строка"));
    Fill_Real_List(&combo);
    // Four and not five: the old line is replaced, not kept above the outlets.
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Столовая"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("(без имени)"));
    EXPECT_EQ(combo.itemText(3), QStringLiteral("Бар"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_GE(selections, 2); // the box's own handler ran for the new first entry

    QListWidget list;
    Fill_Real_List(&list);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("Буфет"));
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // A position of the box names the same outlet.
    EXPECT_EQ(Get_Real_ID(1), 3);
    // Positions count from 1 while the combo's indexes count from 0, so position 2 is itemText(1),
    // the nameless outlet 7. Position 0 stands for the first outlet and raises no message.
    EXPECT_EQ(Get_Real_ID(2), 7);
    EXPECT_EQ(Get_Real_ID(4), 11);
    EXPECT_EQ(Get_Real_ID(0), 3);
    EXPECT_TRUE(dlg->boxes().isEmpty());
    EXPECT_EQ(Get_Real_ID(5), -1);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, QString::fromUtf8(kNotListed));
    EXPECT_EQ(dlg->last().style, ym::ui::vbOKOnly);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Сметрия"));
}

TEST_F(Outlets, MarkupReadsCommaOrPointAndGivesZeroOtherwise)
{
    fillFour();
    // The argument is an id: 7 is the row holding '12.5' and 3 the one holding '12,5'.
    EXPECT_DOUBLE_EQ(Get_Real_Nac(7), 12.5);
    EXPECT_DOUBLE_EQ(Get_Real_Nac(3), 12.5);
    EXPECT_DOUBLE_EQ(Get_Real_Nac(9), 0);  // no number
    EXPECT_DOUBLE_EQ(Get_Real_Nac(11), 0); // unset
    EXPECT_DOUBLE_EQ(Get_Real_Nac(0), 0);  // no such outlet
    // -1 is what a failed Get_Real_ID returns, so its result can be passed on here and gives 0
    // without a second message.
    EXPECT_DOUBLE_EQ(Get_Real_Nac(-1), 0);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Outlets, EmptyTable)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("старая строка"));
    Fill_Real_List(&combo);
    // The old line has to go even when no outlet takes its place.
    EXPECT_EQ(combo.count(), 0);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, QString::fromUtf8(kNoOutlets));
    EXPECT_EQ(dlg->last().style, ym::ui::vbCritical | ym::ui::vbOKOnly);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Точки реализации"));

    // Cleared so that the count of two below belongs to the two lookups alone, one message for
    // each.
    dlg->clear();
    EXPECT_EQ(Get_Real_ID(1), -1);
    EXPECT_EQ(Get_Real_ID(0), -1); // no first outlet to give
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->last().text, QString::fromUtf8(kNotListed));
}

TEST_F(Outlets, BoxLinesCarryTheirIdsAndStayRightAfterTheTableChanges)
{
    fillFour();
    QComboBox combo;
    Fill_Real_List(&combo);
    QListWidget list;
    Fill_Real_List(&list);
    for (int i = 0; i < 4; ++i) {
        // The parentheses around the QList keep the commas in its braces from splitting the
        // macro's arguments. itemData reads Qt::UserRole by default, the same role the list is
        // asked for on the next line.
        EXPECT_EQ(combo.itemData(i).toInt(), (QList<int>{3, 7, 9, 11}.at(i)));
        EXPECT_EQ(list.item(i)->data(Qt::UserRole).toInt(), combo.itemData(i).toInt());
    }
    EXPECT_EQ(Get_Real_ID(&combo), 3);

    // Another window deletes the first outlet and adds one: every line still names its own.
    ASSERT_TRUE(Markup_Delete(Real_Table(), 3));
    // The boxes are not refilled after this. The table now holds 7, 9, 11 and the new id, so
    // looking up index 3 by position would give the new outlet instead of 11, and index 2 would
    // give 11 instead of 9.
    const qint32 added = Markup_Add(Real_Table(), QStringLiteral("Кафе"));
    EXPECT_GT(added, 11);
    combo.setCurrentIndex(3);
    list.setCurrentRow(2);
    EXPECT_EQ(Get_Real_ID(&combo), 11);
    EXPECT_EQ(Get_Real_ID(&list), 9);
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // The deleted outlet's line is no outlet any more.
    combo.setCurrentIndex(0);
    EXPECT_EQ(Get_Real_ID(&combo), -1);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith(QStringLiteral("Точка реализации 'Столовая' удалена."))) << dlg->last().text.toStdString();

    // A box with no line chosen names no outlet.
    dlg->clear();
    QComboBox empty;
    EXPECT_EQ(Get_Real_ID(&empty), -1);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, QString::fromUtf8(kNotListed));
}

TEST_F(Outlets, ReadInTheOrderOfTheirIdsAndNamedById)
{
    // A table whose ID is no row number: the rows come by ID, not as they were written.
    calc(QStringLiteral("DROP TABLE dt103; CREATE TABLE dt103 (ID INTEGER, l1 TEXT, l2 TEXT);"
                        "INSERT INTO dt103 VALUES (20, 'Вторая', '5'), (10, 'Первая', NULL), (30, NULL, '1');"));
    QComboBox combo;
    Fill_Real_List(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Первая"));
    EXPECT_EQ(combo.itemText(2), QStringLiteral("(без имени)"));
    // Written as 20, 10, 30 but listed as 10, 20, 30, so position 1 is id 10.
    EXPECT_EQ(Get_Real_ID(1), 10);
    EXPECT_EQ(Get_Real_ID(3), 30);

    EXPECT_EQ(Get_Real_Name(20), QStringLiteral("Вторая"));
    // The lookup by id returns an empty name, not the "(без имени)" shown in the box. An unknown
    // id gives the same empty result, so callers cannot tell the two apart by it.
    EXPECT_EQ(Get_Real_Name(30), QString()); // no name
    EXPECT_EQ(Get_Real_Name(-1), QString());
    EXPECT_EQ(Get_Real_Name(99), QString());
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Outlets, ChangesReachTheRowOfTheirIdOnly)
{
    // Two outlets of one name: each change lands on the row it names.
    calc(QStringLiteral("INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Буфет', '5'), (2, 'Буфет', '7');"));
    const Markup_Table t = Real_Table();
    EXPECT_TRUE(Markup_Store(t, 2, QStringLiteral("12.50")));
    // The outer spaces are trimmed before storing, while the space inside the name stays.
    EXPECT_TRUE(Markup_Rename(t, 2, QStringLiteral("  Буфет 2 ")));
    const QList<Markup_Row> rows = Markup_Rows(t);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(Markup_Text(t, rows[0]), QStringLiteral("5"));
    EXPECT_EQ(Markup_Text(t, rows[1]), QStringLiteral("12.50")); // kept as typed
    EXPECT_EQ(Markup_Caption(rows[1]), QStringLiteral("Буфет 2"));
    EXPECT_DOUBLE_EQ(Get_Real_Nac(2), 12.5);

    // A row another copy deleted: nothing changes and the caller hears of it.
    EXPECT_FALSE(Markup_Rename(t, 5, QStringLiteral("Нет")));
    EXPECT_FALSE(Markup_Store(t, 5, QStringLiteral("1")));
    EXPECT_FALSE(Markup_Delete(t, 5));
    // Row 1 exists, so the error comes from the text, which is no number. The next check shows
    // that the old mark-up 5 survived the failed store.
    EXPECT_EQ(ym::test::errorOf([&] { Markup_Store(t, 1, QStringLiteral("abc")); }), ym::errTypeMismatch);
    EXPECT_EQ(Markup_Text(t, *Markup_Row_Of(t, 1)), QStringLiteral("5"));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST(Names, FaultsOfATypedName)
{
    EXPECT_EQ(Name_Fault(QStringLiteral("Кафе")), QString());
    EXPECT_EQ(Name_Fault(QString(255, QChar(u'я'))), QString());
    // The limit applies after trimming: 2 + 255 + 1 = 258 characters are typed and 255 remain. An
    // empty result means the name can be used.
    EXPECT_EQ(Name_Fault(QStringLiteral("  ") + QString(255, QChar(u'я')) + QStringLiteral(" ")), QString());
    EXPECT_EQ(Name_Fault(QString()), QStringLiteral("Наименование не может быть пустым."));
    EXPECT_EQ(Name_Fault(QStringLiteral("   ")), QStringLiteral("Наименование не может быть пустым."));
    EXPECT_EQ(Name_Fault(QString(300, QChar(u'я'))), QStringLiteral("Наименование длиннее 255 знаков (300): сократите его."));
}

TEST_F(Outlets, MenuDatesOfAnOutlet)
{
    EXPECT_EQ(Real_Menu_Dates(1), 0); // the base keeps no stored menus
    calc(QStringLiteral("CREATE TABLE Menu (ID INTEGER PRIMARY KEY, ID_Real INTEGER, Date TEXT, NameMenu TEXT);"
                        "INSERT INTO Menu (ID_Real, Date, NameMenu) VALUES (1, '01.12.2026', 'Обед'),"
                        " (1, '01.12.2026', 'Ужин'), (1, '02.12.2026', 'Обед'), (2, '01.12.2026', 'Обед');"));
    // Outlet 1 has three menus, two of them on 01.12.2026, so distinct dates are counted and not
    // rows.
    EXPECT_EQ(Real_Menu_Dates(1), 2);
    EXPECT_EQ(Real_Menu_Dates(2), 1);
    EXPECT_EQ(Real_Menu_Dates(3), 0);
}

} // namespace
