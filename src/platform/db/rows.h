#pragma once
// The rows of one query copied out whole: the field names as the old engine gave them and the
// values typed as their columns declare (dates, Booleans, numbers). Read-only and moved, never
// copied; a recordset keeps its result in one, and Database::query gives one without touching
// any recordset.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace ym::db {

class Statement;

// What a declared column type holds; Any for expressions (no declared type).
enum class ColumnKind : quint8 { Any, Integer, Real, Boolean, Date, Text };

// Whether n bytes at a and b are equal: up to 32 by a few overlapping loads of words, cheaper
// than a call of memcmp for the names of fields.
inline bool sameBytes(const char* a, const char* b, size_t n)
{
    const auto word = [](const char* p) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const auto differ = [&](size_t at) { return word(a + at) ^ word(b + at); };
    if (n >= 8) {
        if (n <= 16)
            return (differ(0) | differ(n - 8)) == 0;
        if (n <= 32)
            return (differ(0) | differ(8) | differ(n - 16) | differ(n - 8)) == 0;
        return std::memcmp(a, b, n) == 0;
    }
    if (n >= 4) {
        quint32 x[4];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + n - 4, 4);
        std::memcpy(&x[2], b, 4);
        std::memcpy(&x[3], b + n - 4, 4);
        return ((x[0] ^ x[2]) | (x[1] ^ x[3])) == 0;
    }
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// Names as callers wrote them -> field. A program reads the fields of every row in the same
// order, so the search starts after the name found last: one comparison per read.
template <typename Key>
class SeenNames {
public:
    template <typename Name>
    int find(const Name& name) const
    {
        const size_t n = m_seen.size();
        for (size_t k = 0, i = m_next; k < n; ++k) {
            if (i == n)
                i = 0;
            const Entry& e = m_seen[i++];
            if (same(e.name, name)) {
                m_next = i;
                return e.field;
            }
        }
        return -1;
    }
    void add(const Key& name, int field) const { m_seen.push_back({name, field}); }

private:
    struct Entry {
        Key name;
        int field;
    };
    // Equal texts are equal UTF-16 units.
    static bool same(const QString& a, const QString& b)
    {
        return a.size() == b.size() && sameBytes(reinterpret_cast<const char*>(a.constData()),
                                                 reinterpret_cast<const char*>(b.constData()),
                                                 size_t(a.size()) * sizeof(QChar));
    }
    // Inline: a call of strcmp (or of strlen) for names of a few bytes costs more than the
    // comparison. The kept name has no zero byte, so a shorter b stops the loop at its end.
    static bool same(const QByteArray& a, const char* b)
    {
        if (!b)
            return false;
        const char* p = a.constData();
        const qsizetype n = a.size();
        for (qsizetype i = 0; i < n; ++i)
            if (p[i] != b[i])
                return false;
        return b[n] == 0;
    }
    mutable std::vector<Entry> m_seen;
    mutable size_t m_next = 0;
};

// The columns of one statement's result as the layer shows them, learnt once and shared by every
// result of the statement while SQLite does not prepare it anew (one thread uses a base).
struct Columns {
    QStringList names;              // as shown: ExprNNNN for an expression without a name
    std::vector<ColumnKind> kinds;  // what each holds
    QStringList tables;             // the table each comes from, empty for expressions
    QHash<QString, int> index;      // folded name -> field, the first of equal names
    SeenNames<QString> seen;        // names asked for
    SeenNames<QByteArray> seenUtf8;

    // What a recordset learnt: whether the result can be updated, and how its rows are found.
    enum Access { Unknown, ReadOnly, Keyed, RowidColumn } access = Unknown;
    QString schema, table;  // the single source table of an updatable result
    QStringList origins;    // the column each field writes, empty for none
    int key = -1;           // Keyed: the field that holds the rowid (INTEGER PRIMARY KEY)
    QString rowidSql;       // the text with the rowid after the fields, which tells all this

    // The fields of st's result (the first n columns); sql names the expressions without one.
    static std::shared_ptr<Columns> of(sqlite3_stmt* st, int n, const QString& sql);
    int fieldIndex(const QString& name) const;
    int fieldIndex(const char* name) const;

private:
    int lookUp(const QString& name) const;
};

// Memory of results kept for the next result of the thread: results read one after another
// reuse it instead of having it mapped anew. Blocks of a few kilobytes or more are kept.
void* takeSpare(size_t bytes);
void giveSpare(void* block, size_t bytes);

template <typename T>
struct Recycled {
    using value_type = T;
    Recycled() = default;
    template <typename U>
    Recycled(const Recycled<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(takeSpare(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { giveSpare(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Recycled<U>&) const noexcept
    {
        return true;
    }
};

using Rowids = std::vector<qint64, Recycled<qint64>>;

class Rows {
public:
    int count() const { return m_count; }
    int fieldCount() const { return m_columns ? int(m_columns->names.size()) : 0; }
    QStringList fieldNames() const { return m_columns ? m_columns->names : QStringList(); }
    QString fieldName(int i) const { return m_columns ? m_columns->names.value(i) : QString(); }
    // Index of a field by name without case (Cyrillic too), "table.field" too; -1 when missing.
    int fieldIndex(const QString& name) const { return m_columns ? m_columns->fieldIndex(name) : -1; }
    // A value of the 0-based row: 3021 for a row outside the result, 3265 for a missing field.
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& name) const;

private:
    friend class Database;
    friend class Recordset;
    // One held value as SQLite gave it; texts are kept as bytes and become QString when read.
    struct Cell {
        union {
            qint64 whole;
            double real;
            struct {
                quint32 offset; // in its block of bytes
                qint32 size;
            } bytes;
        };
        quint8 type;   // SQLite's storage class
        quint32 block; // the block of bytes of a text or blob
    };
    static constexpr quint8 kWhole = 1, kReal = 2, kText = 3; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT

    // Reads the result of st, stepped once already (more: it gave a row), with the fields that
    // columns describes. With rowids, the rowid of each row is read from column rowidColumn (one
    // after the fields) too.
    void read(Statement& st, bool more, std::shared_ptr<Columns> columns, int rowidColumn = -1,
              Rowids* rowids = nullptr);
    Q_ALWAYS_INLINE QVariant at(int row, int field) const { return valueAt(cell(row, field), field); }
    // Whole numbers, doubles and texts of their own columns, the most read, are made here;
    // inline in every read of a field, which would otherwise call it.
    Q_ALWAYS_INLINE QVariant valueAt(const Cell& c, int field) const
    {
        const ColumnKind k = m_columns->kinds[size_t(field)];
        if (c.type == kWhole && (k == ColumnKind::Integer || k == ColumnKind::Any))
            return QVariant(qlonglong(c.whole));
        if (c.type == kReal && (k == ColumnKind::Real || k == ColumnKind::Any))
            return QVariant(c.real);
        if (c.type == kText && k == ColumnKind::Text)
            return textValue(keptText(c), c.bytes.size, k);
        return valueOf(c, k);
    }
    QVariant valueOf(const Cell& c, ColumnKind kind) const;
    static QVariant textValue(const char* utf8, qsizetype size, ColumnKind kind);
    QVector<QVariant> rowAt(int row) const;
    Cell toCell(const QVariant& value);
    void setRow(int row, const QVector<QVariant>& values);
    void appendRow(const QVector<QVariant>& values);
    void removeRow(int row);
    ColumnKind kind(int field) const { return m_columns->kinds[size_t(field)]; }

    // Cells are held in a first block of 64 cells, then blocks of 4096, and bytes in blocks of
    // growing size: they stay in place as the result grows, so reading a result copies nothing
    // twice, and a small result takes little.
    static constexpr qsizetype kFirstCells = 64;
    static constexpr int kCellBits = 12;
    static constexpr quint32 kFirstBytes = 2048;
    struct Place {
        size_t block;
        qsizetype offset;
    };
    static Place placeOf(qsizetype i)
    {
        if (i < kFirstCells)
            return {0, i};
        i -= kFirstCells;
        return {size_t(i >> kCellBits) + 1, i & ((qsizetype(1) << kCellBits) - 1)};
    }
    static qsizetype blockCells(size_t block) { return block == 0 ? kFirstCells : qsizetype(1) << kCellBits; }
    const Cell& cell(int row, int field) const { return cellAt(qsizetype(row) * m_columns->names.size() + field); }
    // The cells of a row when they lie in one block, as all but at most one row of a block do;
    // nullptr for the others and for a result without fields. end: the end of the block.
    const Cell* rowCells(int row, const Cell** end = nullptr) const
    {
        const qsizetype n = fieldCount();
        if (n == 0)
            return nullptr;
        const Place p = placeOf(qsizetype(row) * n);
        if (p.offset + n > blockCells(p.block))
            return nullptr;
        const Cell* const block = m_cellBlocks[p.block].get();
        if (end)
            *end = block + blockCells(p.block);
        return block + p.offset;
    }
    const Cell& cellAt(qsizetype i) const
    {
        const Place p = placeOf(i);
        return m_cellBlocks[p.block][p.offset];
    }
    Cell& cellAt(qsizetype i)
    {
        const Place p = placeOf(i);
        return m_cellBlocks[p.block][p.offset];
    }
    Cell& newCell()
    {
        if (m_nextCell == m_cellsEnd)
            nextCellBlock();
        ++m_cellCount;
        return *m_nextCell++;
    }
    void nextCellBlock();
    // Keeps a copy of size bytes for c: inline while the last block has room, as for most texts.
    void keep(Cell& c, const char* bytes, qint32 size)
    {
        if (size > 0 && quint32(size) <= m_byteSize - m_byteUsed) {
            c.bytes.size = size;
            c.bytes.offset = m_byteUsed;
            c.block = quint32(m_byteBlocks.size() - 1);
            std::memcpy(m_byteBlocks.back().get() + m_byteUsed, bytes, size_t(size));
            m_byteUsed += quint32(size);
            return;
        }
        keepElsewhere(c, bytes, size);
    }
    void keepElsewhere(Cell& c, const char* bytes, qint32 size);
    const char* kept(const Cell& c) const { return m_byteBlocks[c.block].get() + c.bytes.offset; }
    const char* keptText(const Cell& c) const { return c.bytes.size > 0 ? kept(c) : ""; }

    struct Recycle {
        size_t bytes = 0;
        void operator()(void* block) const { giveSpare(block, bytes); }
    };
    template <typename T>
    using Block = std::unique_ptr<T[], Recycle>;
    template <typename T>
    static Block<T> newBlock(size_t count);

    std::shared_ptr<Columns> m_columns;
    std::vector<Block<Cell>> m_cellBlocks; // row after row
    qsizetype m_cellCount = 0;
    Cell* m_nextCell = nullptr; // where the next cell goes, in the last block
    Cell* m_cellsEnd = nullptr;
    std::vector<Block<char>> m_byteBlocks; // the bytes of texts and blobs
    quint32 m_byteUsed = 0, m_byteSize = 0;            // of the last block
    int m_count = 0;
};

} // namespace ym::db
