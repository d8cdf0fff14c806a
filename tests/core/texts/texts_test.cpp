/*
 * Checks the small text helpers: yield sums, month and weekday names, mixed fractions, money in
 * words and tree keys. Most checks are tables of input and expected text, with the edge cases next
 * to the ordinary ones. The helpers fail in different ways, and the tables fix which is which: a
 * zero or empty result, a substitute text, an error box or a thrown VbError. Money words come from
 * settings and key errors go to dialogs, so those tests install a temporary store or scripted
 * dialogs first.
 */
#include "core/keys.h"
#include "core/registry.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "support/settings_fixture.h"

#include <gtest/gtest.h>

TEST(YieldText, SumsItsParts)
{
    // Both slashes separate parts and empty parts add nothing, so "1,25\0,5/2" gives 1.25 + 0.5 +
    // 2 = 3.75.
    const QList<QPair<QString, double>> cases = {
        {"150/50", 200}, {"150\\50", 200}, {"150", 150}, {"150/", 150}, {"", 0}, {"12,5/7,5", 20},
        {"/", 0}, {"//10", 10}, {" 10 / 5 ", 15}, {"1,25\\0,5/2", 3.75},
        // the recipe bases' point reads as the comma does
        {"12.5", 12.5}, {"250.0", 250}, {"187.5/12,5", 200},
        // a part that is no number leaves no usable yield
        {"150/abc/50", 0}, {"1.2.3", 0}, {"abc", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(Summ_Out(text), value) << text.toStdString();
}

TEST(NamesOfMonthsAndDays, Table)
{
    EXPECT_EQ(Month_Name(5), QStringLiteral("май"));
    EXPECT_EQ(Month_Name(5, false, true), QStringLiteral("мая"));
    EXPECT_EQ(Month_Name(5, true, true), QStringLiteral("Мая"));
    EXPECT_EQ(Month_Name(1, true), QStringLiteral("Январь"));
    EXPECT_EQ(Month_Name(12, false, true), QStringLiteral("декабря"));
    // A month outside 1 to 12 gives an empty text, whereas a weekday outside 1 to 7 gives "н/д"
    // below.
    for (int m : {0, 13, -1}) {
        EXPECT_TRUE(Month_Name(m).isEmpty());
        EXPECT_TRUE(Month_Name(m, true, true).isEmpty());
    }
    EXPECT_EQ(Get_Week_Day(1), QStringLiteral("понедельник"));
    EXPECT_EQ(Get_Week_Day(3), QStringLiteral("среда"));
    EXPECT_EQ(Get_Week_Day(7, true), QStringLiteral("Воскресенье"));
    EXPECT_EQ(Get_Week_Day(0), QStringLiteral("н/д"));
    EXPECT_EQ(Get_Week_Day(8, true), QStringLiteral("Н/д"));
}

TEST(Fractions, MixedFractionTexts)
{
    struct Case { qint32 n, d; const char* text; };
    // 9/6 is one whole and 3/6, reduced by the common divisor 3 to 1/2. The largest qint32 is odd,
    // so halving it leaves 1/2 and shows that the range end does not overflow. A zero denominator
    // gives "-1" even when the numerator is zero.
    const Case cases[] = {
        {120, 40, "3"}, {100, 40, "2 1/2"}, {20, 40, "1/2"}, {19, 40, "19/40"}, {7, 7, "1"},
        {0, 40, "0"}, {5, 0, "-1"}, {0, 0, "-1"}, {2147483647, 2, "1073741823 1/2"}, {9, 6, "1 1/2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fraction_Str(c.n, c.d), QString::fromUtf8(c.text)) << c.n << "/" << c.d;
    EXPECT_EQ(Get_GCD(40, 100), 20);
    EXPECT_EQ(Get_GCD(100, 40), 20);
    EXPECT_EQ(Get_GCD(7, 13), 1);
}

TEST(MoneyText, RoublesAndKopecks)
{
    // With an empty store the built-in words apply, and the words saved further down stay out of
    // the real settings.
    TempSettings t;
    struct Case { double amount; bool shortWords; const char* text; };
    // Amounts round to whole kopecks before they are split, so 12.996 carries into 13 roubles.
    // Halves go to the even kopeck: 0.125 gives 12 and 0.135 gives 14. A negative amount carries
    // its sign in both parts.
    const Case cases[] = {
        {12.5, false, "12 руб. 50 коп."}, {3, true, "3 р. 0 к."}, {0.05, false, "0 руб. 5 коп."},
        {12.996, false, "13 руб. 0 коп."}, {12.994, false, "12 руб. 99 коп."}, {0.125, false, "0 руб. 12 коп."},
        {0.135, false, "0 руб. 14 коп."}, {1234.56, true, "1234 р. 56 к."}, {-12.5, false, "-12 руб. -50 коп."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sum_In_Rub(c.amount, c.shortWords), QString::fromUtf8(c.text)) << c.amount;
    // Long and short words are separate settings: each saved word changes only its own form, and
    // the other word of that form keeps its default.
    Reg_Save(15, QStringLiteral("sFullRub"), QStringLiteral("рублей"));
    Reg_Save(15, QStringLiteral("sShortKop"), QStringLiteral("коп"));
    EXPECT_EQ(Sum_In_Rub(2.5), QStringLiteral("2 рублей 50 коп."));
    EXPECT_EQ(Sum_In_Rub(2.5, true), QStringLiteral("2 р. 50 коп"));
}

TEST(Keys, BuildAndRead)
{
    ym::ui::ScriptedDialogs dialogs;
    const QList<QPair<int, QString>> padded = {{7, "0007"}, {42, "0042"}, {123, "0123"}, {9999, "9999"}, {0, "0000"}, {-999, "-999"}};
    for (const auto& [n, text] : padded)
        EXPECT_EQ(Num_To_4(n), text);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    // The limit is four characters including the sign, so -999 still fits while -1000 is refused
    // with an empty text and a box.
    for (int n : {12345, -1000}) {
        EXPECT_TRUE(Num_To_4(n).isEmpty());
        EXPECT_EQ(dialogs.last().text, QStringLiteral("Невозможно обработать данное число: %1\rДлина больше 4").arg(n));
        EXPECT_EQ(dialogs.last().icon(), ym::ui::vbCritical);
        EXPECT_EQ(dialogs.last().title, QStringLiteral("Сметрия"));
    }

    // After a three-letter prefix come groups of four digits. Key_Num reads the first group and
    // Key_Index the last, so "smn00020005" gives 2 and 5.
    const QList<QPair<QString, int>> nums = {{"", 0}, {"0", 0}, {"mmn0003", 3}, {"smn00020005", 2}, {"bbl00010002", 1}};
    for (const auto& [key, n] : nums)
        EXPECT_EQ(Key_Num(key), n) << key.toStdString();
    // Digits shorter than one group are read whole, as in "lst12", and a bare number needs no
    // prefix.
    const QList<QPair<QString, int>> indexes = {
        {"", 0}, {"smn00020005", 5}, {"pro000100020003", 3}, {"bbl00010002", 2}, {"lst12", 12}, {"37", 37}, {"mmn0003", 3},
    };
    for (const auto& [key, n] : indexes)
        EXPECT_EQ(Key_Index(key), n) << key.toStdString();
    for (const QString& bad : {QStringLiteral("ab"), QStringLiteral("mmn"), QStringLiteral("bblx")}) {
        EXPECT_THROW(Key_Index(bad), ym::VbError) << bad.toStdString();
        EXPECT_THROW(Key_Num(bad), ym::VbError) << bad.toStdString();
    }
    // The first group is still read from a key with a file name; the last one is not.
    EXPECT_EQ(Key_Num(QStringLiteral("blu00010002_extra.mdb")), 1);
    EXPECT_THROW(Key_Index(QStringLiteral("blu00010002_extra.mdb")), ym::VbError);

    // The type checks compare only the prefix, with case: "pro" passes without any digits, though
    // a prefix alone makes Key_Num throw.
    EXPECT_TRUE(Key_Is_Bld(QStringLiteral("bld0001")));
    EXPECT_FALSE(Key_Is_Bld(QStringLiteral("BLD0001")));
    EXPECT_FALSE(Key_Is_Bld(QStringLiteral("bl")));
    EXPECT_TRUE(Key_Is_Pfx(QStringLiteral("pfx00010002")));
    EXPECT_TRUE(Key_Is_Pro(QStringLiteral("pro")));
    EXPECT_TRUE(Key_Is_Lst(QStringLiteral("lst12")));
    EXPECT_FALSE(Key_Is_Lst(QStringLiteral("bld12")));
}
