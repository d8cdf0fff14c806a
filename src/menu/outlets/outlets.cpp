#include "menu/outlets/outlets.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QStringList>

namespace {

// The outlets table name comes from the settings: matched to the base's table and quoted, so it
// can only name a table. Connection 1 is current.
QString outletsTable()
{
    return Tb_Sql(Tb_Real);
}

// The whole outlets table, in table order.
QString allOutlets()
{
    return QStringLiteral("SELECT * FROM ") + outletsTable() + QStringLiteral(" ORDER BY rowid");
}

} // namespace

QStringList Real_Names()
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(allOutlets());
    QStringList names;
    if (q.count() == 0) {
        ym::ui::MsgBox(QStringLiteral("Нет точек реализации\rПеред работой необходимо их добавить"),
                       ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Точки реализации"));
        return names;
    }
    for (int i = 0; i < q.count(); ++i) {
        const ym::db::Field name = q.field(i, "l1");
        // A row without a name keeps its place, so positions still name the same rows.
        names.append(name.isNull() ? QStringLiteral("(без имени)") : name.text());
    }
    return names;
}

qint32 Get_Real_ID(qint32 position)
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(allOutlets());
    const qint32 count = Rec_Count();
    // An empty table has no outlet at any position, 0 and below included.
    if (count < position || count == 0) {
        ym::ui::MsgBox(QStringLiteral("Ошибка, точка реализации отсутствует в списке"), ym::ui::vbOKOnly);
        return -1;
    }
    Rec_Move(position, 1);
    return ym::clng(Fld(QStringLiteral("ID")).value());
}

double Get_Real_Nac(qint32 id)
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q =
        Rec_Query(QStringLiteral("SELECT * FROM ") + outletsTable() + QStringLiteral(" WHERE ID = ? ORDER BY rowid"), {id});
    if (q.count() == 0)
        return 0;
    const ym::db::Field nac = q.field(0, "l2");
    if (nac.isNull())
        return 0;
    double value = 0;
    return ym::parseStoredNumber(nac.text(), value) ? value : 0;
}
