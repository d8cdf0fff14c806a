#pragma once
// The boxes that list the sales outlets.
class QComboBox;
class QListWidget;

// Fills box with the outlets' names in table order and selects the first (its own selection
// handler runs). With no outlet it says so and leaves the box empty.
void Fill_Real_List(QComboBox* box);
void Fill_Real_List(QListWidget* box);
