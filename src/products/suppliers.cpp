/*
 * Lists, adds and deletes suppliers in the costing base and counts the price rows that name one.
 * As with the price rows, each function selects base 1 first, and adding or deleting goes through
 * the connection's current record.
 */
#include "products/suppliers.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/values/values.h"

namespace {

QString table()
{
    return ym::db::quoteIdentifier(Tb_Client);
}

QString textOf(const ym::db::Field& f)
{
    return f.isNull() ? QString() : f.text();
}

} // namespace

QVector<Postav_Row> Postav_List()
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT * FROM ") + table() + QStringLiteral(" ORDER BY rowid"));
    QVector<Postav_Row> rows;
    for (int i = 0; i < q.count(); ++i)
        rows.append({ym::clng(q.field(i, "ID").value()), textOf(q.field(i, "l1")), textOf(q.field(i, "l2"))});
    return rows;
}

qint32 Postav_Add()
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + table() + QStringLiteral(" WHERE 0"));
    Rec_AddNew();
    Rec_Update();
    // The new supplier is stored with no field set, then made current again to read the ID it was
    // given.
    Rec_MoveLast();
    return ym::clng(Fld("ID").value());
}

int Postav_Uses(qint32 id)
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT count(*) FROM ") + ym::db::quoteIdentifier(Tb_Price) +
                                     QStringLiteral(" WHERE ID_Sel = ?"),
                                 {id});
    return q.count() > 0 ? ym::clng(q.field(0, "Expr1000").value()) : 0;
}

// Price rows naming the supplier are neither checked nor changed here; Postav_Uses, called
// beforehand, tells how many there are.
bool Postav_Delete(qint32 id)
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + table());
    // Only the row found goes: a miss deletes nothing.
    if (!Rec_FindFirst(QStringLiteral("ID = ?"), {id}))
        return false;
    Rec_Delete();
    return true;
}
