#pragma once
// One SQLite base file, opened read-write and never created, with the old engine's text
// comparison (collation "NOCASE" replaced by a Russian case-insensitive one) and LIKE wildcards.
#include "platform/values/values.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;

namespace ym::db {

class Rows;
class StatementCache;

// The old engine's failure numbers the program reacts to.
enum DbErrNo {
    errCannotOpen = 3001,   // the file cannot be opened as a database
    errTableLocked = 3009,  // a table is busy or locked for a schema change
    errNoUpdate = 3020,     // update without add-new or edit
    errNoCurrent = 3021,    // no current record
    errReadOnly = 3027,     // the result or the base cannot be updated
    errBadPassword = 3031,  // wrong password (never raised)
    errNoTable = 3078,      // the named table or query does not exist
    errNotFound = 3265,     // no such field in the result
    errConvert = 3421,      // a value cannot be converted to the field's type
};

// What a failure says about the base file itself, for the texts the connection layer shows.
enum class BaseFault {
    None,         // a failure of the statement, not of the base
    Busy,         // locked by another program past the busy timeout
    NotADatabase, // the file is no SQLite base
    Damaged,      // the base is damaged (truncated, overwritten)
    ReadOnly,     // the base, or its folder, cannot be written
    CannotOpen,   // the file is missing or cannot be read
};

// A failure of the engine: the old number and description, what it says about the base and the
// base's file (empty when unknown).
class DbError : public VbError {
public:
    DbError(int number, const QString& description, BaseFault fault, const QString& file);
    BaseFault fault() const { return m_fault; }
    const QString& file() const { return m_file; }

private:
    BaseFault m_fault;
    QString m_file;
};

// How long a base locked by another program is waited for before the failure (milliseconds; 3000
// unless set). Applies to bases opened afterwards.
void setBusyTimeout(int milliseconds);
int busyTimeout();

// The old engine's field types.
enum FieldType {
    dbDefault = 0,
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbMemo = 12,
};

struct FieldDef {
    QString name;
    int type = dbDefault;
    int size = 0;               // text size; informational (SQLite does not limit it)
    bool autoIncrement = false; // becomes INTEGER PRIMARY KEY AUTOINCREMENT
    bool required = false;      // NOT NULL
    QVariant defaultValue;      // null for none
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// The SQLite declaration of an old field type ("INTEGER", "REAL", "TEXT COLLATE NOCASE", "DATETIME").
QString sqlType(int type);
// "name" quoted as an SQL identifier.
QString quoteIdentifier(const QString& name);

// The program's text comparison: Unicode case folding, Russian order ("Е" < "Ё" < "Ж").
int compareText(const QString& a, const QString& b);
// The old LIKE: "*" any run, "?" one character, "#" one digit, "[abc]", "[a-z]", "[!abc]";
// letters compared as compareText does. Matches the whole text.
bool likeMatch(const QString& text, const QString& pattern);
// A pattern of the old LIKE parsed once, matched against UTF-8 text as likeMatch does.
class LikePattern {
public:
    explicit LikePattern(const QString& pattern);
    ~LikePattern();
    bool matches(const char* utf8, int size) const;

private:
    struct Tokens;
    std::unique_ptr<Tokens> m;
};

// Look-ups of a text column by the program's comparison, served by an index. An index on a text
// column declared COLLATE NOCASE would be ordered by whichever NOCASE the writing connection had
// (the program's, or the plain sqlite3 tool's ASCII one), so the index is on an expression of
// built-in functions alone, which every SQLite computes alike: a key of the text that is the same
// for texts differing only in the case of their letters (ASCII and Cyrillic, and the few other
// letters that fold onto theirs). The plain tool thus reads and writes such a base and keeps the
// index right; the program compares the rows the key finds as it compares any text.
//
// The SQL expression of the key of a column (or of any expression).
QString keySql(const QString& expr);
// Whether the key finds every text the program's comparison finds equal to text: true when each
// of its letters with a case folds into ASCII or Cyrillic.
bool keyServes(const QString& text);
// The condition "column equals value" by the program's comparison, with its bound values: the
// key first (which the index serves) when it serves the value, then the comparison itself.
struct KeyMatch {
    QString sql;
    QVariantList params;
};
KeyMatch keyMatch(const QString& column, const QString& value);
// The statement creating the key index of a table's column (IF NOT EXISTS).
QString keyIndexSql(const QString& table, const QString& column);

// Maps the path of a "[path].table" reference in a query to the file to attach
// (the connection layer makes the reference follow a switched base). Identity when unset.
void setReferenceResolver(std::function<QString(const QString&)> resolver);
QString resolveReference(const QString& path);

class Database {
public:
    // Opens an existing base read-write; 3001 when the file is missing or is no database (an empty
    // file included).
    static std::shared_ptr<Database> open(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    // Whether path still names the file this base opened (not one put in its place since).
    bool sameFile(const QString& path) const;

    // Tables of the base (no SQLite internals), in creation order.
    QStringList tableNames() const;
    bool hasTable(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The stored name of a table: exact match first, then without case; 3078 when none.
    QString checkedTable(const QString& name) const;
    // Field names of a table in order; 3078 when the table is missing.
    QStringList fieldNames(const QString& table) const;

    // Runs one statement with bound values; returns the number of changed rows.
    int execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, null when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The rows of a query copied out (platform/db/rows.h), read as a recordset reads them;
    // "[path]." references are attached. No recordset is opened or moved.
    Rows query(const QString& sql, const QVariantList& params = {});

    // Adds a field to a table (checked and quoted); 3078 missing table, 3009 locked.
    void addField(const QString& table, const FieldDef& field);
    // Creates a table with its fields and indexes in one transaction.
    void createTable(const TableDef& def);

    // Runs body in one write transaction: commits, or rolls back and rethrows. The outermost one
    // takes the base's write lock at its start (waiting up to the busy timeout), so that what it
    // reads stays true until it commits; a nested one is a savepoint of the outer.
    void transaction(const std::function<void()>& body);

    // Makes sure the table has the index on the key of its text column (keySql); false when the base cannot take it (read-only, locked), which only makes the
    // look-ups slower. Asked once per table and column for the life of this object.
    bool ensureKeyIndex(const QString& table, const QString& column);
    // The same for an index of the program's own, named name, on columns (SQL of checked columns
    // with built-in collations only, so that every SQLite keeps it in the same order).
    bool ensureIndex(const QString& table, const QString& name, const QString& columns);

    // Attaches the base file of a "[path]." reference and returns its alias (reused per path).
    QString attach(const QString& path);
    // Replaces every "[path]." table reference of a query by its attached alias.
    QString resolveReferences(const QString& sql);

    // The connection's prepared statements kept for reuse (for the layer's own files).
    StatementCache* statements() const { return m_statements.get(); }

private:
    struct Listed {
        QString name;
        bool table; // else a view
    };
    Database(sqlite3* db, const QString& path);
    void detachAll();
    // The stored name matching name (exact first, then without case if cs says so), of a table or,
    // with views, of a view too; empty when none.
    QString storedName(const QString& name, bool views, Qt::CaseSensitivity cs) const;
    void readList() const;
    static QString match(const QList<Listed>& listed, const QString& name, bool views, Qt::CaseSensitivity cs);
    // Marks the list stale as this connection prepares a change of the schema; allows everything.
    static int authorize(void* self, int action, const char*, const char*, const char*, const char*);
    sqlite3* m_db;
    QString m_path;
    quint64 m_device = 0, m_inode = 0; // of the file opened
    QStringList m_attached; // paths; alias of index i is "ym_ext<i+1>"
    QHash<QString, bool> m_indexes; // index name -> whether it is there
    std::unique_ptr<StatementCache> m_statements;
    // The tables and views as last read, in creation order; stale once this connection changed
    // the schema.
    mutable QList<Listed> m_listed;
    mutable bool m_listedFresh = false;
};

// Registers the program's collation "NOCASE" and LIKE on a raw connection.
void registerFunctions(sqlite3* db);
// Throws VbError for an SQLite result code, mapping busy/locked and the like to the old numbers.
[[noreturn]] void throwSqlite(sqlite3* db, int rc);

// Opens (creating when create) a base file with the layer's collation and LIKE and runs a whole
// SQL script in one transaction; VbError on failure. For the demo builder and tests only.
void executeScript(const QString& path, const QString& sql, bool create);

} // namespace ym::db
