#pragma once
// The menu document: the composed menus written from "menucalc.xltx" with their date, outlet,
// titles, groups, dishes, prices, composition values, product lists, totals, frames and
// signature; a later call can continue the sheet of the call before.
#include "documents/docbase.h"

// The row below the last menu document's rows (below its signature when it wrote one), where a
// continuing call starts; 0 until a call exported a menu. A call that exports nothing keeps it.
extern qint32 ExportEndRow;

// sKeyMenu: "" for every menu of the composition, else one menu's tree key ("mmn0002").
// bInOneBlank: all menus one below the other in one workbook, else a workbook each. bShowTitle: a
// title row with each menu's name. bAddToExistMenu: continue the active sheet of Excel_App at
// ExportEndRow, else start a new application and workbooks. bShowDateInList: a date row above
// the first menu. lIDReal: the ID of the outlet whose name is written (0 or less: none).
// Failing statements are skipped; a template that cannot be opened is reported and ends the
// call (nothing is written over an earlier workbook). The workbooks are written when shown: a
// failure to write them passes to the caller. Returns the number of menus written.
int Preview_Menu(Composition& composition, const QDateTime& menuDate, const QString& sKeyMenu, bool bInOneBlank,
                 bool bShowTitle, bool bAddToExistMenu, bool bShowExcel, bool bShowDateInList, qint32 lIDReal);

// "&Excel" under "&Экспорт меню": every menu in a workbook of its own. The menu window renews
// its outlet box afterwards.
void Preview_Menu_Excel(const Menu_Doc_Context& ctx);
// "&в один бланк": every menu one below the other in one workbook, each with its title.
void Export_All_Menu_In_One_File(const Menu_Doc_Context& ctx);
// "&Excel" under "&Экспорт выбранного меню": the menu of the selected node (every menu, each in
// its own workbook, for a product line or no selection).
void Preview_Select_Menu(const Menu_Doc_Context& ctx);
