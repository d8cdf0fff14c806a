#pragma once
// The product base in use: the standard file or one of the additional product bases kept in the
// folder Path_DopBP below the base folder (the additional bases of core/dopbases.h).
#include <QString>
#include <QVector>

struct Prod_Base_Item {
    QString caption; // "&(Стандартная)" or the file's name
    QString key;     // "mn1" for the standard base, "mn2", "mn3", ... for the files
    bool current = false;
};
// The standard base, then each .mdb file of the additional folder by name.
QVector<Prod_Base_Item> Prod_Base_Items();

// Switch the product base to the standard file, or to the named file of the additional folder,
// as Dop_Switch does: a file that cannot serve fails before anything changes.
void Set_Std_Prod_Base();
void Set_Dop_Prod_Base(const QString& fileName);
// The choice an item stands for.
void Set_Prod_Base(const Prod_Base_Item& item);
