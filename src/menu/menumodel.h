#pragma once
// The menu window's composition as data: the menus of one date, their dish lines and each dish
// line's product lines (Composition), and the changes the window makes to it. The invariant
// every change keeps: with n dish lines in all menus together their IDs are 1..n, each once,
// and Menu_Sostav(ID) holds that dish line's product lines; with none, Menu_Sostav holds a
// single empty element.
#include "model/composition.h"

#include <QList>
#include <QString>
#include <optional>

// Node kinds of the window's two trees, by the first three letters of a key (exact case).
bool Key_Is_Mmn(const QString& key); // a menu of the composed-menu tree
bool Key_Is_Smn(const QString& key); // a group (recipe collection) of a menu
bool Key_Is_Blu(const QString& key); // a dish (of either tree)
bool Key_Is_Mbl(const QString& key); // the main recipe base
bool Key_Is_Bbl(const QString& key); // a recipe collection
// Key_Is_Pro (core/keys.h): a product line of either tree.

// A number of a key as four digits; keys hold positions up to this.
inline constexpr int Key_Max = 9999;
// n (0..Key_Max) as four digits with leading zeros.
QString Key_Four(int n);
// The key of a menu node ("mmn" + index).
QString Menu_Key(int menu);

// The number of menus (columns of Menu_List).
int Menu_Count(const Composition& c);
// The name of menu i.
QString Menu_Name(const Composition& c, int menu);
// One empty menu per menu kind (Menu_Names; the single kind "Меню" without kinds), each named
// after its kind, and no dish line.
void Menu_Reset(Composition& c);
// Menus named names, in order, and no dish line.
void Menu_Reset(Composition& c, const QStringList& names);
// Whether any menu holds a dish line.
bool Menu_Has_Dishes(Composition& c);
// The number of dish lines of all menus.
int Menu_Dish_Count(Composition& c);
// The ID of a dish line as a number.
int Menu_Line_ID(const clsProds& line);
// The position (from 1) in menu of the dish line whose ID is id; 0 when none has it.
int Menu_Line_Of(Composition& c, int menu, int id);
// Removes the dish line at a position of menu; every ID above its own goes down by one and
// every remaining dish line keeps its product lines.
void Menu_Remove_Line(Composition& c, int menu, int position);
// Removes the dish lines of menu with the given IDs (those it holds), highest ID first, so
// that each removal hits the line that was meant; returns how many were removed.
int Menu_Remove_IDs(Composition& c, int menu, QList<int> ids);
// Exchanges the dish lines at two positions of menu, whole: name, yield, mark-up, portions
// and ID (so the product lines) travel with their dish.
void Menu_Swap_Lines(Composition& c, int menu, int first, int second);

// The most portions a dish may be given: more would be no menu of a day but a typing slip.
constexpr double Menu_Portions_Max = 100000;
// The portions an answer to the portions prompt gives: its number, 0 and fractions as they are,
// 1 for a text that is no number; none for a negative number or one above Menu_Portions_Max.
std::optional<double> Menu_Portions_Of(const QString& answer);
// The refusal of an answer Menu_Portions_Of gives none for.
QString Menu_Portions_Refusal();
