#pragma once
// Prices: a product's price for an outlet, the sale price of a dish line, the global mark-up and
// a unit's coefficient. Mark-ups m in per cent are applied as x * (100 + m) / 100; nothing here
// rounds a price.
#include <QList>
#include <QVariant>
#include <QtGlobal>
#include <optional>

#include "core/options.h" // Get_GlobalNac, Vat_Percent

class Composition;
class clsProds;

// The price of a product from its price row: the row of supplier (0: the product's only row with
// a supplier), 0 unless exactly one row matches. Raised by the row's own mark-up (applyRowNac),
// by the product's rule for the outlet, times the unit's coefficient (applyKoef), then by the
// global mark-up and last by the outlet's own mark-up rounded to a whole per cent. Code 0 is
// priced as code 1. Leaves connection 1 current.
double Get_Price_Prod(qint32 supplier, qint32 code, bool applyRowNac, qint32 outlet, bool applyKoef);

// While one lives, Get_Price_Prod keeps the unit coefficients, outlet mark-ups and the global
// mark-up it has read, so that the lines of one dish ask for each only once, and takes the
// price rows of prefetched products from one query; Get_Price_Bludo keeps the VAT. For one
// costing, or one pass over a composition, during which nothing else can change those tables
// and settings.
class Price_Session {
public:
    Price_Session();
    ~Price_Session();
    // Reads the price rows of all the products at once (code 0 meaning 1, as in Get_Price_Prod).
    // Never fails: on a failure each price reads its own rows.
    void prefetch(const QList<qint32>& codes);
    Price_Session(const Price_Session&) = delete;
    Price_Session& operator=(const Price_Session&) = delete;
};

// The cost of a product line as a dish's price counts it. The insertion costs every line as its
// price times its brutto in grams; a piece-counted product (a rule of "Перевод") is priced by the
// piece, so its line costs its pieces times that price: the brutto in pieces times cost / brutto.
// A piece-counted line without brutto fails with 11, as that division did.
double Line_Cost(const clsProds& line);
// The brutto of a piece-counted line in pieces; nullopt for a line counted by weight.
std::optional<double> Line_Pieces(const clsProds& line);

// The sale price of dish line index of a composition: the sum of its product lines' costs
// (Line_Cost), raised by markup and by the VAT (Vat_Percent).
// 0 past the last element or for an element without lines.
double Get_Price_Bludo(Composition& composition, qint32 index, double markup);
// The same on the program's composition.
double Get_Price_Bludo(qint32 index, double markup);

// The coefficient of a unit (per unit to per gram); 1 unless exactly one unit row has the id.
double Get_Koef_EdI(qint32 unit);
