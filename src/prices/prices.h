#pragma once
// Prices: a product's price for an outlet, the sale price of a dish line, the global mark-up and
// a unit's coefficient. Mark-ups m in per cent are applied as x * (100 + m) / 100; nothing here
// rounds a price.
#include <QList>
#include <QString>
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

// What Get_Price_Prod(0, code, true, outlet, ...) prices a product by, for a command that changes
// the price: the rows read as it reads them. Leaves connection 1 current.
struct Price_Basis {
    qint32 code = 0;     // the code priced (0 counts as 1)
    int rows = 0;        // price rows with a supplier; the product is priced at 0 unless exactly 1
    // Of that one row: its rowid, supplier and unit as stored, its price (0 when empty) and what
    // the price is raised by (its own mark-up, the outlet's rule, the global and the outlet's
    // mark-up), without the unit's coefficient.
    qint32 rowid = 0;
    QVariant supplier, unit;
    double price = 0;
    double factor = 0;
    // The outlet's rule that counts: the first row of the outlet, 0 for none; its mark-up as stored.
    qint32 ruleRowid = 0;
    QVariant ruleNac;
};
Price_Basis Get_Price_Basis(qint32 code, qint32 outlet);

// The largest price and mark-up a user may type: beyond them a price is no price but a typing slip.
inline constexpr double Price_Limit = 1e9;
inline constexpr double Nac_Limit = 100000;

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
// Line_Cost of a line whose Line_Pieces are known.
double Line_Cost(const clsProds& line, const std::optional<double>& pieces);

// The sale price of dish line index of a composition: the sum of its product lines' costs
// (Line_Cost), raised by markup and by the VAT (Vat_Percent).
// 0 past the last element or for an element without lines.
double Get_Price_Bludo(Composition& composition, qint32 index, double markup);
// The sale price of a dish line whose product lines cost cost together (at least one line).
double Sale_Price(double cost, double markup);
// The same on the program's composition.
double Get_Price_Bludo(qint32 index, double markup);

// The coefficient of a unit (per unit to per gram); 1 unless exactly one unit row has the id.
double Get_Koef_EdI(qint32 unit);

// A unit of the units table when exactly one row has the id: its coefficient (an empty one
// counts 1) and its short name. Leaves connection 1 current.
struct EdI_Row {
    double koef = 1;
    QString name;
};
std::optional<EdI_Row> Get_Unit(qint32 unit);

// What a costing's columns count in: the norm for 100 dishes in units of the price factor's grams
// ("г", "кг", "по 5 г"), and the quantity the price is of: that many grams ("1 г", "1 кг", "5 г"),
// or, recalculated into a unit of the units table, that many of the unit ("1 кг", "1000 кг"; a unit
// without a name is "ед."). A factor of 0 counts as 1.
struct Costing_Units {
    QString norm;
    QString amount, unit;
    QString price() const { return amount + u' ' + unit; }
    // The same without an amount of 1: "г", "кг", "5 г".
    QString per() const { return amount == u"1" ? unit : price(); }
};
Costing_Units Costing_Units_Of(double factor, const std::optional<EdI_Row>& recalc = std::nullopt);
