#pragma once
// Grid layouts kept in the settings: a window builds its grid column by column from the stored
// texts, widths and flags (its own values as defaults), restores the column order and the sort
// column, and stores widths, orders and the sort column as the user changes them. The keys lie
// in the section named after the window that holds the grid (its object name), except those
// of Save_Grid_Col_Order, which lie in the section of the window's caption.
#include <QString>

namespace ym::ui {
class Grid;
}

// Appends one column. Read from the settings, each with its argument as the default:
// key + "_Text", grid + "_Aling" (one alignment for all columns of a grid), key + "_IconIndex",
// grid + "@" + key + "@Width", key + "_Visible", key + "_FixWight". A stored value that is no
// whole number (or no Boolean) counts as absent. The tag text goes to the column's tag, and
// the grid's columns become movable by the user.
void SGR_Add_Column(ym::ui::Grid* grid, const QString& key, const QString& text, int width,
                    int iconIndex, int alignment, bool visible, bool fixedWidth,
                    const QString& format, const QString& tag);
// Writes grid + "@" + key + "@Width" = width in section.
void SGR_Save_Width(ym::ui::Grid* grid, const QString& section, const QString& key, int width);
// Writes grid + "@" + key + "@Order" = the display position of every column.
void SGR_Save_Order(ym::ui::Grid* grid);
// Moves every column to its stored display position (default: its own index).
void SGR_Load_Order(ym::ui::Grid* grid);
// Sorts by column (1-based) ascending and remembers it in the grid's tag and under
// grid + "@SortCol". Column 0 asks for the remembered one (the tag; 1 while the tag is empty);
// on return column holds the column sorted by. A null grid means the focused grid, if any.
// A step that fails is skipped and the next one runs.
void SGR_Sort(ym::ui::Grid* grid, int& column);
// Writes grid + "Col" + i + "Order" = the display position of column i, for grids of two or
// more columns, in the section of the caption of the grid's window.
void Save_Grid_Col_Order(ym::ui::Grid* grid);
// Moves every column to the position Save_Grid_Col_Order stored (default: its own index).
void Load_Grid_Col_Order(ym::ui::Grid* grid);
