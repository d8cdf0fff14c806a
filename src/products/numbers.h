#pragma once
// Numbers and dates the user types into the product windows' cells, each checked once here;
// what is refused is said in a box.
#include "prices/prices.h" // Price_Limit, Nac_Limit

#include <QString>
#include <QVariant>
#include <optional>

// A typed number: "," or "." as the decimal point, a finite value; false for an empty text, a
// lone sign or comma, "1-2" and anything else that is no number.
bool Typed_Number(const QString& text, double& out);

// A price per unit: empty is 0; otherwise a number from 0 below Price_Limit. nullopt after a box
// with title.
std::optional<double> Price_Typed(const QString& text, const QString& title);
// A mark-up in per cent: empty is 0; otherwise a number from lowest to Nac_Limit (a price row's
// own mark-up from 0, an outlet's rule from -100, which makes the price 0).
std::optional<double> Nac_Typed(const QString& text, double lowest, const QString& title);
// A date "dd.mm.yyyy": empty is Null; a text that is no such date is refused (nullopt).
std::optional<QVariant> Date_Typed(const QString& text, const QString& title);
