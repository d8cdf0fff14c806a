#include "menu/outlets.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/values/values.h"

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

namespace {

// The outlets table name comes from the settings: quoted, so it can only name a table.
QString outletsTable()
{
    return ym::db::quoteIdentifier(Tb_Real);
}

// Connection 1 with the whole outlets table, in table order, as its current result.
void openAllOutlets()
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + outletsTable() + QStringLiteral(" ORDER BY rowid"));
}

// The names of every outlet, in table order; an empty list (after the box) when there is none.
QStringList outletNames()
{
    openAllOutlets();
    const qint32 count = Rec_Count();
    QStringList names;
    if (count == 0) {
        ym::ui::MsgBox(QStringLiteral("Нет точек реализации\rПеред работой необходимо их добавить"),
                       ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Точки реализации"));
        return names;
    }
    for (qint32 i = 1; i <= count; ++i) {
        const ym::db::Field name = Fld(QStringLiteral("l1"));
        // A row without a name keeps its place, so positions still name the same rows.
        names.append(name.isNull() ? QStringLiteral("(без имени)") : name.text());
        if (i < count)
            Rec_MoveNext();
    }
    return names;
}

void select(QComboBox* box)
{
    box->setCurrentIndex(0);
}

void select(QListWidget* box)
{
    box->setCurrentRow(0);
}

template <class Box>
void fill(Box* box)
{
    box->clear();
    box->addItems(outletNames());
    if (box->count() > 0)
        select(box);
}

} // namespace

void Fill_Real_List(QComboBox* box)
{
    fill(box);
}

void Fill_Real_List(QListWidget* box)
{
    fill(box);
}

qint32 Get_Real_ID(qint32 position)
{
    openAllOutlets();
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
    Rec_Open(QStringLiteral("SELECT * FROM ") + outletsTable() + QStringLiteral(" WHERE ID = ? ORDER BY rowid"),
             {id});
    if (Rec_Count() == 0)
        return 0;
    const ym::db::Field nac = Fld(QStringLiteral("l2"));
    if (nac.isNull())
        return 0;
    double value = 0;
    return ym::parseStoredNumber(nac.text(), value) ? value : 0;
}
