#pragma once
// The product base in use: the standard file or one of the additional product bases kept in the
// folder Path_DopBP below the base folder, as the product window offers them.
#include <QString>
#include <QVector>

struct Prod_Base_Item {
    QString caption; // "&(Стандартная)" or the file's name
    QString key;     // "mn1" for the standard base, "mn2", "mn3", ... for the files
    bool current = false;
};
// The standard base, then each .mdb file of the additional folder by name.
QVector<Prod_Base_Item> Prod_Base_Items();

// Reopen connection 2 on the standard file, or on the named file of the additional folder, and
// then remember the choice (File_Prod and "dbProd" of "Prod"). A file that cannot be opened
// fails before anything changes: the connection, File_Prod and the setting stay as they were.
void Set_Std_Prod_Base();
void Set_Dop_Prod_Base(const QString& fileName);
// The choice an item stands for.
void Set_Prod_Base(const Prod_Base_Item& item);
