#pragma once
// Brings the costing base (connection 1) up to the layout the program needs. The base carries
// no version: each step tests for its table or field and adds only what is missing. Each step,
// a table or field with what it copies into it, is one transaction done by set-based statements:
// a failure, or a kill, leaves the step undone, and the next start does it. A base that cannot
// be written (read-only, in use by another program) is named once, with what could not be done,
// and the upgrade ends there; any other failure is shown by its step and the upgrade goes on.

#include "core/dbconn.h" // Table_Exists, Tb_Stored, Tb_Sql

#include <QString>

// The whole upgrade of start-up: Check_Menu_Table, then Update_Base.
void Upgrade_Costing_Base();
// The stored-menu table's fields and the costing-card register with its indexes.
void Check_Menu_Table();
// The menu-kinds table (with the kinds of the older settings), "Margin" and its fields, the
// outlets' "Nac".
void Update_Base();

// Creates the menu-kinds table named Tb_MenuName with the kinds of the older settings "Menu1" to
// "Menu100" of section "Calc"; false (after its box) when that failed.
bool Create_Table_Menu();
// Creates "Margin" when missing.
void Create_Table_Margin();
// The outlets' "Nac" and the older "Margin"'s "gr" with its copy from "group".
void Update_Fields();
// Copies "group" into "gr" in every row of "Margin".
void Copy_Group_To_Gr();
// Adds "marg_r" to "Margin" when missing.
void Add_Field_Marg_R();
