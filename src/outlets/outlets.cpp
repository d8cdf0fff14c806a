/*
 * Answers what the program asks about sales outlets: which one stands at a position, what it is
 * called, its mark-up and how many menu dates it has. Real_Table describes the table once, and the
 * lookups hand that description to the mark-up functions, reading the base afresh at each call.
 * Real_Menu_Dates queries the menu table itself.
 */
#include "outlets/outlets.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

namespace {

const QString kNotListed = QStringLiteral("Ошибка, точка реализации отсутствует в списке");

} // namespace

Markup_Table Real_Table()
{
    return {Tb_Real, QStringLiteral("ID"), QStringLiteral("l1"), QStringLiteral("l2"), true};
}

QList<Markup_Row> Real_List()
{
    const QList<Markup_Row> rows = Markup_Rows(Real_Table());
    if (rows.isEmpty())
        ym::ui::MsgBox(QStringLiteral("Нет точек реализации\rПеред работой необходимо их добавить"),
                       ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Точки реализации"));
    return rows;
}

qint32 Get_Real_ID(qint32 position)
{
    const QList<Markup_Row> rows = Markup_Rows(Real_Table());
    const qint32 count = qint32(rows.size());
    // An empty table has no outlet at any position, 0 and below included.
    if (count < position || count == 0) {
        ym::ui::MsgBox(kNotListed, ym::ui::vbOKOnly);
        return -1;
    }
    // Positions count from 1 and rows from 0: position 3 reads row 2, while 0 and -5 are raised to
    // 1 and read row 0.
    return rows.at(std::max(position, 1) - 1).id;
}

QString Get_Real_Name(qint32 id)
{
    const std::optional<Markup_Row> row = Markup_Row_Of(Real_Table(), id);
    return row && !ym::isNull(row->name) ? ym::cstr(row->name) : QString();
}

double Get_Real_Nac(qint32 id)
{
    const std::optional<Markup_Row> row = Markup_Row_Of(Real_Table(), id);
    if (!row || ym::isNull(row->markup))
        return 0;
    double value = 0;
    return ym::parseStoredNumber(ym::cstr(row->markup), value) ? value : 0;
}

int Real_Menu_Dates(qint32 id)
{
    Base_Select(QStringLiteral("1"));
    ym::db::Database* db = Base_Db();
    if (!db || !Table_Exists(Tb_Menu))
        return 0;
    // Several menu rows of one date count once.
    return ym::clng(db->scalar(QStringLiteral("SELECT COUNT(DISTINCT Date) FROM ") + Tb_Sql(Tb_Menu) +
                                   QStringLiteral(" WHERE ID_Real = ?"),
                               {id}));
}
