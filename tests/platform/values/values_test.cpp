/*
 * Tests the conversions between numbers, dates and text, with a decimal comma and day.month.year
 * dates, and the numbered errors they throw. Two kinds of rounding are kept apart: formatted text
 * rounds halves away from zero after cutting the number to 15 significant digits, while
 * conversions to whole numbers round halves to even. Tables of single cases fix the rules, and
 * long runs over boundary and random values then compare the fast paths with a slower reckoning.
 * Random values come from fixed seeds, so that a failure can be repeated.
 */
#include "platform/values/values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

using namespace ym;

TEST(Values, NumberFormatsRoundHalfAwayAfter15Digits)
{
    struct Case { double x; int dec; const char* want; };
    // The number is first rounded to 15 significant digits and then to the decimals asked for. So
    // 123456789012345.67 becomes 123456789012346 before the two zeros are added, and
    // 1.0049999999999, which has only 14 digits, stays below the half and gives 1,00. A result of
    // zero has no minus sign.
    const Case cases[] = {
        {0.25, 1, "0,3"},   {2.675, 2, "2,68"},   {-2.675, 2, "-2,68"}, {0.5, 0, "1"},
        {1.5, 0, "2"},      {2.5, 0, "3"},        {-0.5, 0, "-1"},      {12.3456, 3, "12,346"},
        {0.0, 2, "0,00"},   {-0.001, 2, "0,00"},  {999.9996, 3, "1000,000"}, {1e-20, 2, "0,00"},
        {123456789.125, 2, "123456789,13"},
        // Just below a half in binary, a half in 15 digits: rounded up.
        {1.005, 2, "1,01"}, {0.145, 2, "0,15"},   {-1.005, 2, "-1,01"}, {1.0049999999999, 2, "1,00"},
        {-0.0, 2, "0,00"},  {-0.0, 0, "0"},       {-0.4, 0, "0"},       {-0.0004, 3, "0,000"},
        {0.0005, 3, "0,001"}, {1e-300, 3, "0,000"}, {5e-324, 0, "0"},    {9.5, 0, "10"},
        {123456789012345.67, 2, "123456789012346,00"}, {99999999999999.95, 1, "100000000000000,0"},
        {1e20, 0, "100000000000000000000"}, {-123456.7891, 9, "-123456,789100000"},
        {0.1 + 0.2, 15, "0,300000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.x, c.dec), QString::fromUtf8(c.want)) << c.x << " " << c.dec;
    EXPECT_EQ(formatNumber(2.675, QStringLiteral("0.00")), QStringLiteral("2,68"));
    EXPECT_EQ(formatNumber(7.0, QStringLiteral("0")), QStringLiteral("7"));
}

// The fixed formats against the 15-digit text of printf rounded by hand, at and around the
// halves of the last decimal, where the 15-digit rounding decides, and on values of every size.
TEST(Values, NumberFormatsMatchThe15DigitTextRoundedByHand)
{
    // An independent reckoning on the decimal text alone, so that no binary arithmetic can blur a
    // half.
    const auto byHand = [](double x, int dec) {
        char buf[64];
        // One digit before the point and 14 after it make the 15 significant digits; the sign is
        // put back at the end.
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
        const std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
        // The exponent plus one is the count of digits before the point: 12.5 prints as 1.25e+01
        // and gives 2, while 0.05 prints as 5e-02 and gives -1.
        const int intDigits = std::atoi(std::strchr(buf, 'e') + 1) + 1;
        // All the digits with the point at `point`; a zero first for a carry.
        std::string all = "0";
        // For 0.05 this gives "000" and then the digits, with the point after the second zero: one
        // zero for a carry, one for the whole part and one decimal.
        if (intDigits <= 0)
            all += "0" + std::string(size_t(-intDigits), '0') + digits;
        else
            all += digits + std::string(size_t(std::max(0, intDigits - 15)), '0');
        // The carry zero in front counts too: for 12.5 the text is "0125..." and the point falls
        // at 3.
        const size_t point = size_t(std::max(intDigits, 1)) + 1;
        // Zeros at the end make sure that the digit after the last kept decimal exists, however
        // many decimals are asked for.
        all += std::string(size_t(dec) + 1, '0');
        std::string kept = all.substr(0, point + size_t(dec));
        if (all[point + size_t(dec)] >= '5')
            for (size_t i = kept.size(); i-- > 0;) {
                // The carry runs left through nines and stops at the first other digit; the zero
                // in front guarantees one. For 999.9996 with 3 decimals "0999999" becomes
                // "1000000", which reads 1000,000.
                if (kept[i] != '9') {
                    ++kept[i];
                    break;
                }
                kept[i] = '0';
            }
        std::string whole = kept.substr(0, point);
        // Drops the zeros in front but keeps one digit, so "00" becomes "0".
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
        const std::string frac = kept.substr(point);
        // Judged after rounding, so that -0.001 with 2 decimals loses its minus.
        const bool zero = kept.find_first_not_of('0') == std::string::npos;
        return QString::fromStdString((x < 0 && !zero ? "-" : "") + whole + (dec > 0 ? "," + frac : ""));
    };
    std::vector<double> values;
    for (const double base : {0.0, 1.0, 2.0, 12.0, 99.0, 100.0, 1234.0, 99999.0, 123456789.0, 4503599627.0, 99999999999.0})
        for (int dec = 0; dec <= 4; ++dec) {
            // Lies halfway between two neighbours at the last decimal: base 12 with dec 2 gives
            // 0.125.
            const double half = (base + 0.5) / std::pow(10.0, dec);
            double below = half, above = half;
            for (int step = 0; step < 4; ++step) {
                // Half a unit of the 15th digit is 5e-15 of a number that begins with 1.0, so
                // there a shift of 4e-15 rounds away and one of 6e-15 does not. Together with the
                // neighbouring doubles this covers both sides of the decision.
                values.insert(values.end(), {below, above, half * (1 + 4e-15), half * (1 - 4e-15),
                                             half * (1 + 6e-15), half * (1 - 6e-15)});
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, 1e300);
            }
        }
    std::mt19937_64 random(37);
    // A fraction in [1, 2) times a power of two from -70 to 49 spreads the values evenly over the
    // sizes, which a plain range would not.
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(1, 2)(random), int(random() % 120) - 70));
    for (const double v : values)
        for (const double x : {v, -v})
            for (int dec = 0; dec <= 10; ++dec)
                ASSERT_EQ(formatNumber(x, dec), byHand(x, dec)) << std::setprecision(17) << x << " " << dec;
}

// A fixed number read back is the number its text reads as: totals add the figures as shown.
TEST(Values, FixedTextReadsBackAsItsText)
{
    std::vector<double> values = {0.0, -0.0, 0.001, 0.005, 2.675, 1.005, 99.995, 1e20, 123456789012345.67, 1e-300};
    std::mt19937_64 random(11);
    // The powers of two run from -40 to 49 here.
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(1, 2)(random), int(random() % 90) - 40));
    for (const double v : values)
        for (const double x : {v, -v})
            for (const int dec : {0, 2, 3, 7}) {
                double parsed = 0;
                ASSERT_TRUE(parseNumber(formatNumber(x, dec), parsed));
                const double read = FixedText(x, dec).value();
                ASSERT_EQ(read, parsed) << std::setprecision(17) << x << " " << dec;
                // The comparison above takes -0.0 and 0.0 as equal, so the sign is checked on its
                // own.
                ASSERT_EQ(std::signbit(read), std::signbit(parsed)) << x << " " << dec;
            }
}

// The user's patterns: "#" digits only when needed, the point kept, grouping, literals, sections.
TEST(Values, NumberPatternsWithOptionalDigits)
{
    struct Case { double x; const char* pattern; const char* want; };
    // "#" leaves out a digit that is not needed, even the zero before the comma, while "0" always
    // shows one. Groups are parted by a no-break space and formed after rounding: 999.996 gives 1
    // 000,00. A second section serves negative numbers and brings its own sign, a third serves
    // zero. "%" multiplies by 100.
    const Case cases[] = {
        {12.5, "#.##", "12,5"},     {20, "#.##", "20,"},         {0.5, "#.##", ",5"},
        {0, "#.##", ","},           {2.675, "#.##", "2,68"},     {-12.345, "#.##", "-12,35"},
        {-0.001, "#.##", ","},      {12.5, "0.00", "12,50"},     {12.5, "0.0#", "12,5"},
        {12, "0.0#", "12,0"},       {5, "00", "05"},             {1234567.891, "#,##0.00", "1\u00A0234\u00A0567,89"},
        {999.996, "#,##0.00", "1\u00A0000,00"}, {12.5, "0.00 \"руб.\"", "12,50 руб."}, {0.125, "0.0%", "12,5%"},
        {-3, "0;(0)", "(3)"},       {0, "0.00;-0.00;\"-\"", "-"}, {7, "\\#0", "#7"},
        {12.5, "", "12,5"},         {12.5, "руб", "руб"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.x, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.want)) << c.x << " " << c.pattern;
}

TEST(Values, WholeNumbersRoundHalfToEven)
{
    // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, whereas formatNumber
    // turns 2.5 into "3".
    EXPECT_EQ(cint(2.5), 2);
    EXPECT_EQ(cint(3.5), 4);
    EXPECT_EQ(cint(-2.5), -2);
    EXPECT_EQ(clng(QStringLiteral("12,5")), 12);
    EXPECT_EQ(clng(QStringLiteral("13,5")), 14);
    EXPECT_EQ(roundEven(0.125, 2), 0.12);
}

TEST(Values, FailuresCarryTheRuntimeNumbers)
{
    // Runs f and returns the number of the error it threw, or 0 if it threw none.
    auto number = [](auto f) {
        try {
            f();
        } catch (const VbError& e) {
            return e.number();
        }
        return 0;
    };
    // One above the largest 16-bit whole number overflows; the smallest, -32768 on the next line,
    // is still accepted.
    EXPECT_EQ(number([] { cint(32768); }), 6);
    EXPECT_EQ(number([] { cint(-32768); }), 0);
    EXPECT_EQ(number([] { clng(3e9); }), 6);
    EXPECT_EQ(number([] { vbDiv(1, 0); }), 11);
    // Values that are not finite have no digits to show and count as an overflow.
    EXPECT_EQ(number([] { formatNumber(std::nan(""), 2); }), 6);
    EXPECT_EQ(number([] { formatNumber(-HUGE_VAL, 0); }), 6);
    EXPECT_EQ(number([] { cdbl(QStringLiteral("abc")); }), 13);
    EXPECT_EQ(number([] { cdbl(QStringLiteral("")); }), 13);
    // A point is no decimal sign here, so this is a type mismatch just like letters.
    EXPECT_EQ(number([] { cdbl(QStringLiteral("12.5")); }), 13);
    // An empty QVariant has an error number of its own, apart from the 13 for an empty string.
    EXPECT_EQ(number([] { cdbl(QVariant()); }), 94);
}

TEST(Values, FailuresAreDescribedInRussian)
{
    struct Case { int number; const char* text; };
    // The last number is not a known one and must fall back to the general text.
    const Case cases[] = {
        {5, "Недопустимый вызов процедуры или аргумент"},
        {6, "Переполнение"},
        {9, "Индекс вне допустимого диапазона"},
        {11, "Деление на ноль"},
        {13, "Несоответствие типа"},
        {75, "Ошибка доступа к пути или файлу"},
        {94, "Недопустимое использование Null"},
        {12345, "Ошибка, определяемая приложением или объектом"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorDescription(c.number), QString::fromUtf8(c.text)) << c.number;
        try {
            ym::raise(c.number);
        } catch (const VbError& e) {
            EXPECT_EQ(e.description(), QString::fromUtf8(c.text));
            // what() carries the same text in UTF-8.
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    try {
        cdbl(QStringLiteral("abc"));
        ADD_FAILURE() << "no failure";
    } catch (const VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Несоответствие типа"));
    }
}

TEST(Values, TextsUseTheDecimalComma)
{
    EXPECT_EQ(numberText(12.5), QStringLiteral("12,5"));
    // The sum is slightly more than 0.3 in binary; at 15 digits the difference is gone.
    EXPECT_EQ(numberText(0.1 + 0.2), QStringLiteral("0,3"));
    EXPECT_EQ(numberText(-3), QStringLiteral("-3"));
    EXPECT_EQ(cstr(true), QStringLiteral("True"));
    EXPECT_DOUBLE_EQ(cdbl(QStringLiteral(" -12,25 ")), -12.25);
    // True converts to -1, not 1.
    EXPECT_DOUBLE_EQ(cdbl(true), -1.0);
    EXPECT_TRUE(isNumeric(QStringLiteral("1E3")));
    EXPECT_FALSE(isNumeric(QStringLiteral("1,2,3")));
    // val reads a point as the decimal sign and stops at the first character that does not fit.
    EXPECT_DOUBLE_EQ(val(QStringLiteral("12.5abc")), 12.5);
    // Stored numbers take either separator, but still only one of them.
    EXPECT_DOUBLE_EQ(storedNumber(QStringLiteral("3.5")), 3.5);
    EXPECT_DOUBLE_EQ(storedNumber(QStringLiteral("2,5")), 2.5);
    double x = 0;
    EXPECT_FALSE(parseStoredNumber(QStringLiteral("1.2,3"), x));
}

TEST(Values, DatesReadAndWriteTheRussianWay)
{
    const QDateTime d = cdate(QStringLiteral("27.12.2026 11:44:05"));
    EXPECT_EQ(dateText(d), QStringLiteral("27.12.2026 11:44:05"));
    // A time of midnight is left out of the text; below, a value with a time but no date shows the
    // time alone.
    EXPECT_EQ(cstr(QDateTime(QDate(2026, 12, 27), QTime(0, 0))), QStringLiteral("27.12.2026"));
    EXPECT_EQ(cstr(cdate(QStringLiteral("11:44:05"))), QStringLiteral("11:44:05"));
    EXPECT_EQ(cdate(QStringLiteral("2026-01-05 10:00:00")).date(), QDate(2026, 1, 5));
    // A date is a count of days with the time as a fraction: day 0 is 30 December 1899, so noon on
    // 1 January 1900 is 2.5.
    EXPECT_DOUBLE_EQ(cdbl(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
}

// The date texts read as the general parser reads them, and those it refuses refused.
TEST(Values, DateTexts)
{
    const QDateTime none;
    // Day, month and hour may have one digit, but minutes need two and the year four. Days and
    // hours that do not exist are refused, and so is any text left over. A time alone falls on the
    // zero date.
    const struct {
        const char* text;
        QDateTime want; // invalid: 13
    } cases[] = {
        {"5.3.2026", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {" 05.03.2026 ", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"05.03.2026 9:05", QDateTime(QDate(2026, 3, 5), QTime(9, 5))},
        {"05.03.2026 09:05:07", QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7))},
        {"2026-03-05", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"2026-03-05 09:05:07", QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7))},
        {"0:00:00", zeroDate()},
        {"23:59", QDateTime(zeroDate().date(), QTime(23, 59))},
        {"31.02.2026", none},
        {"05.03.26", none},
        {"05.03.2026 25:00", none},
        {"05.03.2026 9:5", none},
        {"24:00:00", none},
        {"123.4.2026", none},
        {"05.03.2026x", none},
        {"", none},
    };
    for (const auto& c : cases) {
        // A case whose expected value is the invalid date must throw.
        if (c.want.isValid())
            EXPECT_EQ(cdate(QString::fromLatin1(c.text)), c.want) << c.text;
        else
            EXPECT_THROW(cdate(QString::fromLatin1(c.text)), VbError) << c.text;
    }
}
