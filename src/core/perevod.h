#pragma once
// Piece conversion: rules of section "Перевод" ("code;piece weight;unit number") and the
// built-in weight units.
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

struct Unit_Row {
    QString Name;
    double Koef = 0; // amount of the unit in one gram
    QString ShortName;
};
// Units 1..4 (element 0 unused); empty until Fill_Units_Table.
extern QVector<Unit_Row> Units_Table;
void Fill_Units_Table();

// The loaded copy of section "Перевод" (key, value), and whether it was loaded.
extern QList<QPair<QString, QString>> Perevod_Rules;
extern bool Perevod_Loaded;
// Loads the section when it holds at least one value.
void Load_Perevod();
// Forgets the loaded copy (tests, or a restart of the store).
void Reset_Perevod();
// The section's values as the store holds them now.
QList<QPair<QString, QString>> Perevod_Section();

// While one lives, whether the section still holds rules is read from the settings once, not
// at every test of a product: for a loop over many lines during which the settings cannot
// change (the rebuild of the composed-menu tree).
class Perevod_Session {
public:
    Perevod_Session();
    ~Perevod_Session();
    Perevod_Session(const Perevod_Session&) = delete;
    Perevod_Session& operator=(const Perevod_Session&) = delete;
};

// A rule counts only when all three fields are numbers and the unit is 1..4; the first rule of a
// code wins. The piece weight is converted to grams through the unit's factor.
// Whether the product has a rule.
bool Is_Perevod(qint32 code);
bool Has_Perevod(qint32 code);
// The amount in grams as pieces; unchanged without a rule or with a zero piece weight.
double Perevod_Val(double grams, qint32 code);
// The amount as a fraction of pieces ("2 1/2", with " шт." on the flag); the amount's own
// text without a rule.
QString Perevod_Str(double grams, qint32 code, bool addWord = false);
