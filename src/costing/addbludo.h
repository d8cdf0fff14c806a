#pragma once
// Puts one dish of a recipe base into a menu section of a composition, with its product lines
// scaled to the requested yield, their costs for an outlet, the seasonal correction of brutto,
// the costing-card register entry and the dish's mark-up.
#include <QString>

class Composition;

// sOut: the requested yield text ("" or "0": the recipe's own); on return the yield text used.
// section: an existing section of composition.Menu_Rations. markup: the mark-up in per cent; a
// rouble mark-up (not 0) comes back as the equivalent per cent. A failing step is reported in
// the error box and the insertion goes on with its next step.
void Add_Bludo_To_Menu(Composition& composition, const QString& sName, const QString& sTable, QString& sOut,
                       qint32 section, qint32 outlet, bool bRegister, double& markup, double rubMarkup);
