#pragma once
// A composition of the menu window made up for the benchmarks.
class Composition;

namespace ym::bench {

// menus named "Меню 1" .. of dishes dish lines each (from four collections, mark-up 20, yield
// 150/50, 3 portions, registered), each of products product lines (product 14 among them,
// counted in pieces where a rule says so).
void composeMenus(Composition& c, int menus, int dishes, int products);

} // namespace ym::bench
