/*
 * Fills the outlet table dt103 through the fixture's calc() and checks what the list, id, markup
 * and name calls read from it. Box positions and table ids differ on purpose, so a mix-up of the
 * two shows up. Message boxes are recorded in dlg, and the tests count them, because some misses
 * must be reported and others must stay silent.
 */
#include "menu/outlets/ui/realist.h"
#include "menu/outlets/outlets.h"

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
    void fillFour()
    {
        // l2 is text, so the rows cover a comma, a point, a non-number and NULL. Ids 3, 7, 9 and
        // 11 stand at positions 1 to 4.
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
    // Connected before the first addItem: an entry added to an empty combo box becomes current and
    // counts as one selection, so the refill has to bring the second.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&](int) { ++selections; });
    combo.addItem(QStringLiteral("старая строка"));
    Fill_Real_List(&combo);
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
    // Positions count from 1 while combo indexes count from 0: position 2 is index 1, id 7.
    // Position 0 falls back to the first outlet.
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
    EXPECT_DOUBLE_EQ(Get_Real_Nac(7), 12.5);
    EXPECT_DOUBLE_EQ(Get_Real_Nac(3), 12.5);
    EXPECT_DOUBLE_EQ(Get_Real_Nac(9), 0);  // no number
    EXPECT_DOUBLE_EQ(Get_Real_Nac(11), 0); // unset
    EXPECT_DOUBLE_EQ(Get_Real_Nac(0), 0);  // no such outlet
    EXPECT_DOUBLE_EQ(Get_Real_Nac(-1), 0);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Outlets, NameByIdOrEmpty)
{
    fillFour();
    EXPECT_EQ(Get_Real_Name(9), QStringLiteral("Буфет"));
    EXPECT_EQ(Get_Real_Name(7), QString()); // unset
    EXPECT_EQ(Get_Real_Name(5), QString()); // no such outlet
    EXPECT_EQ(Get_Real_Name(-1), QString());
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Outlets, EmptyTable)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("старая строка"));
    Fill_Real_List(&combo);
    // The old entry goes even when there is nothing to put in its place.
    EXPECT_EQ(combo.count(), 0);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, QString::fromUtf8(kNoOutlets));
    EXPECT_EQ(dlg->last().style, ym::ui::vbCritical | ym::ui::vbOKOnly);
    EXPECT_EQ(dlg->last().title, QStringLiteral("Точки реализации"));

    dlg->clear();
    EXPECT_EQ(Get_Real_ID(1), -1);
    EXPECT_EQ(Get_Real_ID(0), -1); // no first outlet to give
    // Both calls report their miss, since position 0 has no first row to fall back on.
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->last().text, QString::fromUtf8(kNotListed));
}

} // namespace
