/*
 * Converts variants to numbers, dates, booleans and text, and writes numbers and dates with a
 * decimal comma and day-first dates. The conversions report failure by throwing VbError through
 * raise, while the parse functions return false. Number texts go through parseNumber, so cdbl,
 * cint, clng, cbool and isNumeric agree on what a number is. Dates become numbers as days from
 * zeroDate, and cdate goes the same way back. FixedText does the rounding to fixed decimals, and
 * the pattern form of formatNumber builds on it.
 */
#include "platform/values/values.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

namespace ym {

// The text is kept twice: as UTF-8 for what(), and as a QString for callers that show it.
VbError::VbError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

QString errorDescription(int number)
{
    switch (number) {
    case errInvalidCall: return QStringLiteral("Недопустимый вызов процедуры или аргумент");
    case errOverflow: return QStringLiteral("Переполнение");
    case errSubscript: return QStringLiteral("Индекс вне допустимого диапазона");
    case errDivByZero: return QStringLiteral("Деление на ноль");
    case errTypeMismatch: return QStringLiteral("Несоответствие типа");
    case errPathAccess: return QStringLiteral("Ошибка доступа к пути или файлу");
    case errInvalidNull: return QStringLiteral("Недопустимое использование Null");
    default: return QStringLiteral("Ошибка, определяемая приложением или объектом");
    }
}

// An empty description is replaced by the standard text of the number. cdbl and cdate end in a
// call to this with no return after it, so it must throw on every path.
void raise(int number, const QString& description)
{
    throw VbError(number, description.isEmpty() ? errorDescription(number) : description);
}

// Day zero of the date numbers, and also the date given to a time that has none.
QDateTime zeroDate()
{
    // Made once: a local date and time costs a look at the time zone each time it is made.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0, 0));
    return zero;
}

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isWholeType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumberType(const QVariant& v)
{
    const int t = v.typeId();
    return isWholeType(v) || t == QMetaType::Double || t == QMetaType::Float;
}

// Reads an optional sign, digits with a decimal comma and an optional exponent; only blanks around
// them are allowed. "1,5E3" gives 1500, ",5" gives 0.5, while "1.5" and an empty text fail. out is
// written only on success.
bool parseNumber(const QString& text, double& out)
{
    const QString s = text.trimmed();
    const qsizetype n = s.size();
    const QChar* p = s.constData();
    auto digit = [&](qsizetype k) { return p[k].unicode() >= '0' && p[k].unicode() <= '9'; };
    // The C form of the number, on the stack: numbers are read by the thousand.
    QVarLengthArray<char, 48> c;
    qsizetype i = 0;
    if (i < n && (p[i] == u'+' || p[i] == u'-'))
        c.append(char(p[i++].unicode()));
    int digits = 0;
    qint64 whole = 0; // the value while it is a plain whole number of at most 15 digits
    bool plain = true;
    while (i < n && digit(i)) {
        if (digits < 15) // longer numbers are read by strtod below
            whole = whole * 10 + (p[i].unicode() - '0');
        c.append(char(p[i++].unicode()));
        ++digits;
    }
    if (i < n && p[i] == u',') {
        plain = false;
        c.append('.');
        ++i;
        while (i < n && digit(i)) {
            c.append(char(p[i++].unicode()));
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (p[i] == u'E' || p[i] == u'e')) {
        plain = false;
        c.append('e');
        ++i;
        if (i < n && (p[i] == u'+' || p[i] == u'-'))
            c.append(char(p[i++].unicode()));
        int ed = 0;
        while (i < n && digit(i)) {
            c.append(char(p[i++].unicode()));
            ++ed;
        }
        // strtod would stop before an exponent with no digits and read "1E" as 1; here such a text
        // is no number.
        if (ed == 0)
            return false;
    }
    if (i != n)
        return false;
    // Fifteen digits stay below 2^53, so the conversion loses nothing. The minus is applied after
    // it, so that "-0" stays a negative zero.
    if (plain && digits <= 15) { // exact, as strtod would read it
        out = c[0] == '-' ? -double(whole) : double(whole);
        return true;
    }
    c.append('\0');
    const double d = std::strtod(c.constData(), nullptr);
    // A text such as "1E400" runs to infinity and counts as no number, so cdbl reports a type
    // mismatch for it and not an overflow.
    if (!std::isfinite(d))
        return false;
    out = d;
    return true;
}

// True for numbers, booleans and the texts parseNumber reads. A date gives false, although cdbl
// turns it into days.
bool isNumeric(const QVariant& v)
{
    if (isNull(v))
        return false;
    if (isNumberType(v))
        return true;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return true;
    case QMetaType::QString: {
        double d;
        return parseNumber(v.toString(), d);
    }
    default:
        return false;
    }
}

double cdbl(const QVariant& v)
{
    if (isNull(v))
        raise(errInvalidNull);
    if (isNumberType(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime d = v.toDateTime();
        // Whole days with the time as their fraction: noon on 1 January 1900 is 2.5.
        return double(zeroDate().msecsTo(d)) / 86400000.0;
    }
    case QMetaType::QString: {
        double d;
        if (parseNumber(v.toString(), d))
            return d;
        raise(errTypeMismatch);
    }
    default:
        raise(errTypeMismatch);
    }
}

// A text may have a dot or a comma for its decimals: the dot becomes a comma before parsing, so
// "12.5" and "12,5" both give 12.5. Other types go to cdbl as they are.
double storedNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return cdbl(QString(v.toString()).replace('.', ','));
    return cdbl(v);
}

bool parseStoredNumber(const QString& text, double& out)
{
    return parseNumber(QString(text).replace('.', ','), out);
}

// nearbyint follows the floating-point rounding mode, which is half to even unless the program
// changes it: 2.5 gives 2 and 3.5 gives 4.
double roundEven(double x)
{
    return std::nearbyint(x);
}

double roundEven(double x, int digits)
{
    if (digits <= 0)
        return std::nearbyint(x);
    // 0.125 to 2 digits becomes 12.5, then 12, then 0.12. FixedText rounds the same value up to
    // "0,13", so the two are not interchangeable.
    const double f = std::pow(10.0, digits);
    return std::nearbyint(x * f) / f;
}

int cint(const QVariant& v)
{
    const double r = roundEven(cdbl(v));
    // The range is tested after rounding: 32767.4 passes as 32767, while 32767.5 goes to 32768 and
    // overflows. The condition is written negated because NaN fails both comparisons and must
    // overflow too.
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(errOverflow);
    return int(r);
}

qint32 clng(const QVariant& v)
{
    return clng(cdbl(v));
}

qint32 clng(double x)
{
    const double r = roundEven(x);
    // Tested while still a double, since converting a double outside the range of qint32 is
    // undefined. NaN is caught here as well.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(errOverflow);
    return qint32(r);
}

bool cbool(const QVariant& v)
{
    if (isNull(v))
        raise(errInvalidNull);
    // The English words match in any case, the Russian ones only as spelled here. Any other text
    // must be a number: "0" is false, "2" is true, and a word raises a type mismatch in cdbl.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("Истина"))
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || s == QStringLiteral("Ложь"))
            return false;
    }
    return cdbl(v) != 0.0;
}

QString numberText(double x)
{
    // Catches negative zero as well, which the format below would write as "-0".
    if (x == 0.0)
        return QStringLiteral("0");
    char buf[64];
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written "0,3".
    // From 1E+15 up the format turns to an exponent.
    std::snprintf(buf, sizeof buf, "%.15G", x);
    QString s = QString::fromLatin1(buf);
    s.replace('.', ',');
    return s;
}

QString dateText(const QDateTime& d)
{
    const QTime t = d.time();
    // A value on day zero is taken for a bare time, so midnight of that day is written "0:00:00"
    // and not as a date.
    if (d.date() == zeroDate().date())
        return t.toString(QStringLiteral("H:mm:ss"));
    if (t == QTime(0, 0, 0))
        return d.date().toString(QStringLiteral("dd.MM.yyyy"));
    return d.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

// Null gives an empty text here, where cdbl, cbool and cdate raise an error.
QString cstr(const QVariant& v)
{
    if (isNull(v))
        return QString();
    // Integers skip numberText, whose 15 digits would cut a long 64-bit value.
    if (isWholeType(v))
        return QString::number(v.toLongLong());
    if (isNumberType(v))
        return numberText(v.toDouble());
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return dateText(v.toDateTime());
    case QMetaType::QDate:
        return dateText(QDateTime(v.toDate(), QTime(0, 0, 0)));
    default:
        return v.toString();
    }
}

namespace {

// Reads count digits (at least min) at pos; false when there are fewer than min.
bool digits(const QString& s, int& pos, int min, int max, int& value)
{
    value = 0;
    int n = 0;
    // Stops after max digits and leaves the rest: with max 2, "2024" gives 20 and pos stands
    // before "24". pos moves even when there are too few digits, so the callers give up at the
    // first false.
    while (pos < s.size() && n < max && s[pos] >= u'0' && s[pos] <= u'9') {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    return n >= min;
}

bool expect(const QString& s, int& pos, QChar c)
{
    if (pos >= s.size() || s[pos] != c)
        return false;
    ++pos;
    return true;
}

// The date texts the program writes ("d.M.yyyy", "d.M.yyyy H:mm[:ss]", "yyyy-MM-dd[ HH:mm:ss]",
// "H:mm[:ss]"), read without the general parser; false for anything else, which that parser then
// reads.
bool quickDate(const QString& s, QDateTime& out)
{
    // The first number is read before its meaning is known: up to two digits and a colon make it
    // an hour, up to two and a dot a day, four and a dash a year.
    int pos = 0, a = 0, b = 0, c = 0;
    if (!digits(s, pos, 1, 4, a))
        return false;
    // Reads from p to the very end of the text, so anything left over rejects it. The validity
    // test at the end refuses times such as 24:00 or 9:60.
    auto time = [&](int& p, int minHour, bool seconds) -> std::optional<QTime> {
        int h = 0, m = 0, sec = 0;
        if (!digits(s, p, minHour, 2, h) || !expect(s, p, u':') || !digits(s, p, 2, 2, m))
            return std::nullopt;
        if (p < s.size()) {
            if (!seconds || !expect(s, p, u':') || !digits(s, p, 2, 2, sec))
                return std::nullopt;
        }
        if (p != s.size())
            return std::nullopt;
        const QTime t(h, m, sec);
        return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
    };
    if (pos < s.size() && s[pos] == u':') {
        if (pos > 2)
            return false;
        // The hour was already read into a, so the time is read again from the start.
        int p = 0;
        const auto t = time(p, 1, true);
        if (!t)
            return false;
        out = QDateTime(zeroDate().date(), *t);
        return true;
    }
    QDate d;
    // "5.3.2024" leaves a = 5, b = 3, c = 2024, and "2024-03-05" leaves a = 2024, b = 3, c = 5,
    // hence the two orders of arguments to QDate.
    if (pos <= 2 && expect(s, pos, u'.')) {
        if (!digits(s, pos, 1, 2, b) || !expect(s, pos, u'.'))
            return false;
        const int yearStart = pos;
        if (!digits(s, pos, 4, 4, c) || pos - yearStart != 4)
            return false;
        d = QDate(c, b, a);
    } else if (pos == 4 && expect(s, pos, u'-')) {
        if (!digits(s, pos, 2, 2, b) || !expect(s, pos, u'-') || !digits(s, pos, 2, 2, c))
            return false;
        d = QDate(a, b, c);
    } else {
        return false;
    }
    if (!d.isValid())
        return false;
    if (pos == s.size()) {
        out = QDateTime(d, QTime(0, 0, 0));
        return true;
    }
    if (!expect(s, pos, u' '))
        return false;
    // In the dotted form the fifth character is a digit or a dot, never a dash, so it tells the
    // two forms apart. The year-first form needs its full 19 characters, seconds included.
    const bool iso = s[4] == u'-';
    const auto t = time(pos, iso ? 2 : 1, true);
    if (!t || (iso && s.size() != 19))
        return false;
    out = QDateTime(d, *t);
    return true;
}

} // namespace

QDateTime cdate(const QVariant& v)
{
    if (isNull(v))
        raise(errInvalidNull);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0, 0));
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        QDateTime quick;
        if (quickDate(s, quick))
            return quick;
        // The general formats are tried only after quickDate has refused the text. Those with a
        // date come first, and a text with a time alone gets day zero below.
        static const char* const withDate[] = {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy",
                                               "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
        for (const char* f : withDate) {
            const QDateTime d = QDateTime::fromString(s, QLatin1String(f));
            if (d.isValid())
                return d;
        }
        for (const char* f : {"H:mm:ss", "H:mm"}) {
            const QTime t = QTime::fromString(s, QLatin1String(f));
            if (t.isValid())
                return QDateTime(zeroDate().date(), t);
        }
        raise(errTypeMismatch);
    }
    // Texts have left by now, so this takes numbers and booleans only: the number 2.5 is a date,
    // the text "2,5" a type mismatch.
    if (isNumeric(v)) {
        const double days = cdbl(v);
        // Rounded to the nearest millisecond, since the product of a day fraction may fall just
        // short of the whole one and truncation would lose it.
        return zeroDate().addMSecs(qint64(std::llround(days * 86400000.0)));
    }
    raise(errTypeMismatch);
}

// Reads the number a text begins with and raises no error. The decimal separator is a dot, blanks
// between digits are skipped and there is no exponent: "1 200.5 kg" gives 1200.5, "12,5" gives 12,
// "1.2.3" gives 1.2, and a text with no number gives 0.
double val(const QString& text)
{
    QByteArray c;
    const QString s = text.trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        c += s[i++].toLatin1();
    bool dot = false;
    for (; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == ' ')
            continue;
        if (ch.unicode() < 128 && ch.isDigit())
            c += ch.toLatin1();
        else if (ch == '.' && !dot) {
            dot = true;
            c += '.';
        } else
            break;
    }
    return std::strtod(c.constData(), nullptr);
}

// n / 10^decimals with the decimal comma; the sign only for a number that is not zero.
void FixedText::scaled(qint64 n, bool negative, int decimals)
{
    // n is the size of the number without its sign, so it must not be negative.
    const bool minus = negative && n != 0;
    char buf[32];
    char* p = buf + sizeof buf;
    // Unsigned: a digit is one multiplication, with no correction for a sign.
    auto u = quint64(n);
    const auto digit = [&p, &u] {
        const quint64 q = u / 10;
        *--p = char('0' + (u - q * 10));
        u = q;
    };
    // The text is built from its right end: 5 with 2 decimals writes 5, 0, the comma and then 0,
    // giving "0,05".
    for (int k = 0; k < decimals; ++k)
        digit();
    if (decimals > 0)
        *--p = ',';
    // Runs at least once, so that a value below one still has a zero before the comma.
    do
        digit();
    while (u > 0);
    if (minus)
        *--p = '-';
    m_chars.append(p, buf + sizeof buf - p);
}

// Rounds the size of x with halves away from zero and writes it at once into m_chars. A quick way
// serves values clearly off a half; the rest go through their decimal digits. Infinity and NaN
// raise an overflow, and negative decimals count as none.
FixedText::FixedText(double x, int decimals)
{
    if (!std::isfinite(x))
        raise(errOverflow);
    if (decimals < 0)
        decimals = 0;
    // Most values lie farther from a half at the last decimal than the 15-digit rounding below
    // and this product's own error together can move them (under 5.2e-15 of it; the margin is
    // twice that): they round the same from the product, without the digits.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals < int(std::size(kScale))) {
        const double y = std::fabs(x) * kScale[decimals];
        // The bound keeps the conversion to qint64 in range.
        if (y < 1e14) {
            const auto n = qint64(y);
            const double f = y - double(n);
            // 2.344 at 2 decimals gives about 234.4, clear of the half, and ends here as "2,34".
            // 2.345 gives about 234.5, too near to trust the product, and goes on to the digits,
            // which make it "2,35".
            if (std::fabs(f - 0.5) > y * 1e-14) {
                scaled(n + (f > 0.5 ? 1 : 0), x < 0, decimals);
                return;
            }
        }
    }
    // Take the value to 15 significant digits first, as the old formats did:
    // "d.dddddddddddddde+XX" (correctly rounded) gives the digits and the power of ten.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(x), std::chars_format::scientific, 14).ptr;
    *end = '\0';
    // The first digit and the fourteen after the dot are joined. intDigits says how many stand
    // before the decimal point: 1234.5 has exponent 3 and so 4, 0.05 has exponent -2 and so -1.
    char digits[15];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    const int intDigits = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    // The fraction's digits as a function, since a tiny value has a long run of zeros first.
    int fracSize = 0;
    // For 0.05, intDigits is -1: place 0 gives the zero that is not stored, and place 1 the stored
    // 5. k must stay below fracSize, or the index leaves the array.
    auto fracDigit = [&](int k) { return intDigits <= 0 ? (k < -intDigits ? '0' : digits[k + intDigits]) : digits[intDigits + k]; };
    // The digits kept, integer part then `decimals` fraction digits, after a place for a carry;
    // on the stack, since numbers are written by the thousand.
    QVarLengthArray<char, 64> all;
    all.append('0');
    if (x == 0.0) {
        all.append('0');
    } else if (intDigits <= 0) {
        all.append('0');
        fracSize = 15 - intDigits;
    } else if (intDigits >= 15) {
        all.append(digits, 15);
        for (int k = 15; k < intDigits; ++k)
            all.append('0');
    } else {
        all.append(digits, intDigits);
        fracSize = 15 - intDigits;
    }
    // Only the first digit dropped decides, as the value is already cut to 15 digits.
    const bool up = fracSize > decimals && fracDigit(decimals) >= '5';
    for (int k = 0; k < decimals; ++k)
        all.append(k < fracSize ? fracDigit(k) : '0');
    if (up) {
        // Nines turn to zeros until a digit can take the carry: 9.995 at 2 decimals is held as
        // 0999 and becomes 1000, that is "10,00". The zero put in front ensures that the carry
        // finds a place.
        for (qsizetype i = all.size(); i-- > 0;) {
            if (all[i] != '9') {
                ++all[i];
                break;
            }
            all[i] = '0';
        }
    }
    bool allZero = true;
    for (const char ch : all)
        allZero = allZero && ch == '0';
    // The integer part without its leading zeros (one stays), the comma and the decimals.
    const qsizetype intEnd = all.size() - decimals;
    qsizetype from = 0;
    while (from + 1 < intEnd && all[from] == '0')
        ++from;
    if (x < 0 && !allZero)
        m_chars.append('-');
    m_chars.append(all.constData() + from, intEnd - from);
    if (decimals > 0) {
        m_chars.append(',');
        m_chars.append(all.constData() + intEnd, decimals);
    }
}

// Reads the text back and so gives the rounded value: 2.345 at 2 decimals returns 2.35.
double FixedText::value() const
{
    // The C form: the decimal comma is the one character that differs.
    QVarLengthArray<char, 48> c(m_chars.begin(), m_chars.end());
    std::replace(c.begin(), c.end(), ',', '.');
    c.append('\0');
    return std::strtod(c.constData(), nullptr);
}

QString formatNumber(double x, int decimals)
{
    return FixedText(x, decimals).view();
}

namespace {

// One section of a number pattern, split into its literal texts and its digit placeholders.
struct NumberPattern {
    QString prefix, suffix;
    int minInt = 0;     // "0" before the point
    int minDec = 0;     // "0" after the point
    int maxDec = 0;     // "0" and "#" after the point
    bool point = false; // the pattern has a decimal point: shown even with no decimals after it
    bool grouping = false;
    bool percent = false;
    bool digits = false; // any placeholder at all
};

// The sections of a pattern split at ";" outside quotes.
QStringList patternSections(const QString& pattern)
{
    // Starts with one empty section, so even a pattern without ";" has a section 0.
    QStringList out(QString{});
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"')
            quoted = !quoted;
        // The pair is copied whole, so an escaped ";" or quote neither splits nor opens quotes.
        // The backslash stays for readPattern to remove.
        if (c == u'\\' && !quoted && i + 1 < pattern.size()) {
            out.last() += c;
            out.last() += pattern[++i];
            continue;
        }
        if (c == u';' && !quoted)
            out.append(QString{});
        else
            out.last() += c;
    }
    return out;
}

// Literals before the first placeholder form the prefix, and the first literal after the number
// ends it: later placeholders are then plain text. "#,##0.00" gives grouping, minInt 1, and minDec
// and maxDec 2.
NumberPattern readPattern(const QString& section)
{
    NumberPattern p;
    bool inNumber = false, afterNumber = false, quoted = false;
    auto literal = [&](QChar c) { (afterNumber ? p.suffix : p.prefix) += c; };
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                literal(c);
            continue;
        }
        if (c == u'"') {
            quoted = true;
            if (inNumber)
                afterNumber = true;
            continue;
        }
        if (c == u'\\') {
            if (inNumber)
                afterNumber = true;
            if (i + 1 < section.size())
                literal(section[++i]);
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        if (!afterNumber && (placeholder || c == u'.' || (c == u',' && inNumber))) {
            inNumber = true;
            if (c == u'.') {
                p.point = true;
            } else if (c == u',') {
                if (!p.point)
                    p.grouping = true;
            } else {
                p.digits = true;
                if (p.point) {
                    ++p.maxDec;
                    // A "0" makes each "#" before it required as well: ".#0" has two required
                    // decimals.
                    if (c == u'0')
                        p.minDec = p.maxDec;
                } else if (c == u'0') {
                    ++p.minInt;
                }
            }
            continue;
        }
        // The percent sign also goes on as a literal, so it appears in the result beside the
        // multiplied value.
        if (c == u'%')
            p.percent = true;
        if (inNumber)
            afterNumber = true;
        literal(c);
    }
    return p;
}

// Digits grouped by three from the right with the Russian separator (a no-break space).
QString grouped(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes where the digits left are a multiple of three: for 1234567, before the
        // 2 and before the 5.
        if (i > 0 && (n - i) % 3 == 0)
            out += QChar(0x00A0);
        out += digits[i];
    }
    return out;
}

} // namespace

QString formatNumber(double x, const QString& pattern)
{
    if (pattern.isEmpty())
        return numberText(x);
    const QStringList sections = patternSections(pattern);
    // "positive;negative;zero": the negative section shows the value without its sign.
    QString section = sections[0];
    bool sign = x < 0;
    // A missing or empty section falls back to the first one, and a negative value then keeps its
    // minus.
    if (x < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (x == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const NumberPattern p = readPattern(section);
    // A section without placeholders gives its literal text alone, with neither the value nor a
    // sign.
    if (!p.digits && !p.point)
        return p.prefix + p.suffix;
    // The size alone is formatted, so the fixed text has no minus and the sign can go before the
    // prefix below. The check catches a percentage that overflows.
    const double value = checkedResult(std::fabs(x) * (p.percent ? 100.0 : 1.0));
    // The value to its decimals through the fixed formats' rounding; then the optional decimals
    // drop their trailing zeros.
    const QString fixed = formatNumber(value, p.maxDec);
    const int comma = int(fixed.indexOf(u','));
    QString intPart = comma < 0 ? fixed : fixed.left(comma);
    QString frac = comma < 0 ? QString() : fixed.mid(comma + 1);
    // 1.5 with "0.0##" comes as "1,500" and stops at "1,5", since one decimal is required.
    while (frac.size() > p.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a "0" before the point a zero integer part is left out: 0.5 with "#.00" gives ",50".
    if (intPart == QStringLiteral("0") && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(u'0');
    if (p.grouping)
        intPart = grouped(intPart);
    QString number = intPart;
    if (p.point)
        number += u',' + frac;
    // Judged on the rounded digits, so -0.004 with "0.00" gives "0,00" without a minus.
    const bool nonZero = std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
    return (sign && nonZero ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

double checkedResult(double x)
{
    if (!std::isfinite(x))
        raise(errOverflow);
    return x;
}

double vbDiv(double a, double b)
{
    // Tested before dividing, so 0 / 0 is reported as a division by zero and not as an overflow.
    if (b == 0.0)
        raise(errDivByZero);
    return checkedResult(a / b);
}

int checkInt16(qint64 x)
{
    // Tested in 64 bits before narrowing, so a value out of range raises an error and does not
    // wrap.
    if (x < -32768 || x > 32767)
        raise(errOverflow);
    return int(x);
}

qint32 checkInt32(qint64 x)
{
    if (x < INT32_MIN || x > INT32_MAX)
        raise(errOverflow);
    return qint32(x);
}

} // namespace ym
