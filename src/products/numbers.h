#pragma once
// Numbers the user types into the product windows' cells.
#include <QString>

// A typed number: "," or "." as the decimal point, a finite value; false for an empty text, a
// lone sign or comma, "1-2" and anything else that is no number.
bool Typed_Number(const QString& text, double& out);
