/*
 * Keeps the menus, dish lines and product-line slots of one composition in step. A dish line's ID,
 * stored as text, is the index of its slot in Menu_Sostav, so a removal renumbers lines in all
 * menus and shifts the slots together. Positions count within one menu and change on removal, so
 * Menu_Line_Of finds them afresh from the ID.
 */
#include "menu/menumodel.h"

#include "core/globals.h"
#include "platform/values/values.h"

#include <algorithm>
#include <utility>

namespace {

bool kindIs(const QString& key, const char* kind)
{
    return key.startsWith(QLatin1String(kind));
}

std::shared_ptr<colBludo> dishes(Composition& c, int menu)
{
    return c.Menu_Rations.at(menu)->colBludo();
}

} // namespace

bool Key_Is_Mmn(const QString& key) { return kindIs(key, "mmn"); }
bool Key_Is_Smn(const QString& key) { return kindIs(key, "smn"); }
bool Key_Is_Blu(const QString& key) { return kindIs(key, "blu"); }
bool Key_Is_Mbl(const QString& key) { return kindIs(key, "mbl"); }
bool Key_Is_Bbl(const QString& key) { return kindIs(key, "bbl"); }

QString Key_Four(int n)
{
    if (n < 0 || n > Key_Max)
        return QString::number(n); // no key holds it; callers refuse such numbers first
    QString s(4, Qt::Uninitialized);
    QChar* d = s.data();
    // Filled from the right: 17 puts down 7, 1, 0, 0 and reads 0017.
    for (int i = 3; i >= 0; --i, n /= 10)
        d[i] = QLatin1Char(char('0' + n % 10));
    return s;
}

QString Menu_Key(int menu)
{
    return QStringLiteral("mmn") + Key_Four(menu);
}

int Menu_Count(const Composition& c)
{
    return c.Menu_List.UBound(2);
}

QString Menu_Name(const Composition& c, int menu)
{
    return c.Menu_List(1, menu);
}

void Menu_Reset(Composition& c, const QStringList& names)
{
    const int k = int(names.size());
    c.Menu_Rations.ReDim(k);
    c.Menu_List.ReDim(10, k);
    c.Menu_Sostav.ReDim(1);
    for (int i = 1; i <= k; ++i) {
        c.Menu_List(1, i) = names[i - 1];
        c.Menu_List(2, i) = QString::number(i);
    }
}

void Menu_Reset(Composition& c)
{
    const bool none = Menu_Names.isEmpty() || Menu_Names[0].isEmpty();
    Menu_Reset(c, none ? QStringList{QStringLiteral("Меню")} : Menu_Names[0]);
}

int Menu_Dish_Count(Composition& c)
{
    int n = 0;
    for (int i = 1; i <= c.Menu_Rations.UBound(); ++i)
        n += dishes(c, i)->Count();
    return n;
}

bool Menu_Has_Dishes(Composition& c)
{
    for (int i = 1; i <= c.Menu_Rations.UBound(); ++i)
        if (dishes(c, i)->Count() > 0)
            return true;
    return false;
}

int Menu_Line_ID(const clsProds& line)
{
    // Text that is no number gives 0, which is no slot, as slots count from 1.
    return line.ID().toInt();
}

int Menu_Line_Of(Composition& c, int menu, int id)
{
    const auto list = dishes(c, menu);
    for (int j = 1; j <= list->Count(); ++j)
        if (Menu_Line_ID(*list->Item(j)->clsProds()) == id)
            return j;
    return 0;
}

void Menu_Remove_Line(Composition& c, int menu, int position)
{
    const auto list = dishes(c, menu);
    // Read before the removal, since afterwards the position belongs to the next line or to none.
    const int id = Menu_Line_ID(*list->Item(position)->clsProds());
    list->Remove(position);
    VbArray<colBludo>& sostav = c.Menu_Sostav;
    const int last = sostav.UBound();
    if (id < 1 || id > last)
        return; // a line outside the slots leaves them as they are
    // Every later ID goes down by one, in whichever menu its line is.
    for (int i = 1; i <= c.Menu_Rations.UBound(); ++i) {
        const auto l = dishes(c, i);
        for (int j = 1; j <= l->Count(); ++j) {
            const auto p = l->Item(j)->clsProds();
            if (const int n = Menu_Line_ID(*p); n > id)
                p->ID(QString::number(n - 1));
        }
    }
    // Slots follow the renumbering: removing ID 2 of 4 turns IDs 3 and 4 into 2 and 3, moves slots
    // 3 and 4 down to 2 and 3, and leaves the old slot 4 to be cut off.
    for (int k = id; k < last; ++k)
        sostav.set(k, sostav.at(k + 1));
    // The last dish line is gone: the array is made anew with one empty slot instead of shrinking
    // to none.
    if (last == 1)
        sostav.ReDim(1);
    else
        sostav.ReDimPreserve(last - 1);
}

int Menu_Remove_IDs(Composition& c, int menu, QList<int> ids)
{
    // Highest first, because a removal lowers only the IDs above it: taking 2 before 5 would turn
    // 5 into 4. Each ID is to be given once, since after 3 is removed the former 4 bears that
    // number.
    std::sort(ids.begin(), ids.end(), std::greater<int>());
    int removed = 0;
    for (const int id : std::as_const(ids)) {
        if (const int pos = Menu_Line_Of(c, menu, id); pos > 0) {
            Menu_Remove_Line(c, menu, pos);
            ++removed;
        }
    }
    return removed;
}

void Menu_Swap_Lines(Composition& c, int menu, int first, int second)
{
    const auto list = dishes(c, menu);
    // Swaps the contents of the two line objects, not their places in the list; the IDs go along,
    // so Menu_Sostav needs no change.
    std::swap(*list->Item(first)->clsProds(), *list->Item(second)->clsProds());
}

std::optional<double> Menu_Portions_Of(const QString& answer)
{
    double n = 0;
    if (!ym::parseStoredNumber(answer, n)) // "," or "." as the decimal point
        return 1.0;
    // Written as a negated range so that a value that is not a number, which fails every
    // comparison, is refused too.
    if (!(n >= 0 && n <= Menu_Portions_Max))
        return std::nullopt;
    return n;
}

QString Menu_Portions_Refusal()
{
    return QStringLiteral("Количество порций должно быть числом от 0 до 100 000.");
}
