/*
 * Wraps one SQLite file as a Database that runs its SQL through cached statements, while
 * throwSqlite turns SQLite's codes into DbError with a fault and the file. open checks the file,
 * registers the text comparison and LIKE, sets the authorizer and only then reads. Table names go
 * through a remembered list of the schema, which the authorizer marks stale when a statement
 * changes tables or views. query swaps bracketed file paths for attached bases, and an outermost
 * transaction lets those go before it takes the write lock. executeScript works apart from this,
 * on a connection of its own.
 */
#include "platform/db/database.h"

#include "platform/db/rows.h"
#include "platform/db/sqlite_util.h"
#include "platform/values/values.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>

namespace ym::db {

namespace {

// Shared by all bases of the program; while it is unset, resolveReference only turns the slashes.
std::function<QString(const QString&)> g_resolver;
int g_busyTimeout = 3000;

QString fromUtf8(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return compareUtf8(a, na, b, nb);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text[, escape]): the old wildcards; an escape clause is not used by them.
    (void)argc;
    // SQLite calls x LIKE p as like(p, x), so argument 0 is the pattern and argument 1 the text. A
    // null on either side gives null.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its size: sqlite3_value_text may convert the value to UTF-8, and
    // sqlite3_value_bytes then measures the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int size = sqlite3_value_bytes(argv[1]);
    // A constant pattern is parsed once a statement (SQLite keeps it with the argument), not once a row.
    if (const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, kept->matches(text, size) ? 1 : 0);
        return;
    }
    auto parsed = std::make_unique<LikePattern>(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))));
    sqlite3_result_int(ctx, parsed->matches(text, size) ? 1 : 0);
    // Last: SQLite may delete a pattern it cannot keep at once.
    sqlite3_set_auxdata(ctx, 0, parsed.release(), [](void* p) { delete static_cast<LikePattern*>(p); });
}

bool isLockCode(int rc)
{
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 255 = 5, which is SQLITE_BUSY.
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Builds the text that columnDef puts after DEFAULT. For an INTEGER column 5 comes out as 5; for a
// text column it's comes out as 'it''s'.
QString literal(const QVariant& v, const QString& type)
{
    // DDL takes no bound values: a number as a plain number, anything else as a quoted text.
    const bool numeric = !type.startsWith(QLatin1String("TEXT")) && !type.startsWith(QLatin1String("DATE"));
    QVariant stored = v;
    if (numeric) {
        // A default that does not convert to a number stays as given and is quoted below. For a
        // date the same failure is passed on to the caller.
        try {
            stored = toStored(v, columnKind(type));
        } catch (const VbError&) {
        }
    } else if (type.startsWith(QLatin1String("DATE"))) {
        stored = toStored(v, columnKind(type));
    }
    // 17 significant digits are enough for a double to be read back unchanged.
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Double)
        return QString::number(stored.toDouble(), 'g', 17);
    QString s = stored.typeId() == QMetaType::QString ? stored.toString() : cstr(stored);
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

DbError::DbError(int number, const QString& description, BaseFault fault, const QString& file)
    : VbError(number, description), m_fault(fault), m_file(file)
{
}

// open hands SQLite the value of that moment, so a call here does not by itself change a base
// already open.
void setBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

int busyTimeout()
{
    return g_busyTimeout;
}

void setReferenceResolver(std::function<QString(const QString&)> resolver)
{
    g_resolver = std::move(resolver);
}

QString resolveReference(const QString& path)
{
    QString p = path;
    // Slashes are turned before the resolver is asked, so it sees one form of a path.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g_resolver ? g_resolver(p) : p;
}

// literal goes by the first letters of these names to tell text, dates and numbers apart, so a new
// name here has to fit its tests. Text columns compare by NOCASE, which registerFunctions
// replaces.
QString sqlType(int type)
{
    switch (type) {
    case dbBoolean:
    case dbByte:
    case dbInteger:
    case dbLong:
        return QStringLiteral("INTEGER");
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        return QStringLiteral("REAL");
    case dbDate:
        return QStringLiteral("DATETIME");
    default:
        return QStringLiteral("TEXT COLLATE NOCASE");
    }
}

// A quote inside the name is doubled: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Has to run on a connection before it touches text columns. An index on a NOCASE column is
// ordered by the comparison in force when its rows were written; a connection left with SQLite's
// built-in NOCASE could miss rows in it or put new ones in the wrong place.
void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, collate);
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, so likeFunction must
    // not come to depend on a setting or other changing state.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
}

namespace {
// Codes outside this list, such as a mistake in the SQL, give None; open puts CannotOpen in its
// place.
BaseFault faultOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return BaseFault::Busy;
    case SQLITE_NOTADB:
        return BaseFault::NotADatabase;
    case SQLITE_CORRUPT:
        return BaseFault::Damaged;
    case SQLITE_READONLY:
        return BaseFault::ReadOnly;
    case SQLITE_CANTOPEN:
        return BaseFault::CannotOpen;
    default:
        return BaseFault::None;
    }
}

QString fileOf(sqlite3* db)
{
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    return f ? QString::fromUtf8(f) : QString();
}
} // namespace

namespace {
// A table or field as the user knows it: "ym_ext1.dt010" names table dt010 of an attached base,
// "p.Price" field Price of a query's table.
struct Named {
    QString name;
    QString file; // the attached base's file; empty for the base itself
};

Named named(sqlite3* db, const QString& qualified)
{
    const qsizetype dot = qualified.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {qualified, {}};
    const QString owner = qualified.left(dot);
    // Only an owner with the prefix of attach's aliases is looked up as a base; another owner is a
    // table or alias within the query and yields no file.
    const char* f = db && owner.startsWith(QLatin1String("ym_ext")) ? sqlite3_db_filename(db, owner.toUtf8().constData())
                                                                   : nullptr;
    return {qualified.mid(dot + 1), f ? QString::fromUtf8(f) : QString()};
}

// The engine's own English text told in the user's words: what is wrong, with the base's file
// and the table or field concerned.
QString russianText(sqlite3* db, int rc, const QString& message, const QString& file)
{
    const QString base = QStringLiteral("«") + file + QStringLiteral("»");
    auto match = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern)).match(message);
    };
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("На диске нет места для базы данных %1.").arg(base);
    case SQLITE_IOERR: {
        // A full disk can also surface as an I/O error; the system's error number tells the two
        // apart.
        const int e = db ? sqlite3_system_errno(db) : 0;
        return e == ENOSPC ? QStringLiteral("На диске нет места для базы данных %1.").arg(base)
                           : QStringLiteral("Не удалось прочитать или записать файл базы данных %1.").arg(base);
    }
    case SQLITE_NOMEM:
        return QStringLiteral("Недостаточно памяти для выполнения операции.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Значение слишком велико для базы данных %1.").arg(base);
    case SQLITE_MISMATCH:
        return QStringLiteral("Несоответствие типа данных в базе данных %1.").arg(base);
    case SQLITE_CONSTRAINT: {
        // From "UNIQUE constraint failed: Menu.ID_Real, Menu.Date" the pattern takes
        // "Menu.ID_Real", giving table Menu and field ID_Real. With a key of several fields the
        // user is told the first.
        if (const auto m = match("^UNIQUE constraint failed: ([^,]*)"); m.hasMatch()) {
            const QString t = m.captured(1).section(QLatin1Char('.'), 0, 0);
            const QString f = m.captured(1).section(QLatin1Char('.'), 1);
            return QStringLiteral("В таблице «%1» базы данных %2 уже есть запись с тем же значением поля «%3».")
                .arg(t, base, f);
        }
        if (const auto m = match("^NOT NULL constraint failed: (.*)$"); m.hasMatch())
            return QStringLiteral("Поле «%1» таблицы «%2» базы данных %3 должно быть заполнено.")
                .arg(m.captured(1).section(QLatin1Char('.'), 1), m.captured(1).section(QLatin1Char('.'), 0, 0), base);
        return QStringLiteral("Запись не принята базой данных %1: она нарушает правило таблицы.").arg(base);
    }
    default:
        break;
    }
    if (const auto m = match("^no such column: (.*)$"); m.hasMatch())
        return QStringLiteral("В базе данных %1 нет поля «%2».").arg(base, named(db, m.captured(1)).name);
    if ((rc & 0xff) == SQLITE_ERROR)
        return QStringLiteral("Запрос к базе данных %1 не выполнен: в нём ошибка.").arg(base);
    return QStringLiteral("Ошибка базы данных %1 (код %2).").arg(base).arg(rc);
}
} // namespace

// Every path throws. Faults of the file and locks are sorted out by code and keep SQLite's own
// text; then a missing table is recognised by its message, and whatever is left gets number 3000
// with a text for the user.
void throwSqlite(sqlite3* db, int rc)
{
    // Copied at once, since the text belongs to the connection and a later call on it may replace
    // it. Without a connection there is only the general text of the code.
    const QString message = db ? fromUtf8(sqlite3_errmsg(db)) : fromUtf8(sqlite3_errstr(rc));
    const int primary = rc & 0xff;
    BaseFault fault = faultOf(rc);
    // A base that opened and then cannot make its journal lies in a folder it cannot write to.
    if (fault == BaseFault::CannotOpen)
        fault = BaseFault::ReadOnly;
    const QString file = fileOf(db);
    // The base's own faults are told by the connection layer from the fault and the file.
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        throw DbError(errCannotOpen, message, fault, file);
    if (isLockCode(rc))
        throw DbError(errTableLocked, message, fault, file);
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN)
        throw DbError(errReadOnly, message, fault, file);
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.*)$"));
    if (const auto m = noTable.match(message); m.hasMatch()) {
        const Named t = named(db, m.captured(1));
        throw DbError(errNoTable,
                      QStringLiteral("Не найдена входная таблица или запрос \"%1\"").arg(t.name) +
                          (t.file.isEmpty() ? QString() : QStringLiteral(" в базе данных «%1»").arg(t.file)),
                      fault, file);
    }
    throw DbError(3000, russianText(db, rc, message, file), fault, file);
}

Database::Database(sqlite3* db, const QString& path)
    : m_db(db), m_path(path), m_statements(std::make_unique<StatementCache>())
{
}

Database::~Database()
{
    // Cached statements go first: sqlite3_close_v2 keeps the connection, and with it the file,
    // open until its last statement is finalized.
    m_statements->clear();
    sqlite3_close_v2(m_db);
}

std::shared_ptr<Database> Database::open(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw DbError(errCannotOpen, QStringLiteral("Не удаётся открыть файл базы данных \"%1\"").arg(path),
                      BaseFault::CannotOpen, path);
    // SQLite would take an empty file for an empty base and create tables in it.
    if (QFileInfo(path).size() == 0)
        throw DbError(errCannotOpen, QStringLiteral("Файл \"%1\" пуст: он не является базой данных").arg(path),
                      BaseFault::NotADatabase, path);
    sqlite3* db = nullptr;
    // One user-interface thread uses a base: no per-call locking.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a connection, which holds the message and has to
        // be closed; the text is copied before that.
        const QString message = fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        const BaseFault fault = faultOf(rc);
        throw DbError(errCannotOpen, message, fault == BaseFault::None ? BaseFault::CannotOpen : fault, path);
    }
    // From here the Database owns the connection, and a throw below closes it through the
    // destructor.
    std::shared_ptr<Database> out(new Database(db, path));
    // Remembered for sameFile, which then needs no comparison of path texts.
    if (struct stat st; ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        out->m_device = quint64(st.st_dev);
        out->m_inode = quint64(st.st_ino);
    }
    sqlite3_busy_timeout(db, g_busyTimeout);
    registerFunctions(db);
    // The authorizer gets a bare pointer to this object, so the object must stay at its address
    // while statements are prepared on the connection.
    sqlite3_set_authorizer(db, &Database::authorize, out.get());
    // A file that is no database fails on its first read, not on open; so does a locked one.
    try {
        out->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DbError& e) {
        // throwSqlite reports SQLITE_CANTOPEN as ReadOnly, which fits a base already in use. On
        // this first read the base has not opened yet, so ReadOnly becomes CannotOpen; Busy,
        // NotADatabase and Damaged stay.
        const BaseFault fault = e.fault() == BaseFault::ReadOnly || e.fault() == BaseFault::None
                                    ? BaseFault::CannotOpen
                                    : e.fault();
        throw DbError(errCannotOpen, e.description(), fault, path);
    }
    return out;
}

// Compares device and inode, so a symbolic link or another spelling of the path still counts as
// the same file. An inode of 0 means that open could not learn it, and nothing matches.
bool Database::sameFile(const QString& path) const
{
    struct stat st;
    return m_inode != 0 && ::stat(QFile::encodeName(path).constData(), &st) == 0 && quint64(st.st_dev) == m_device &&
           quint64(st.st_ino) == m_inode;
}

void Database::readList() const
{
    // Set back to true only after the last row: if a step throws, the half-read list stays marked
    // as stale and storedName reads it again.
    m_listedFresh = false;
    m_listed.clear();
    Statement st(m_db,
                 QStringLiteral("SELECT name, type = 'table' FROM sqlite_master WHERE type IN ('table', 'view') AND "
                                "substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"),
                 {}, statements());
    while (st.step())
        m_listed.append({st.raw(0).toString(), sqlite3_column_int(st.get(), 1) != 0});
    m_listedFresh = true;
}

// SQLite calls this while it prepares a statement. It permits every action and serves only to
// notice changes to tables and views made through this connection; those of other connections are
// caught by schemaHas.
int Database::authorize(void* self, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
        static_cast<const Database*>(self)->m_listedFresh = false;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// An exact match wins over one that differs in case, wherever it stands in the list. With tables
// "Меню" and "МЕНЮ", a search for "меню" that ignores case gives the one listed first.
QString Database::match(const QList<Listed>& listed, const QString& name, bool views, Qt::CaseSensitivity cs)
{
    QString noCase;
    for (const Listed& l : listed) {
        if (!l.table && !views)
            continue;
        if (l.name == name)
            return l.name;
        if (cs == Qt::CaseInsensitive && noCase.isEmpty() && l.name.compare(name, Qt::CaseInsensitive) == 0)
            noCase = l.name;
    }
    return noCase;
}

namespace {
// Whether the schema as this connection last read it has the table: no read of the file. Another
// connection's change shows there at this one's next statement.
bool schemaHas(sqlite3* db, const QString& table)
{
    // SQLite gives no such metadata for a view, so storedName reads the list anew each time a view
    // is asked for.
    return sqlite3_table_column_metadata(db, "main", table.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}
} // namespace

// Reading the list takes the base's read lock, a few system calls each time: a table found in
// the list read before is taken while the schema still has it, anything else reads it anew.
QString Database::storedName(const QString& name, bool views, Qt::CaseSensitivity cs) const
{
    if (m_listedFresh) {
        const QString known = match(m_listed, name, views, cs);
        if (!known.isEmpty() && schemaHas(m_db, known))
            return known;
    }
    readList();
    return match(m_listed, name, views, cs);
}

QStringList Database::tableNames() const
{
    // Read without regard to m_listedFresh, so tables that other connections added are included.
    readList();
    QStringList out;
    for (const Listed& l : std::as_const(m_listed))
        if (l.table)
            out.append(l.name);
    return out;
}

bool Database::hasTable(const QString& name, Qt::CaseSensitivity cs) const
{
    return !storedName(name, false, cs).isEmpty();
}

// Returns the name as the schema spells it: " [menu] " loses its blanks and brackets and finds a
// table stored as "Menu". Views are accepted too, unlike in hasTable.
QString Database::checkedTable(const QString& name) const
{
    QString bare = name.trimmed();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QString stored = storedName(bare, true, Qt::CaseInsensitive);
    if (stored.isEmpty())
        raise(errNoTable, QStringLiteral("Не найдена входная таблица или запрос \"%1\"").arg(bare));
    return stored;
}

QStringList Database::fieldNames(const QString& table) const
{
    Statement st(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {checkedTable(table)}, statements());
    QStringList out;
    while (st.step())
        out.append(st.raw(0).toString());
    return out;
}

int Database::execute(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql, params, statements());
    while (st.step()) {
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so after a CREATE or ALTER
    // the result is still that of an earlier statement.
    return sqlite3_changes(m_db);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, sql, params, statements());
    // An invalid QVariant stands for no row. Like execute, this takes the SQL as it stands; only
    // query resolves paths in brackets.
    return st.step() ? st.raw(0) : QVariant();
}

Rows Database::query(const QString& sql, const QVariantList& params)
{
    // Resolved before the statement is prepared, because preparing needs the named bases to be
    // attached already.
    const QString text = resolveReferences(sql);
    Statement st(m_db, text, params, statements());
    Rows rows;
    const bool more = st.step(); // the columns are known for sure once it ran
    // Columns left with the statement by an earlier run are used again; otherwise they are worked
    // out here and left with it.
    std::shared_ptr<Columns> columns = st.columns();
    if (!columns) {
        columns = Columns::of(st.get(), sqlite3_column_count(st.get()), text);
        st.setColumns(columns);
    }
    rows.read(st, more, std::move(columns));
    return rows;
}

namespace {
QString columnDef(const FieldDef& f)
{
    // The key clause stands in the column itself, and the field's type, required flag and default
    // are passed over. createTable counts on this and adds no second key.
    if (f.autoIncrement)
        return quoteIdentifier(f.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString type = sqlType(f.type);
    QString out = quoteIdentifier(f.name) + QLatin1Char(' ') + type;
    if (f.required)
        out += QStringLiteral(" NOT NULL");
    if (!isNull(f.defaultValue) && !cstr(f.defaultValue).isEmpty())
        out += QStringLiteral(" DEFAULT ") + literal(f.defaultValue, type);
    return out;
}
} // namespace

void Database::addField(const QString& table, const FieldDef& field)
{
    const QString t = checkedTable(table);
    // SQLite refuses a NOT NULL column without a default on a table that already holds rows, so a
    // required field needs a default value there.
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(t), columnDef(field)));
}

void Database::createTable(const TableDef& def)
{
    // SQLite folds ASCII only in table names; the old engine refused any name differing in case.
    if (hasTable(def.name, Qt::CaseInsensitive))
        raise(3010, QStringLiteral("Таблица \"%1\" уже существует").arg(def.name));
    QStringList cols;
    QStringList primary;
    for (const FieldDef& f : def.fields)
        cols.append(columnDef(f));
    for (const IndexDef& ix : def.indexes) {
        // True when the index covers exactly the self-numbering field, whose column definition
        // already says PRIMARY KEY; a second such clause would make CREATE TABLE fail. A primary
        // index on Date and ID_Real instead becomes PRIMARY KEY ("Date", "ID_Real").
        bool onAuto = false;
        for (const FieldDef& f : def.fields)
            onAuto = onAuto || (f.autoIncrement && ix.fields == QStringList{f.name});
        if (ix.primary && !onAuto)
            for (const QString& f : ix.fields)
                primary.append(quoteIdentifier(f));
    }
    if (!primary.isEmpty())
        cols.append(QStringLiteral("PRIMARY KEY (%1)").arg(primary.join(QStringLiteral(", "))));
    // One transaction for the table and its indexes: if an index fails, the table does not stay
    // behind without it.
    transaction([&] {
        execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(def.name), cols.join(QStringLiteral(", "))));
        for (const IndexDef& ix : def.indexes) {
            if (ix.primary)
                continue;
            QStringList f;
            for (const QString& n : ix.fields)
                f.append(quoteIdentifier(n));
            // Index names are shared by the whole base in SQLite, so the table's name goes in
            // front: index Date of table Menu becomes Menu_Date.
            execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                             quoteIdentifier(def.name + QLatin1Char('_') + ix.name), quoteIdentifier(def.name),
                             f.join(QStringLiteral(", "))));
        }
    });
}

void Database::transaction(const std::function<void()>& body)
{
    // With autocommit off a transaction is already running, and SQLite allows no BEGIN inside it.
    // A savepoint lets the inner body fail and be undone while the outer one decides about the
    // rest.
    if (!sqlite3_get_autocommit(m_db)) {
        execute(QStringLiteral("SAVEPOINT ym_tx"));
        try {
            body();
        } catch (...) {
            // ROLLBACK TO undoes the work but leaves the savepoint in place, hence the RELEASE.
            // sqlite3_exec reports failure by its result, so the body's own exception is the one
            // that goes on.
            sqlite3_exec(m_db, "ROLLBACK TO ym_tx; RELEASE ym_tx", nullptr, nullptr, nullptr);
            throw;
        }
        execute(QStringLiteral("RELEASE ym_tx"));
        return;
    }
    // BEGIN IMMEDIATE would lock every attached file too (a read-only one would refuse it); the
    // references are attached again when a query names them.
    detachAll();
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        // Inside the try, because a COMMIT refused by a lock leaves the transaction open and it
        // still has to be rolled back.
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // After some errors, such as a full disk, SQLite may have rolled back by itself;
        // autocommit is then on again and there is nothing to undo.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

namespace {
// columns goes into the statement as it is, so callers pass SQL with its names already quoted.
QString indexSql(const QString& name, const QString& table, const QString& columns)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
        .arg(quoteIdentifier(name), quoteIdentifier(table), columns);
}

QString keyIndexName(const QString& table, const QString& column)
{
    return QStringLiteral("ym_key_") + table + QLatin1Char('_') + column;
}
} // namespace

// Uses the same index name as ensureKeyIndex, which therefore finds an index made from this text
// and does not build another, provided the table is spelled as stored.
QString keyIndexSql(const QString& table, const QString& column)
{
    return indexSql(keyIndexName(table, column), table, keySql(quoteIdentifier(column)));
}

bool Database::ensureKeyIndex(const QString& table, const QString& column)
{
    QString checked;
    try {
        checked = checkedTable(table);
    } catch (const VbError&) {
        return false;
    }
    return ensureIndex(checked, keyIndexName(checked, column), keySql(quoteIdentifier(column)));
}

bool Database::ensureIndex(const QString& table, const QString& name, const QString& columns)
{
    // The outcome is kept by index name, false included, so the base is asked once for each name
    // during the life of this object.
    if (const auto it = m_indexes.constFind(name); it != m_indexes.constEnd())
        return *it;
    bool made = false;
    try {
        made = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"), {name})
                   .toInt() > 0;
        if (!made) {
            execute(indexSql(name, checkedTable(table), columns));
            made = true;
        }
    } catch (const VbError&) {
        // A base that cannot be written is read without the index.
    }
    m_indexes.insert(name, made);
    return made;
}

void Database::detachAll()
{
    // Held results keep their rows; only the files of the references are let go.
    for (qsizetype i = 0; i < m_attached.size(); ++i)
        execute(QStringLiteral("DETACH DATABASE ym_ext%1").arg(i + 1));
    m_attached.clear();
}

// The alias is the file's place in m_attached plus one, so the third file is ym_ext3. The list may
// therefore only grow at its end or be emptied as a whole; taking out one entry would shift the
// aliases of those after it.
QString Database::attach(const QString& path)
{
    const QString file = resolveReference(path);
    const qsizetype known = m_attached.indexOf(file);
    if (known >= 0)
        return QStringLiteral("ym_ext%1").arg(known + 1);
    // ATTACH would create a missing file.
    if (!QFileInfo(file).isFile())
        raise(3024, QStringLiteral("Не найден файл \"%1\"").arg(file));
    if (m_attached.size() >= sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, -1))
        detachAll();
    const QString alias = QStringLiteral("ym_ext%1").arg(m_attached.size() + 1);
    execute(QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {file});
    try {
        // ATTACH may accept a file that is no database, as the file is first read when something
        // in it is asked for. The entry joins m_attached only after this read succeeds.
        scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(alias));
    } catch (const VbError& e) {
        sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE %1").arg(alias).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
        raise(errCannotOpen, e.description());
    }
    m_attached.append(file);
    return alias;
}

// Turns SELECT * FROM [C:\data\p.db].Price into SELECT * FROM ym_ext1.Price, attaching the file on
// the way. Brackets without a slash inside, or with no dot after them, stay, since SQLite itself
// reads [Price] as a quoted name.
QString Database::resolveReferences(const QString& sql)
{
    if (!sql.contains(QLatin1Char('[')))
        return sql;
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy a quoted text or identifier as it stands.
            qsizetype j = i + 1;
            // A doubled quote is part of the text and is stepped over as a pair: in 'it''s' the
            // scan jumps from index 3 to 5 and ends at index 7. A bracket inside quotes is thus
            // never taken for a reference.
            while (j < sql.size() && !(sql[j] == c && (j + 1 >= sql.size() || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            out += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j > 0 && j + 1 < sql.size() && sql[j + 1] == QLatin1Char('.')) {
                const QString inner = sql.mid(i + 1, j - i - 1);
                if (inner.contains(QLatin1Char('/')) || inner.contains(QLatin1Char('\\'))) {
                    out += attach(inner);
                    // Leaves i on the closing bracket; the loop then goes on with the dot, which
                    // is copied after the alias.
                    i = j;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

// Runs the whole script or nothing of it. The connection gets no busy timeout, so a locked base
// fails at once. With create a missing file is made, while an existing one is opened and kept.
void executeScript(const QString& path, const QString& sql, bool create)
{
    if (!create && !QFileInfo(path).isFile())
        raise(errCannotOpen, QStringLiteral("Не удаётся открыть файл базы данных \"%1\"").arg(path));
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        raise(errCannotOpen, message);
    }
    registerFunctions(db);
    // The script must bring no BEGIN of its own. The line break before the last semicolon ends a
    // trailing -- comment, which would otherwise swallow the COMMIT.
    const QByteArray text = QByteArrayLiteral("BEGIN;\n") + sql.toUtf8() + QByteArrayLiteral("\n;COMMIT;");
    rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Taken before the ROLLBACK, which would replace the message.
        const QString message = fromUtf8(sqlite3_errmsg(db));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        // A file that is no database opens without complaint and is found out by the first
        // statement that reads it, so that case gets the number of a failed open.
        raise(rc == SQLITE_NOTADB ? int(errCannotOpen) : 3000, message);
    }
    sqlite3_close_v2(db);
}

} // namespace ym::db
