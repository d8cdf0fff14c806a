/*
 * Fills a composition with invented menus, dishes and product lines whose values follow from the
 * loop counters, so equal arguments give equal data. The menu names go to Menu_Reset and
 * Menu_Sostav is sized before the loops fill them. One running id ties the two halves together: it
 * is the dish's ID and also the index of its product lines in Menu_Sostav.
 */
#include "gen/composition.h"

#include "menu/menumodel.h"
#include "model/composition.h"

#include <QStringList>

namespace ym::bench {

void composeMenus(Composition& c, int menus, int dishes, int products)
{
    QStringList names;
    for (int i = 1; i <= menus; ++i)
        names << QStringLiteral("Меню %1").arg(i);
    Menu_Reset(c, names);
    c.Menu_Sostav.ReDim(menus * dishes);
    int id = 0;
    for (int m = 1; m <= menus; ++m) {
        for (int d = 1; d <= dishes; ++d) {
            // Runs on across menus, so with 10 dishes a menu, dish 3 of menu 2 gets id 13; the
            // largest is menus * dishes, the size given to Menu_Sostav.
            ++id;
            auto dish = c.Menu_Rations(m).colBludo()->Add()->clsProds();
            dish->ID(QString::number(id));
            dish->FullName(QStringLiteral("Блюдо номер %1 с длинным названием").arg(id));
            dish->out(QStringLiteral("150/50"));
            dish->SV(20);
            dish->Num_Norm(QStringLiteral("3"));
            dish->ID_Price(QString::number(100 + d));
            dish->Kod(QStringLiteral("белки - 5,2 г, жиры - 3,1 г, углеводы - 20,4 г, калорийность - 131 ккал."));
            for (int p = 1; p <= products; ++p) {
                auto line = c.Menu_Sostav(id).Add()->clsProds();
                line->Kod(QString::number(p));
                line->FullName(QStringLiteral("Продукт %1 полное название").arg(p));
                line->ShortName(QStringLiteral("Продукт %1").arg(p));
                line->Brutto(10.5 * p);
                line->Netto(9.5 * p);
                line->En(0.37 * p);
                // The collection cycles with the dish's place in its menu: d = 3 gives 4 and d = 4
                // gives 1.
                line->ID(QStringLiteral("Сборник %1").arg(d % 4 + 1));
                line->ID_MB(id);
                line->Num_Norm(QString::number(id));
                line->Num_In_Base(QStringLiteral("1"));
                line->ID_Prod(QStringLiteral("02.02.2027 08:00:00"));
                line->ID_Price(QStringLiteral("0:00:00"));
            }
        }
    }
}

} // namespace ym::bench
