#include "core/options.h"

#include "platform/values/values.h"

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
    return v && ym::roundEven(*v) == 1;
}

int Opt_Whole(const Option& o)
{
    const std::optional<double> v = Opt_Number(o);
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
    return Opt_Number(opt::dNDS).value_or(0);
}
