#include "core/ui/mainstart.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(RussianTexts, QtsOwnButtonsReadInRussian)
{
    ASSERT_TRUE(Install_Russian_Texts());
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove('&'), "Нет");
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Отмена");
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
}
