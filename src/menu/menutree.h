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

// One menu's branch as built: what the dish lines appended to the menu later need in order to
// stand where a rebuild would put them.
struct Menu_Branch {
    QString name;       // the menu's name
    int dishes = 0;     // dish lines built: the first of the menu's list
    QString lastId;     // the ID of the last of them
    int empty = 0;      // of them without product lines
    QStringList groups; // names of its groups, in the order of their numbers
    QString group;      // the group a dish line without product lines joins
    double total = 0;   // the sale prices, each rounded to kopecks
};

struct Menu_Tree {
    QVector<Menu_Tree_Node> nodes; // parents before their children, in the order to add
    QString lastDishKey;           // the dish line in the last slot of Menu_Sostav; empty: none
    QVector<Menu_Branch> branches; // of a whole build: one per menu
    QString inputs;                // of a whole build: Menu_Tree_Inputs() as it read them
};

// Builds the nodes. A dish line without product lines is reported ("В рецептуре: ... нет
// продуктов!") and stays a leaf; a node whose text cannot be made is left out with its
// children, and the rest is built.
Menu_Tree Menu_Tree_Build(Composition& c);
// The same into tree, whatever it held, in the room it has: a rebuild of a large tree asked for
// as much memory at once anew, and the allocator first gathered up all the nodes just freed.
void Menu_Tree_Build(Composition& c, Menu_Tree& tree);
// The dish lines of menu after the branch's first ones, for a tree built with the branch: the
// menu's node with its caption as it now reads, the branch's groups (keys and names), then
// the new groups, dish lines and product lines in the order a rebuild adds them. The branch
// takes them in. Reports as Menu_Tree_Build does.
Menu_Tree Menu_Tree_Append(Composition& c, int menu, Menu_Branch& branch);
// What a build reads beside the composition (the display settings, the VAT, the piece rules),
// as one text: a tree built under other inputs shows other texts.
QString Menu_Tree_Inputs();

// The dish text, "name [price] [yield]", and the product text, "name   [cost]   [amount]".
QString Menu_Dish_Text(const QString& name, double price, const QString& yield);
QString Menu_Product_Text(const QString& name, double cost, const QString& amount);
