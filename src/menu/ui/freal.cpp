/*
 * Supplies the shared mark-up list window with the table of outlets and tells the user, before an
 * outlet is deleted, what becomes of the menus stored for it.
 */
#include "menu/ui/freal.h"

#include "outlets/outlets.h"

#include <QListWidget>

fReal::fReal(QWidget* parent)
    : frmMarkupList({QStringLiteral("Точки реализации"), "lReal", QSize(7515, 4965), QPoint(0, 0),
                     QStringLiteral("Точки реализации"), QStringLiteral("Точки реализации"),
                     QStringLiteral("точка реализации"), Layout::Below},
                    parent),
      lReal(list)
{
    setObjectName(QStringLiteral("fReal"));
}

Markup_Table fReal::table() const
{
    return Real_Table();
}

QString fReal::deleteNote(int row)
{
    // Both warnings can apply to one row, so they are appended, each opening with its own line
    // break.
    QString note;
    if (const int dates = Real_Menu_Dates(rowKey(row)); dates > 0)
        note += QStringLiteral("\rДля неё сохранены меню (дат: %1): они останутся в базе, но открыть их будет нельзя.").arg(dates);
    if (list->count() == 1)
        note += QStringLiteral("\rЭто последняя точка реализации: без точек реализации меню не составить.");
    return note;
}

void Register_fReal()
{
    Register_List_Window<fReal>(QStringLiteral("real"));
}
