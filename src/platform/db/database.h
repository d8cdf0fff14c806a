#pragma once
// One SQLite base file, opened read-write and never created, with the old engine's text
// comparison (collation "NOCASE" replaced by a Russian case-insensitive one) and LIKE wildcards.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace ym::db {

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

// Maps the path of a "[path].table" reference in a query to the file to attach
// (the connection layer makes the reference follow a switched base). Identity when unset.
void setReferenceResolver(std::function<QString(const QString&)> resolver);
QString resolveReference(const QString& path);

class Database {
public:
    // Opens an existing base read-write; 3001 when the file is missing or is no database.
    static std::shared_ptr<Database> open(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Tables of the base (no SQLite internals), in creation order.
    QStringList tableNames() const;
    bool hasTable(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The stored name of a table: exact match first, then without case; 3078 when none.
    QString checkedTable(const QString& name) const;
    // Field names of a table in order; 3078 when the table is missing.
    QStringList fieldNames(const QString& table) const;

    // Runs one statement with bound values; returns the number of changed rows.
    int execute(const QString& sql, const QVariantList& params = {});

    // A statement of this base kept prepared for the next run of the same text (the last few
    // texts are kept), since loops run the same statements again and again. Bound with params
    // in order; reset and kept again when it ends. execute() and scalar() use it.
    class Prepared {
    public:
        Prepared(Database& db, const QString& sql, const QVariantList& params = {});
        ~Prepared();
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        // True for a row, false when done; throws the layer's failure.
        bool step();
        sqlite3_stmt* get() const { return m_stmt; }

    private:
        Database& m_db;
        QString m_sql;
        sqlite3_stmt* m_stmt = nullptr;
    };
    // First column of the first row, null when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Adds a field to a table (checked and quoted); 3078 missing table, 3009 locked.
    void addField(const QString& table, const FieldDef& field);
    // Creates a table with its fields and indexes in one transaction.
    void createTable(const TableDef& def);

    // Runs body in one transaction: commits, or rolls back and rethrows.
    void transaction(const std::function<void()>& body);

    // Attaches the base file of a "[path]." reference and returns its alias (reused per path).
    QString attach(const QString& path);
    // Replaces every "[path]." table reference of a query by its attached alias.
    QString resolveReferences(const QString& sql);

private:
    Database(sqlite3* db, const QString& path);
    sqlite3* m_db;
    QString m_path;
    QStringList m_attached; // paths; alias of index i is "ym_ext<i+1>"
    // Prepared statements kept for reuse, the one used last first.
    QList<QPair<QString, sqlite3_stmt*>> m_prepared;
    friend class Prepared;
};

// Registers the program's collation "NOCASE" and LIKE on a raw connection.
void registerFunctions(sqlite3* db);
// Throws VbError for an SQLite result code, mapping busy/locked and the like to the old numbers.
[[noreturn]] void throwSqlite(sqlite3* db, int rc);

// Opens (creating when create) a base file with the layer's collation and LIKE and runs a whole
// SQL script in one transaction; VbError on failure. For the demo builder and tests only.
void executeScript(const QString& path, const QString& sql, bool create);

} // namespace ym::db
