/*
 * Supplies the shared mark-up list window with the table of menu kinds, adds a warning before the
 * last kind is deleted, and reads the program's menu names again after a change.
 */
#include "menu/ui/fmenu.h"

#include "core/startup.h"
#include "menu/kinds.h"

#include <QListWidget>

fMenu::fMenu(QWidget* parent)
    : frmMarkupList({QStringLiteral("Варианты меню"), "lReal", QSize(6105, 4500), QPoint(0, 0),
                     QStringLiteral("Варианты меню"), QStringLiteral("Меню"), QStringLiteral("(наименование)"),
                     Layout::Below},
                    parent),
      lReal(list)
{
    setObjectName(QStringLiteral("fMenu"));
}

Markup_Table fMenu::table() const
{
    return Kinds_Table();
}

QString fMenu::deleteNote(int)
{
    // The only remaining row gets the warning; with more rows the note is empty.
    if (list->count() == 1)
        return QStringLiteral("\rЭто последний вариант меню: новое меню будет состоять из одного меню «Меню».");
    return QString();
}

void fMenu::changed()
{
    Load_Menu_Names();
}

void fMenu::markupDone()
{
    Load_Menu_Names();
}

void Register_fMenu()
{
    Register_List_Window<fMenu>(QStringLiteral("Menu_Rename"));
}
