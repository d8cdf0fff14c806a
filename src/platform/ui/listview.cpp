/*
 * Shows keyed rows in columns through a QTreeWidget used as a flat list, translating between the
 * positions from 1 of its callers and the positions from 0 of Qt. The view owns the row items;
 * m_byKey points into them for lookup by key, and m_cols holds what the view does not keep about a
 * column. Rows take their alignment from the columns present when they are added, so columns are
 * set up first. Sorting takes the same items out and puts them back, so the pointers in m_byKey
 * stay valid. User input comes in through the event filter and the click signal.
 */
#include "platform/ui/listview.h"

#include "platform/ui/grid.h" // alignmentFromCode, sortedOrder
#include "platform/values/values.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ym::ui {

namespace {
// The row's key is kept under this role in column 0 of its item, apart from the text shown there.
constexpr int KeyRole = Qt::UserRole;
constexpr int errNotUnique = 35602;
constexpr int errInvalidValue = 380;
} // namespace

ListView::ListView(QWidget* parent) : ViewAdapter(parent), m_view(new QTreeWidget(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    setFocusProxy(m_view);

    // A new QTreeWidget has one column of its own; dropping it makes the view's column count match
    // the empty m_cols.
    m_view->setColumnCount(0);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    // A stretched last column would fill the spare room and not keep the width it was given.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionsMovable(false);
    m_view->header()->setMinimumSectionSize(1);

    // Keys arrive at the view and mouse events at its viewport, so both are watched.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) {
        emit itemClick(m_view->indexOfTopLevelItem(it) + 1);
    });
}

ListView::~ListView() = default;

void ListView::checkCol(int col) const
{
    if (col < 1 || col > m_cols.size())
        ym::raise(errSubscript);
}

QTreeWidgetItem* ListView::itemAt(int row) const
{
    if (row < 1 || row > m_view->topLevelItemCount())
        ym::raise(errSubscript);
    return m_view->topLevelItem(row - 1);
}

int ListView::addColumn(const QString& key, const QString& header, int width, int alignment)
{
    // Both checks come before the first change, so a refused column leaves m_cols and the header
    // as they were.
    if (!key.isEmpty() && columnIndex(key) != 0)
        ym::raise(errNotUnique, QStringLiteral("Ключ уже есть в коллекции"));
    if (width < 0)
        ym::raise(errInvalidValue, QStringLiteral("Недопустимое значение свойства"));
    m_cols.append(Column{key, width, alignment});
    const int col = int(m_cols.size());
    m_view->setColumnCount(col);
    QTreeWidgetItem* h = m_view->headerItem();
    h->setText(col - 1, header);
    h->setTextAlignment(col - 1, alignmentFromCode(alignment));
    applyWidth(col);
    return col;
}

int ListView::columns() const { return int(m_cols.size()); }

int ListView::columnIndex(const QString& key) const
{
    return indexOfKey(m_cols, key);
}

QString ListView::columnKey(int col) const
{
    checkCol(col);
    return m_cols[col - 1].key;
}

QString ListView::columnHeader(int col) const
{
    checkCol(col);
    return m_view->headerItem()->text(col - 1);
}

void ListView::setColumnHeader(int col, const QString& text)
{
    checkCol(col);
    m_view->headerItem()->setText(col - 1, text);
}

int ListView::columnWidth(int col) const
{
    checkCol(col);
    // A width of 0 is stored as a hidden column, so hidden reads back as 0; the width in m_cols is
    // only the last one set by code.
    const int i = col - 1;
    // The user may have dragged a shown column to another width.
    return m_view->isColumnHidden(i) ? 0 : m_view->header()->sectionSize(i);
}

void ListView::setColumnWidth(int col, int width)
{
    checkCol(col);
    if (width < 0)
        ym::raise(errInvalidValue, QStringLiteral("Недопустимое значение свойства"));
    m_cols[col - 1].width = width;
    applyWidth(col);
}

void ListView::applyWidth(int col)
{
    const int i = col - 1, width = m_cols[i].width;
    m_view->setColumnHidden(i, width == 0); // a column of no width is not seen
    if (width > 0)
        m_view->header()->resizeSection(i, width);
}

int ListView::columnAlignment(int col) const
{
    checkCol(col);
    return m_cols[col - 1].alignment;
}

int ListView::addRow(const QString& key, const QString& text)
{
    // Checked before the item is made, so a refused row leaves nothing to free. Rows without a key
    // skip both the check and the hash, so there may be many of them.
    if (!key.isEmpty() && m_byKey.contains(key))
        ym::raise(errNotUnique, QStringLiteral("Ключ уже есть в коллекции"));
    auto* it = new QTreeWidgetItem;
    it->setData(0, KeyRole, key);
    it->setText(0, text);
    for (int i = 0; i < m_cols.size(); ++i)
        it->setTextAlignment(i, alignmentFromCode(m_cols[i].alignment));
    m_view->addTopLevelItem(it);
    if (!key.isEmpty())
        m_byKey.insert(key, it);
    return m_view->topLevelItemCount();
}

void ListView::clear()
{
    // This deletes the items that m_byKey points to, so the hash has to be emptied along with it.
    m_view->clear();
    m_byKey.clear();
}

int ListView::rows() const { return m_view->topLevelItemCount(); }

int ListView::row(const QString& key) const
{
    // The position is asked of the view each time, since sorting moves rows. An empty key is never
    // in the hash and gives 0.
    QTreeWidgetItem* it = m_byKey.value(key, nullptr);
    return it ? m_view->indexOfTopLevelItem(it) + 1 : 0;
}

QString ListView::rowKey(int row) const { return itemAt(row)->data(0, KeyRole).toString(); }

QString ListView::text(int row, int col) const
{
    QTreeWidgetItem* it = itemAt(row);
    checkCol(col);
    return it->text(col - 1);
}

void ListView::setText(int row, int col, const QString& text)
{
    QTreeWidgetItem* it = itemAt(row);
    checkCol(col);
    it->setText(col - 1, text);
}

void ListView::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ListView::multiSelect() const { return m_view->selectionMode() == QAbstractItemView::ExtendedSelection; }

bool ListView::selected(int row) const { return itemAt(row)->isSelected(); }

void ListView::setSelected(int row, bool on)
{
    QTreeWidgetItem* it = itemAt(row);
    if (!on) {
        // The row stays current after this; selectedRow then gives 0 because it also asks whether
        // the current row is selected.
        it->setSelected(false);
        return;
    }
    // Makes the row current as well, which selectedRow depends on. With many allowed, the row
    // joins those already selected; otherwise it replaces them.
    m_view->setCurrentItem(it, 0,
                           multiSelect() ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                                         : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ListView::selectedRow() const
{
    QTreeWidgetItem* cur = m_view->currentItem();
    return cur && cur->isSelected() ? m_view->indexOfTopLevelItem(cur) + 1 : 0;
}

int ListView::selectedCount() const { return int(m_view->selectedItems().size()); }

void ListView::setSortColumn(int col)
{
    // Columns are only ever appended, so an index accepted here still fits when sort uses it
    // later.
    if (col != 0)
        checkCol(col);
    m_sortColumn = col;
}

void ListView::sort()
{
    const int n = m_view->topLevelItemCount();
    if (m_sortColumn == 0 || n < 2)
        return;
    const int col = m_sortColumn - 1;
    QVector<QTreeWidgetItem*> items(n);
    QVector<bool> wasSelected(n);
    QTreeWidgetItem* current = m_view->currentItem();
    // The flags are read while the items are still in the view; an item outside a view has no
    // selected state.
    for (int i = 0; i < n; ++i) {
        items[i] = m_view->topLevelItem(i);
        wasSelected[i] = items[i]->isSelected();
    }
    // Each entry of order is the old position of the row that goes there: texts "b", "A", "a"
    // ascending give 1, 2, 0, with "A" before "a" because they compare equal and keep their order.
    const QVector<int> order = sortedOrder(
        n, [&](int i) { return QVariant(items[i]->text(col)); }, SortType::TextNoCase, m_sortOrder);

    // Taking the rows out drops the selection; the list ends with the one it had.
    const QSignalBlocker quiet(m_view);
    // Taking an item out does not delete it; the items array holds them all until they are added
    // again.
    while (m_view->topLevelItemCount() > 0)
        m_view->takeTopLevelItem(0);
    for (int i : order)
        m_view->addTopLevelItem(items[i]);
    // NoUpdate moves the current row without selecting it, so a current row that was not selected
    // stays so.
    if (current)
        m_view->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    // Runs after the rows are back, since selecting an item works only inside a view.
    for (int i = 0; i < n; ++i)
        items[i]->setSelected(wasSelected[i]);
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    // The base class sees the event first; when it takes it, neither the double-click signal nor
    // the view gets it.
    if (handOn(m_view, watched, event))
        return true;
    // Sent for a double-click anywhere in the viewport, also below the last row, so it carries no
    // row. The event still goes on to the view.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    return QWidget::eventFilter(watched, event);
}

} // namespace ym::ui
