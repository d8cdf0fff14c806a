#pragma once
// Losses by mechanical processing of the current product (connection 2): the share of the mass
// kept, in per cent (100: no loss). A product has one standard value ("Out"), up to twelve named
// variants ("Список1".."Список12" with "Потери1".."Потери12"), or, when seasonal, the twelve
// fields as the value of each month. The window's rows are read here with the field each stands
// for, so a row always writes its own variant.
#include "products/catalogue.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

inline const QString Meh_Title = QStringLiteral("Механическая обработка");
inline const QString Meh_Standard_Name = QStringLiteral("(стандартн.)");

enum class Meh_Shape { Seasonal, Variants, Standard };

struct Meh_Row {
    QString name;
    QVariant value; // as stored
    int field = 0;  // 1..12: "Список"/"Потери" + field (the month when seasonal); 0: "Out"
};

struct Meh_Table {
    Meh_Shape shape = Meh_Shape::Standard;
    QVector<Meh_Row> rows;
};

// Whether values are shown and typed as yields ("boolProcUseInBase" is not "True"): the brutto
// grams that give 100 g after processing, (100 / p) * 100 for a kept share p.
bool Meh_Yield_Mode();
QString Meh_Header(bool yield); // "Сохранность" or "Выход, г"
// A stored value as the grid shows it ("0.00"); empty for Null, and in the yield display for 0.
QString Meh_Show(const QVariant& stored, bool yield);
// The kept share that a typed text gives; nullopt after a box that says why it is refused (no
// number, a share outside 0 (excluded) to 100, a yield under 100 g).
std::optional<double> Meh_Typed(const QString& text, bool yield);

// The rows of the current product.
Meh_Table Meh_Read();

// Each change below acts on the shown product only (false, nothing written, when another is
// current) and keeps the variants contiguous from 1, closing any gap first.
// Adds the variant "очистка" 100; the first one also turns the standard value into "потери".
// Refused with a box at twelve variants, and for a seasonal product.
bool Meh_Obr_Add(const Prod_Key& shown);
// Deletes the variant of grid row (from 1); with two variants the other one becomes the standard
// value. Refused with a box for the lone standard row; nothing for row 0 or a seasonal product.
bool Del_Meh_Obr(const Prod_Key& shown, int row);
// Makes the value of grid row the standard one; nothing for row 0 or the lone standard row.
bool Def_Meh_Obr(const Prod_Key& shown, int row);
// Renames the variant of grid row; an empty name deletes the variant, so no gap is left.
// Month names and the standard row's name are fixed (false).
bool Meh_Store_Name(const Prod_Key& shown, int row, const QString& name);
// Stores a kept share for grid row: the standard value on the lone standard row.
bool Meh_Store_Value(const Prod_Key& shown, int row, double share);
