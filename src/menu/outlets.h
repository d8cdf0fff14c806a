#pragma once
// The sales outlets of the costing base (table Tb_Real): the boxes that list them, and the
// look-ups by position and by id. A position is a place in the table's unsorted order,
// counted from 1; every reader takes the rows in that same order.
#include <QtGlobal>

class QComboBox;
class QListWidget;

// Fills box with the outlets' names in table order and selects the first (its own selection
// handler runs). With no outlet it says so and leaves the box empty.
void Fill_Real_List(QComboBox* box);
void Fill_Real_List(QListWidget* box);

// The id of the outlet at a position; -1 (after a box) past the last outlet. A position of 0 or
// less gives the first outlet.
qint32 Get_Real_ID(qint32 position);

// The outlet's own mark-up in per cent ("l2", "." or "," as the decimal point); 0 for an id
// that no row has, an empty mark-up or one that is no number. Shows nothing.
double Get_Real_Nac(qint32 id);
