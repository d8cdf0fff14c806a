#pragma once
// The connection table and the operations on its current connection's one current recordset.
// Every operation resolves the current connection as the first entry whose path equals
// Conn_Current; when there is none it shows "Нет такого подключения к базе" and does nothing.
// A base that did not open is shown once, by the connection; every later operation on it fails
// with that failure (Base_Db gives nullptr). A query that meets a failure of the base itself (in
// use by another program, damaged, read-only) fails with it instead of showing a box, so that
// the command that ran it reports it once; a base found damaged stays unusable for the run.
#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// One entry: the full path of its base file and its number as text (both empty for an entry
// left by a missing file).
struct Conn_Entry {
    QString Path;
    QString Number;
};

// The entries; entry n is Conn_Table()[n - 1].
const QList<Conn_Entry>& Conn_Table();
extern QString Conn_Current; // full path of the current connection
extern qint32 Conn_Pos;      // 0-based position of the current record, -1 for none

// Starts the table with one empty entry.
void Connect_Init();
// Forgets every connection (the state before Connect_Init); for tests.
void Conn_Reset();
// Ends the program (the default ends the process); tests install a handler that throws.
void Set_Conn_End(std::function<void()> handler);

// Connects folder/fileName (an empty folder means Path_Bases/Path_DB) and opens source on it.
// Returns the number; -1 for a missing file, -2 for a missing source table.
qint32 ConnectSet(const QString& fileName, const QString& source, bool quiet,
                  const QString& password = QString(), const QString& folder = QString());
// Makes a connection current by number ("1", "-2") or by full path. A number that names no
// entry shows "Нет такого подключения к базе" and throws.
void Base_Select(const QString& index);
// Points entry number at Path_Bases/Path_DB/file and opens source there; the swap happens only
// when both opened. Throws on failure; the entry then keeps its path and database.
void Base_Reopen(qint32 number, const QString& file, const QString& source);
// The open database of the current connection; nullptr when there is none.
ym::db::Database* Base_Db();
// The full path of a base file: Path_Bases/Path_DB/file, cleaned ("//", a trailing "/", "\\").
QString Base_File_Path(const QString& file);
// The base file to open for a full path: the path itself, or a file whose name differs only in
// letter case; "" when missing (a hidden file counts as missing).
QString Base_Existing_File(const QString& path);
// The text a box shows for a failure: for a failure of a base, what is wrong with it (in use by
// another program, no base, damaged, read-only), naming its file; otherwise its description.
QString Db_Failure_Text(const ym::VbError& e);
// The layer's box: OK alone, no icon, title "Сметрия".
void Db_Msg(const QString& text);

// Reports a failure of reading the current connection as Rec_Open does: a failure of the base
// itself is thrown on (a damaged base stays unusable for the run); any other is shown in a box.
void Rec_Report(const ym::VbError& e);
// Opens an SQL text (or a table name) with bound values as the current recordset.
void Rec_Open(const QString& source, const QVariantList& params = {});
// The rows of a query on the current connection's database, read apart from its current result:
// for readers that copy rows out, so that the current result and Conn_Pos stay as they were.
// Failures are reported as Rec_Open reports them and leave an empty result.
class Rec_Rows {
public:
    int count() const { return m_rs ? m_rs->recordCount() : 0; }
    // The named field of row (0-based, below count()).
    ym::db::Field field(int row, const char* name) const;
    ym::db::Field field(int row, const QString& name) const;

private:
    friend Rec_Rows Rec_Query(const QString&, const QVariantList&);
    friend Rec_Rows Rec_Read(const QString&, const QVariantList&);
    std::shared_ptr<ym::db::Recordset> m_rs;
};
Rec_Rows Rec_Query(const QString& source, const QVariantList& params = {});
// The same, but a failure passes to the caller unreported: for a reader that tells the user
// itself what it could not read and where.
Rec_Rows Rec_Read(const QString& source, const QVariantList& params = {});

qint32 Rec_Count(); // 0 while Conn_Pos is -1
qint32 Rec_Pos();   // 1-based number of the current record, 0 for none
void Rec_MoveFirst(); // ignores every failure
void Rec_MoveNext();  // the moves below throw
void Rec_MoveLast();
void Rec_MovePrevious();
// Mode 1: the n-th record (n <= 0 does nothing); other modes: a relative move by n - 1.
void Rec_Move(qint32 n, qint32 mode);
// The first record meeting criteria ("ID = 5", "Код = ?" with params) becomes current;
// returns whether one was found.
bool Rec_FindFirst(const QString& criteria, const QVariantList& params = {});
// The named field of the current record; a missing field raises only when its value is used.
ym::db::Field Fld(const QString& name);
ym::db::Field Fld(const char* name); // the same, for a literal name
// Writes a field inside Rec_Edit / Rec_AddNew; a failure is shown in Err_Message and told by
// false, so that a caller writing several rows as one change can undo them.
bool Fld_Set(const QString& name, const QVariant& value);
void Rec_Edit();
void Rec_Update();
void Rec_AddNew();
void Rec_Delete();

// Whether the current connection's base has the table. The name is taken without surrounding
// blanks and without regard to letter case (Cyrillic too), as the engine itself names tables.
bool Table_Exists(const QString& table);
// The stored spelling of a table of the current base (the trimmed name when it has none).
QString Tb_Stored(const QString& table);
// A table name from the settings as it stands in SQL: its stored spelling when the current base
// has it (found as Table_Exists finds it), quoted as an identifier. Every query on a table named
// by the settings or by a base names it through this.
QString Tb_Sql(const QString& table);

// Whether the current recordset has the field (without case).
bool flExist(const QString& fieldName);
// Whether the current database has the table (exact name, case included).
bool tbExist(const QString& tableName);
// Adds a field (type 0: the default type; an empty default sets none); failures are shown.
void Create_New_Fields(const QString& fieldName, const QString& tableName, qint32 type,
                       const QVariant& defaultValue = QVariant());
// Its two halves: the addition, whose failures pass to the caller, and the box of a failure.
void Add_New_Field(const QString& fieldName, const QString& tableName, qint32 type,
                   const QVariant& defaultValue = QVariant());
void Report_New_Field_Failure(const ym::VbError& e);
// Creates the costing-card register "Реестр_Калькуляций" in the current database, with its
// indexes; failures are shown.
void Create_Table_Reg();
// The same on a database, in one transaction; failures pass to the caller.
void Make_Table_Reg(ym::db::Database& db);
// The register's indexes (IF NOT EXISTS): the key of "Имя_Карты", by which every costing finds
// the earlier costings of its dish, and "Код_Карты", whose highest value numbers a new card.
QStringList Register_Index_Sql();
// Selects connection 1 and creates "Margin" there when no table of that name (any case) exists.
void Check_Table_Margin();
