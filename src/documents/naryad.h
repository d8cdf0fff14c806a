#pragma once
// The purchase order ("Наряд на закупку") from "naryad.xltx": per menu with dishes its name; per
// dish its yield, sale price and portions on the row of its first product, a row per product with
// its gross mass per portion and price per kilogram (of the line's cost as the card counts it, a
// piece-counted line's included), and a subtotal row; the table grows by copies
// of the template's pattern row, and what it does not use is hidden.
#include "documents/docbase.h"

// bAddToExist false: a new application and workbook (the only use). A missing template, a
// template lacking one of its required names or whose table is too short to grow, and a failure
// of the workbook while the order is made are reported; the busy pointer is restored on every path.
void PreviewNaryad(const Menu_Doc_Context& ctx, bool bAddToExist = false);
