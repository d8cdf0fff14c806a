#pragma once
// Brings the costing base (connection 1) up to the layout the program needs. The base carries
// no version: each step tests for its table or field and adds only what is missing.

#include "core/dbconn.h" // Table_Exists, Tb_Stored, Tb_Sql

#include <QString>

// The stored-menu table's fields and the costing-card register.
void Check_Menu_Table();
// The menu-kinds table (with the kinds of the older settings), "Margin" and its fields, the
// outlets' "Nac".
void Update_Base();

// Creates the menu-kinds table named Tb_MenuName; false (after its box) when that failed.
bool Create_Table_Menu();
// Creates "Margin" when missing.
void Create_Table_Margin();
// The outlets' "Nac" and the older "Margin"'s "gr" with its copy from "group".
void Update_Fields();
// Copies "group" into "gr" in every row of "Margin".
void Copy_Group_To_Gr();
// Adds "marg_r" to "Margin" when missing.
void Add_Field_Marg_R();
