#pragma once
// List entries, lists, menu sections and the 1-based arrays of them. Every object is shared by
// reference (std::shared_ptr) and made empty the first time it is used.
#include "model/prods.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace ym {
// Fails with 9 ("Subscript out of range") unless lower <= index <= upper.
void checkSubscript(qint64 index, qint64 lower, qint64 upper);
}

// A list entry owning one record.
class clsBludo {
public:
    // The entry's record, made on the first call; the same record afterwards. A reference, as
    // passes over a composition read every line's record.
    const std::shared_ptr<::clsProds>& clsProds();

private:
    std::shared_ptr<::clsProds> m_prods;
};

// An ordered list of entries, positions 1 to Count.
class colBludo {
public:
    // Appends a new entry and returns it; no caller gives a key, and a key has no effect.
    std::shared_ptr<clsBludo> Add(const QString& sKey = QString());
    // The entry at a position 1..Count, as a reference like clsProds; 9 otherwise.
    const std::shared_ptr<clsBludo>& Item(const QVariant& vntIndexKey) const;
    const std::shared_ptr<clsBludo>& Item(int index) const;
    qint32 Count() const { return static_cast<qint32>(m_items.size()); }
    // Removes the entry at a position 1..Count; later entries move down. 9 otherwise.
    void Remove(const QVariant& vntIndexKey);
    void Remove(int index);

private:
    std::vector<std::shared_ptr<clsBludo>> m_items;
};

// One menu section owning its dish list.
class colRation {
public:
    // The section's dish list, made on the first call; the same list afterwards.
    std::shared_ptr<::colBludo> colBludo();

private:
    std::shared_ptr<::colBludo> m_list;
};

// A 1-based array whose elements are made empty on first use (read or write).
template <class T>
class VbArray {
public:
    VbArray() = default;
    explicit VbArray(int upper) { ReDim(upper); }

    // ReDim a(1 To upper): every element starts again, made on first use.
    void ReDim(int upper)
    {
        m_items.assign(static_cast<size_t>(upper < 0 ? 0 : upper), nullptr);
    }
    // ReDim Preserve: existing objects kept, new elements made on first use.
    void ReDimPreserve(int upper) { m_items.resize(static_cast<size_t>(upper < 0 ? 0 : upper)); }
    int UBound() const { return static_cast<int>(m_items.size()); }
    static constexpr int LBound() { return 1; }

    // The element itself (shared), made on first use; 9 outside 1..UBound.
    std::shared_ptr<T> at(int index)
    {
        ym::checkSubscript(index, 1, UBound());
        auto& p = m_items[static_cast<size_t>(index - 1)];
        if (!p)
            p = std::make_shared<T>();
        return p;
    }
    T& operator()(int index) { return *at(index); }
    // Sets the element to an existing object (both then name the same object); 9 outside.
    void set(int index, std::shared_ptr<T> value)
    {
        ym::checkSubscript(index, 1, UBound());
        m_items[static_cast<size_t>(index - 1)] = value ? std::move(value) : std::make_shared<T>();
    }

private:
    std::vector<std::shared_ptr<T>> m_items;
};

// A 1-based two-dimensional table of texts (rows, columns). Preserving resizes change the
// number of columns only, as the old runtime allowed.
class TextTable {
public:
    void ReDim(int rows, int cols);
    void ReDimPreserve(int cols);
    // UBound(table, 1) rows, UBound(table, 2) columns.
    int UBound(int dimension) const { return dimension == 1 ? m_rows : m_cols; }
    // 9 outside the bounds.
    QString& operator()(int row, int col);
    const QString& operator()(int row, int col) const;

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<QString> m_cells; // column-major, as columns are what grow
};
