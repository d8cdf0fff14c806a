/*
 * Works out product and dish prices from the tables of connection 1 and the "Calc" settings.
 * Get_Price_Prod takes one price row and multiplies mark-ups and the unit coefficient onto it,
 * while Get_Price_Bludo sums line costs already held in a composition and then adds the mark-up
 * and VAT. The table reads share the current connection and its open recordset, so their order
 * matters.
 */
#include "core/prices.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "menu/outlets.h"
#include "platform/db/database.h"
#include "platform/values/values.h"
#include "recipes/composition.h"

#include <optional>

namespace {

constexpr int kCalc = 15; // settings section "Calc"

// A number field of the costing base; nullopt when it is Null or an empty text. Texts take "."
// or "," as the decimal point; another text fails with 13.
std::optional<double> numberField(const QString& name)
{
    // An unset field stays distinct from a stored 0, so each caller picks its own default: Price
    // falls to 0, Koef to 1, and an unset Nac skips its mark-up.
    const QVariant v = Fld(name).value();
    if (ym::isNull(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return std::nullopt;
    return Base_Number(v);
}

double raised(double value, double markup)
{
    return ym::checkedResult(value * (100 + markup) / 100);
}

QString table(const QString& name)
{
    return ym::db::quoteIdentifier(name);
}

} // namespace

double Base_Number(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        QString t = value.toString();
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        return ym::cdbl(t);
    }
    return ym::cdbl(value);
}

double Get_Price_Prod(qint32 supplier, qint32 code, bool applyRowNac, qint32 outlet, bool applyKoef)
{
    if (code == 0)
        code = 1;
    Base_Select(QStringLiteral("1"));
    if (supplier != 0)
        Rec_Open(QStringLiteral("SELECT * FROM ") + table(Tb_Price) + QStringLiteral(" WHERE ID_Sel = ? AND KodProd = ?"),
                 {supplier, code});
    else
        Rec_Open(QStringLiteral("SELECT * FROM ") + table(Tb_Price) + QStringLiteral(" WHERE KodProd = ? AND ID_Sel > 0"),
                 {code});
    // With supplier 0, a product offered by two suppliers matches two rows and gets price 0, the
    // same as a product without a row.
    if (Rec_Count() != 1)
        return 0;

    double p = numberField(QStringLiteral("Price")).value_or(0);
    if (applyRowNac)
        if (const auto nac = numberField(QStringLiteral("Nac")))
            p = raised(p, *nac);
    double k = 1;
    // Get_Koef_EdI opens its own recordset on connection 1, so Price and Nac must be taken from
    // the price row before this call.
    if (const auto unit = numberField(QStringLiteral("EdI")))
        k = Get_Koef_EdI(ym::clng(*unit));

    if (outlet != 0) {
        Base_Select(QStringLiteral("1"));
        // Outlet rules sit in the same table, keyed by ID_Real. If several match, the lowest rowid
        // counts, and only its Nac is used.
        Rec_Open(QStringLiteral("SELECT * FROM ") + table(Tb_Price) +
                     QStringLiteral(" WHERE ID_Real = ? AND KodProd = ? ORDER BY rowid"),
                 {outlet, code});
        if (Rec_Count() > 0)
            if (const auto rule = numberField(QStringLiteral("Nac")))
                p = raised(p, *rule);
    }
    if (applyKoef)
        p = ym::checkedResult(k * p);
    // Price 200 with row Nac 10, outlet rule 5 and coefficient 0.001 has gone through 220 and 231
    // to 0.231 here; a global mark-up of 20 makes it 0.2772.
    p = raised(p, Get_GlobalNac());
    p = raised(p, ym::roundEven(Get_Real_Nac(outlet)));
    Base_Select(QStringLiteral("1"));
    return p;
}

double Get_Koef_EdI(qint32 unit)
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + table(Tb_EdI) + QStringLiteral(" WHERE ID = ?"), {unit});
    if (Rec_Count() != 1)
        return 1;
    // An empty coefficient is taken as no coefficient.
    return numberField(QStringLiteral("Koef")).value_or(1);
}

double Get_GlobalNac()
{
    const QString text = Reg_Get(kCalc, QStringLiteral("GlobalNac"), QStringLiteral("0"));
    if (text.isEmpty())
        return 0;
    return ym::cdbl(text);
}

double Get_Price_Bludo(Composition& composition, qint32 index, double markup)
{
    VbArray<colBludo>& sostav = composition.Menu_Sostav;
    if (index > sostav.UBound())
        return 0;
    colBludo& lines = sostav(index);
    if (lines.Count() == 0)
        return 0;
    double s = 0;
    for (int i = 1; i <= lines.Count(); ++i) {
        const clsProds& line = *lines.Item(i)->clsProds();
        const qint32 code = ym::clng(line.KodNumber());
        // En is price times Brutto, so En / Brutto gives back the price of one piece. With Brutto
        // 120, En 1200 and a conversion to 3 pieces, the line costs 3 * 10 = 30.
        if (Is_Perevod(code))
            s += Perevod_Val(line.Brutto(), code) * ym::vbDiv(line.En(), line.Brutto());
        else
            s += line.En();
    }
    s = ym::checkedResult(s);
    if (markup != 0)
        s = raised(s, markup);
    // A VAT setting that is no whole number counts as off, as one that is not 1.
    bool vatOn = false;
    double vatValue = 0;
    const QString bNds = Reg_Get(kCalc, QStringLiteral("bNDS"), QStringLiteral("0"));
    if (ym::parseNumber(bNds, vatValue))
        vatOn = ym::roundEven(vatValue) == 1;
    // VAT goes on top of the mark-up: a sum of 100 with markup 50 and dNDS 18 becomes 150, then
    // 177. A dNDS that is 0 or cannot be parsed adds nothing.
    if (vatOn) {
        double nds = 0;
        if (ym::parseNumber(Reg_Get(kCalc, QStringLiteral("dNDS"), QStringLiteral("18")), nds) && nds != 0)
            s = raised(s, nds);
    }
    return s;
}

double Get_Price_Bludo(qint32 index, double markup)
{
    return Get_Price_Bludo(Program_Composition(), index, markup);
}
