#pragma once
// The program's start up to its windows: settings, command line, base files, connections, schema
// upgrade and globals.
#include "core/dbconn.h" // Base_File_Path

#include <QString>
#include <QStringList>
#include <functional>

// Runs the start-up up to the main window: the second-copy question, the settings, the command
// line (args are the arguments after the program name), the base check, the connections, the
// schema upgrade, the user, the menu kinds, Ref_Prod and the units. False when the program ends.
bool Start_Up(const QStringList& args);
// The exit status of a program whose start ended: 0 when the user chose not to start a second
// copy, 1 when the program could not start (its bases are missing). 0 after a start that went on.
int Start_Exit_Code();
// The step after the main window is made: the per-dish mark-up table, when the costing base
// opened.
void Start_Up_Check_Margin();

// Fills the folders, base file names and table names from the settings.
void Read_Start_Settings();
// Recipe field names "l1".."l27" and Flag_ShortName.
void Init_Constants();
// Applies "/DIR:" and "/FUNC" of the arguments after the program name. A "/DIR:" folder is taken
// whole, with blanks: given in quotes, or unquoted and so split into several arguments.
void Read_Command_Line(const QStringList& args);
// True when all three base files exist; otherwise false with Missing_Bases_Text() filled.
bool Check_Bases_Exist();
// The lines of the last base check, joined by "\r".
QString Missing_Bases_Text();
// The menu-export layout of section "ШаблонМеню".
void Load_Menu_Template_Settings();
// (Re)loads Menu_Names from the menu-kinds table of connection 1.
void Load_Menu_Names();


// Second-copy detection; tests replace it (an empty function restores the real one).
void Set_Second_Copy_Check(std::function<bool()> check);
