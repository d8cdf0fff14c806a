#pragma once
// The data grid of the program's windows, over QTableWidget: columns with keys, header texts,
// widths, display order and hidden or fixed-width flags; cells with values shown in the
// column's number format; a one-key sort; redraw suspension; a free text tag; and in-place
// editing through an editor widget that the window lays over the cell itself.
// Rows and columns are counted from 1; a row or column outside the grid fails with 9.
#include "platform/ui/viewadapter.h"

#include <QIcon>
#include <QKeyEvent>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWidget>
#include <functional>

class QTableWidget;
class QTableWidgetItem;

namespace ym::ui {

// Pictures by number for headers and tree nodes; -1 names none.
using ImageSource = std::function<QIcon(int)>;

// How the sort compares two cells. Mixed: numbers by value before texts, texts without case.
enum class SortType { Numeric, Text, TextNoCase, Mixed };

// The order (indexes from 0) that sorts the n values value(0)..value(n-1) by type and order,
// equal values keeping their order.
QVector<int> sortedOrder(int n, const std::function<QVariant(int)>& value, SortType type, Qt::SortOrder order);

// The position (from 1) of the first of items whose key is key; 0 for an empty key or none.
template <class Items>
int indexOfKey(const Items& items, const QString& key)
{
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < int(items.size()); ++i)
        if (items[i].key == key)
            return i + 1;
    return 0;
}

// Alignment codes of the stored layouts: horizontal 0 left, 1 centre, 2 right; 4 adds
// vertical centring, 8 bottom.
Qt::Alignment alignmentFromCode(int code);

// The window that holds w: the nearest ancestor that is a top-level window or the widget of a
// child window of the frame (w itself when it is one); nullptr for no widget.
QWidget* holdingForm(const QWidget* w);

class Grid : public ViewAdapter {
    Q_OBJECT
public:
    // A column by its index (from 1) or its key.
    struct Col {
        Col(int i) : index(i) {}
        Col(const QString& k) : key(k), byKey(true) {}
        Col(const char* k) : key(QString::fromUtf8(k)), byKey(true) {}
        int index = 0;
        QString key;
        bool byKey = false;
    };

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // --- Columns ---
    // Adds a column before the column keyBefore (appends when it is empty) and returns its
    // index. width in pixels. A key may be empty; a key already taken fails with 457.
    // inRowSelect: whether the column takes part in row selection (shown like the others).
    int addColumn(const QString& key, const QString& header = {}, int alignment = 0,
                  int iconIndex = -1, int width = 100, bool visible = true, bool fixedWidth = false,
                  const QString& keyBefore = {}, bool inRowSelect = true, const QString& format = {});
    int columns() const;
    // The index of the column with key; 0 when none has it.
    int columnIndex(const QString& key) const;
    QString columnKey(Col c) const;
    QString columnHeader(Col c) const;
    void setColumnHeader(Col c, const QString& text);
    int columnWidth(Col c) const; // the width set or dragged, also while hidden
    void setColumnWidth(Col c, int width);
    bool columnVisible(Col c) const;
    void setColumnVisible(Col c, bool visible);
    bool columnFixedWidth(Col c) const;
    void setColumnFixedWidth(Col c, bool fixed);
    int columnAlignment(Col c) const;
    void setColumnAlignment(Col c, int code);
    int columnIcon(Col c) const;
    void setColumnIcon(Col c, int iconIndex);
    // The number format of the column's numeric values ("0.000"); empty shows them as they are.
    QString columnFormat(Col c) const;
    void setColumnFormat(Col c, const QString& format);
    // A free text of the column.
    QString columnTag(Col c) const;
    void setColumnTag(Col c, const QString& tag);
    // Display position from 1. Setting one moves the column there; the others shift.
    int columnOrder(Col c) const;
    void setColumnOrder(Col c, int position);
    // Whether the user may drag columns to other positions.
    bool columnsMovable() const;
    void setColumnsMovable(bool movable);

    // --- Rows and cells ---
    int rows() const;
    void setRows(int count);
    // Appends an empty row and returns its index.
    int addRow();
    void removeRow(int row);
    // Removes every row, and with columnsToo every column as well. Ends an edit (cancelled).
    void clear(bool columnsToo = false);
    // The value as set: numbers are shown in the column's format, texts as they are.
    QVariant cellValue(int row, Col c) const;
    QString cellText(int row, Col c) const; // as shown
    void setCell(int row, Col c, const QVariant& value);
    bool cellBold(int row, Col c) const;
    void setCellBold(int row, Col c, bool bold);
    // The cell's rectangle in this widget's coordinates (where an editor is laid).
    QRect cellRect(int row, Col c) const;
    // Rows are never grouped in this grid.
    bool isGroupRow(int row) const;

    // --- Selection ---
    // Whole rows are selected instead of single cells.
    void setRowMode(bool rowMode);
    bool rowMode() const;
    int selectedRow() const; // 0 when none
    int selectedCol() const; // 0 when none
    // Selects one cell; row 0 clears the selection.
    void setSelected(int row, Col c = 1);
    int selectionCount() const; // selected cells

    // --- In-place editing ---
    // While editable, a double-click, F2 or a typed character on a cell asks to edit it
    // (editRequested); the window then lays its editor over cellRect.
    bool editable() const;
    void setEditable(bool editable);
    bool editing() const { return m_editRow > 0; }
    int editRow() const { return m_editRow; }
    int editCol() const { return m_editCol; }
    // Asks to edit a cell as the user would; false when the request was refused.
    bool startEdit(int row, Col c);
    // Confirms the edit (editConfirmed, then editEnded); nothing when not editing.
    void endEdit();
    // Ends the edit without confirming it (editEnded only).
    void cancelEdit();

    // --- Sorting: one key ---
    // The sort column (0: none); one outside the grid fails with 9 and is not taken.
    int sortColumn() const { return m_sortColumn; }
    void setSortColumn(int column);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order) { m_sortOrder = order; }
    SortType sortType() const { return m_sortType; }
    void setSortType(SortType type) { m_sortType = type; }
    // Sorts the rows by the sort key, keeping the order of equal rows; nothing without a column.
    void sort();

    // --- The rest ---
    // Off: the grid stops repainting until it is switched on again.
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    void setImageSource(ImageSource source);
    // The QTableWidget underneath (tests drive it as the user would).
    QTableWidget* table() const { return m_table; }

signals:
    // The user (or startEdit) asks to edit a cell; set *cancel to refuse.
    void editRequested(int row, int col, bool* cancel);
    void editConfirmed(int row, int col);
    void editEnded();
    void selectionChanged(int row, int col);
    // The user changed a column's width (once at the end of a drag).
    void columnWidthChanged(int col, int width);
    // The user moved a column.
    void columnOrderChanged();
    void cellDoubleClicked(int row, int col);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Column {
        QString key;
        int alignment = 0;
        int icon = -1;
        int width = 100;
        bool fixed = false;
        bool inRowSelect = true;
        QString format;
        QString tag;
    };
    int at(Col c) const;      // 0-based index, 9 when missing
    void checkCol(int index) const; // 9 outside 1..columns
    int rowAt(int row) const; // 0-based index, 9 when missing
    QTableWidgetItem* item(int row, int col) const; // made on first use
    void display(QTableWidgetItem* it, int col, const QVariant& value) const;
    void applyHeader(int col);
    void requestEdit(int row, int col);

    QTableWidget* m_table;
    QVector<Column> m_cols;
    ImageSource m_images;
    QString m_tag;
    int m_quiet = 0; // programmatic header changes raise no user events
    bool m_headerDrag = false;
    QSet<int> m_resized; // columns resized during a header drag
    bool m_redraw = true;
    int m_editRow = 0, m_editCol = 0;
    bool m_editable = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    SortType m_sortType = SortType::Mixed;
};

} // namespace ym::ui
