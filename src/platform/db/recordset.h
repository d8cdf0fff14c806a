#pragma once
// A result read whole into memory: positions, moves, find first, fields by name without case,
// and, for a result of a single table, add-new, edit, update and delete by rowid.
#include "platform/db/database.h"
#include "platform/db/rows.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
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
    const QVariant& value() const
    {
        if (!m_exists)
            fail();
        return m_value;
    }
    operator QVariant() const { return value(); }
    bool isNull() const; // value() is Null
    QString text() const; // cstr(value())

private:
    friend class Recordset;
    [[noreturn]] void fail() const;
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
    bool updatable() const { return columns().access == Columns::Keyed || columns().access == Columns::RowidColumn; }

    int recordCount() const { return m_rows.count(); }
    // 0-based, -1 when there is no current record.
    int absolutePosition() const { return current() ? m_pos : -1; }
    // Makes the record at 0-based position current; 3021 outside the result.
    void setAbsolutePosition(int pos);
    bool bof() const { return recordCount() == 0 || m_pos < 0; }
    bool eof() const { return recordCount() == 0 || m_pos >= recordCount(); }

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

    int fieldCount() const { return m_rows.fieldCount(); }
    QString fieldName(int i) const { return m_rows.fieldName(i); }
    // Index of a field by name without case (Cyrillic too), "table.field" too; -1 when missing.
    int fieldIndex(const QString& name) const;
    // The same for a UTF-8 name, without making a text of it when it was asked for before.
    int fieldIndex(const char* name) const;
    // The named field of the current record (or of the record being added). The common read, a
    // name asked before on a current record outside an edit, goes inline into the caller.
    Field field(const QString& name) const
    {
        const int i = columns().seen.find(name);
        return readable(i) ? Field(&columns().names[i], [&] { return m_rows.valueAt(m_row[i], i); }) : otherField(i, name);
    }
    Field field(const char* name) const
    {
        const int i = columns().seenUtf8.find(name);
        return readable(i) ? Field(&columns().names[i], [&] { return m_rows.valueAt(m_row[i], i); }) : otherField(i, name);
    }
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
    bool current() const { return !m_gap && m_pos >= 0 && m_pos < recordCount(); }
    const Columns& columns() const { return *m_rows.m_columns; }
    void load(const QString& sql, const QVariantList& params);
    static std::shared_ptr<Columns> learn(Statement& st, const QString& sql);
    void read(Statement& st, bool more, std::shared_ptr<Columns> columns);
    // Makes m_rowids of the key field before the held rows first change.
    void takeRowids();
    // The field of the auto-numbered key, if the result has it (-1 when not).
    int autoField() const { return columns().access == Columns::Keyed ? columns().key : -1; }
    // Whether the field found among the names asked before is read from the cells of m_row.
    bool readable(int index) const
    {
        Q_ASSERT(m_row == rowRead());
        return index >= 0 && m_row;
    }
    // What m_row is to be: the cells of the current record outside an edit (end: of their block).
    const Rows::Cell* rowRead(const Rows::Cell** end = nullptr) const
    {
        return m_mode == EditNone && current() ? m_rows.rowCells(m_pos, end) : nullptr;
    }
    // Sets m_row after a move or a change of the result or of the mode.
    void settle() { m_row = rowRead(&m_rowEnd); }
    // field() but for the common read: index is of a name asked before, -1 for one not.
    Field otherField(int index, const QString& name) const;
    Field otherField(int index, const char* name) const;
    Field fieldAt(int index, const QString& name) const;
    // Reads the stored row into row, but for the fields skip marks.
    void readBack(qint64 rowid, QVector<QVariant>& row, const QVector<bool>* skip = nullptr) const;
    // Reads the key a new record will get, when field is the auto-numbered one not read yet.
    void pendingKey(int field) const;
    QString target() const; // the quoted source table

    std::shared_ptr<Database> m_db;
    Rows m_rows; // the held result
    Rowids m_rowids;
    bool m_rowidsInKey = false; // m_rowids not made yet: the key field holds them
    bool m_gap = false; // on a deleted record: no current record, moves go on from it
    int m_pos = -1;
    EditMode m_mode = EditNone;
    // The cells field() reads, held for a move so that a read of a field does not find them
    // again; nullptr when rowRead() gives none.
    const Rows::Cell* m_row = nullptr;
    const Rows::Cell* m_rowEnd = nullptr; // the end of m_row's block
    mutable QVector<QVariant> m_buffer; // the record being edited or added
    QVector<QVariant> m_storedBuffer;   // the values written, as they go into the base
    QVector<bool> m_dirty;
    mutable bool m_keyPending = false;  // the new record's key is not read yet
    QStringList m_quotedOrigins;        // the source columns as identifiers, made once
    QVector<bool> m_insertFields;       // the fields the statement of the last add wrote
    QString m_insertSql;
};

} // namespace ym::db
