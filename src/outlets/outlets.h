#pragma once
// The sales outlets of the costing base (table Tb_Real: key "ID", name "l1", mark-up "l2" kept
// as typed), read in the order of their ID. A box of outlets carries each outlet's ID with its
// line, so a box filled before an outlet was added or deleted still names the outlet it shows;
// a position (from 1, in that order) is only good until the table changes.
#include "outlets/markups.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The outlets table as the list window edits it.
Markup_Table Real_Table();

// The outlets for a box, in table order; with no outlet it says so and gives none.
QList<Markup_Row> Real_List();

// The id of the outlet at a position; -1 (after a box) past the last outlet. A position of 0 or
// less gives the first outlet.
qint32 Get_Real_ID(qint32 position);

// The outlet's name; empty for an id that no row has and for a row without a name.
QString Get_Real_Name(qint32 id);

// The outlet's own mark-up in per cent ("l2", "." or "," as the decimal point); 0 for an id
// that no row has, an empty mark-up or one that is no number. Shows nothing.
double Get_Real_Nac(qint32 id);

// The number of dates with menus stored for the outlet; 0 when the base keeps no stored menus.
int Real_Menu_Dates(qint32 id);
