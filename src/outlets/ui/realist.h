#pragma once
// The boxes that list the sales outlets. Each line carries its outlet's ID as item data
// (Qt::UserRole), and the outlet of a box is always found by that ID, never by the line's place.
#include <QtGlobal>

class QComboBox;
class QListWidget;

// Fills box with the outlets' names in table order and selects the first (its own selection
// handler runs). With no outlet it says so and leaves the box empty.
void Fill_Real_List(QComboBox* box);
void Fill_Real_List(QListWidget* box);

// The ID of the outlet of the box's chosen line; -1, after a message, when no
// line is chosen or its outlet was deleted since the box was filled.
qint32 Get_Real_ID(const QComboBox* box);
qint32 Get_Real_ID(const QListWidget* box);
