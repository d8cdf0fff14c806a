/*
 * Holds a query result in memory as typed cells in blocks, with texts and blobs in separate byte
 * blocks that cells refer to by block number and offset. Columns::of() learns names, tables and
 * kinds from the statement, then Rows::read() steps through it and fills the cells. Reading goes
 * through valueOf(), which turns a cell into a QVariant by its column's kind; toCell() goes the
 * other way for rows set or appended later. The cell count decides where the next cell goes, so
 * reading, appending and removing must keep it in step with the row count. Large blocks come from
 * a per-thread store of spare ones.
 */
#include "platform/db/rows.h"

#include "platform/db/database.h"
#include "platform/db/sqlite_util.h"
#include "platform/values/values.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace ym::db {

namespace {

QString fold(const QString& s)
{
    return s.toCaseFolded();
}

// The name SQLite gives an unnamed expression is its text; the old engine named it ExprNNNN.
bool namedExpression(const QString& name, const QString& sql)
{
    // A name that is a plain identifier is accepted without a look at the SQL, so a bare word is
    // never renamed.
    static const QRegularExpression ident(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    if (ident.match(name).hasMatch())
        return true;
    static const QRegularExpression asWord(QStringLiteral("\\bAS\\s*[\"\\[`]?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Any other name counts as given only where the text before one of its occurrences ends in AS,
    // with or without an opening quote. For "SELECT a+b AS [Sum 1]" the text before "Sum 1" ends
    // in "AS [", so it is kept; for "SELECT a+b" the text before "a+b" is "SELECT ", so it is not.
    for (qsizetype at = sql.indexOf(name); at >= 0; at = sql.indexOf(name, at + 1))
        if (asWord.match(sql.left(at)).hasMatch())
            return true;
    return false;
}

// Set when the thread's spare blocks are gone, before results that outlive them (a static
// one at exit): these free their blocks.
thread_local bool t_spareGone = false;

// The blocks kept for reuse, of all results of the thread together.
class SpareBlocks {
public:
    ~SpareBlocks()
    {
        // The flag is a plain bool without a destructor, so it can still be read on this thread
        // after the store itself is destroyed.
        t_spareGone = true;
        for (const auto& [bytes, block] : m_blocks)
            ::operator delete(block);
    }
    void* take(size_t bytes)
    {
        if (t_spareGone || bytes < kLeast)
            return ::operator new(bytes);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            // Only an exact size matches, so the caller gets no block larger than it accounts for.
            // The gap is filled with the last entry, since the order of the spares has no meaning.
            if (it->first == bytes) {
                void* const block = it->second;
                m_total -= bytes;
                *it = m_blocks.back();
                m_blocks.pop_back();
                return block;
            }
        }
        return ::operator new(bytes);
    }
    void give(void* block, size_t bytes)
    {
        // Blocks under 4096 bytes are not worth a search, and one that would take the total over 8
        // MB is freed at once. Freeing is right in all three cases because take() gets its memory
        // from plain operator new.
        if (t_spareGone || bytes < kLeast || m_total + bytes > kKept) {
            ::operator delete(block);
            return;
        }
        m_blocks.emplace_back(bytes, block);
        m_total += bytes;
    }

private:
    static constexpr size_t kLeast = 4096, kKept = size_t(8) << 20; // bytes
    std::vector<std::pair<size_t, void*>> m_blocks;
    size_t m_total = 0;
};

thread_local SpareBlocks t_spare;

} // namespace

void* takeSpare(size_t bytes)
{
    return t_spare.take(bytes);
}

// bytes must be the size the block was taken with: take() hands the block out again by that number
// alone.
void giveSpare(void* block, size_t bytes)
{
    t_spare.give(block, bytes);
}

template <typename T>
Rows::Block<T> Rows::newBlock(size_t count)
{
    // The block is raw memory, perhaps with an earlier result's contents, and no constructor or
    // destructor runs on it. Cells must therefore be written before they are read.
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    const size_t bytes = count * sizeof(T);
    return Block<T>(static_cast<T*>(takeSpare(bytes)), Recycle{bytes});
}

std::shared_ptr<Columns> Columns::of(sqlite3_stmt* s, int n, const QString& sql)
{
    auto c = std::make_shared<Columns>();
    int expr = 1000;
    for (int i = 0; i < n; ++i) {
        const char* table = sqlite3_column_table_name(s, i);
        QString name = QString::fromUtf8(sqlite3_column_name(s, i));
        // SQLite reports no origin column for an expression. Only the renamed ones use up a
        // number: the first becomes Expr1000, the next Expr1001, wherever they stand in the
        // result.
        if (!sqlite3_column_origin_name(s, i) && !namedExpression(name, sql))
            name = QStringLiteral("Expr%1").arg(expr++);
        c->names.append(name);
        c->kinds.push_back(columnKind(QString::fromUtf8(sqlite3_column_decltype(s, i))));
        c->tables.append(table ? QString::fromUtf8(table) : QString());
        const QString key = fold(name);
        // When two columns share a name, the first keeps it in the index; the later one is reached
        // by "table.field" or by position.
        if (!c->index.contains(key))
            c->index.insert(key, i);
    }
    return c;
}

int Columns::fieldIndex(const QString& name) const
{
    const int found = seen.find(name);
    if (found >= 0)
        return found;
    const int i = lookUp(name);
    // Only hits are remembered, so a missing name goes through the full look-up each time it is
    // asked for.
    if (i >= 0)
        seen.add(name, i);
    return i;
}

int Columns::fieldIndex(const char* name) const
{
    const int found = seenUtf8.find(name);
    if (found >= 0)
        return found;
    // Going through the QString overload fills both memories, so the same name asked for as a
    // QString is then found at once too.
    const int i = fieldIndex(QString::fromUtf8(name));
    if (i >= 0)
        seenUtf8.add(QByteArray(name), i);
    return i;
}

int Columns::lookUp(const QString& name) const
{
    // The whole name is tried before it is split, so a column whose own name contains a dot is
    // still found.
    const auto it = index.constFind(fold(name));
    if (it != index.constEnd())
        return it.value();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        auto strip = [](QString s) {
            s = s.trimmed();
            if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
                s = s.mid(1, s.size() - 2);
            return fold(s);
        };
        // "[Orders].[Code]" splits at the last dot into "orders" and "code", with brackets and
        // case gone, to be compared with the folded source names.
        const QString table = strip(name.left(dot)), field = strip(name.mid(dot + 1));
        for (int i = 0; i < int(names.size()); ++i)
            if (fold(tables[i]) == table && fold(names[i]) == field)
                return i;
        // The table names are SQLite's source tables, not aliases. With "Orders AS o", "o.Code"
        // matches no table above and is found here by "Code" alone, as the first column of that
        // name.
        const auto bare = index.constFind(field);
        if (bare != index.constEnd())
            return bare.value();
    }
    return -1;
}

// The caller has already made the first step and passes its outcome as more, so the loop reads a
// row before it steps again.
void Rows::read(Statement& st, bool more, std::shared_ptr<Columns> columns, int rowidColumn, Rowids* rowids)
{
    sqlite3_stmt* s = st.get();
    m_columns = std::move(columns);
    const int n = fieldCount();
    m_cellBlocks.clear();
    m_cellCount = 0;
    m_nextCell = m_cellsEnd = nullptr;
    m_byteBlocks.clear();
    m_byteUsed = m_byteSize = 0;
    m_count = 0;
    if (rowids)
        rowids->clear();
    // The place of the next cell is kept here over the calls of SQLite, which the members
    // would be written and read again around; they stay null meanwhile, so that after a failure
    // the next cell goes where the count says.
    Cell* next = nullptr;
    Cell* end = nullptr;
    for (; more; more = st.step()) {
        for (int i = 0; i < n; ++i) {
            // Both pointers start as null, so the first cell also takes this path and gets its
            // block.
            if (next == end) {
                nextCellBlock();
                next = m_nextCell;
                end = m_cellsEnd;
                m_nextCell = m_cellsEnd = nullptr;
            }
            // Counted after nextCellBlock(), which takes the count as the index of the cell about
            // to be written.
            ++m_cellCount;
            Cell& c = *next++;
            // One look-up of the column instead of one per sqlite3_column_* call.
            sqlite3_value* v = sqlite3_column_value(s, i);
            // The type is read before the value, since SQLite leaves it undefined once a
            // conversion has taken place.
            c.type = quint8(sqlite3_value_type(v));
            switch (c.type) {
            case SQLITE_INTEGER:
                c.whole = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                c.real = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // The pointer first: making it may convert the value, which changes its size.
                const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                                      : static_cast<const char*>(sqlite3_value_blob(v));
                // SQLite's pointer is good only until the next step, so the bytes have to be kept
                // here.
                keep(c, p, sqlite3_value_bytes(v));
                break;
            }
            default:
                c.whole = 0;
            }
        }
        if (rowids)
            rowids->push_back(sqlite3_column_int64(s, rowidColumn));
        ++m_count;
    }
    // Handing the place back lets later appends go on in the partly filled last block.
    m_nextCell = next;
    m_cellsEnd = end;
}

void Rows::nextCellBlock()
{
    const Place end = placeOf(m_cellCount);
    // After a removal the place can lie inside a block that is already there, which is then used
    // again; a block is added only when the place is past the last one.
    if (end.block >= m_cellBlocks.size())
        m_cellBlocks.push_back(newBlock<Cell>(size_t(blockCells(end.block))));
    Cell* const block = m_cellBlocks[end.block].get();
    m_nextCell = block + end.offset;
    m_cellsEnd = block + blockCells(end.block);
}

void Rows::keepElsewhere(Cell& c, const char* bytes, qint32 size)
{
    c.bytes.size = size;
    c.bytes.offset = 0;
    c.block = 0;
    if (size <= 0) // an empty blob has no pointer
        return;
    const auto n = quint32(size);
    // Used never exceeds size, so the unsigned difference cannot wrap. With 100 KB left in a 1 MB
    // block, a 300 KB text opens a 2 MB block and a 5 MB text one of its own size; the 100 KB stay
    // unused. The doubling is done in 64 bits so that it cannot overflow.
    if (n > m_byteSize - m_byteUsed) {
        // Each block twice the last (up to 1 GB), or as large as the bytes need.
        m_byteSize = std::max({std::min(quint64(m_byteSize) * 2, quint64(1) << 30), quint64(n), quint64(kFirstBytes)});
        m_byteBlocks.push_back(newBlock<char>(m_byteSize));
        m_byteUsed = 0;
    }
    c.block = quint32(m_byteBlocks.size() - 1);
    c.bytes.offset = m_byteUsed;
    std::memcpy(m_byteBlocks.back().get() + m_byteUsed, bytes, n);
    m_byteUsed += n;
}

QVariant Rows::textValue(const char* utf8, qsizetype size, ColumnKind kind)
{
    // The text is decoded inside the value: no copy of it whose count goes up and down. The
    // value was just made, so its text is not shared and may be written through constData().
    QVariant v{QString()};
    textFromUtf8(utf8, size, *const_cast<QString*>(static_cast<const QString*>(v.constData())));
    if (kind != ColumnKind::Text)
        v = fromStored(v, kind);
    return v;
}

QVariant Rows::valueOf(const Cell& c, ColumnKind kind) const
{
    static_assert(kWhole == SQLITE_INTEGER && kReal == SQLITE_FLOAT && kText == SQLITE_TEXT);
    switch (c.type) {
    case SQLITE_INTEGER:
        return fromStored(QVariant(qlonglong(c.whole)), kind);
    case SQLITE_FLOAT:
        return fromStored(QVariant(c.real), kind);
    case SQLITE_TEXT: {
        const char* p = keptText(c);
        // A date is parsed straight from the stored bytes. Text that is no valid date falls
        // through to the general conversion below.
        if (kind == ColumnKind::Date) {
            const QDateTime d = parseStoredDate(p, c.bytes.size);
            if (d.isValid())
                return d;
        }
        return textValue(p, c.bytes.size, kind);
    }
    case SQLITE_BLOB:
        // An empty blob was stored without bytes, so kept() is not asked for any.
        return QVariant(c.bytes.size > 0 ? QByteArray(kept(c), c.bytes.size) : QByteArray(""));
    default:
        return QVariant();
    }
}

QVector<QVariant> Rows::rowAt(int row) const
{
    QVector<QVariant> out;
    out.reserve(fieldCount());
    for (int f = 0; f < fieldCount(); ++f)
        out.append(at(row, f));
    return out;
}

Rows::Cell Rows::toCell(const QVariant& value)
{
    Cell c;
    c.whole = 0;
    c.type = SQLITE_NULL;
    // Null is settled before the type switch, so it is not stored as the text of an empty value.
    if (isNull(value))
        return c;
    auto bytes = [&](const QByteArray& b, int type) {
        c.type = quint8(type);
        keep(c, b.constData(), qint32(b.size()));
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
        c.type = SQLITE_INTEGER;
        c.whole = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        c.type = SQLITE_INTEGER;
        c.whole = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.type = SQLITE_FLOAT;
        c.real = value.toDouble();
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // Dates go in as text in the stored form, which valueOf() parses back for a Date column; a
        // QDate becomes midnight of its day.
        bytes(storedDate(value.toDateTime()).toUtf8(), SQLITE_TEXT);
        break;
    case QMetaType::QByteArray:
        bytes(value.toByteArray(), SQLITE_BLOB);
        break;
    default:
        bytes(value.toString().toUtf8(), SQLITE_TEXT);
    }
    return c;
}

void Rows::setRow(int row, const QVector<QVariant>& values)
{
    // values must hold one entry per field, in column order. Bytes of the texts replaced are not
    // given back to their block.
    for (int f = 0; f < fieldCount(); ++f)
        cellAt(qsizetype(row) * fieldCount() + f) = toCell(values[f]);
}

void Rows::appendRow(const QVector<QVariant>& values)
{
    // The right side of an assignment is evaluated first, so toCell() has finished before
    // newCell() takes a place.
    for (int f = 0; f < fieldCount(); ++f)
        newCell() = toCell(values[f]);
    ++m_count;
}

void Rows::removeRow(int row)
{
    // The bytes of the row's texts stay unused until the result goes.
    const qsizetype n = fieldCount();
    // Later cells move down by one row. With 3 fields and 4 rows, removing row 1 copies cells 6 to
    // 11 into 3 to 8 and leaves 9. Text bytes need not move, as cells refer to them by block and
    // offset, but a pointer held to a cell from here on now shows another record.
    for (qsizetype i = qsizetype(row) * n; i + n < m_cellCount; ++i)
        cellAt(i) = cellAt(i + n);
    m_cellCount -= n;
    --m_count;
    m_nextCell = m_cellsEnd = nullptr; // the next cell goes back to where the count says
}

QVariant Rows::value(int row, int field) const
{
    // The row is checked first, so a bad row with a bad field reports the missing record.
    if (row < 0 || row >= m_count)
        raise(errNoCurrent, QStringLiteral("Нет текущей записи."));
    if (field < 0 || field >= fieldCount())
        raise(errNotFound, QStringLiteral("Элемент не найден в этом наборе."));
    return at(row, field);
}

QVariant Rows::value(int row, const QString& name) const
{
    // Here the name is checked first: an unknown field is reported as such even when the row is
    // out of range.
    const int field = fieldIndex(name);
    if (field < 0)
        raise(errNotFound, QStringLiteral("Элемент \"%1\" не найден в этом наборе.").arg(name));
    return value(row, field);
}

} // namespace ym::db
