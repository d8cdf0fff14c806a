/*
 * Turns the nutrients already summed in element 1 of HS_Summ into display text. The amounts are
 * scaled from the element's own yield to the requested one, formatted, and put into the form that
 * the three settings leave standing. HS_Summ must be filled before the call.
 */
#include "costing/hstext.h"

#include "core/options.h"
#include "core/texts.h"
#include "platform/values/values.h"
#include "model/composition.h"

namespace {

// A display counts as on only when its setting, as a whole number, is 1.
bool displayOn(const Option& o)
{
    return Opt_Int(o) == 1;
}

} // namespace

QString HS_To_Text(const QString& sOut)
{
    const auto e = HS_Summ.at(1);
    const double y1 = Summ_Out(e->out());
    const double y2 = sOut.isEmpty() ? y1 : Summ_Out(sOut);

    const bool ecOnly = displayOn(opt::bShowECOnly);
    const bool sentence = displayOn(opt::bShowHSMenu);
    const bool list = displayOn(opt::bShowFullHS);
    if (!ecOnly && !sentence && !list)
        return QString();

    // Amounts belong to the whole yield y1, so 12 g in a yield of 200 becomes 12 / 200 * 100 = 6.0
    // for a portion of 100.
    const auto scaled = [&](double v) { return ym::checkedResult(ym::vbDiv(v, y1) * y2); };
    // Taken from the unrounded amounts, so it can differ slightly from a sum over the printed
    // grams.
    const double energy =
        ym::checkedResult(e->MD() * 3.8 + e->Bel() * 4.0 + e->Kr() * 4.1 + e->Gir() * 9.0);
    const QString bel = ym::formatNumber(scaled(e->Bel()), "0.0");
    const QString gir = ym::formatNumber(scaled(e->Gir()), "0.0");
    const QString carb = ym::formatNumber(scaled(ym::checkedResult(e->Kr() + e->MD())), "0.0");
    const QString en = ym::formatNumber(scaled(energy), "0");

    // Later forms replace earlier ones.
    QString text;
    if (ecOnly)
        text = en;
    if (sentence)
        text = QStringLiteral("белки - ") + bel + QStringLiteral(" г,") + QStringLiteral(" жиры - ") + gir +
               QStringLiteral(" г,") + QStringLiteral(" углеводы - ") + carb + QStringLiteral(" г,") +
               QStringLiteral(" калорийность - ") + en + QStringLiteral(" ккал.");
    if (list)
        text = bel + ';' + gir + ';' + carb + ';' + en;
    return text;
}
