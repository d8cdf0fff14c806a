#pragma once
// Statement helpers shared by the layer's files (not for use outside src/platform/db).
#include "platform/db/rows.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <sqlite3.h>
#include <memory>
#include <vector>

namespace ym::db {

int compareUtf8(const void* a, int na, const void* b, int nb);

// Prepared statements of one connection kept for reuse, by SQL text. SQLite prepares a cached
// statement anew by itself when the schema changes; its columns are read after the first step.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    // Takes the statement of sql out of the cache (null when there is none) with its columns.
    sqlite3_stmt* take(const QString& sql, std::shared_ptr<Columns>& columns);
    // Keeps a reset statement, dropping the one used longest ago when full.
    void give(const QString& sql, sqlite3_stmt* stmt, std::shared_ptr<Columns> columns);
    void clear();

private:
    struct Entry {
        QString sql;
        sqlite3_stmt* stmt;
        std::shared_ptr<Columns> columns;
    };
    std::vector<Entry> m_entries; // the one used last at the back
};

// A prepared statement that finalizes itself, or goes back to its cache.
class Statement {
public:
    // Prepares sql on db (or takes it from cache) with params bound in order; throws the layer's failure.
    Statement(sqlite3* db, const QString& sql, const QVariantList& params = {}, StatementCache* cache = nullptr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Steps once: true for a row, false when done; throws on failure.
    bool step();
    sqlite3_stmt* get() const { return m_stmt; }
    // Back to before the first row, the values staying bound.
    void reset() { sqlite3_reset(m_stmt); }
    // A column by its storage class (null, whole number, double, text, blob).
    QVariant raw(int column) const;
    // What was learnt of the statement's result on an earlier use (null for nothing); it holds
    // while the statement is not prepared anew for a schema change, which a step may do.
    const std::shared_ptr<Columns>& columns() const;
    void setColumns(std::shared_ptr<Columns> columns);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    StatementCache* m_cache;
    QString m_sql;
    std::shared_ptr<Columns> m_columns;
};

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// QString::fromUtf8 of a stored text, decoding ASCII and two-byte sequences (Cyrillic) itself.
QString textFromUtf8(const char* utf8, qsizetype size);
void textFromUtf8(const char* utf8, qsizetype size, QString& out);
// The stored text of a date ("yyyy-MM-dd HH:mm:ss").
QString storedDate(const QDateTime& d);
// A stored date text back as a date; an invalid date when the text is none.
QDateTime parseStoredDate(const QString& text);
QDateTime parseStoredDate(const char* utf8, qsizetype size);
// What a declared column type holds (rows.h); Any for expressions (no declared type).
ColumnKind columnKind(const QString& decltype_);
// Reads a stored value as the declared type shows it (dates, Booleans, numbers).
QVariant fromStored(const QVariant& raw, ColumnKind kind);
// A column of the current row by its storage class.
QVariant rawValue(sqlite3_stmt* stmt, int column);
// Converts a value for a column of the declared type; 3421 when it cannot hold it.
QVariant toStored(const QVariant& value, ColumnKind kind);

} // namespace ym::db
