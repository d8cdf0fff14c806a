/*
 * Holds the single definition of each shared variable, zero, false or empty until something
 * assigns it, and a file-local override for the program folder.
 */
#include "core/globals.h"

#include <QCoreApplication>

QString Path_Bases, Path_DB, Path_Shablon, Path_DopBB, Path_DopBP, Path_DopCalc;
QString File_Calc, File_Prod, File_Bl;
QString Tb_BlBases, Tb_Prod, Tb_Price, Tb_Real, Tb_Client, Tb_MenuName, Tb_Nakl, Tb_Menu, Tb_EdI,
    Tb_GroupEdI;
QStringList Bl_Fields;
bool Flag_ShortName = false;
bool Flag_Spis_Prod = false;
int Tpl_FirstRow = 0, Tpl_FirstCol = 0, Tpl_ColName = 0, Tpl_ColOut = 0, Tpl_ColPrice = 0,
    Tpl_ColCalories = 0;
bool Tpl_BoldGroups = false;
int Conn_Prod = 0;
int Conn_Sklad = 0;
QString Ref_Prod;
int User_ID = 0;
QString User_Name;
QVector<QStringList> Menu_Names;

namespace {
QString g_appPath;
}

QString App_Path()
{
    // Empty means no override, so Set_App_Path with an empty text brings back the executable's
    // folder.
    if (g_appPath.isEmpty())
        return QCoreApplication::applicationDirPath();
    return g_appPath;
}

void Set_App_Path(const QString& path)
{
    g_appPath = path;
}
