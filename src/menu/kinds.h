#pragma once
// The menu kinds: the table of the costing base that the menu window's compositions are made of,
// and the older list of kind names in the settings.
#include "outlets/markups.h"

#include <QString>
#include <QStringList>

// The menu-kinds table (Tb_MenuName: key "id", name "menu_name", mark-up "Nac" a number), in the
// order of Menu_Names. After a change the caller reloads Menu_Names (Load_Menu_Names).
Markup_Table Kinds_Table();

// The older list: one name a key, "Menu1" .. "Menu100" of section "Calc" (opt::MenuN).
// The names stored, in key order; a key that is missing or empty is no entry.
QStringList Legacy_Menu_Read();
// The names that stand in for an empty list.
QStringList Legacy_Menu_Defaults();
// The list as its window opens it: the names stored; when "Menu1" is empty, the defaults come
// first and the whole list is stored once from "Menu1" on (no name already there is lost). A
// store that fails is reported once (module and procedure name the caller) and the list is
// given unstored.
QStringList Legacy_Menu_Open(const QString& module, const QString& procedure);
// Stores the list from "Menu1" on without gaps, writing only the keys that change, and deletes
// every key past its end, past "Menu100" too. At most opt::MenuN.count names. Failures are
// passed on.
void Legacy_Menu_Store(const QStringList& names);
