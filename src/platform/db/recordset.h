#pragma once
// A result read whole into memory: positions, moves, find first, fields by name without case,
// and, for a result of a single table, add-new, edit, update and delete by rowid.
#include "platform/db/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace ym::db {

// The value of one field of the current record as read; a missing field (or no current record)
// keeps the failure and raises it when used.
class Field {
public:
    Field() = default;
    static Field missing(const QString& name, int errNumber, const QString& description);

    bool exists() const { return m_exists; }
    // The result's name of the field (read while the result lives), or the name asked for.
    QString name() const;
    // The value (null for a Null field); throws the reason when the field is missing.
    const QVariant& value() const;
    operator QVariant() const { return value(); }
    bool isNull() const; // value() is Null
    QString text() const; // cstr(value())

private:
    friend class Recordset;
    struct Failure {
        QString name;
        int err;
        QString text;
    };
    // The value made straight into the field (no temporary to move from and destroy); the name
    // is the result's own, not copied, since a read of every field of every row makes a Field.
    template <typename MakeValue>
    Field(const QString* name, MakeValue make) : m_value(make()), m_name(name), m_exists(true)
    {
    }
    QVariant m_value;
    const QString* m_name = nullptr;
    std::shared_ptr<const Failure> m_failure; // why a missing field is missing
    bool m_exists = false;
};

class Recordset {
public:
    enum EditMode { EditNone, EditInProgress, EditAdd };

    // source: a table name (read in table order) or an SQL text whose "?" take params in order.
    // "[path].table" references are attached. 3078 for a missing table; SQLite's failure otherwise.
    static std::shared_ptr<Recordset> open(std::shared_ptr<Database> db, const QString& source,
                                           const QVariantList& params = {});

    const std::shared_ptr<Database>& database() const { return m_db; }
    bool updatable() const { return !m_table.isEmpty(); }

    int recordCount() const { return m_count; }
    // 0-based, -1 when there is no current record.
    int absolutePosition() const { return current() ? m_pos : -1; }
    // Makes the record at 0-based position current; 3021 outside the result.
    void setAbsolutePosition(int pos);
    bool bof() const { return m_count == 0 || m_pos < 0; }
    bool eof() const { return m_count == 0 || m_pos >= m_count; }

    // Moves; moving on from before the first or after the last record fails with 3021.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Relative move by n records from the current one (3021 without one); a move past either
    // end leaves no current record.
    void move(int n);

    // Makes the first record meeting criteria current ("Код = 5", "Имя = ?" with params,
    // "A = 1 AND B <> 'x'", LIKE, IS NULL). Returns false on a miss (the position stays).
    bool findFirst(const QString& criteria, const QVariantList& params = {});

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int i) const { return m_names.value(i); }
    // Index of a field by name without case (Cyrillic too), "table.field" too; -1 when missing.
    int fieldIndex(const QString& name) const;
    // The same for a UTF-8 name, without making a text of it when it was asked for before.
    int fieldIndex(const char* name) const;
    // The named field of the current record (or of the record being added).
    Field field(const QString& name) const;
    Field field(const char* name) const;
    QVariant value(int index) const;

    // Writes a field of the record being edited or added, converted to its declared type:
    // 3020 outside an edit, 3265 missing field, 3027 read-only field, 3421 unconvertible value.
    void setValue(const QString& name, const QVariant& value);
    void edit();
    void addNew();
    // Saves the edit or the new record (which is appended to the held result, not made current).
    void update();
    void cancelUpdate();
    // Deletes the current record; afterwards there is no current record until a move.
    void remove();
    EditMode editMode() const { return m_mode; }

private:
    Recordset() = default;
    bool current() const { return !m_gap && m_pos >= 0 && m_pos < m_count; }
    // One held value as SQLite gave it; texts live in m_text and become QString when read.
    struct Cell {
        union {
            qint64 whole;
            double real;
            struct {
                qint32 offset, size;
            } bytes;
        };
        quint8 type; // SQLite's storage class
    };
    const Cell& cell(int row, int field) const { return m_cells[qsizetype(row) * m_names.size() + field]; }
    QVariant at(int row, int field) const;
    QVector<QVariant> rowAt(int row) const;
    Cell toCell(const QVariant& value);
    Cell readCell(sqlite3_stmt* stmt, int column);
    void setRow(int row, const QVector<QVariant>& values);
    void load(const QString& sql, const QVariantList& params, bool withRowid);
    void findKey();
    int lookUp(const QString& name) const;
    Field fieldAt(int index, const QString& name) const;
    Field currentField(int index) const; // of the current record, outside an edit
    // Reads the stored row into row, but for the fields skip marks.
    void readBack(qint64 rowid, QVector<QVariant>& row, const QVector<bool>* skip = nullptr) const;
    // Reads the key a new record will get, when field is the auto-numbered one not read yet.
    void pendingKey(int field) const;
    QString target() const; // the quoted source table

    std::shared_ptr<Database> m_db;
    QStringList m_names;       // field names as shown
    QStringList m_origins;     // source column of each field, empty for expressions
    QVector<int> m_kinds;      // what each field holds (a ColumnKind)
    QStringList m_tables;      // table each field comes from, empty for expressions
    QString m_schema, m_table; // the single source table of an updatable result
    std::vector<Cell> m_cells; // the held result, row after row
    std::string m_text;    // the bytes of its texts and blobs
    int m_count = 0;
    std::vector<qint64> m_rowids;
    bool m_gap = false; // on a deleted record: no current record, moves go on from it
    int m_pos = -1;
    EditMode m_mode = EditNone;
    mutable QVector<QVariant> m_buffer; // the record being edited or added
    QVector<QVariant> m_storedBuffer;   // the values written, as they go into the base
    QStringList m_quotedOrigins;        // the source columns as identifiers, made once
    QVector<bool> m_insertFields;       // the fields the statement of the last add wrote
    QString m_insertSql;
    mutable bool m_keyPending = false;  // the new record's key is not read yet
    QVector<bool> m_dirty;
    QHash<QString, int> m_index; // folded name -> field

    // Names as callers wrote them -> field. A program reads the fields of every row in the same
    // order, so the search starts after the name found last: one comparison per read.
    template <typename Key>
    class SeenNames {
    public:
        template <typename Name>
        int find(const Name& name) const
        {
            const qsizetype n = m_seen.size();
            for (qsizetype k = 0, i = m_next; k < n; ++k, i = i + 1 < n ? i + 1 : 0) {
                if (same(m_seen[i].first, name)) {
                    m_next = i + 1 < n ? i + 1 : 0;
                    return m_seen[i].second;
                }
            }
            return -1;
        }
        void add(const Key& name, int field) { m_seen.append({name, field}); }
        void clear()
        {
            m_seen.clear();
            m_next = 0;
        }

    private:
        static bool same(const QString& a, const QString& b) { return a == b; }
        static bool same(const QByteArray& a, const char* b) { return b && std::strcmp(a.constData(), b) == 0; }
        QList<QPair<Key, int>> m_seen;
        mutable qsizetype m_next = 0;
    };
    mutable SeenNames<QString> m_seen;
    mutable SeenNames<QByteArray> m_seenUtf8;
    int m_autoField = -1;        // the field of the auto-numbered key, if the result has it
    mutable std::vector<int> m_backColumns; // the table column each field is read back from
    mutable int m_backColumnCount = -1;     // the table's column count when they were found
};

} // namespace ym::db
