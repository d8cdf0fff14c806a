/*
 * Wraps a QTableWidget as a grid whose callers count rows and columns from 1 and may also name a
 * column by its key. Public methods turn those numbers into the table's zero-based ones through
 * rowAt and at, which raise an error for a bad row or column. m_cols runs parallel to the table's
 * columns and keeps their settings. A cell holds its raw value under Qt::UserRole and the text
 * made from it by the column's format, so sorting and reformatting work from the raw value. For
 * editing, the grid tracks the cell and emits signals; the listeners do the rest.
 */
#include "platform/ui/grid.h"

#include "platform/values/values.h"

#include <QEvent>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace ym::ui {

// The low two bits give the horizontal place; of the vertical bits, 4 wins over 8. So 6 (4 + 2) is
// right and centred vertically, 9 (8 + 1) is centred horizontally at the bottom, and 3 falls to
// the left.
Qt::Alignment alignmentFromCode(int code)
{
    Qt::Alignment a;
    switch (code & 3) {
    case 1: a = Qt::AlignHCenter; break;
    case 2: a = Qt::AlignRight; break;
    default: a = Qt::AlignLeft; break;
    }
    if (code & 4)
        a |= Qt::AlignVCenter;
    else if (code & 8)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter; // a one-line cell reads best centred
    return a;
}

// Climbs from w, which may itself be the answer, to a window or to the widget directly inside an
// MDI subwindow. Stopping there lets searchLabel look within one MDI child instead of the whole
// main window. Null gives null.
QWidget* holdingForm(const QWidget* w)
{
    auto* p = const_cast<QWidget*>(w);
    while (p && !p->isWindow() && !qobject_cast<QMdiSubWindow*>(p->parentWidget()))
        p = p->parentWidget();
    return p;
}

namespace {
// Programmatic header changes raise no user events while one of these lives.
struct Quiet {
    // A counter rather than a flag, so that when scopes nest, the inner one ending does not let
    // signals through early.
    explicit Quiet(int& n) : n(n) { ++n; }
    ~Quiet() { --n; }
    int& n;
};

bool asNumber(const QVariant& v, double& out)
{
    if (isNumberType(v)) {
        out = v.toDouble();
        return true;
    }
    return v.typeId() == QMetaType::QString && parseNumber(v.toString(), out);
}

// Negative when a sorts before b.
int compareCells(const QVariant& a, const QVariant& b, SortType type)
{
    const QString ta = a.toString(), tb = b.toString();
    switch (type) {
    case SortType::Numeric: {
        double x = 0, y = 0;
        // A cell that holds no number counts as 0, so an empty one sorts between -1 and 1.
        if (!asNumber(a, x)) x = 0;
        if (!asNumber(b, y)) y = 0;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case SortType::Text:
        return QString::compare(ta, tb, Qt::CaseSensitive);
    case SortType::TextNoCase:
        return QString::compare(ta, tb, Qt::CaseInsensitive);
    // Numbers, and strings that parse as numbers, come before other text: "9", "10", "abc". A
    // descending sort turns the whole order round, text first.
    case SortType::Mixed: {
        double x = 0, y = 0;
        const bool nx = asNumber(a, x), ny = asNumber(b, y);
        if (nx && ny)
            return x < y ? -1 : (y < x ? 1 : 0);
        if (nx != ny)
            return nx ? -1 : 1;
        return QString::compare(ta, tb, Qt::CaseInsensitive);
    }
    }
    return 0;
}
} // namespace

// Gives, for each new position, the old index that belongs there: 30, 10, 20 ascending yields {1,
// 2, 0}. Each value is fetched once, before sorting.
QVector<int> sortedOrder(int n, const std::function<QVariant(int)>& value, SortType type, Qt::SortOrder order)
{
    QVector<QVariant> values(n);
    for (int i = 0; i < n; ++i)
        values[i] = value(i);
    QVector<int> result(n);
    std::iota(result.begin(), result.end(), 0);
    const bool asc = order == Qt::AscendingOrder;
    std::stable_sort(result.begin(), result.end(), [&](int a, int b) {
        const int cmp = compareCells(values[a], values[b], type);
        // Descending flips the comparison instead of reversing the result, so equal rows keep
        // their earlier order both ways.
        return asc ? cmp < 0 : cmp > 0;
    });
    return result;
}

Grid::Grid(QWidget* parent) : ViewAdapter(parent), m_table(new QTableWidget(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_table);
    // Focus lands on the inner table, which is why activeTarget also checks the focused widget's
    // parent for a Grid.
    setFocusProxy(m_table);

    // Qt's own cell editors stay off; edits go through requestEdit.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setWordWrap(false);
    m_table->setTabKeyNavigation(false); // Tab leaves the grid; the arrows move inside it
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setMinimumSectionSize(1);

    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    m_table->horizontalHeader()->viewport()->installEventFilter(this);

    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                // Hiding a section makes Qt report size 0. Skipping it keeps the last real width
                // in m_cols for setColumnVisible to restore.
                if (m_quiet || logical >= m_cols.size() || newSize <= 0)
                    return;
                m_cols[logical].width = newSize;
                // A drag reports many sizes. They are gathered here and announced once, on mouse
                // release, by eventFilter.
                if (m_headerDrag)
                    m_resized.insert(logical);
                else
                    emit columnWidthChanged(logical + 1, newSize);
            });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (!m_quiet)
            emit columnOrderChanged();
    });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Confirming first means listeners hear about the old cell's edit before selectionChanged
        // names the new cell.
        if (editing())
            endEdit(); // leaving the cell keeps what was typed
        if (row >= 0 && col >= 0)
            emit selectionChanged(row + 1, col + 1);
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        emit cellDoubleClicked(row + 1, col + 1);
        if (m_editable)
            requestEdit(row + 1, col + 1);
    });
}

Grid::~Grid() = default;

// Callers use the result as an index without a further check, so a bad column must end in the
// error. columnIndex gives 0 for an unknown key.
int Grid::at(Col c) const
{
    if (c.byKey) {
        const int i = columnIndex(c.key);
        if (i == 0)
            ym::raise(errSubscript, QStringLiteral("Нет столбца: ") + c.key);
        return i - 1;
    }
    checkCol(c.index);
    return c.index - 1;
}

void Grid::checkCol(int index) const
{
    if (index < 1 || index > m_cols.size())
        ym::raise(errSubscript);
}

int Grid::rowAt(int row) const
{
    if (row < 1 || row > m_table->rowCount())
        ym::raise(errSubscript);
    return row - 1;
}

// Creates the cell's item on first need, with the column's alignment, and hands it to the table.
// The reading methods call m_table->item instead and treat null as an empty cell, so reading fills
// nothing in.
QTableWidgetItem* Grid::item(int row, int col) const
{
    QTableWidgetItem* it = m_table->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setTextAlignment(alignmentFromCode(m_cols[col].alignment));
        m_table->setItem(row, col, it);
    }
    return it;
}

void Grid::display(QTableWidgetItem* it, int col, const QVariant& value) const
{
    const QString& format = m_cols[col].format;
    // The format applies to number types alone; a string in the same column is shown as it is,
    // even if it looks like a number.
    if (!format.isEmpty() && isNumberType(value))
        it->setText(formatNumber(value.toDouble(), format));
    else
        it->setText(value.isValid() ? cstr(value) : QString());
}

// Leaves the header text alone. addColumn calls this before setting the text, so each column has a
// header item and columnHeader can use it without a null check.
void Grid::applyHeader(int col)
{
    auto* h = m_table->horizontalHeaderItem(col);
    if (!h) {
        h = new QTableWidgetItem;
        m_table->setHorizontalHeaderItem(col, h);
    }
    const Column& c = m_cols[col];
    h->setTextAlignment(alignmentFromCode(c.alignment));
    h->setIcon(c.icon >= 0 && m_images ? m_images(c.icon) : QIcon());
}

int Grid::addColumn(const QString& key, const QString& header, int alignment, int iconIndex, int width,
                    bool visible, bool fixedWidth, const QString& keyBefore, bool inRowSelect,
                    const QString& format)
{
    // Keys must be unique, but many columns may have an empty one.
    if (!key.isEmpty() && columnIndex(key) != 0)
        ym::raise(457, QStringLiteral("Этот ключ уже связан с элементом коллекции"));
    const int pos = keyBefore.isEmpty() ? int(m_cols.size()) : at(keyBefore);
    Quiet q(m_quiet);
    Column c;
    c.key = key;
    c.alignment = alignment;
    c.icon = iconIndex;
    c.width = width;
    c.fixed = fixedWidth;
    c.inRowSelect = inRowSelect;
    c.format = format;
    m_cols.insert(pos, c);
    m_table->insertColumn(pos);
    applyHeader(pos);
    m_table->horizontalHeaderItem(pos)->setText(header);
    auto* hv = m_table->horizontalHeader();
    hv->setSectionResizeMode(pos, fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
    hv->resizeSection(pos, width);
    hv->setSectionHidden(pos, !visible);
    // m_sortColumn counts from 1 and pos from 0: with sorting on column 3, inserting at pos 2
    // moves it to 4, while pos 3 leaves it at 3.
    if (m_sortColumn > pos)
        ++m_sortColumn;
    return pos + 1;
}

int Grid::columns() const
{
    return int(m_cols.size());
}

int Grid::columnIndex(const QString& key) const
{
    return indexOfKey(m_cols, key);
}

QString Grid::columnKey(Col c) const { return m_cols[at(c)].key; }

QString Grid::columnHeader(Col c) const { return m_table->horizontalHeaderItem(at(c))->text(); }

void Grid::setColumnHeader(Col c, const QString& text) { m_table->horizontalHeaderItem(at(c))->setText(text); }

int Grid::columnWidth(Col c) const { return m_cols[at(c)].width; }

void Grid::setColumnWidth(Col c, int width)
{
    const int i = at(c);
    Quiet q(m_quiet);
    // The resize handler ignores changes made under Quiet, so the width is stored here. For a
    // hidden column that is all that happens; setColumnVisible applies it later.
    m_cols[i].width = width;
    if (!m_table->horizontalHeader()->isSectionHidden(i))
        m_table->horizontalHeader()->resizeSection(i, width);
}

bool Grid::columnVisible(Col c) const { return !m_table->horizontalHeader()->isSectionHidden(at(c)); }

void Grid::setColumnVisible(Col c, bool visible)
{
    const int i = at(c);
    Quiet q(m_quiet);
    auto* hv = m_table->horizontalHeader();
    hv->setSectionHidden(i, !visible);
    if (visible)
        hv->resizeSection(i, m_cols[i].width);
}

bool Grid::columnFixedWidth(Col c) const { return m_cols[at(c)].fixed; }

void Grid::setColumnFixedWidth(Col c, bool fixed)
{
    const int i = at(c);
    m_cols[i].fixed = fixed;
    m_table->horizontalHeader()->setSectionResizeMode(i, fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
}

int Grid::columnAlignment(Col c) const { return m_cols[at(c)].alignment; }

void Grid::setColumnAlignment(Col c, int code)
{
    const int i = at(c);
    m_cols[i].alignment = code;
    applyHeader(i);
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (auto* it = m_table->item(r, i))
            it->setTextAlignment(alignmentFromCode(code));
}

int Grid::columnIcon(Col c) const { return m_cols[at(c)].icon; }

void Grid::setColumnIcon(Col c, int iconIndex)
{
    const int i = at(c);
    m_cols[i].icon = iconIndex;
    applyHeader(i);
}

QString Grid::columnFormat(Col c) const { return m_cols[at(c)].format; }

void Grid::setColumnFormat(Col c, const QString& format)
{
    const int i = at(c);
    m_cols[i].format = format;
    // The text is remade from the raw value, so changing formats back and forth loses no digits.
    // Missing items need nothing.
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (auto* it = m_table->item(r, i))
            display(it, i, it->data(Qt::UserRole));
}

QString Grid::columnTag(Col c) const { return m_cols[at(c)].tag; }

void Grid::setColumnTag(Col c, const QString& tag) { m_cols[at(c)].tag = tag; }

int Grid::columnOrder(Col c) const { return m_table->horizontalHeader()->visualIndex(at(c)) + 1; }

// Changes where the column is shown, not its number: after column 1 moves to position 3, it is
// still column 1 to the other methods, and columnOrder gives 3.
void Grid::setColumnOrder(Col c, int position)
{
    const int i = at(c);
    checkCol(position);
    Quiet q(m_quiet);
    auto* hv = m_table->horizontalHeader();
    hv->moveSection(hv->visualIndex(i), position - 1);
}

bool Grid::columnsMovable() const { return m_table->horizontalHeader()->sectionsMovable(); }

void Grid::setColumnsMovable(bool movable) { m_table->horizontalHeader()->setSectionsMovable(movable); }

int Grid::rows() const { return m_table->rowCount(); }

void Grid::setRows(int count)
{
    if (count < 0)
        ym::raise(errSubscript);
    // Must precede the cut: removing the current row moves the current cell, and that handler
    // would confirm the edit instead of dropping it. An edit in row 5 survives setRows(5) but not
    // setRows(4).
    if (editing() && m_editRow > count)
        cancelEdit();
    m_table->setRowCount(count);
}

int Grid::addRow()
{
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    return r + 1;
}

void Grid::removeRow(int row)
{
    const int r = rowAt(row);
    // Any edit is dropped, whatever its row, since removing a row above it would leave m_editRow
    // naming a different one.
    if (editing())
        cancelEdit();
    m_table->removeRow(r);
}

void Grid::clear(bool columnsToo)
{
    cancelEdit();
    m_table->setRowCount(0);
    if (columnsToo) {
        Quiet q(m_quiet);
        m_table->setColumnCount(0);
        m_cols.clear();
        m_sortColumn = 0;
    }
}

QVariant Grid::cellValue(int row, Col c) const
{
    const int r = rowAt(row), i = at(c);
    auto* it = m_table->item(r, i);
    // A cell that was never set gives an invalid QVariant here and an empty string from cellText.
    return it ? it->data(Qt::UserRole) : QVariant();
}

QString Grid::cellText(int row, Col c) const
{
    const int r = rowAt(row), i = at(c);
    auto* it = m_table->item(r, i);
    return it ? it->text() : QString();
}

void Grid::setCell(int row, Col c, const QVariant& value)
{
    const int r = rowAt(row), i = at(c);
    auto* it = item(r, i);
    it->setData(Qt::UserRole, value);
    display(it, i, value);
}

bool Grid::cellBold(int row, Col c) const
{
    const int r = rowAt(row), i = at(c);
    auto* it = m_table->item(r, i);
    return it && it->font().bold();
}

void Grid::setCellBold(int row, Col c, bool bold)
{
    const int r = rowAt(row), i = at(c);
    auto* it = item(r, i);
    QFont f = it->font();
    f.setBold(bold);
    it->setFont(f);
}

QRect Grid::cellRect(int row, Col c) const
{
    const int r = rowAt(row), i = at(c);
    const QRect v = m_table->visualRect(m_table->model()->index(r, i));
    // visualRect is relative to the viewport, which lies below the header; mapTo turns it into the
    // grid's own coordinates.
    return QRect(m_table->viewport()->mapTo(this, v.topLeft()), v.size());
}

bool Grid::isGroupRow(int row) const
{
    // Called for its range check: a bad row raises an error, and a valid one is reported as no
    // group row.
    rowAt(row);
    return false;
}

void Grid::setRowMode(bool rowMode)
{
    m_table->setSelectionBehavior(rowMode ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool Grid::rowMode() const { return m_table->selectionBehavior() == QAbstractItemView::SelectRows; }

int Grid::selectedRow() const
{
    const QModelIndex cur = m_table->currentIndex();
    // The current cell can remain after its selection is cleared, so both are tested. 0 means no
    // selection, the same value that clears it in setSelected.
    return cur.isValid() && m_table->selectionModel()->isSelected(cur) ? cur.row() + 1 : 0;
}

int Grid::selectedCol() const
{
    const QModelIndex cur = m_table->currentIndex();
    return cur.isValid() && m_table->selectionModel()->isSelected(cur) ? cur.column() + 1 : 0;
}

void Grid::setSelected(int row, Col c)
{
    if (row == 0) {
        m_table->clearSelection();
        m_table->setCurrentIndex(QModelIndex());
        return;
    }
    const int r = rowAt(row), i = at(c);
    m_table->setCurrentCell(r, i, QItemSelectionModel::ClearAndSelect);
}

// Counts cells, so in row mode a single row of several columns gives more than 1.
int Grid::selectionCount() const { return int(m_table->selectionModel()->selectedIndexes().size()); }

bool Grid::editable() const { return m_editable; }

void Grid::setEditable(bool editable)
{
    if (!editable)
        cancelEdit();
    m_editable = editable;
}

bool Grid::startEdit(int row, Col c)
{
    const int r = rowAt(row), i = at(c);
    requestEdit(r + 1, i + 1);
    // A listener may have refused the edit, so the answer comes from the state afterwards.
    return editing() && m_editRow == r + 1 && m_editCol == i + 1;
}

void Grid::requestEdit(int row, int col)
{
    if (editing())
        endEdit();
    bool cancel = false;
    // The listener refuses by setting cancel before the emit returns, which needs a direct
    // connection. With no listener the edit begins. The cell is recorded only once accepted.
    emit editRequested(row, col, &cancel);
    if (!cancel) {
        m_editRow = row;
        m_editCol = col;
    }
}

void Grid::endEdit()
{
    if (!editing())
        return;
    const int r = m_editRow, c = m_editCol;
    // The edit is still open during this signal, so listeners can ask about it; the cell is
    // cleared before editEnded.
    emit editConfirmed(r, c);
    m_editRow = m_editCol = 0;
    emit editEnded();
}

// Drops the edit without editConfirmed, so listeners get editEnded alone.
void Grid::cancelEdit()
{
    if (!editing())
        return;
    m_editRow = m_editCol = 0;
    emit editEnded();
}

void Grid::setSortColumn(int column)
{
    if (column != 0)
        checkCol(column);
    m_sortColumn = column;
}

void Grid::sort()
{
    if (m_sortColumn == 0 || m_table->rowCount() < 2)
        return;
    if (editing())
        cancelEdit();
    const int col = m_sortColumn - 1;
    const int nRows = m_table->rowCount(), nCols = m_table->columnCount();
    // Whole items are moved, so text, font and raw value travel together. All are detached first,
    // because setItem deletes an item it replaces; until put back they belong to no table. Row r
    // then receives old row order[r], and cells that had no item stay without one.
    QVector<QVector<QTableWidgetItem*>> taken(nRows, QVector<QTableWidgetItem*>(nCols, nullptr));
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c)
            taken[r][c] = m_table->takeItem(r, c);
    const QVector<int> order = sortedOrder(
        nRows, [&](int r) { return taken[r][col] ? taken[r][col]->data(Qt::UserRole) : QVariant(); }, m_sortType,
        m_sortOrder);
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c)
            if (taken[order[r]][c])
                m_table->setItem(r, c, taken[order[r]][c]);
}

void Grid::setRedraw(bool on)
{
    m_redraw = on;
    m_table->setUpdatesEnabled(on);
    if (on)
        m_table->viewport()->update();
}

void Grid::setImageSource(ImageSource source)
{
    m_images = std::move(source);
    // Icons already set on columns are looked up again in the new source.
    for (int i = 0; i < m_cols.size(); ++i)
        applyHeader(i);
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    if (handOn(m_table, watched, event))
        return true;
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const QModelIndex cur = m_table->currentIndex();
        // Printable text without Ctrl or Alt starts an edit, as F2 does: "5" does, Ctrl+C does
        // not.
        const bool typed = !e->text().isEmpty() && e->text().at(0).isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (m_editable && cur.isValid() && !editing() && (e->key() == Qt::Key_F2 || typed)) {
            requestEdit(cur.row() + 1, cur.column() + 1);
            return true; // the key that starts an edit is not typed anywhere
        }
    } else if (watched == m_table->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_headerDrag = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerDrag = false;
            // The set is emptied before listeners run. Dragging column 2 from 80 to 120 gives one
            // columnWidthChanged(2, 120); a click that resizes nothing gives none.
            const QSet<int> resized = std::exchange(m_resized, {});
            for (int c : resized)
                if (c < m_cols.size())
                    emit columnWidthChanged(c + 1, m_cols[c].width);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ym::ui
