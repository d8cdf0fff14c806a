/*
 * Gives access by 1-based position to list entries and text cells, checking the position before
 * the vector is touched, and makes records and dish lists on first use.
 */
#include "model/lists.h"

#include "platform/values/values.h"

namespace ym {
void checkSubscript(qint64 index, qint64 lower, qint64 upper)
{
    if (index < lower || index > upper)
        raise(errSubscript);
}
} // namespace ym

const std::shared_ptr<clsProds>& clsBludo::clsProds()
{
    // Inside this class the plain name clsProds means the method, so the type needs the leading
    // ::.
    if (!m_prods)
        m_prods = std::make_shared<::clsProds>();
    return m_prods;
}

std::shared_ptr<clsBludo> colBludo::Add(const QString& /*sKey*/)
{
    m_items.push_back(std::make_shared<clsBludo>());
    return m_items.back();
}

const std::shared_ptr<clsBludo>& colBludo::Item(int index) const
{
    ym::checkSubscript(index, 1, Count());
    return m_items[static_cast<size_t>(index - 1)];
}

// The value is converted to a number, so even a text is taken as a position, not as a key.
const std::shared_ptr<clsBludo>& colBludo::Item(const QVariant& vntIndexKey) const
{
    return Item(ym::clng(vntIndexKey));
}

void colBludo::Remove(int index)
{
    ym::checkSubscript(index, 1, Count());
    m_items.erase(m_items.begin() + (index - 1));
}

void colBludo::Remove(const QVariant& vntIndexKey)
{
    Remove(ym::clng(vntIndexKey));
}

std::shared_ptr<colBludo> colRation::colBludo()
{
    if (!m_list)
        m_list = std::make_shared<::colBludo>();
    return m_list;
}

void TextTable::ReDim(int rows, int cols)
{
    m_rows = rows < 0 ? 0 : rows;
    m_cols = cols < 0 ? 0 : cols;
    // All former texts are dropped, even when the size stays the same.
    m_cells.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_cols), QString());
}

void TextTable::ReDimPreserve(int cols)
{
    m_cols = cols < 0 ? 0 : cols;
    // Columns lie one after another, so resizing at the end keeps the earlier ones in place: with
    // 2 rows, going from 2 to 3 columns adds cells 4 and 5 for column 3.
    m_cells.resize(static_cast<size_t>(m_rows) * static_cast<size_t>(m_cols));
}

QString& TextTable::operator()(int row, int col)
{
    ym::checkSubscript(row, 1, m_rows);
    ym::checkSubscript(col, 1, m_cols);
    // With 2 rows, row 1 of column 3 is cell (3 - 1) * 2 + 0 = 4.
    return m_cells[static_cast<size_t>(col - 1) * static_cast<size_t>(m_rows) +
                   static_cast<size_t>(row - 1)];
}

const QString& TextTable::operator()(int row, int col) const
{
    return const_cast<TextTable&>(*this)(row, col);
}
