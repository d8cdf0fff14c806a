#pragma once
// The mark-ups remembered per dish in the table "Margin" of the costing base. A dish is keyed
// by its name, its recipe collection and its base (empty for the main recipe base, else the
// additional recipe file's name). Each call leaves connection 1 current.
#include <QString>

// The stored mark-up in per cent; 0 for no row, several rows or no value.
double Get_Margin(const QString& dish, const QString& group, const QString& base);
// Stores the mark-up in per cent, leaving one row for the dish.
void Save_Margin(double value, const QString& dish, const QString& group, const QString& base);
// The stored mark-up in roubles; 0 for no row, several rows or no value.
double Get_Margin_R(const QString& dish, const QString& group, const QString& base);
// Stores the mark-up in roubles, leaving one row for the dish.
void Save_Margin_R(double value, const QString& dish, const QString& group, const QString& base);
