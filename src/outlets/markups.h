#pragma once
// A costing-base table of named rows with a mark-up in per cent each, as the list windows of
// the outlets and of the menu kinds edit it. Rows are read in the order of their key and
// reached by it, never by name or by place, so that two rows of one name, or a list read before
// another row was added or deleted, still reach the row meant. Everything works on connection 1.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

struct Markup_Table {
    QString table;      // as the settings name it; checked against the base and quoted
    QString key;        // the key the base assigns to a new row
    QString name;       // the row's name, text
    QString markup;     // the mark-up
    bool markupAsTyped; // stored as the text typed (else as a number)
};

struct Markup_Row {
    qint32 id = 0;
    QVariant name;   // null when unset
    QVariant markup; // as stored, null when unset
};

// The longest name a row or a settings entry takes (the text fields of the older bases).
constexpr int Name_Max_Length = 255;

// Every row, in key order. A table that cannot be read is reported and gives none.
QList<Markup_Row> Markup_Rows(const Markup_Table& t);
// The row of the key; nullopt when no row has it.
std::optional<Markup_Row> Markup_Row_Of(const Markup_Table& t, qint32 id);
// Adds a row with the name alone and returns its key.
qint32 Markup_Add(const Markup_Table& t, const QString& name);
// Each gives false, changing nothing, when no row has the key (another copy of the program may
// have deleted it). Failures of the base are passed on.
bool Markup_Rename(const Markup_Table& t, qint32 id, const QString& name);
bool Markup_Delete(const Markup_Table& t, qint32 id);
// Stores a typed mark-up that Markup_Valid accepts.
bool Markup_Store(const Markup_Table& t, qint32 id, const QString& typed);

// Whether a typed mark-up reads as a number ("." or "," as the decimal point).
bool Markup_Valid(const QString& typed);
// The mark-up as the window shows it: the stored text (the number with the decimal comma when
// it is stored as a number); "0" when it is unset or no number.
QString Markup_Text(const Markup_Table& t, const Markup_Row& row);
// The line of a row in a list: its name, "(без имени)" when unset.
QString Markup_Caption(const Markup_Row& row);

// What is wrong with a name typed for a row or an entry: the message to show, or the empty
// text when nothing is. A name is taken without the blanks around it.
QString Name_Fault(const QString& name);
