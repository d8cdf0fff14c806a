#pragma once
// The product statement: for every product code of the chosen menus, the brutto and netto of
// all its product lines, each times its dish's portions, in the order the codes first come;
// written from "svod_calc.xltx", and read by the write-off.
#include "documents/docbase.h"

#include <vector>

// One row.
struct Ved_Row {
    QString code;       // the product line's code as written
    double brutto = 0;  // grams
    double netto = 0;   // grams
    QString portions;   // "" in a statement; "1" once the write-off has stored it
    QString name;       // the full name of the code's first line
};

// The statement built last; not created until the first build, not filled while it has no row.
struct Ved_Table {
    bool created = false;
    std::vector<Ved_Row> rows;
    bool filled() const { return !rows.empty(); }
};
extern Ved_Table Ved_Prod;

// Builds the statement of menu lNumMenu (-1: every menu) and, with bShowExcel, writes it. Dish
// lines without products are passed over. A dish whose portions were never set (or are no
// number) counts 0 portions, and its portions become "0".
bool CalcVedProd(Composition& composition, const QDateTime& dtDate, bool bShowExcel, qint32 lNumMenu);
// Adds product line lIdProd of dish line lIdDishe, times dCol portions.
void AddProdInVed(Composition& composition, qint32 lIdDishe, qint32 lIdProd, double dCol);
// Writes Ved_Prod into a new workbook of "svod_calc.xltx", shown. A missing template, a
// statement not created or not filled, a code that is no whole number and a template without
// one of its seven names are reported, and nothing is written. True when it was written.
bool ExportSvodVedToExcel(const QDateTime& dtDate);
// The codes of Ved_Prod that are no whole number, as "code name" lines; empty when all are.
QStringList Ved_Bad_Codes();

// "Расчет продуктов": the statement of every menu. "Расчет продуктов выбранного меню": of the
// menu of the selected node, or one of each menu when the node is a product line or none.
void GetVed(const Menu_Doc_Context& ctx);
void Preview_Select_Menu_Prods(const Menu_Doc_Context& ctx);
