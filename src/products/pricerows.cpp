/*
 * Lists, changes, adds and deletes the price rows of a product, and supplies the supplier and unit
 * lists to choose from. Price_Rows copies rows out of the table, and Rec_Postav later finds a row
 * again by its ID and writes the copy back. Writing works on the connection's one current record,
 * so the order is select the base, open, edit or add, set the fields, update. Each database
 * operation selects base 1 first, because the selection is shared state.
 */
#include "products/pricerows.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"

#include <algorithm>

namespace {

QString quoted(const QString& table)
{
    return ym::db::quoteIdentifier(table);
}

// Null becomes 0, which stands for no id throughout this code.
qint32 idOf(const QVariant& v)
{
    return ym::isNull(v) ? 0 : ym::clng(v);
}

// The argument text goes into the SQL as a column name, not as a bound value, so it must be a
// fixed Latin-1 name, as both callers pass.
QVector<Price_Choice> choices(const QString& table, const char* text)
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT ID, ") + QString::fromLatin1(text) + QStringLiteral(" AS ym_text FROM ") +
                                 quoted(table) + QStringLiteral(" ORDER BY rowid"));
    QVector<Price_Choice> out;
    for (int i = 0; i < q.count(); ++i)
        out.append({idOf(q.field(i, "ID").value()), q.field(i, "ym_text").text()});
    return out;
}

void failure(const QString& text)
{
    Err_Message(text, QStringLiteral("frmProdNew"), QStringLiteral("Rec_Postav"), 0);
}

} // namespace

QVector<Price_Row> Price_Rows(qint32 code)
{
    Base_Select(QStringLiteral("1"));
    // The supplier and the unit are looked up, not joined: a unit listed twice must not list the
    // row twice, and a missing one must not hide it.
    const QString units = quoted(Tb_EdI), clients = quoted(Tb_Client);
    // The counts are fetched beside the names because a name alone can't tell a missing supplier
    // or unit from one whose name is empty. The test ID_Sel > 0 also leaves out rows where ID_Sel
    // is Null.
    const Rec_Rows q = Rec_Query(
        QStringLiteral("SELECT p.ID AS ym_id, p.ID_Sel, p.Kol, p.Price, p.Nac, p.Date, p.EdI, "
                       "(SELECT count(*) FROM %1 WHERE ID = p.ID_Sel) AS ym_clients, "
                       "(SELECT l1 FROM %1 WHERE ID = p.ID_Sel ORDER BY rowid LIMIT 1) AS ym_client, "
                       "(SELECT count(*) FROM %2 WHERE ID = p.EdI) AS ym_units, "
                       "(SELECT Pref FROM %2 WHERE ID = p.EdI ORDER BY rowid LIMIT 1) AS ym_unit "
                       "FROM %3 AS p WHERE p.KodProd = ? AND p.ID_Sel > 0 ORDER BY p.rowid")
            .arg(clients, units, quoted(Tb_Price)),
        {code});
    QVector<Price_Row> rows;
    for (int i = 0; i < q.count(); ++i) {
        Price_Row r;
        r.id = idOf(q.field(i, "ym_id").value());
        r.supplier = idOf(q.field(i, "ID_Sel").value());
        r.supplierKnown = idOf(q.field(i, "ym_clients").value()) > 0;
        r.supplierName = q.field(i, "ym_client").text();
        // These four stay variants so that a Null or an odd stored text reaches Rec_Postav
        // unconverted.
        r.kol = q.field(i, "Kol").value();
        r.price = q.field(i, "Price").value();
        r.nac = q.field(i, "Nac").value();
        r.date = q.field(i, "Date").value();
        r.unit = idOf(q.field(i, "EdI").value());
        r.unitKnown = idOf(q.field(i, "ym_units").value()) > 0;
        r.unitName = q.field(i, "ym_unit").text();
        rows.append(r);
    }
    return rows;
}

QString Price_Supplier_Text(const Price_Row& r)
{
    // A missing supplier and a nameless one get different texts, so supplierKnown has to be tested
    // before the name.
    if (!r.supplierKnown)
        return QStringLiteral("(нет в базе)");
    return r.supplierName.isEmpty() ? QStringLiteral("(без названия)") : r.supplierName;
}

QString Price_Unit_Text(const Price_Row& r)
{
    // A known unit without a name shows as blank, unlike a nameless supplier. Among unknown units,
    // 0 means none was set and shows blank too, while a 7 that is not in the table shows the
    // placeholder.
    if (r.unitKnown)
        return r.unitName;
    return r.unit == 0 ? QString() : QStringLiteral("(нет)");
}

QVector<Price_Choice> Units_List()
{
    return choices(Tb_EdI, "Pref");
}

QVector<Price_Choice> Suppliers_List()
{
    QVector<Price_Choice> list = choices(Tb_Client, "l1");
    // A nameless supplier gets the same placeholder as in Price_Supplier_Text, so the list and the
    // cell agree.
    for (Price_Choice& c : list)
        if (c.text.isEmpty())
            c.text = QStringLiteral("(без названия)");
    return list;
}

bool Rec_Postav(const Price_Row& row)
{
    Base_Select(QStringLiteral("1"));
    // The unit is checked before the row is opened, so a refusal leaves no record in the middle of
    // an edit.
    const Rec_Rows unit = Rec_Query(QStringLiteral("SELECT count(*) FROM ") + quoted(Tb_EdI) + QStringLiteral(" WHERE ID = ?"),
                                    {row.unit});
    // The count has no alias in the query and is read under the name Expr1000; giving it an alias
    // means changing this name too.
    if (unit.count() == 0 || idOf(unit.field(0, "Expr1000").value()) == 0) {
        failure(QStringLiteral("Ошибка поиска ключа системы коэффициентов"));
        return false;
    }
    Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Price) + QStringLiteral(" WHERE ID = ?"), {row.id});
    if (Rec_Pos() <= 0) {
        failure(QStringLiteral("Не удалось найти запись"));
        return false;
    }
    // Only Null is replaced; other values, texts included, go on unchanged.
    auto orZero = [](const QVariant& v) { return ym::isNull(v) ? QVariant(0) : v; };
    Rec_Edit();
    Fld_Set(QStringLiteral("Kol"), orZero(row.kol));
    Fld_Set(QStringLiteral("Price"), orZero(row.price));
    Fld_Set(QStringLiteral("Nac"), orZero(row.nac));
    // Null clears the stored date. For a value of another type, such as a text, the field is not
    // set, so the rest of the row can be saved without touching it.
    if (row.date.typeId() == QMetaType::QDateTime || ym::isNull(row.date))
        Fld_Set(QStringLiteral("Date"), row.date);
    Fld_Set(QStringLiteral("ID_Sel"), row.supplier);
    Fld_Set(QStringLiteral("EdI"), row.unit);
    Rec_Update();
    return true;
}

qint32 Price_Add(qint32 code)
{
    // Both lists are read before Rec_AddNew, so that a base without suppliers or units is refused
    // with no half-filled row left behind.
    const QVector<Price_Choice> suppliers = Suppliers_List();
    if (suppliers.isEmpty()) {
        ym::ui::MsgBox(QStringLiteral("В базе нет ни одного поставщика.\rДобавьте поставщика в окне «Поставщики»"),
                       ym::ui::vbExclamation, Price_Title);
        return 0;
    }
    const QVector<Price_Choice> units = Units_List();
    if (units.isEmpty()) {
        ym::ui::MsgBox(QStringLiteral("В базе нет ни одной единицы измерения"), ym::ui::vbExclamation, Price_Title);
        return 0;
    }
    const bool hasFirst = std::any_of(suppliers.begin(), suppliers.end(), [](const Price_Choice& c) { return c.id == 1; });
    Base_Select(QStringLiteral("1"));
    // The condition 0 matches no row: the set opens empty but with the table's fields, ready for
    // the new record.
    Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Price) + QStringLiteral(" WHERE 0"));
    Rec_AddNew();
    Fld_Set(QStringLiteral("KodProd"), code);
    Fld_Set(QStringLiteral("ID_Sel"), hasFirst ? 1 : suppliers.first().id);
    Fld_Set(QStringLiteral("Date"), QDateTime(ym::Today(), QTime(0, 0)));
    Rec_Update();
    // The ID and the default unit are known only once the row is stored. The set was opened empty,
    // so its last record is the new one.
    Rec_MoveLast();
    const qint32 id = idOf(Fld("ID").value());
    // The table's default unit, unless it names none.
    const qint32 unit = idOf(Fld("EdI").value());
    // With units 3 and 5 in the table, a default of 5 stays, while a default of 0 matches neither
    // and is replaced by 3, the first in table order. This takes a second edit of the same record.
    if (!std::any_of(units.begin(), units.end(), [unit](const Price_Choice& c) { return c.id == unit; })) {
        Rec_Edit();
        Fld_Set(QStringLiteral("EdI"), units.first().id);
        Rec_Update();
    }
    return id;
}

// The ID alone decides, whatever kind of row it is; Nac_Delete relies on this to remove outlet
// rules through the same function.
bool Price_Delete(qint32 id)
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Price) + QStringLiteral(" WHERE ID = ?"), {id});
    if (Rec_Pos() <= 0)
        return false;
    Rec_Delete();
    return true;
}
