#include "menu/storage.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/texts.h"
#include "menu/menumodel.h"
#include "platform/db/database.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// The rows of the stored menus of a day (and outlet, and name): the day through the key index of
// the dates, so that a day's menu is found as fast among the menus of years as among a few.
// "+ID_Real" keeps the outlet's indexes, which hold a year of its days, out of these look-ups.
ym::db::KeyMatch dayMatch(const QDate& day)
{
    return ym::db::keyMatch(QStringLiteral("Date"), dayText(day));
}

struct StoredKey {
    QString sql; // " WHERE ..."
    QVariantList params;
};

StoredKey storedKey(qint32 outlet, const QDate& day, const QString& name)
{
    const ym::db::KeyMatch date = dayMatch(day);
    return {QStringLiteral(" WHERE ") + date.sql + QStringLiteral(" AND +ID_Real = ? AND NameMenu = ?"),
            date.params + QVariantList{outlet, name}};
}

// The stored-menu table of connection 1, checked and quoted; 3078 when the base has none.
QString menuTable()
{
    Base_Select(QStringLiteral("1"));
    ym::db::Database* db = Base_Db();
    if (!db)
        ym::raise(ym::db::errCannotOpen, QStringLiteral("Нет подключения к базе калькуляций."));
    const QString table = db->checkedTable(Tb_Menu);
    Menu_Ensure_Indexes(*db, table);
    return ym::db::quoteIdentifier(table);
}

// A whole number kept as text (a card or costing number): Null when it is empty.
QVariant wholeOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

QString textOf(const ym::db::Field& f)
{
    return f.exists() && !f.isNull() ? f.text() : QString();
}


bool present(const ym::db::Field& f)
{
    return f.exists() && !f.isNull();
}

// A stored number; 0 for Null.
double numberOf(const ym::db::Field& f)
{
    return present(f) ? ym::storedNumber(f.value()) : 0;
}

// A stored number as the window holds it: its text, "0" for Null.
QString numberOrZero(const ym::db::Field& f)
{
    return ym::numberText(numberOf(f));
}

// The values that make one stored dish line: a change starts the next one.
const char* const kDishFields[] = {"BaseName", "NameBl", "Code_Dish", "Out", "sOut", "Kol",
                                   "Хим_состав", "Кол_порц", "Реестр_Код"};

// The values a load reads as numbers, with their captions for the user: required ones must hold
// a number; the others may be empty (Null), as older rows are. Whole ones take a 32-bit number.
struct Number_Field {
    const char* name;
    const char* caption;
    bool required, whole;
};
const Number_Field kNumberFields[] = {
    {"Brutto", "брутто", true, false},          {"Netto", "нетто", true, false},
    {"Price", "стоимость", true, false},        {"Kol", "наценка", true, false},
    {"Out", "выход", false, false},             {"Кол_порц", "количество порций", false, false},
    {"KodProd", "код продукта", false, true},   {"Реестр_Код", "номер в реестре калькуляций", false, true},
    {"Код_Карты", "номер карты", false, true},   {"Код_Калькуляции", "номер калькуляции", false, true},
};
// The register's dates, which the cards read: empty, or a date.
const std::pair<const char*, const char*> kDateFields[] = {{"Дата_Утв", "дата калькуляции"},
                                                           {"Дата_Сост", "дата первой калькуляции карты"}};

bool readNumber(const ym::db::Field& f, double& out)
{
    const QVariant& v = f.value();
    if (ym::isNumberType(v))
        out = v.toDouble();
    else if (!ym::parseStoredNumber(f.text(), out))
        return false;
    return std::isfinite(out);
}

// Why a stored row cannot be loaded: the first value the load could not read in it.
std::optional<Menu_Unread> unreadable(const Rec_Rows& q, int row)
{
    const auto gap = [&](const char* caption, const QString& value) {
        return Menu_Unread{QString(), QString(), textOf(q.field(row, "NameBl")), QString::fromUtf8(caption), value};
    };
    if (!present(q.field(row, "NameBl")))
        return gap("название блюда", QString());
    for (const Number_Field& n : kNumberFields) {
        const ym::db::Field f = q.field(row, n.name);
        if (!present(f)) {
            if (n.required)
                return gap(n.caption, QString());
            continue;
        }
        double value = 0;
        if (!readNumber(f, value) ||
            (n.whole && (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())))
            return gap(n.caption, f.text());
    }
    for (const auto& [name, caption] : kDateFields) {
        const ym::db::Field f = q.field(row, name);
        if (!present(f))
            continue;
        try {
            ym::cdate(f.value());
        } catch (const ym::VbError&) {
            return gap(caption, f.text());
        }
    }
    return std::nullopt;
}

} // namespace

void Menu_Ensure_Indexes(ym::db::Database& db, const QString& table)
{
    db.ensureKeyIndex(table, QStringLiteral("Date"));
    // The days and names of an outlet's menus are read from this index alone. Its order is the
    // bytes', which every SQLite keeps alike; the program's comparison is applied to what it gives.
    db.ensureIndex(table, QStringLiteral("ym_days_") + table,
                   QStringLiteral("ID_Real, Date COLLATE BINARY, NameMenu COLLATE BINARY"));
}

QList<Stored_Menu_Key> Menu_Stored_Keys(qint32 outlet, bool withNames)
{
    const QString columns = withNames ? QStringLiteral("Date COLLATE BINARY AS Date, NameMenu COLLATE BINARY AS NameMenu")
                                      : QStringLiteral("Date COLLATE BINARY AS Date");
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT DISTINCT ") + columns + QStringLiteral(" FROM ") + menuTable() +
                                    QStringLiteral(" WHERE ID_Real = ?"),
                                {outlet});
    QList<Stored_Menu_Key> keys;
    QSet<QString> seen; // texts that differ in letter case alone are one, as the program compares
    for (int i = 0; i < q.count(); ++i) {
        const ym::db::Field day = q.field(i, "Date");
        Stored_Menu_Key k{textOf(day), withNames ? textOf(q.field(i, "NameMenu")) : QString(), !present(day)};
        const QString folded = k.day.toCaseFolded() + QChar(0) + k.name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        keys.append(k);
    }
    std::sort(keys.begin(), keys.end(), [](const Stored_Menu_Key& a, const Stored_Menu_Key& b) {
        if (a.noDay != b.noDay)
            return a.noDay; // Null first, as the base orders it
        if (const int c = ym::db::compareText(a.day, b.day); c != 0)
            return c < 0;
        return ym::db::compareText(a.name, b.name) < 0;
    });
    return keys;
}

QStringList Menu_Stored_Days(qint32 outlet)
{
    QList<std::pair<QDate, QString>> days;
    for (const Stored_Menu_Key& k : Menu_Stored_Keys(outlet, false))
        if (!k.noDay)
            days.append({QDate::fromString(k.day, QStringLiteral("dd.MM.yyyy")), k.day});
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid();
        return a.first.isValid() ? a.first < b.first : a.second < b.second;
    });
    QStringList out;
    for (const auto& d : std::as_const(days))
        out.append(d.second);
    return out;
}

QStringList Menu_Stored_Names(const QDate& day, qint32 outlet)
{
    const ym::db::KeyMatch date = dayMatch(day);
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT NameMenu, MIN(ID) AS first FROM ") + menuTable() +
                                    QStringLiteral(" WHERE ") + date.sql +
                                    QStringLiteral(" AND +ID_Real = ? AND NameMenu IS NOT NULL GROUP BY NameMenu ORDER BY first"),
                                date.params + QVariantList{outlet});
    QStringList names;
    for (int i = 0; i < q.count(); ++i)
        names.append(q.field(i, "NameMenu").text());
    return names;
}

bool Menu_Is_Stored(const QDate& day, qint32 outlet, const QString& name)
{
    const QString table = menuTable();
    const StoredKey key = storedKey(outlet, day, name);
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT ID FROM ") + table + key.sql + QStringLiteral(" LIMIT 1"), key.params);
    return q.count() > 0;
}

void Menu_Store(Composition& c, int menu, const QDate& day, qint32 outlet)
{
    const QString table = menuTable();
    ym::db::Database* db = Base_Db();
    const QString name = Menu_Name(c, menu);
    const StoredKey where = storedKey(outlet, day, name);
    const QVariantList& key = where.params;
    const QString stored = QStringLiteral("SELECT * FROM ") + table + where.sql;
    // A field write that fails ends the save; its box has said which field.
    const auto set = [](const char* field, const QVariant& value) {
        if (!Fld_Set(QString::fromUtf8(field), value))
            ym::raise(ym::db::errConvert, QStringLiteral("Не записано поле «%1».").arg(QString::fromUtf8(field)));
    };
    // The register dates, the same on every line of a dish, read once each.
    QHash<QString, QVariant> dates;
    const auto date = [&dates](const QString& text) {
        auto it = dates.constFind(text);
        if (it == dates.constEnd())
            it = dates.insert(text, QVariant(ym::cdate(text)));
        return *it;
    };
    try {
        db->transaction([&] {
            db->execute(QStringLiteral("DELETE FROM ") + table + where.sql, key);
            Rec_Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 0")); // the rows to add to
            // The optional fields are written where the table has them.
            const auto has = [](const char* field) { return flExist(QString::fromUtf8(field)); };
            const bool sOut = has("sOut"), portions = has("Кол_порц"), composition = has("Хим_состав"),
                       approved = has("Дата_Утв"), made = has("Дата_Сост"), number = has("Code_Dish"),
                       reg = has("Реестр_Код"), card = has("Код_Карты"), costing = has("Код_Калькуляции");
            const auto dishes = c.Menu_Rations(menu).colBludo();
            for (int j = 1; j <= dishes->Count(); ++j) {
                const clsProds& dish = *dishes->Item(j)->clsProds();
                colBludo& lines = c.Menu_Sostav(Menu_Line_ID(dish));
                double count = 0;
                if (!ym::parseNumber(dish.Num_Norm(), count))
                    count = 0;
                const double value = Summ_Out(dish.out());
                const QString text = dish.KodText();
                for (int k = 1; k <= lines.Count(); ++k) {
                    const clsProds& p = *lines.Item(k)->clsProds();
                    Rec_AddNew();
                    set("KodProd", wholeOrNull(p.KodText()));
                    set("Out", value);
                    if (portions)
                        set("Кол_порц", count);
                    if (sOut)
                        set("sOut", dish.out());
                    set("NameBl", dish.FullName());
                    if (composition && !text.isEmpty())
                        set("Хим_состав", text);
                    set("Kol", dish.SV());
                    set("Price", p.En());
                    if (approved && !p.ID_Prod().isEmpty())
                        set("Дата_Утв", date(p.ID_Prod()));
                    if (made && !p.ID_Price().isEmpty())
                        set("Дата_Сост", date(p.ID_Price()));
                    set("Brutto", p.Brutto());
                    set("Netto", p.Netto());
                    set("SN", p.ShortName());
                    set("FN", p.FullName());
                    set("BaseName", p.ID());
                    set("Date", dayText(day));
                    set("ID_Real", outlet);
                    if (number)
                        set("Code_Dish", dish.ID_Price());
                    set("NameMenu", name);
                    if (reg)
                        set("Реестр_Код", p.ID_MB() != 0 ? QVariant(p.ID_MB()) : QVariant());
                    if (card)
                        set("Код_Карты", wholeOrNull(p.Num_Norm()));
                    if (costing)
                        set("Код_Калькуляции", wholeOrNull(p.Num_In_Base()));
                    Rec_Update();
                }
            }
        });
    } catch (const ym::VbError&) {
        // The rows added to the held result were rolled back: it shows the base again.
        Rec_Open(stored, key);
        throw;
    }
}

int Menu_Load(Composition& c, int menu, const QDate& day, qint32 outlet, const QString& name,
              QList<Menu_Unread>& unread)
{
    const QString table = menuTable();
    const StoredKey key = storedKey(outlet, day, name);
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT * FROM ") + table + key.sql + QStringLiteral(" ORDER BY ID"), key.params);
    // The rows that can be read; the others are said and left out.
    QList<int> rows;
    for (int i = 0; i < q.count(); ++i) {
        if (std::optional<Menu_Unread> u = unreadable(q, i)) {
            u->day = dayText(day);
            u->menu = name;
            unread.append(*u);
        } else {
            rows.append(i);
        }
    }
    // The runs of rows, each one dish line, as [first, end) into rows, grouped by collection in
    // the order of each collection's first row (a row left out counts: it was stored there).
    QList<std::pair<qsizetype, qsizetype>> runs;
    {
        QList<QString> collections;
        for (int i = 0; i < q.count(); ++i)
            if (const QString b = textOf(q.field(i, "BaseName")); !collections.contains(b))
                collections.append(b);
        QHash<QString, QList<std::pair<qsizetype, qsizetype>>> ofCollection;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            bool same = r > 0;
            for (const char* f : kDishFields) {
                if (!same)
                    break;
                const ym::db::Field a = q.field(rows[r], f), b = q.field(rows[r - 1], f);
                same = !a.exists() || (a.isNull() && b.isNull()) || (present(a) && present(b) && a.value() == b.value());
            }
            if (same) {
                ++runs.last().second;
                continue;
            }
            runs.append({r, r + 1});
        }
        for (const auto& run : std::as_const(runs))
            ofCollection[textOf(q.field(rows[run.first], "BaseName"))].append(run);
        runs.clear();
        for (const QString& b : std::as_const(collections))
            runs += ofCollection.value(b);
    }
    if (Menu_Dish_Count(c) + runs.size() > Key_Max)
        ym::raise(ym::errOverflow, QStringLiteral("В меню «%1» больше %2 рецептур: меню не загружено.").arg(name).arg(Key_Max));
    const auto dishes = c.Menu_Rations(menu).colBludo();
    const auto field = [&](qsizetype r, const char* f) { return q.field(rows[r], f); };
    for (const auto& [first, end] : std::as_const(runs)) {
        // The yield text as stored; a row of the older layout has only its value.
        const QString yield = present(field(first, "sOut")) ? field(first, "sOut").text() : numberOrZero(field(first, "Out"));
        // The single empty slot of a composition without dish lines is the first one's.
        int slot = 1;
        if (Menu_Has_Dishes(c) || c.Menu_Sostav.UBound() != 1 || c.Menu_Sostav(1).Count() > 0) {
            slot = c.Menu_Sostav.UBound() + 1;
            c.Menu_Sostav.ReDimPreserve(slot);
        }
        auto d = dishes->Add()->clsProds();
        const QString dishName = textOf(field(first, "NameBl"));
        d->FullName(dishName);
        d->ShortName(dishName);
        if (const ym::db::Field k = field(first, "Хим_состав"); present(k))
            d->Kod(k.text());
        d->Num_Norm(numberOrZero(field(first, "Кол_порц")));
        d->out(yield);
        d->SV(numberOf(field(first, "Kol")));
        const QString code = textOf(field(first, "Code_Dish"));
        d->ID_Price(code.isEmpty() ? QStringLiteral("0") : code);
        d->ID_Prod(textOf(field(first, "BaseName")));
        d->ID(QString::number(slot));
        colBludo& lines = c.Menu_Sostav(slot);
        for (qsizetype row = first; row < end; ++row) {
            auto p = lines.Add()->clsProds();
            p->Kod(field(row, "KodProd").value());
            p->FullName(textOf(field(row, "FN")));
            p->ShortName(textOf(field(row, "SN")));
            p->Brutto(numberOf(field(row, "Brutto")));
            p->Netto(numberOf(field(row, "Netto")));
            p->NameND(dishName);
            p->out(yield);
            p->ID(textOf(field(row, "BaseName")));
            p->En(numberOf(field(row, "Price")));
            p->ID_Price(textOf(field(row, "Дата_Сост")));
            p->ID_Prod(textOf(field(row, "Дата_Утв")));
            p->Num_In_Base(textOf(field(row, "Код_Калькуляции")));
            p->Num_Norm(textOf(field(row, "Код_Карты")));
            if (const ym::db::Field r = field(row, "Реестр_Код"); present(r))
                p->ID_MB(ym::clng(r.value()));
        }
    }
    return int(runs.size());
}

QStringList Menu_Unread_Lines(const QList<Menu_Unread>& unread, int limit)
{
    QStringList out;
    for (const Menu_Unread& u : unread) {
        if (out.size() == limit) {
            out << QStringLiteral("и ещё строк: %1").arg(unread.size() - limit);
            break;
        }
        const QString dish = u.dish.isEmpty() ? QStringLiteral("блюдо без названия") : QStringLiteral("«%1»").arg(u.dish);
        const QString value = u.value.isEmpty() ? QStringLiteral("пусто") : QStringLiteral("«%1»").arg(u.value);
        out << QStringLiteral("%1, меню «%2», %3: %4 %5").arg(u.day, u.menu, dish, u.field, value);
    }
    return out;
}
