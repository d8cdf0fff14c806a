/*
 * Reads and writes two figures per dish, per cent and roubles, which share one table row. The
 * public functions only pick the field; Get_Value and Save_Value do the work, both starting with
 * Open_Dish, which selects the connection and opens the matching rows that the later record calls
 * act on.
 */
#include "core/margin.h"

#include "core/dbconn.h"
#include "platform/values/values.h"

namespace {

const QString kMarginField = QStringLiteral("margin");
const QString kRoublesField = QStringLiteral("marg_r");

// The rows of one dish, oldest first. A main-base dish has no base value, so its key never
// reaches the rows of an additional recipe file.
void Open_Dish(const QString& dish, const QString& group, const QString& base)
{
    Base_Select(QStringLiteral("1"));
    if (base.isEmpty())
        Rec_Open(QStringLiteral("SELECT * FROM Margin WHERE gr = ? AND dishe = ? AND (base IS NULL OR base = '') "
                                "ORDER BY id"),
                 {group, dish});
    else
        Rec_Open(QStringLiteral("SELECT * FROM Margin WHERE gr = ? AND dishe = ? AND base = ? ORDER BY id"),
                 {group, dish, base});
}

double Get_Value(const QString& field, const QString& dish, const QString& group, const QString& base)
{
    Open_Dish(dish, group, base);
    // Duplicates count as no value: nothing tells which row holds, so 0 is returned until a save
    // removes the extras.
    if (Rec_Count() != 1)
        return 0;
    const QVariant v = Fld(field);
    return ym::isNull(v) ? 0 : ym::cdbl(v);
}

void Save_Value(const QString& field, double value, const QString& dish, const QString& group,
                const QString& base)
{
    Open_Dish(dish, group, base);
    const int n = Rec_Count();
    // Several rows: the last one stays.
    for (int i = 1; i < n; ++i) {
        // With three rows the loop deletes two and ends on the one with the highest id, which is
        // then edited.
        Rec_Delete();
        Rec_MoveNext();
    }
    if (n > 0)
        Rec_Edit();
    else
        Rec_AddNew();
    Fld_Set(QStringLiteral("gr"), group);
    Fld_Set(QStringLiteral("dishe"), dish);
    // A main-base dish leaves this field unwritten; Open_Dish accepts both null and empty text for
    // it.
    if (!base.isEmpty())
        Fld_Set(QStringLiteral("base"), base);
    // The other mark-up is not written, so an edited row keeps it.
    Fld_Set(field, value);
    Rec_Update();
}

} // namespace

double Get_Margin(const QString& dish, const QString& group, const QString& base)
{
    return Get_Value(kMarginField, dish, group, base);
}

void Save_Margin(double value, const QString& dish, const QString& group, const QString& base)
{
    Save_Value(kMarginField, value, dish, group, base);
}

double Get_Margin_R(const QString& dish, const QString& group, const QString& base)
{
    return Get_Value(kRoublesField, dish, group, base);
}

void Save_Margin_R(double value, const QString& dish, const QString& group, const QString& base)
{
    Save_Value(kRoublesField, value, dish, group, base);
}
