#pragma once
// Values as the old runtime saw them on a Russian-locale system: QVariant fields and settings,
// conversions with the decimal comma, half-to-even whole numbers, the fixed number formats,
// "dd.mm.yyyy" dates and the runtime's failure numbers.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVarLengthArray>
#include <stdexcept>

namespace ym {

// The one failure type: the old runtime's error number and its description.
class VbError : public std::runtime_error {
public:
    VbError(int number, const QString& description);
    int number() const { return m_number; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Runtime error numbers the program reacts to.
enum VbErrNo {
    errInvalidCall = 5,
    errOverflow = 6,
    errSubscript = 9,
    errDivByZero = 11,
    errTypeMismatch = 13,
    errPathAccess = 75,
    errInvalidNull = 94,
};

[[noreturn]] void raise(int number, const QString& description = QString());
// The description of a runtime number, in Russian ("Переполнение", "Деление на ноль", ...).
QString errorDescription(int number);

// The zero of the date scale, 30.12.1899 00:00:00.
QDateTime zeroDate();

bool isNull(const QVariant& v);
// The variant holds a whole number of any width (not a Boolean).
bool isWholeType(const QVariant& v);
// The variant holds a whole or a floating-point number (not a Boolean, not a text).
bool isNumberType(const QVariant& v);
// IsNumeric: a number, a Boolean, or a text that converts to a number.
bool isNumeric(const QVariant& v);
// Parses a number text with the decimal comma ("12,5", " -3 ", "1E3"); no digit grouping.
// Returns false for an empty text, a "." separator or anything else that is no number.
bool parseNumber(const QString& text, double& out);

// CDbl: a number, a Boolean (True = -1) or a number text; 13 otherwise, 94 for Null.
double cdbl(const QVariant& v);
// A number as the bases and settings store it: "." or "," as the decimal point; else as cdbl.
double storedNumber(const QVariant& v);
bool parseStoredNumber(const QString& text, double& out);
// CInt (16-bit) and CLng (32-bit): rounded half to even; 6 when out of range.
int cint(const QVariant& v);
qint32 clng(const QVariant& v);
qint32 clng(double x);
qint32 clng(bool) = delete; // a Boolean is -1 for True: pass it as a QVariant
// Round to whole number, half to even (the runtime's Round without digits).
double roundEven(double x);
// Round(x, digits), half to even at that digit, as the runtime did.
double roundEven(double x, int digits);
// CBool: a number (0 false), a Boolean or the texts "True"/"False" (any case) or a number text.
bool cbool(const QVariant& v);
// CStr: number with up to 15 significant digits and the decimal comma, dates as "dd.mm.yyyy",
// "dd.mm.yyyy hh:mm:ss" or the bare time for the zero date, Booleans "True"/"False", Null "".
QString cstr(const QVariant& v);
QString numberText(double x);
// CDate: a date, or a text "dd.mm.yyyy", "dd.mm.yyyy hh:mm:ss", "hh:mm:ss" (on the zero date);
// 13 otherwise.
QDateTime cdate(const QVariant& v);
QString dateText(const QDateTime& d);
// Val: leading number of a text with "." as the separator, 0 when none.
double val(const QString& text);

// Format(x, decimals): 15 significant digits, then half away from zero, with the decimal comma.
QString formatNumber(double x, int decimals);
// The same characters on the stack, for a text made in one piece: a tree's texts take thousands.
class FixedText {
public:
    FixedText(double x, int decimals);
    QLatin1String view() const { return QLatin1String(m_chars.constData(), m_chars.size()); }
    // The number the characters show, as parseNumber reads them: x rounded as shown.
    double value() const;

private:
    void scaled(qint64 n, bool negative, int decimals);
    QVarLengthArray<char, 32> m_chars;
};
// Format(x, pattern) with a user's number pattern, rounded as above: "0" a digit always shown,
// "#" one shown only when needed ("#.##" gives ",5" for 0.5 and "20," for 20), "." the decimal
// comma, "," between digits grouping by thousands with a no-break space, "%" times 100; other
// characters, "\x" and "quoted" texts as they stand; "positive;negative;zero" sections.
// The empty pattern gives the general number text.
QString formatNumber(double x, const QString& pattern);

// Checked arithmetic: 11 on division by zero, 6 when the result is no finite double.
double vbDiv(double a, double b);
double checkedResult(double x);
// 16-bit Integer arithmetic: 6 outside -32768..32767.
int checkInt16(qint64 x);
qint32 checkInt32(qint64 x);

} // namespace ym
