#pragma once
// Statement helpers shared by the layer's files (not for use outside src/platform/db).
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <sqlite3.h>

namespace ym::db {

int compareUtf8(const void* a, int na, const void* b, int nb);

// A prepared statement that finalizes itself.
class Statement {
public:
    // Prepares sql on db with params bound in order; throws the layer's failure.
    Statement(sqlite3* db, const QString& sql, const QVariantList& params = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Steps once: true for a row, false when done; throws on failure.
    bool step();
    sqlite3_stmt* get() const { return m_stmt; }
    // A column by its storage class (null, whole number, double, text, blob).
    QVariant raw(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// Prepares sql on db; throws the layer's failure.
sqlite3_stmt* prepareStatement(sqlite3* db, const QString& sql);
// Binds params in order; more values than the statement takes finalize it (stmt becomes null)
// and fail.
void bindAll(sqlite3_stmt*& stmt, const QVariantList& params);
// QString::fromUtf8 of a stored text, decoding ASCII and two-byte sequences (Cyrillic) itself.
QString textFromUtf8(const char* utf8, qsizetype size);
// The stored text of a date ("yyyy-MM-dd HH:mm:ss").
QString storedDate(const QDateTime& d);
// A stored date text back as a date; an invalid date when the text is none.
QDateTime parseStoredDate(const QString& text);
QDateTime parseStoredDate(const char* utf8, qsizetype size);
// What a declared column type holds; Any for expressions (no declared type).
enum class ColumnKind { Any, Integer, Real, Boolean, Date, Text };
ColumnKind columnKind(const QString& decltype_);
// Reads a stored value as the declared type shows it (dates, Booleans, numbers).
QVariant fromStored(const QVariant& raw, ColumnKind kind);
// A column of the current row by its storage class.
QVariant rawValue(sqlite3_stmt* stmt, int column);
// Converts a value for a column of the declared type; 3421 when it cannot hold it.
QVariant toStored(const QVariant& value, ColumnKind kind);

} // namespace ym::db
