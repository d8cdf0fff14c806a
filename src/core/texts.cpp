#include "core/texts.h"

#include "core/options.h"
#include "platform/values/values.h"

#include <QRegularExpression>
#include <QStringBuilder>
#include <cmath>

namespace {

QString capitalized(QString s, bool capital)
{
    if (capital && !s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

} // namespace

double Summ_Out(const QString& text)
{
    if (text.isEmpty())
        return 0;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    double total = 0;
    for (const QString& part : text.split(separators)) {
        if (part.isEmpty())
            continue;
        double v = 0;
        // The recipe bases write their yields with either decimal separator.
        if (!ym::parseStoredNumber(part, v))
            return 0; // a garbled yield is no usable yield
        total += v;
    }
    return total;
}

QString Month_Name(int month, bool capital, bool genitive)
{
    static const char* const nominative[] = {"январь", "февраль", "март", "апрель", "май", "июнь",
                                             "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"};
    static const char* const genitiveNames[] = {"января", "февраля", "марта", "апреля", "мая", "июня",
                                                "июля", "августа", "сентября", "октября", "ноября", "декабря"};
    if (month < 1 || month > 12)
        return QString();
    return capitalized(QString::fromUtf8(genitive ? genitiveNames[month - 1] : nominative[month - 1]), capital);
}

qint32 Get_GCD(qint32 a, qint32 b)
{
    // b mod a == 0 gives a, otherwise gcd(b, a mod b); 64-bit so that no remainder overflows.
    qint64 x = a, y = b;
    while (y % x != 0) {
        const qint64 r = x % y;
        x = y;
        y = r;
    }
    return qint32(x);
}

QString Fraction_Str(qint32 n, qint32 d)
{
    if (d == 0)
        return QStringLiteral("-1");
    if (n == 0)
        return QStringLiteral("0");
    const qint32 g = Get_GCD(n, d);
    n /= g;
    d /= g;
    const qint32 w = n / d;
    const qint32 r = n - w * d;
    // The numbers on the stack and the text in one piece: a tree shows it on thousands of lines.
    const ym::FixedText whole(w, 0);
    if (r == 0)
        return whole.view();
    const ym::FixedText numerator(r, 0), denominator(d, 0);
    if (w == 0)
        return numerator.view() % QLatin1Char('/') % denominator.view();
    return whole.view() % QLatin1Char(' ') % numerator.view() % QLatin1Char('/') % denominator.view();
}

QString Sum_In_Rub(double amount, bool shortWords)
{
    // Rounded to kopecks before the split, so 12.996 is 13 roubles 0 kopecks.
    const double kopecksTotal = ym::roundEven(amount * 100.0);
    const double roubles = std::trunc(kopecksTotal / 100.0);
    const double kopecks = kopecksTotal - roubles * 100.0;
    const QString rub = Opt_Get(shortWords ? opt::sShortRub : opt::sFullRub);
    const QString kop = Opt_Get(shortWords ? opt::sShortKop : opt::sFullKop);
    return ym::numberText(roubles + 0.0) + QLatin1Char(' ') + rub + QLatin1Char(' ') + ym::numberText(kopecks + 0.0)
        + QLatin1Char(' ') + kop;
}

QString Get_Week_Day(qint32 day, bool capital)
{
    static const char* const names[] = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};
    const QString name = day >= 1 && day <= 7 ? QString::fromUtf8(names[day - 1]) : QStringLiteral("н/д");
    return capitalized(name, capital);
}
