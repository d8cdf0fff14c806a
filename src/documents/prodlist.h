#pragma once
// The product list of a dish line: the names of its products, each once, joined by ", " and
// closed by ".", for the menu document.
#include <QString>

class Composition;

// lDishe: the dish line's entry in composition.Menu_Sostav. Lines of one code count once (the
// first line's short name); with "bSortProd" the names run from the largest mass to the smallest
// (brutto with "bSortProdBrutto", else netto; of equal masses the one met later first), otherwise
// from the product met last to the one met first. Each name's first letter is lower-cased. A line
// without a code is listed on its own.
QString ShowProdsList(Composition& composition, qint32 lDishe);
