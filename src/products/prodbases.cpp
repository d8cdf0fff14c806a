/*
 * Presents the additional-base mechanism of core/dopbases.h for products only, and turns a chosen
 * item back into a switch.
 */
#include "products/prodbases.h"

#include "core/dopbases.h"

QVector<Prod_Base_Item> Prod_Base_Items()
{
    QVector<Prod_Base_Item> items;
    for (const Dop_Base_Item& i : Dop_Base_Items(Dop_Kind::Prod))
        items.append({i.caption, i.key, i.current});
    return items;
}

void Set_Std_Prod_Base()
{
    Dop_Switch(Dop_Kind::Prod, QString());
}

void Set_Dop_Prod_Base(const QString& fileName)
{
    Dop_Switch(Dop_Kind::Prod, fileName);
}

void Set_Prod_Base(const Prod_Base_Item& item)
{
    // The key decides, since only for the other items is the caption a file name.
    if (item.key == QLatin1String("mn1"))
        Set_Std_Prod_Base();
    else
        Set_Dop_Prod_Base(item.caption);
}
