#pragma once
// The composed-menu tree as data, a function of the composition: one node per menu; under it
// one group per recipe collection, in the order of its first dish; under a group its dish
// lines with their sale prices and yields; under a dish its product lines with costs and
// gross masses (pieces for a piece-counted product). Keys: "mmn" + menu, "smn" + menu +
// group, "blu" + menu + ID, "pro" + ID + line, four digits each.
#include <QString>
#include <QVector>

class Composition;

// Pictures of the main window's image list the two trees show.
enum Menu_Image { Img_Collection = 22, Img_Dish = 23, Img_Page = 24, Img_Base = 27, Img_Group = 28 };

struct Menu_Tree_Node {
    QString key;
    QString text;
    int image = -1;
    int parent = -1; // index of the parent node in the list; -1 for a root
};

struct Menu_Tree {
    QVector<Menu_Tree_Node> nodes; // parents before their children, in the order to add
    QString lastDishKey;           // the dish line in the last slot of Menu_Sostav; empty: none
};

// Builds the nodes. A dish line without product lines is reported ("В рецептуре: ... нет
// продуктов!") and stays a leaf; a node whose text cannot be made is left out with its
// children, and the rest is built.
Menu_Tree Menu_Tree_Build(Composition& c);

// The dish text, "name [price] [yield]", and the product text, "name   [cost]   [amount]".
QString Menu_Dish_Text(const QString& name, double price, const QString& yield);
QString Menu_Product_Text(const QString& name, double cost, const QString& amount);
