#pragma once
// The sales outlets of the costing base (table Tb_Real): their names and the look-ups by
// position and by id. A position is a place in the table's unsorted order, counted from 1;
// every reader takes the rows in that same order.
#include <QStringList>
#include <QtGlobal>

// The outlets' names in table order; with no outlet it says so and gives an empty list.
QStringList Real_Names();

// The id of the outlet at a position; -1 (after a box) past the last outlet. A position of 0 or
// less gives the first outlet.
qint32 Get_Real_ID(qint32 position);

// The outlet's name; "" for an id that no row has (-1 included) and for a row without a name.
// Reads connection 1, where the outlets lie.
QString Get_Real_Name(qint32 id);

// The outlet's own mark-up in per cent ("l2", "." or "," as the decimal point); 0 for an id
// that no row has, an empty mark-up or one that is no number. Shows nothing.
double Get_Real_Nac(qint32 id);
