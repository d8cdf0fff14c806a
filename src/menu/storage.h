#pragma once
// The stored menus of the costing base (table Tb_Menu, connection 1): one row per product line
// of each dish line of a menu, keyed by outlet ("ID_Real"), day ("Date", "dd.mm.yyyy") and menu
// name ("NameMenu"); the dish's values stand on each of its rows. Names and dates are passed to
// the queries as values. Failures pass to the caller.
#include <QDate>
#include <QString>
#include <QStringList>

class Composition;
namespace ym::db {
class Database;
}

// Makes the indexes through which the stored menus are found (by day; the days and names of an
// outlet), when the base can take them; made on first need.
void Menu_Ensure_Indexes(ym::db::Database& db, const QString& table);
// A day and menu name stored for an outlet, as stored (noDay: the day is Null).
struct Stored_Menu_Key {
    QString day, name;
    bool noDay = false;
};
// The distinct days (with withNames, the distinct days and names) of the menus stored for the
// outlet, in the program's order of the texts, day then name.
QList<Stored_Menu_Key> Menu_Stored_Keys(qint32 outlet, bool withNames);
// The days with menus stored for the outlet, as "dd.mm.yyyy", in the order of the days (a text
// that is no date last).
QStringList Menu_Stored_Days(qint32 outlet);
// The names of the menus stored for the day and outlet, in the order they were stored.
QStringList Menu_Stored_Names(const QDate& day, qint32 outlet);
// Whether a menu of that name is stored for the day and outlet.
bool Menu_Is_Stored(const QDate& day, qint32 outlet, const QString& name);

// Stores menu of the composition as the stored menu of the day and outlet, replacing the rows
// stored under its name, in one transaction: a failure (a base that cannot be written, a
// value a field cannot take) leaves the stored menu as it was, the current result of
// connection 1 read again, and passes to the caller. Dish lines without product lines leave
// no row; an empty number is written as Null.
void Menu_Store(Composition& c, int menu, const QDate& day, qint32 outlet);
// A stored row the load could not read and left out: where it stands and what is wrong.
struct Menu_Unread {
    QString day, menu, dish; // dish: "" when its name is what cannot be read
    QString field;           // the field's caption for the user ("стоимость")
    QString value;           // the stored text; "" for an empty value
};
// Appends the stored menu to menu of the composition, the dish lines grouped by collection in
// the order each collection's first dish was stored; within one, one dish line for each run of
// rows, in the order stored, that share the dish's values and register key, so a dish stored
// twice comes back twice; each dish line with a new slot of Menu_Sostav holding its product
// lines. A row with a value the load cannot read is left out and appended to unread; the rows
// around it load as if it were not there. Reads no recipe base. Returns how many dish lines
// were added; more than the keys can number fail with a message and add none.
int Menu_Load(Composition& c, int menu, const QDate& day, qint32 outlet, const QString& name,
              QList<Menu_Unread>& unread);
// The unread rows of a load as the lines of its one message: one line each, at most limit,
// then how many more.
QStringList Menu_Unread_Lines(const QList<Menu_Unread>& unread, int limit);
