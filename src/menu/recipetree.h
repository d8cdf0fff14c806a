#pragma once
// The recipe tree of the menu window as data. Roots: the main recipe base (key "mbl0001") and,
// when "bShowDopBB" is on, each recipe file of the additional folder ("dbb_" + file name);
// under a root its recipe collections ("bbl0001" + row, and "_" + file name for an additional
// file); read on demand: the dishes of a collection ("blu" + row + dish, same suffix) and the
// product lines of a dish ("pro" + row + dish + line + "_" + file name, the file name empty
// for the main base). Numbers are four digits, from 1. Every reading reopens connection 3 on
// the base file of what it reads and leaves it there.
#include <QString>
#include <QVector>

struct Bl_Node {
    QString key;
    QString text;
    int image = -1;
};

struct Bl_Base_Nodes {
    Bl_Node root;
    QVector<Bl_Node> collections;
};

// The roots and their collections. On opening, "bShowDopBB" on makes File_Bl "bl_base.mdb";
// after a recipe base was chosen (opening false) File_Bl stays the chosen file, which the main
// root then shows. A file that cannot be read is left out after one message naming it; the main
// base then shows no collections. Leaves connection 3 on File_Bl.
QVector<Bl_Base_Nodes> Bl_Tree_Bases(bool opening = true);
// The dish headers of a collection, by name. A collection that cannot be read gives none,
// after one message naming its table and file.
QVector<Bl_Node> Bl_Tree_Dishes(const QString& collectionKey);
// The product lines of a dish, in table order; none, after the message, when they cannot be
// read.
QVector<Bl_Node> Bl_Tree_Products(const QString& dishKey, const QString& dishText);

// A dish node's name: its text up to the first "     [" (the whole text without one).
QString Bl_Dish_Name(const QString& nodeText);
// The additional file a key names (the text after its first "_"); empty for the main base.
QString Bl_Key_File(const QString& key);
// The row of the collection list a collection, dish or product key names.
int Bl_Key_Row(const QString& key);
// Reopens connection 3 on the base file of a key (the main base or the key's file); throws.
void Bl_Open_Base(const QString& key);
// The recipe table of row (from 1) of the collection list, on connection 3, as the list names it
// (which may differ in letter case from the table as the base holds it). Throws,
// naming the collection, when the row or its table is missing.
QString Bl_Collection_Table(int row);
// The full path of the base file of a key, for messages.
QString Bl_Base_Path(const QString& key);
