/*
 * Keeps a grid's column setup and sort column in the application's settings, so a layout survives
 * between runs. SGR_Add_Column lets stored values override its arguments while columns are built.
 * Once all columns exist, SGR_Load_Order or Load_Grid_Col_Order can put them into their saved
 * order. The first pair of order functions files under the form's object name and the column keys,
 * the second under the window title and column numbers, so a save is found only by its own
 * partner.
 */
#include "core/ui/gridlayout.h"

#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/ui/grid.h"
#include "platform/values/values.h"

#include <QApplication>
#include <algorithm>
#include <numeric>

using ym::ui::Grid;

namespace {

QString formName(const Grid* grid)
{
    const QWidget* form = ym::ui::holdingForm(grid);
    return form ? form->objectName() : QString();
}

QString formCaption(const Grid* grid)
{
    const QWidget* form = ym::ui::holdingForm(grid);
    return form ? form->windowTitle() : QString();
}

QString stored(const QString& section, const QString& key, const QString& def)
{
    return ym::settings::GetSetting(Reg_App_Name, section, key, def);
}

void store(const QString& section, const QString& key, int value)
{
    ym::settings::SaveSetting(Reg_App_Name, section, key, QString::number(value));
}

// The default goes in as text and comes back through the same conversion, so a missing entry gives
// def; a stored text that is no number gives def through the catch.
int storedInt(const QString& section, const QString& key, int def)
{
    try {
        return ym::clng(stored(section, key, QString::number(def)));
    } catch (const ym::VbError&) {
        return def;
    }
}

bool storedBool(const QString& section, const QString& key, bool def)
{
    try {
        return ym::cbool(stored(section, key, def ? QStringLiteral("True") : QStringLiteral("False")));
    } catch (const ym::VbError&) {
        return def;
    }
}

QString orderKey(const Grid* grid, const QString& columnKey)
{
    return grid->objectName() + '@' + columnKey + QStringLiteral("@Order");
}

} // namespace

void SGR_Add_Column(Grid* grid, const QString& key, const QString& text, int width, int iconIndex,
                    int alignment, bool visible, bool fixedWidth, const QString& format, const QString& tag)
{
    const QString section = formName(grid);
    const QString name = grid->objectName();
    const QString header = stored(section, key + QStringLiteral("_Text"), text);
    // This key holds no column key, so one stored alignment applies to the whole grid. The key
    // texts must stay exactly as spelled, or saved values are no longer found.
    const int align = storedInt(section, name + QStringLiteral("_Aling"), alignment);
    const int icon = storedInt(section, key + QStringLiteral("_IconIndex"), iconIndex);
    const int w = storedInt(section, name + '@' + key + QStringLiteral("@Width"), width);
    const bool shown = storedBool(section, key + QStringLiteral("_Visible"), visible);
    const bool fixed = storedBool(section, key + QStringLiteral("_FixWight"), fixedWidth);
    const int col = grid->addColumn(key, header, align, icon, w, shown, fixed, QString(), true, format);
    grid->setColumnTag(col, tag);
    grid->setColumnsMovable(true);
}

void SGR_Save_Width(Grid* grid, const QString& section, const QString& key, int width)
{
    store(section, grid->objectName() + '@' + key + QStringLiteral("@Width"), width);
}

void SGR_Save_Order(Grid* grid)
{
    const QString section = formName(grid);
    // Columns count from 1. Keys built from column keys let an order survive a change in the
    // sequence in which columns are added.
    for (int i = 1; i <= grid->columns(); ++i)
        store(section, orderKey(grid, grid->columnKey(i)), grid->columnOrder(i));
}

namespace {
// Moves every column i to the position stored under key(i) in section (default: its own index).
template <class Key>
void loadOrder(Grid* grid, const QString& section, Key key)
{
    const int n = grid->columns();
    if (n == 0)
        return;
    QVector<int> target(n + 1);
    // Brings a stale position into range: with 4 columns a stored 9 becomes 4. The early return
    // above keeps the clamp's upper bound from falling below its lower one.
    for (int i = 1; i <= n; ++i)
        target[i] = std::clamp(storedInt(section, key(i), i), 1, n);
    // Placing the columns by rising position gives each its place for good; moving them in
    // index order would shift columns already placed.
    QVector<int> byPosition(n);
    std::iota(byPosition.begin(), byPosition.end(), 1);
    // Stable, so columns sharing a position keep their index order. Targets 3, 1, 2 give the
    // sequence 2, 3, 1: column 2 goes to place 1, column 3 to 2 and column 1 to 3.
    std::stable_sort(byPosition.begin(), byPosition.end(), [&](int a, int b) { return target[a] < target[b]; });
    for (int pos = 1; pos <= n; ++pos)
        grid->setColumnOrder(byPosition[pos - 1], pos);
}

QString colOrderKey(const Grid* grid, int i)
{
    return grid->objectName() + QStringLiteral("Col") + QString::number(i) + QStringLiteral("Order");
}
} // namespace

void SGR_Load_Order(Grid* grid)
{
    loadOrder(grid, formName(grid), [grid](int i) { return orderKey(grid, grid->columnKey(i)); });
}

// Without a grid it takes the one holding the focus, or does nothing. Column 0 means the column
// sorted last, kept in the grid's tag, or 1 if the tag is empty; the caller's variable receives
// the result.
void SGR_Sort(Grid* grid, int& column)
{
    if (!grid) {
        for (QWidget* w = QApplication::focusWidget(); w && !grid; w = w->parentWidget())
            grid = qobject_cast<Grid*>(w);
        if (!grid)
            return;
    }
    if (column == 0 && grid->tag().isEmpty())
        column = 1;
    // Each step swallows its own conversion error, so a failed one does not stop the rest and
    // redrawing is switched on again.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (const ym::VbError&) {
        }
    };
    step([&] {
        if (column == 0)
            column = ym::cint(grid->tag());
    });
    grid->setRedraw(false);
    step([&] { grid->setSortColumn(column); });
    step([&] {
        grid->setTag(QString::number(column));
        ym::settings::SaveSetting(Reg_App_Name, formName(grid), grid->objectName() + QStringLiteral("@SortCol"),
                                  grid->tag());
    });
    grid->setSortOrder(Qt::AscendingOrder);
    grid->setSortType(ym::ui::SortType::Mixed); // the stored layouts' sort type 102
    step([&] { grid->sort(); });
    grid->setRedraw(true);
}

void Save_Grid_Col_Order(Grid* grid)
{
    const int n = grid->columns();
    if (n < 2)
        return;
    // The window title is the section here, so an order saved under one title is not found under
    // another.
    const QString section = formCaption(grid);
    for (int i = 1; i <= n; ++i)
        store(section, colOrderKey(grid, i), grid->columnOrder(i));
}

void Load_Grid_Col_Order(Grid* grid)
{
    loadOrder(grid, formCaption(grid), [grid](int i) { return colOrderKey(grid, i); });
}
