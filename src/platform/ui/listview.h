#pragma once
// A list of rows in columns (report view), over QTreeWidget: columns with keys, header texts,
// widths and alignment; rows with unique keys, a text per column and selected flags, one or
// many selected; a one-key sort by text. Rows and columns are counted from 1, rows in the order
// shown; a row or column outside the list fails with 9.
#include "platform/ui/viewadapter.h"

#include <QHash>
#include <QString>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

namespace ym::ui {

class ListView : public ViewAdapter {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // --- Columns ---
    // Appends a column and returns its index. width in pixels; 0 hides the column, a negative
    // width fails with 380. alignment: the grid's codes (0 left, 1 centre, 2 right). A key may be
    // empty; a key already taken fails with 35602.
    int addColumn(const QString& key, const QString& header, int width = 100, int alignment = 0);
    int columns() const;
    // The index of the column with key; 0 when none has it.
    int columnIndex(const QString& key) const;
    QString columnKey(int col) const;
    QString columnHeader(int col) const;
    void setColumnHeader(int col, const QString& text);
    int columnWidth(int col) const;
    void setColumnWidth(int col, int width);
    int columnAlignment(int col) const;

    // --- Rows ---
    // Appends a row with the text of column 1 and returns its index. A key may be empty; a key
    // already in the list fails with 35602 and adds nothing.
    int addRow(const QString& key, const QString& text);
    // Removes every row (the columns stay).
    void clear();
    int rows() const;
    // The row with key; 0 when none has it.
    int row(const QString& key) const;
    QString rowKey(int row) const;
    // Column 1 is the row's own text, the others its sub-items.
    QString text(int row, int col = 1) const;
    void setText(int row, int col, const QString& text);

    // --- Selection ---
    // Many rows may be selected (Ctrl and Shift with the mouse or the keys).
    void setMultiSelect(bool on);
    bool multiSelect() const;
    bool selected(int row) const;
    // Selects or deselects one row; with a single selection selecting a row deselects the other.
    void setSelected(int row, bool on);
    // The current row when it is selected; 0 otherwise.
    int selectedRow() const;
    int selectedCount() const;

    // --- Sorting: one key, by text without regard to case ---
    // The sort column (0: none); one outside the list fails with 9 and is not taken.
    int sortColumn() const { return m_sortColumn; }
    void setSortColumn(int col);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order) { m_sortOrder = order; }
    // Sorts the rows by the sort column, keeping the order of equal rows and the selection;
    // nothing without a column.
    void sort();

    QTreeWidget* widget() const { return m_view; }

signals:
    // The user clicked a row (the one now current).
    void itemClick(int row);
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Column {
        QString key;
        int width = 100;
        int alignment = 0;
    };
    void checkCol(int col) const;                 // 9 outside 1..columns
    QTreeWidgetItem* itemAt(int row) const;       // 9 outside 1..rows
    void applyWidth(int col);

    QTreeWidget* m_view;
    QVector<Column> m_cols;
    QHash<QString, QTreeWidgetItem*> m_byKey;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace ym::ui
