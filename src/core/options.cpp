/*
 * Gives typed access to settings kept as text: the basic functions pass an option's section and
 * key to the registry layer, and the number readers build on Opt_Get. Opt_Value and Opt_Int raise
 * an error on text that is no number, while Opt_On and Opt_Whole go through Opt_Number and fall
 * back quietly.
 */
#include "core/options.h"

#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <algorithm>
#include <cmath>

QString Opt_Get(const Option& o)
{
    return Opt_Get(o, o.defText());
}

QString Opt_Get(const Option& o, const QString& def)
{
    return Reg_Get(o.section, o.name(), def);
}

void Opt_Save(const Option& o, const QVariant& value)
{
    Reg_Save(o.section, o.name(), value);
}

void Opt_Delete(const Option& o)
{
    Reg_Delete(o.section, o.name());
}

QString Opt_Get(const Numbered_Option& o, int n)
{
    return Reg_Get(o.section, o.name(n), QString());
}

void Opt_Save(const Numbered_Option& o, int n, const QVariant& value)
{
    Reg_Save(o.section, o.name(n), value);
}

void Opt_Delete(const Numbered_Option& o, int n)
{
    Reg_Delete(o.section, o.name(n));
}

QList<int> Opt_Numbers(const Numbered_Option& o)
{
    const QString prefix = QString::fromUtf8(o.prefix);
    QList<int> numbers;
    for (const auto& entry : ym::settings::GetAllSettings(Reg_App_Name, Reg_Section_Name(o.section))) {
        const QString& key = entry.first;
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // With prefix "Menu", the keys "Menu10", "menu2" and "Menu02" give 2 and 10; name(n) never
        // produces a leading zero.
        const QStringView digits = QStringView(key).mid(prefix.size());
        // Only the keys the option itself writes: digits alone, no leading zero.
        if (digits.isEmpty() || digits.front() == QLatin1Char('0') ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        bool ok = false;
        const int n = digits.toInt(&ok);
        // A number too large for int fails toInt and is dropped; the contains test covers keys
        // differing only in the prefix's case.
        if (ok && !numbers.contains(n))
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

double Opt_Value(const Option& o, double whenEmpty)
{
    const QString text = Opt_Get(o);
    if (text.isEmpty())
        return whenEmpty;
    return ym::storedNumber(text);
}

std::optional<double> Opt_Number(const Option& o)
{
    double v = 0;
    if (!ym::parseStoredNumber(Opt_Get(o), v))
        return std::nullopt;
    return v;
}

int Opt_Int(const Option& o)
{
    return ym::cint(QVariant(ym::storedNumber(Opt_Get(o))));
}

bool Opt_On(const Option& o)
{
    const std::optional<double> v = Opt_Number(o);
    // Rounding comes first, so 0.6 and 1.4 are on, while 0.5 and 1.5 round to 0 and 2 and are off.
    return v && ym::roundEven(*v) == 1;
}

int Opt_Whole(const Option& o)
{
    const std::optional<double> v = Opt_Number(o);
    // The limit lies below the int maximum, so the cast cannot overflow.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 2e9)
        return 0;
    return int(ym::roundEven(*v));
}

double Get_GlobalNac()
{
    return Opt_Value(opt::GlobalNac, 0);
}

double Vat_Percent()
{
    if (!Opt_On(opt::bNDS))
        return 0;
    // Unlike in Get_GlobalNac, text that is no number gives 0, not an error.
    return Opt_Number(opt::dNDS).value_or(0);
}
