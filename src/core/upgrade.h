#pragma once
// Brings the costing base (connection 1) up to the layout the program needs. The base carries
// no version: each step tests for its table or field and adds only what is missing.

#include <QString>

// Whether the current connection's base has the table. The name is taken without surrounding
// blanks and without regard to letter case, as the engine itself names tables, so a table is
// never created twice.
bool Table_Exists(const QString& table);
// The stored spelling of a table of the current base (the trimmed name when it has none).
QString Tb_Stored(const QString& table);
// A table name from the settings as it may stand in SQL: its stored spelling when the current
// base has it, quoted as an identifier.
QString Tb_Sql(const QString& table);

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
