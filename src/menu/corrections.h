#pragma once
// Corrections of the composition from the composed-menu tree: a product's price for the outlet
// (stored in the price table of the costing base, the costs of the product's lines following
// it), a dish's sale price (its mark-up) and a dish's yield (its lines' masses and costs). Each is
// split where the window asks the user: Begin reads what the prompt needs, Apply checks the
// answer and makes the change. A refusal is said in a box and changes nothing (the commands' own
// texts in Err_Message with no module and code 0, the others in a warning); any other failure
// passes to the caller.
#include "prices/prices.h"

#include <QString>
#include <optional>

class Composition;

// The largest yield in grams a user may type.
inline constexpr double Yield_Limit = 1e6;

// What the window asks: prompt, title and the text offered.
struct Fix_Prompt {
    QString text;
    QString title;
    QString offered;
};

struct Prod_Price_Fix {
    int dish = 0;     // the line's dish line ID (its slot of Menu_Sostav)
    int line = 0;     // its position there
    qint32 code = 0;  // its product code
    qint32 outlet = 0;
    // The line's cost per unit of its price row, mark-ups included: En / (Brutto x Koef).
    double oldPrice = 0;
    double koef = 1; // of the price row's unit
    Price_Basis basis;
    Fix_Prompt prompt;
};

// The product line of a product node ("pro" + dish line ID + position) priced for the outlet.
// Refused: a line without gross mass, a product without a price row whose supplier and unit
// exist ("Продукт не найден в базе цен!"), and one with several price rows, which the menu
// prices at 0.
std::optional<Prod_Price_Fix> Prod_Price_Begin(Composition& c, const QString& productKey, qint32 outlet);
// The new price per unit typed (nullopt: cancelled). Refused: no number, 0, below 0 or from
// Price_Limit, the offered price itself, and a product whose price in the base is 0 where a
// mark-up must raise it. Stored so that the product's price for the outlet, all mark-ups
// included, is the typed one: with no rule of the outlet and no mark-up in effect as the price
// row's price, otherwise as the outlet's rule (the one the price reads, or a new one); then every
// line of the product in the composition is costed at the new price. True when it was changed.
bool Prod_Price_Apply(Composition& c, const Prod_Price_Fix& fix, const std::optional<QString>& answer);

struct Dish_Fix {
    int menu = 0;     // the menu of the dish node
    int position = 0; // the dish line's position in it
    int id = 0;       // its ID
    double value = 0; // the sale price, or the yield
    Fix_Prompt prompt;
};

// The dish line of a dish node ("blu" + menu + ID); 0 when the menu holds none of that key.
int Dish_Line_Of_Key(Composition& c, const QString& dishKey);

// The sale price of a dish node's line. Refused: no such line ("Рецептура не обнаружена в
// массиве!"), a piece-counted product line without gross mass.
std::optional<Dish_Fix> Dish_Price_Begin(Composition& c, const QString& dishKey);
// The sale price typed: empty or cancelled changes nothing, silently. Refused: no number, below
// 0 or from Price_Limit, a dish whose products cost nothing. The line's mark-up becomes the one
// that gives that price. True when it was changed.
bool Dish_Price_Apply(Composition& c, const Dish_Fix& fix, const std::optional<QString>& answer);

// The yield of a dish node's line; nothing, silently, for a dish without product lines. Refused
// in a critical box: no such line, a yield of 0.
std::optional<Dish_Fix> Dish_Yield_Begin(Composition& c, const QString& dishKey);
// The yield typed (parts joined by "/" or "\" count as their sum): empty or cancelled changes
// nothing, silently; one that is no yield above 0 and up to Yield_Limit is refused. The line's
// yield text becomes the number, and its product lines' masses and costs are scaled with it.
// True when it was changed.
bool Dish_Yield_Apply(Composition& c, const Dish_Fix& fix, const std::optional<QString>& answer);
