#pragma once
// Program-wide state that start-up fills and the rest of the program reads.
#include <QString>
#include <QStringList>
#include <QVector>

// Folders and base files.
extern QString Path_Bases;   // the data folder
extern QString Path_DB;      // sub-folder of Path_Bases with the three base files
extern QString Path_Shablon; // sub-folder of Path_Bases with the templates
extern QString Path_DopBB, Path_DopBP, Path_DopCalc; // sub-folders of the additional bases
extern QString File_Calc, File_Prod, File_Bl;        // relative to Path_Bases/Path_DB

// Table names from the settings.
extern QString Tb_BlBases, Tb_Prod, Tb_Price, Tb_Real, Tb_Client, Tb_MenuName, Tb_Nakl, Tb_Menu,
    Tb_EdI, Tb_GroupEdI;

// Recipe field names "l1" .. "l27" (index 1..27; element 0 unused).
extern QStringList Bl_Fields;

extern bool Flag_ShortName;
extern bool Flag_Spis_Prod;

// Menu-export layout.
extern int Tpl_FirstRow, Tpl_FirstCol, Tpl_ColName, Tpl_ColOut, Tpl_ColPrice, Tpl_ColCalories;
extern bool Tpl_BoldGroups;

extern int Conn_Prod;  // -1 when the product base was not connected
extern int Conn_Sklad; // -2 when the unit-groups table is missing

extern QString Ref_Prod; // "[path].table" of the products table, for queries on another base

extern int User_ID;
extern QString User_Name;

// Menu kinds: Menu_Names[0] names, Menu_Names[1] default mark-ups as text; column i is kind i+1.
extern QVector<QStringList> Menu_Names;

// The program folder (where the executable lies); tests may point it elsewhere.
QString App_Path();
void Set_App_Path(const QString& path);
