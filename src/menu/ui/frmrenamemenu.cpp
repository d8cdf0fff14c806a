/*
 * Lets the user edit the list of menu names, with the list box as the working copy. Adding,
 * renaming and deleting each change the box first and then call Save_Params, which stores all its
 * lines and reloads the program's menu names.
 */
#include "menu/ui/frmrenamemenu.h"

#include "core/options.h"
#include "core/startup.h"
#include "menu/kinds.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QLineEdit>
#include <QListWidget>

frmRenameMenu::frmRenameMenu(QWidget* parent)
    : frmNameList({QStringLiteral("Варианты меню"), "lMenu", QSize(6255, 4860), QPoint(120, 120), QStringLiteral("Меню"),
                   QStringLiteral("Меню"), QStringLiteral("(наименование меню)"), Layout::Inside},
                  parent),
      lMenu(list)
{
    setObjectName(QStringLiteral("frmRenameMenu"));
}

QStringList frmRenameMenu::lines() const
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

void frmRenameMenu::showNames(const QStringList& names)
{
    list->clear();
    list->addItems(names);
    // An empty list is left with no current row.
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void frmRenameMenu::loadLines()
{
    showNames(Legacy_Menu_Open(objectName(), QStringLiteral("Form_Load")));
}

void frmRenameMenu::Save_Params()
{
    // The box already holds the edit here, so a failed store refills it from the stored names
    // before the error goes on to the caller, and Load_Menu_Names is skipped.
    try {
        Legacy_Menu_Store(lines());
    } catch (const ym::VbError&) {
        showNames(Legacy_Menu_Read());
        throw;
    }
    Load_Menu_Names();
}

bool frmRenameMenu::canAdd()
{
    // The last free place can still be filled; a list already at the limit is refused with a
    // message.
    if (list->count() < opt::MenuN.count)
        return true;
    say(QStringLiteral("В списке может быть не больше %1 вариантов меню.").arg(opt::MenuN.count), ym::ui::vbExclamation);
    return false;
}

void frmRenameMenu::addLine(const QString& name)
{
    appendLine(name, QVariant());
    Save_Params();
}

void frmRenameMenu::renameLine(int row, const QString& name)
{
    list->item(row)->setText(name);
    Save_Params();
}

void frmRenameMenu::deleteLine(int row)
{
    removeLine(row);
    Save_Params();
}

void Register_frmRenameMenu()
{
    Register_List_Window<frmRenameMenu>(QStringLiteral("Rename_Menu"));
}
