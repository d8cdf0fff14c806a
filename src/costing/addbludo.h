#pragma once
// Puts one dish of a recipe base into a menu section of a composition, with its product lines
// scaled to the requested yield, their costs for an outlet, the seasonal correction of brutto,
// the costing-card register entry and the dish's mark-up.
#include <QString>

class Composition;

// sOut: the requested yield text ("" or "0": the recipe's own); on return the yield text used.
// section: an existing section of composition.Menu_Rations. markup: the mark-up in per cent; a
// rouble mark-up (not 0) comes back as the equivalent per cent. A failing step is reported and
// the insertion goes on with its next step; each kind of failure is shown once for the dish, in
// one box naming the dish and the products (code and name) it met; the products priced 0 for
// price rows of several suppliers are named in one box of their own. A base the costing needs
// that cannot be used (not open, damaged, held by another program), or a composition reading that
// fails, ends the insertion: the dish is taken back and no costing is registered. True when the
// dish line was added.
bool Add_Bludo_To_Menu(Composition& composition, const QString& sName, const QString& sTable, QString& sOut,
                       qint32 section, qint32 outlet, bool bRegister, double& markup, double rubMarkup);
