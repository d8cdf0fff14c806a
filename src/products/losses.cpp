/*
 * Reads one product's processing values into a table of rows and writes single changes back into
 * the fields those rows came from. Each change first checks that the shown product is still
 * current, which also puts connection 2 on its row, then reads the table again and writes between
 * Rec_Edit and Rec_Update. Refusals return before Rec_Edit, so they leave no edit open. Stored
 * values are kept shares in per cent; yields exist only in the text shown and typed.
 */
#include "products/losses.h"

#include "core/dbconn.h"
#include "core/options.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "products/numbers.h"

#include <QPair>

namespace {

constexpr int kVariants = 12;

QString nameField(int i)
{
    return QStringLiteral("Список") + QString::number(i);
}

QString valueField(int i)
{
    return QStringLiteral("Потери") + QString::number(i);
}

const QString kOut = QStringLiteral("Out");

// The named variants in field order; gap when an unnamed field lies before a named one.
struct Variants {
    QVector<QPair<QString, QVariant>> items;
    bool gap = false;
};

// Must run before the first write: writeVariants moves entries to lower fields, and the copies
// taken here keep a value from being overwritten before it is read. Names in fields 1 and 3 give
// gap true; names in 1 and 2 with the rest empty give false.
Variants readVariants()
{
    Variants v;
    bool unnamedSeen = false;
    for (int i = 1; i <= kVariants; ++i) {
        const ym::db::Field name = Fld(nameField(i));
        if (name.isNull() || name.text().isEmpty()) {
            unnamedSeen = true;
            continue;
        }
        v.gap = v.gap || unnamedSeen;
        v.items.append({name.text(), Fld(valueField(i)).value()});
    }
    return v;
}

// Inside an edit: the variants go to fields 1..n and the names after them are emptied; the
// values after them stay, belonging to no variant.
void writeVariants(const QVector<QPair<QString, QVariant>>& items)
{
    for (int i = 1; i <= kVariants; ++i) {
        if (i <= items.size()) {
            Fld_Set(nameField(i), items[i - 1].first);
            Fld_Set(valueField(i), items[i - 1].second);
        } else if (const ym::db::Field name = Fld(nameField(i)); !name.isNull() && !name.text().isEmpty()) {
            Fld_Set(nameField(i), QString());
        }
    }
}

void info(const QString& text)
{
    ym::ui::MsgBox(text, ym::ui::vbInformation, Meh_Title);
}

void refuse(const QString& text)
{
    ym::ui::MsgBox(text, ym::ui::vbExclamation, Meh_Title);
}

// Prod_Current reopens the product's row if another query replaced it, so the Fld calls after a
// true result read this product.
bool isCurrent(const Prod_Key& shown)
{
    return shown.valid() && Prod_Current() == shown;
}

// The row (from 1) of the table; nullptr outside it.
const Meh_Row* rowOf(const Meh_Table& t, int row)
{
    // The pointer leads into t and is good only while t lives unchanged.
    return row >= 1 && row <= t.rows.size() ? &t.rows[row - 1] : nullptr;
}

} // namespace

bool Meh_Yield_Mode()
{
    return Opt_Get(opt::boolProcUseInBase) != QLatin1String("True");
}

QString Meh_Header(bool yield)
{
    return yield ? QStringLiteral("Выход, г") : QStringLiteral("Сохранность");
}

QString Meh_Show(const QVariant& stored, bool yield)
{
    if (ym::isNull(stored))
        return QString();
    double p = 0;
    try {
        p = ym::storedNumber(stored);
    } catch (const ym::VbError&) {
        return ym::cstr(stored); // a stored text that is no number is shown as it is
    }
    if (!yield)
        return ym::formatNumber(p, QStringLiteral("0.00"));
    // A share of 80 shows as 125.00; 0 has no yield and would divide by zero.
    return p == 0 ? QString() : ym::formatNumber(100 / p * 100, QStringLiteral("0.00"));
}

std::optional<double> Meh_Typed(const QString& text, bool yield)
{
    double x = 0;
    if (!Typed_Number(text, x)) {
        refuse(yield ? QStringLiteral("Выход должен быть числом граммов, например 125")
                     : QStringLiteral("Сохранность должна быть числом процентов, например 80 или 72,5"));
        return std::nullopt;
    }
    if (yield) {
        // Written as a negation so that a NaN is refused too.
        if (!(x >= 100)) {
            refuse(QStringLiteral("Выход должен быть не меньше 100 г:\rэто масса брутто, из которой после обработки "
                                  "получается 100 г"));
            return std::nullopt;
        }
        // The inverse of Meh_Show: 125 g gives 80, and the lower limit of 100 g gives 100, so the
        // result never exceeds 100.
        return 100 / x * 100;
    }
    if (!(x > 0 && x <= 100)) {
        refuse(QStringLiteral("Сохранность должна быть больше 0 и не больше 100 %"));
        return std::nullopt;
    }
    return x;
}

Meh_Table Meh_Read()
{
    Meh_Table t;
    // Tested before the names, because a seasonal product uses the same value fields for its
    // months.
    if (Prod_Read().seasonal) {
        t.shape = Meh_Shape::Seasonal;
        for (int m = 1; m <= kVariants; ++m)
            t.rows.append({Month_Name(m), Fld(valueField(m)).value(), m});
        return t;
    }
    for (int i = 1; i <= kVariants; ++i) {
        const ym::db::Field name = Fld(nameField(i));
        if (!name.isNull() && !name.text().isEmpty())
            t.rows.append({name.text(), Fld(valueField(i)).value(), i});
    }
    if (!t.rows.isEmpty()) {
        t.shape = Meh_Shape::Variants;
        return t;
    }
    t.shape = Meh_Shape::Standard;
    t.rows.append({Meh_Standard_Name, Fld(kOut).value(), 0});
    return t;
}

bool Meh_Obr_Add(const Prod_Key& shown)
{
    if (!isCurrent(shown))
        return false;
    const Meh_Table t = Meh_Read();
    if (t.shape == Meh_Shape::Seasonal)
        return false;
    if (t.rows.size() >= kVariants) {
        info(QStringLiteral("Максимально может быть 12 вариантов.\rУдалите предыдующие варианты"));
        return false;
    }
    Variants v = readVariants();
    // With no named variant yet, the value in use is kept as the first one, so a standard product
    // ends up with two variants.
    if (t.shape == Meh_Shape::Standard)
        v.items.append({QStringLiteral("потери"), Fld(kOut).value()});
    v.items.append({QStringLiteral("очистка"), 100});
    Rec_Edit();
    writeVariants(v.items);
    Rec_Update();
    return true;
}

bool Del_Meh_Obr(const Prod_Key& shown, int row)
{
    if (!isCurrent(shown))
        return false;
    const Meh_Table t = Meh_Read();
    if (t.shape == Meh_Shape::Seasonal || !rowOf(t, row))
        return false;
    if (t.shape == Meh_Shape::Standard) {
        info(QStringLiteral("Удалить единственную обработку невозможно\r"));
        return false;
    }
    Variants v = readVariants();
    Rec_Edit();
    // Done before the removal, while both entries are still there: deleting row 1 of shares 80 and
    // 60 stores 60 in "Out".
    if (v.items.size() == 2) // the other variant becomes the standard value
        Fld_Set(kOut, v.items[row == 1 ? 1 : 0].second);
    // Table rows and items both list the named fields in field order, so row - 1 is the right
    // index even across a gap.
    v.items.remove(row - 1);
    // A lone survivor is dropped as well; with every name emptied, Meh_Read reports the standard
    // shape again.
    if (v.items.size() == 1)
        v.items.clear();
    writeVariants(v.items);
    Rec_Update();
    return true;
}

bool Def_Meh_Obr(const Prod_Key& shown, int row)
{
    if (!isCurrent(shown))
        return false;
    const Meh_Table t = Meh_Read();
    const Meh_Row* r = rowOf(t, row);
    // Field 0 is "Out" itself, so there is nothing to copy. Month rows pass, and a month's value
    // can become the standard one.
    if (!r || r->field == 0)
        return false;
    Rec_Edit();
    Fld_Set(kOut, r->value);
    Rec_Update();
    return true;
}

bool Meh_Store_Name(const Prod_Key& shown, int row, const QString& name)
{
    if (!isCurrent(shown))
        return false;
    const Meh_Table t = Meh_Read();
    const Meh_Row* r = rowOf(t, row);
    if (t.shape != Meh_Shape::Variants || !r)
        return false;
    // Handed over before Rec_Edit, since Del_Meh_Obr opens its own edit.
    if (name.isEmpty())
        return Del_Meh_Obr(shown, row);
    Variants v = readVariants();
    Rec_Edit();
    // With names in fields 1 and 3, renaming row 2 changes items[1], and the rewrite puts it into
    // field 2. Without a gap one name field is enough.
    if (v.gap) { // the row's place in the closed list is its row
        v.items[row - 1].first = name;
        writeVariants(v.items);
    } else {
        Fld_Set(nameField(r->field), name);
    }
    Rec_Update();
    return true;
}

bool Meh_Store_Value(const Prod_Key& shown, int row, double share)
{
    if (!isCurrent(shown))
        return false;
    const Meh_Table t = Meh_Read();
    const Meh_Row* r = rowOf(t, row);
    if (!r)
        return false;
    Rec_Edit();
    // The row's own field is the target, so the value lands beside its name even when unnamed
    // fields lie before it. The share is stored as given; its range is checked in Meh_Typed.
    Fld_Set(r->field == 0 ? kOut : valueField(r->field), share);
    Rec_Update();
    return true;
}
