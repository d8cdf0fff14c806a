#include "prices/prices.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/perevod.h"
#include "core/options.h"
#include "outlets/outlets.h"
#include "platform/db/database.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace {

// A number of the costing base; nullopt when it is Null or an empty text. Texts take "." or ","
// as the decimal point; another text fails with 13.
std::optional<double> numberOf(const QVariant& v)
{
    if (ym::isNull(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
        return std::nullopt;
    return ym::storedNumber(v);
}

// An id as a number; nullopt when it is Null or no number, which matches no id.
std::optional<double> idOf(const QVariant& v)
{
    if (ym::isNull(v) || !ym::isNumeric(v))
        return std::nullopt;
    return ym::cdbl(v);
}

// A row of the price table as stored: a supplier's price row or an outlet's rule.
struct PriceRow {
    QVariant rowid, code, supplier, outlet, price, nac, unit;
};
using PriceRows = std::vector<PriceRow>;

// The rows of the price table for the codes, in table order.
PriceRows readPriceRows(const QVariantList& codes)
{
    QStringList marks;
    for (qsizetype i = 0; i < codes.size(); ++i)
        marks.append(QStringLiteral("?"));
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT rowid AS ym_rowid, * FROM ") + Tb_Sql(Tb_Price) +
                                     QStringLiteral(" WHERE KodProd IN (") + marks.join(',') +
                                     QStringLiteral(") ORDER BY rowid"),
                                 codes);
    PriceRows rows;
    rows.reserve(size_t(q.count()));
    for (int i = 0; i < q.count(); ++i)
        rows.push_back({q.field(i, "ym_rowid").value(), q.field(i, "KodProd").value(), q.field(i, "ID_Sel").value(),
                        q.field(i, "ID_Real").value(), q.field(i, "Price").value(), q.field(i, "Nac").value(),
                        q.field(i, "EdI").value()});
    return rows;
}

double raised(double value, double markup)
{
    return ym::checkedResult(value * (100 + markup) / 100);
}

// What a Price_Session has read; inactive outside one.
struct SessionValues {
    int depth = 0;
    QHash<qint32, PriceRows> priceRows; // by product code, for the codes prefetched
    QHash<qint32, double> koef;
    QHash<qint32, double> outletNac;
    std::optional<double> globalNac;
    std::optional<double> vat;
};
SessionValues g_session;

template <class Read>
double remembered(QHash<qint32, double>& values, qint32 id, Read read)
{
    if (g_session.depth == 0)
        return read(id);
    const auto it = values.constFind(id);
    if (it != values.constEnd())
        return *it;
    const double v = read(id);
    values.insert(id, v);
    return v;
}

// A setting read once in a session, at every call outside one.
double rememberedSetting(std::optional<double>& kept, double (*read)())
{
    if (g_session.depth == 0)
        return read();
    if (!kept)
        kept = read();
    return *kept;
}

double globalNac()
{
    return rememberedSetting(g_session.globalNac, Get_GlobalNac);
}

double vatPercent()
{
    return rememberedSetting(g_session.vat, Vat_Percent);
}

} // namespace

namespace {

// The rows a price is made of: how many price rows match the supplier (0: any supplier), the
// first of them, and the outlet's first rule.
struct Matched {
    int priceRows = 0;
    const PriceRow* priceRow = nullptr;
    const PriceRow* rule = nullptr; // with or without a mark-up
};

Matched match(const PriceRows& rows, qint32 supplier, qint32 outlet)
{
    Matched m;
    for (const PriceRow& row : rows) {
        const std::optional<double> sel = idOf(row.supplier);
        if (supplier != 0 ? sel && *sel == supplier : sel && *sel > 0)
            if (++m.priceRows == 1)
                m.priceRow = &row;
        if (outlet != 0 && !m.rule) {
            const std::optional<double> real = idOf(row.outlet);
            if (real && *real == outlet)
                m.rule = &row;
        }
    }
    return m;
}

// The price rows of a product: those a session prefetched, or read now into fetched.
const PriceRows& rowsOf(qint32 code, PriceRows& fetched)
{
    if (g_session.depth > 0) {
        const auto it = g_session.priceRows.constFind(code);
        if (it != g_session.priceRows.constEnd())
            return *it;
    }
    fetched = readPriceRows({code});
    return fetched;
}

// Get_Price_Prod on the matched rows, from the price p of the price row.
double priced(const Matched& m, double p, bool applyRowNac, qint32 outlet, bool applyKoef)
{
    if (applyRowNac)
        if (const auto nac = numberOf(m.priceRow->nac))
            p = raised(p, *nac);
    double k = 1;
    if (const auto unit = numberOf(m.priceRow->unit))
        k = remembered(g_session.koef, ym::clng(*unit), Get_Koef_EdI);
    if (m.rule)
        if (const auto nac = numberOf(m.rule->nac))
            p = raised(p, *nac);
    if (applyKoef)
        p = ym::checkedResult(k * p);
    p = raised(p, globalNac());
    return raised(p, ym::roundEven(remembered(g_session.outletNac, outlet, Get_Real_Nac)));
}

} // namespace

double Get_Price_Prod(qint32 supplier, qint32 code, bool applyRowNac, qint32 outlet, bool applyKoef)
{
    if (code == 0)
        code = 1;
    // The product's price rows and its outlet rules lie in one table: one query for both.
    PriceRows fetched;
    const Matched m = match(rowsOf(code, fetched), supplier, outlet);
    if (m.priceRows != 1)
        return 0;
    const double p = priced(m, numberOf(m.priceRow->price).value_or(0), applyRowNac, outlet, applyKoef);
    Base_Select(QStringLiteral("1"));
    return p;
}

Price_Basis Get_Price_Basis(qint32 code, qint32 outlet)
{
    if (code == 0)
        code = 1;
    PriceRows fetched;
    const Matched m = match(rowsOf(code, fetched), 0, outlet);
    Price_Basis b;
    b.code = code;
    b.rows = m.priceRows;
    if (m.rule) {
        b.ruleRowid = ym::clng(m.rule->rowid);
        b.ruleNac = m.rule->nac;
    }
    if (m.priceRows == 1) {
        b.rowid = ym::clng(m.priceRow->rowid);
        b.supplier = m.priceRow->supplier;
        b.unit = m.priceRow->unit;
        b.price = numberOf(m.priceRow->price).value_or(0);
        b.factor = priced(m, 1, true, outlet, false);
    }
    Base_Select(QStringLiteral("1"));
    return b;
}

Price_Session::Price_Session()
{
    ++g_session.depth;
}

Price_Session::~Price_Session()
{
    if (--g_session.depth == 0)
        g_session = SessionValues{};
}

void Price_Session::prefetch(const QList<qint32>& codes)
{
    QVariantList wanted;
    for (qint32 code : codes) {
        const qint32 c = code == 0 ? 1 : code;
        if (!g_session.priceRows.contains(c)) {
            g_session.priceRows.insert(c, {});
            wanted.append(c);
        }
    }
    if (wanted.isEmpty())
        return;
    try {
        for (PriceRow& row : readPriceRows(wanted))
            if (const auto c = idOf(row.code))
                g_session.priceRows[ym::clng(*c)].push_back(std::move(row));
    } catch (const ym::VbError&) {
        // Each price then reads its own rows, and reports its own failure.
        for (const QVariant& c : wanted)
            g_session.priceRows.remove(c.toInt());
    }
}

std::optional<EdI_Row> Get_Unit(qint32 unit)
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_EdI) + QStringLiteral(" WHERE ID = ?"), {unit});
    if (q.count() != 1)
        return std::nullopt;
    // An empty coefficient is taken as no coefficient; a table without names gives none.
    const ym::db::Field name = q.field(0, "Pref");
    return EdI_Row{numberOf(q.field(0, "Koef").value()).value_or(1), name.exists() ? ym::cstr(name.value()) : QString()};
}

double Get_Koef_EdI(qint32 unit)
{
    const std::optional<EdI_Row> u = Get_Unit(unit);
    return u ? u->koef : 1;
}

Costing_Units Costing_Units_Of(double factor, const std::optional<EdI_Row>& recalc)
{
    if (factor == 0)
        factor = 1;
    const QString amount = ym::numberText(factor);
    Costing_Units u;
    u.norm = factor == 1000 ? QStringLiteral("кг") : factor == 1 ? QStringLiteral("г") : QStringLiteral("по ") + amount + QStringLiteral(" г");
    if (recalc) {
        u.amount = amount;
        u.unit = recalc->name.isEmpty() ? QStringLiteral("ед.") : recalc->name;
    } else if (factor == 1000) {
        u.amount = QStringLiteral("1");
        u.unit = QStringLiteral("кг");
    } else {
        u.amount = amount;
        u.unit = QStringLiteral("г");
    }
    return u;
}

std::optional<double> Line_Pieces(const clsProds& line)
{
    const qint32 code = ym::clng(line.KodNumber());
    if (!Is_Perevod(code))
        return std::nullopt;
    return Perevod_Val(line.Brutto(), code);
}

double Line_Cost(const clsProds& line)
{
    return Line_Cost(line, Line_Pieces(line));
}

double Line_Cost(const clsProds& line, const std::optional<double>& pieces)
{
    if (pieces)
        return ym::checkedResult(*pieces * ym::vbDiv(line.En(), line.Brutto()));
    return line.En();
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
    for (int i = 1; i <= lines.Count(); ++i)
        s += Line_Cost(*lines.Item(i)->clsProds());
    return Sale_Price(s, markup);
}

double Sale_Price(double cost, double markup)
{
    double s = ym::checkedResult(cost);
    if (markup != 0)
        s = raised(s, markup);
    if (const double vat = vatPercent(); vat != 0)
        s = raised(s, vat);
    return s;
}

double Get_Price_Bludo(qint32 index, double markup)
{
    return Get_Price_Bludo(Program_Composition(), index, markup);
}
