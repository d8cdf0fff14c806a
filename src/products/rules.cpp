/*
 * Keeps a product's mark-up per outlet as rows of the price table and converts between mark-up and
 * price. Each write is a fixed sequence: openRule makes the row current and puts it in edit or add
 * state, the caller sets its own fields, and store adds the common ones and commits. The steps
 * share the current record of connection 1, so nothing may select or open another record between
 * them. The two price conversions work on plain numbers and use a base of 0 to mean that no price
 * is known.
 */
#include "products/rules.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "prices/prices.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "products/pricerows.h"

namespace {

QString quoted(const QString& table)
{
    return ym::db::quoteIdentifier(table);
}

qint32 idOf(const QVariant& v)
{
    return ym::isNull(v) ? 0 : ym::clng(v);
}

// Opens the rule's row as connection 1's current record: by its ID, or a new row for id 0.
bool openRule(const Nac_Rule& rule)
{
    Base_Select(QStringLiteral("1"));
    if (rule.id == 0) {
        Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Price) + QStringLiteral(" WHERE 0"));
        Rec_AddNew();
        return true;
    }
    Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Price) + QStringLiteral(" WHERE ID = ?"), {rule.id});
    // A vanished row returns false before Rec_Edit, so the callers can simply stop with no edit
    // pending.
    if (Rec_Pos() <= 0)
        return false;
    Rec_Edit();
    return true;
}

// Call it only after openRule has succeeded, and last, because Rec_Update ends the edit. Each
// change to a rule thereby renews its date.
void store(qint32 code)
{
    Fld_Set(QStringLiteral("KodProd"), code);
    Fld_Set(QStringLiteral("Date"), QDateTime(ym::Today(), QTime(0, 0)));
    Rec_Update();
}

} // namespace

QVector<Nac_Rule> Nac_Rules(qint32 code)
{
    Base_Select(QStringLiteral("1"));
    // The IN condition hides rules whose outlet is gone. The name comes from a subquery limited to
    // one row, so an outlet ID stored twice doesn't list its rule twice.
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT p.ID AS ym_id, p.ID_Real, p.Nac, "
                                                "(SELECT l1 FROM %1 WHERE ID = p.ID_Real ORDER BY rowid LIMIT 1) AS ym_outlet "
                                                "FROM %2 AS p WHERE p.KodProd = ? AND p.ID_Real IN (SELECT ID FROM %1) "
                                                "ORDER BY p.ID")
                                     .arg(quoted(Tb_Real), quoted(Tb_Price)),
                                 {code});
    QVector<Nac_Rule> rules;
    for (int i = 0; i < q.count(); ++i)
        rules.append({idOf(q.field(i, "ym_id").value()), idOf(q.field(i, "ID_Real").value()),
                      q.field(i, "ym_outlet").text(), q.field(i, "Nac").value()});
    return rules;
}

double Nac_Base_Price(qint32 supplier, qint32 code)
{
    // Supplier 0 means none is chosen; the resulting 0 is what both conversions below take as no
    // base.
    return supplier == 0 ? 0 : Get_Price_Prod(supplier, code, true, 0, false);
}

std::optional<double> Nac_Rule_Price(double base, const QVariant& nac)
{
    if (base == 0)
        return std::nullopt;
    if (ym::isNull(nac))
        return base;
    try {
        // A base of 200 with a mark-up of 15 gives 200 * 115 / 100 = 230; a mark-up of -100 gives
        // 0.
        return base * (ym::storedNumber(nac) + 100) / 100;
    } catch (const ym::VbError&) {
        return base; // a stored mark-up that is no number is no mark-up
    }
}

std::optional<double> Nac_From_Wanted(double base, double wanted)
{
    // This test also guards the division below.
    if (base == 0) {
        ym::ui::MsgBox(QStringLiteral("Цена поставщика не определена (у продукта нет единственной строки цены "
                                      "выбранного поставщика):\rнаценку по желаемой цене вычислить нельзя"),
                       ym::ui::vbExclamation, Nac_Title);
        return std::nullopt;
    }
    // The inverse of Nac_Rule_Price: on a base of 200, a wanted 230 gives 30 / 200 * 100 = 15, and
    // a wanted 150 gives -25.
    return (wanted - base) / base * 100;
}

QVector<Nac_Outlet> Nac_Free_Outlets(qint32 code)
{
    Base_Select(QStringLiteral("1"));
    // The IS NOT NULL test is essential: one Null among the values of NOT IN keeps the condition
    // from ever being true, and a single price row without an outlet would empty the whole list.
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT ID, l1 FROM %1 WHERE ID NOT IN "
                                                "(SELECT ID_Real FROM %2 WHERE KodProd = ? AND ID_Real IS NOT NULL) "
                                                "ORDER BY rowid")
                                     .arg(quoted(Tb_Real), quoted(Tb_Price)),
                                 {code});
    QVector<Nac_Outlet> out;
    for (int i = 0; i < q.count(); ++i)
        out.append({idOf(q.field(i, "ID").value()), q.field(i, "l1").text()});
    return out;
}

int Nac_Outlet_Count()
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT count(*) FROM ") + quoted(Tb_Real));
    return q.count() > 0 ? idOf(q.field(0, "Expr1000").value()) : 0;
}

bool Nac_Set_Outlet(qint32 code, const Nac_Rule& rule, qint32 outlet)
{
    if (!openRule(rule))
        return false;
    // Nac is not set here, so a stored rule keeps its mark-up and a new one starts with whatever
    // the table gives.
    Fld_Set(QStringLiteral("ID_Real"), outlet);
    store(code);
    return true;
}

bool Nac_Set_Markup(qint32 code, const Nac_Rule& rule, double nac)
{
    if (!openRule(rule))
        return false;
    // Only a new row takes its outlet from rule. A stored one keeps the ID_Real of the table, even
    // if rule.outlet is out of date.
    if (rule.id == 0)
        Fld_Set(QStringLiteral("ID_Real"), rule.outlet);
    Fld_Set(QStringLiteral("Nac"), nac);
    store(code);
    return true;
}

// A rule with id 0 was never stored, so it gives false without touching the base.
bool Nac_Delete(const Nac_Rule& rule)
{
    // A rule is a row of the price table.
    return rule.id != 0 && Price_Delete(rule.id);
}
