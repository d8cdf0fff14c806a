/*
 * Settles the markups for a dish about to be added and passes the dish, with its collection table,
 * to Add_Bludo_To_Menu.
 */
#include "menu/adding.h"

#include "core/globals.h"
#include "costing/addbludo.h"
#include "menu/recipetree.h"
#include "platform/values/values.h"
#include "model/composition.h"

namespace {

// A number typed into a box (the decimal comma); false for an empty text or no number.
bool typedNumber(const QString& text, double& out)
{
    return ym::parseNumber(text, out);
}

} // namespace

double Menu_Markup(const QString& typed, int menu, const QString& menuName)
{
    double v = 0;
    // A typed 0 counts as no entry and falls through to the menu's stored markup.
    if (typedNumber(typed, v) && v != 0)
        return v;
    if (Menu_Names.size() < 2)
        return 0;
    const QStringList& names = Menu_Names[0];
    // The shorter list sets the limit, so an index is valid in both.
    const qsizetype kinds = qMin(names.size(), Menu_Names[1].size());
    // The menu's own position wins when the name there matches exactly: menu 2 tries names[1].
    // Otherwise the first name equal apart from case is taken.
    qsizetype kind = menu >= 1 && menu <= kinds && names[menu - 1] == menuName ? menu - 1 : -1;
    for (qsizetype k = 0; kind < 0 && k < kinds; ++k)
        if (names[k].compare(menuName, Qt::CaseInsensitive) == 0)
            kind = k;
    return kind >= 0 && ym::parseStoredNumber(Menu_Names[1][kind], v) ? v : 0;
}

double Menu_Rub_Markup(const QString& typed)
{
    double v = 0;
    return typedNumber(typed, v) ? v : 0;
}

bool Menu_Add_Dish(Composition& c, int menu, const QString& dishKey, const QString& dishText, const QString& yield,
                   double markup, double rubMarkup, qint32 outlet)
{
    Bl_Open_Base(dishKey);
    const QString table = Bl_Collection_Table(Bl_Key_Row(dishKey));
    QString out = yield.isEmpty() ? QStringLiteral("0") : yield;
    return Add_Bludo_To_Menu(c, Bl_Dish_Name(dishText), table, out, menu, outlet, true, markup, rubMarkup);
}
