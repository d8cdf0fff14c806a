#include "core/ui/mainstart.h"
#include "platform/values/values.h"

#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <clocale>
#include <cstdlib>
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

// A Russian user's environment gives the C library a decimal comma; the program's numbers and
// the workbook layer's reader (pugixml) read the C form through it.
TEST(RussianTexts, NumbersReadAsWrittenUnderARussianEnvironment)
{
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        GTEST_SKIP() << "the ru_RU.UTF-8 locale is not installed";
    Keep_C_Number_Forms();
    double typed = 0;
    EXPECT_TRUE(ym::parseNumber(QStringLiteral("12,5"), typed));
    EXPECT_EQ(typed, 12.5);
    EXPECT_EQ(ym::val(QStringLiteral("2.75")), 2.75);
    EXPECT_EQ(ym::cstr(QVariant(0.1)), "0,1");
    EXPECT_EQ(std::strtod("9.140625", nullptr), 9.140625); // a template's column width
    std::setlocale(LC_NUMERIC, "C");
}
