#pragma once
// The tree of recipe collections and their dishes, read through connection 3: one root per
// row of the collection list (key "lst" + its row position, text its "BD_Name"), and under it
// one node per dish of its table, ordered by name (key "bld" + the row position and the dish
// position in four digits each, text "name     [yield]").
#include <QString>

namespace ym::ui {
class Tree;
}

// Rebuilds the tree with one node per collection and selects the first. Failures pass to the
// caller.
void trShowBases(ym::ui::Tree* tree);
// Adds the dishes of the collection of the node with key ("lst" + position) under that node,
// unless it holds as many nodes as the collection has dishes already. A failure ends the
// listing with the error box; the nodes added before it stay.
void trShowDishes(ym::ui::Tree* tree, const QString& key);
