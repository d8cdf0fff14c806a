#pragma once
// Reading recipes from the recipe base (connection 3).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Field readers of the current row of the current recordset. Null gives the type's empty
// value; a value that does not convert fails (13, or 6 outside the 16-bit range).
QString Bl_Get_l1();
QString Bl_Get_l2();
QString Bl_Get_l3();
int Bl_Get_l4();
int Bl_Get_l5();
QString Bl_Get_l6();
QString Bl_Get_l7();
QString Bl_Get_l8();
QString Bl_Get_l9();
QString Bl_Get_l10();
QString Bl_Get_l11();
QString Bl_Get_l12();
QString Bl_Get_l13();
QString Bl_Get_l14();
QString Bl_Get_l15();
QString Bl_Get_l16(); // "0" reads as ""
double Bl_Get_l17();
double Bl_Get_l18();
QString Bl_Get_l19();
QString Bl_Get_l20();
QString Bl_Get_l21();
bool Bl_Get_l22();
QString Bl_Get_l23();
QString Bl_Get_l24();
bool Bl_Get_l25();
QString Bl_Get_l27();

// Splits a composition list at every "<Str>"; an empty text gives no items.
QStringList Bl_Split_Composition(const QString& l23);

// Reads the recipe sDish of table sTable into Bl_List(iSlot), scaling product rows from the
// recipe's yield to sOutReq. An empty sBaseFile becomes File_Bl, an empty sOutReq the recipe's
// yield text. dDate (invalid or the zero date for none) with sFilter selects rows by l26/l27.
// Catches nothing: a failure ends the reading and passes to the caller.
void Base_Bl_Read3(const QString& sDish, int iRation, const QString& sTable, int iSlot,
                   QString& sBaseFile, const QDateTime& dDate, const QString& sFilter,
                   QString& sOutReq);
// Its two halves, for a caller that reads the dish's rows for itself too: the rows of sDish in
// sTable of the current connection (the columns given, "*" for all; filter an extra condition
// with its values), in table order, as the current recordset; and Bl_List(iSlot) filled from the
// current recordset's rows as Base_Bl_Read3 fills it.
void Bl_Open_Dish(const QString& sTable, const QString& sDish, const QString& columns,
                  const QString& filter = QString(), const QVariantList& filterParams = {});
void Bl_Read_Current(int iSlot, QString& sOutReq);
