#pragma once
// The composition text of the dish in HS_Summ(1), scaled to a portion yield text ("" = the
// element's own yield), in the form the "Calc" settings choose; "" when no form is on.
#include <QString>

QString HS_To_Text(const QString& sOut);
