#pragma once
// The price statement: every price row of the catalogue with its product, price, unit and own
// mark-up, the price with that mark-up, and for every sales outlet the outlet's extra mark-up and
// the outlet price, in a new workbook laid out by the program and then shown to the user.

// Writes the statement from the costing base (connection 1), the products' full names through
// Ref_Prod; progress goes to the status line. Each failing step is reported and the statement
// goes on, except a failure of the workbook, which ends it.
void Show_All_Prod_White_Price();
