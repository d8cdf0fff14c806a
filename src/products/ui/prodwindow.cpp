/*
 * Holds the settings access and the grid layout of the product windows. Prod_Columns builds one
 * table for three grids, and Prod_Column_Width picks the width of a column from it, the stored one
 * first. Both settings functions use the same section, so a width saved under a column's widthKey
 * is the one read back.
 */
#include "products/ui/prodwindow.h"

#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"
#include "products/losses.h"

#include <QFontMetrics>

QString Prod_Setting(const QString& key, const QString& def)
{
    return ym::settings::GetSetting(Reg_App_Name, Prod_Section, key, def);
}

void Prod_Save_Setting(const QString& key, const QString& value)
{
    ym::settings::SaveSetting(Reg_App_Name, Prod_Section, key, value);
}

// Keys such as nac01 occur in two grids, so a column is identified by grid and key together; the
// width keys do not repeat.
QVector<Prod_Column> Prod_Columns(bool yield)
{
    // The supplier and the date of a price row are shown (the supplier is chosen in its cell); the
    // widths are the smallest that show the captions and values at the opening size.
    return {
        {"sgrPrice", "pro01", "Поставщик", "col1", 130, true, false, false},
        {"sgrPrice", "kol01", "Количество", "col2", 50, false, true, false},
        {"sgrPrice", "prc01", "Цена за 1 ед.", "col3", 80, true, true, true},
        {"sgrPrice", "nac01", "Наценка, %", "col4", 70, true, true, true},
        {"sgrPrice", "dat01", "Дата поступления", "col5", 80, true, false, false},
        {"sgrPrice", "kod01", "Код продукта", "col6", 50, false, false, false},
        {"sgrPrice", "idd01", "Код строки", "col7", 50, false, false, false},
        {"sgrPrice", "edi01", "Ед.изм.", "col8", 50, true, false, false},
        {"sgrMeh", "nam01", "Обработка", "pcl1", 120, true, false, false},
        {"sgrMeh", "pot01", Meh_Header(yield), "pcl2", 70, true, true, false},
        {"sgrNac", "nam01", "Место реализации", "ncl1", 150, true, false, false},
        {"sgrNac", "nac01", "Наценка, %", "ncl2", 70, true, true, true},
        {"sgrNac", "prc01", "Цена", "ncl3", 70, true, true, true},
    };
}

int Prod_Column_Width(const Prod_Column& c, const QFontMetrics& fm)
{
    // With a default of 50, a caption 60 pixels wide gives 72, while one of 30 leaves 50.
    const int readable = std::max(c.width, fm.horizontalAdvance(c.caption) + 12);
    double stored = 0;
    // A stored width wins even when narrower than the caption. Text that is no number, or a value
    // below 1 or from 10000 up, falls back to the default; 85.7 is cut to 85.
    if (ym::parseNumber(Prod_Setting(c.widthKey), stored) && stored >= 1 && stored < 10000)
        return int(stored);
    return readable;
}


