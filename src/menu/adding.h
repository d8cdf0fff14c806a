#pragma once
// Putting a dish of the recipe tree into a menu of the composition, with the mark-ups the menu
// window's boxes hold.
#include <QString>

class Composition;

// The mark-up in per cent of a dish added to menu (from 1) named menuName: the number typed
// when it is one other than 0, else the default of the menu's kind: the kind at the menu's
// place when it bears the menu's name (kinds may share a name), else the first kind of that
// name; else 0.
double Menu_Markup(const QString& typed, int menu, const QString& menuName);
// The mark-up in roubles typed: a number other than 0, else 0.
double Menu_Rub_Markup(const QString& typed);
// Adds the dish of a recipe-tree dish node to menu: the dish's own recipe base is opened first
// and its collection found by the row its key names; an empty yield means the recipe's own.
// True when a dish line was added (the insertion reports why not itself). A base or collection
// that cannot be read passes to the caller.
bool Menu_Add_Dish(Composition& c, int menu, const QString& dishKey, const QString& dishText, const QString& yield,
                   double markup, double rubMarkup, qint32 outlet);
