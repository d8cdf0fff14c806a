#include "core/dbconn.h"

#include "core/errbox.h"
#include "core/globals.h"
#include "core/options.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QFileInfo>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using ym::db::Database;
using ym::db::Recordset;
using ym::ui::MsgBox;

QString Conn_Current;
qint32 Conn_Pos = -1;

namespace {

const char* const kNoConnection = "Нет такого подключения к базе";
const char* const kNoRecords = "Текущая база (результат выполнения запроса) не содержит записей";
const char* const kModuleNew = "Работа_с_БД_Новая";
const char* const kModuleOld = "Работа_с_ДБ_новая";

// The engine objects behind one entry.
struct Conn_Obj {
    std::shared_ptr<Database> db;
    std::shared_ptr<Recordset> rs;
    int leader = 0;    // an entry connected to the file of an earlier entry follows that entry
    QString startPath; // the path it was connected with, which "[path]." references name
    // Why its base could not be used, once that was shown: every later operation on it fails
    // with this failure instead of another box.
    std::optional<ym::db::DbError> fault;
};

QList<Conn_Entry> g_table;
std::vector<Conn_Obj> g_obj; // beside g_table (no copy-on-write check on every field read)
// The last resolution, valid while neither the table nor the current path changed.
quint64 g_generation = 0;
struct {
    quint64 generation = ~0ull;
    QString current;
    int index = -1;
    Conn_Obj* obj = nullptr; // &g_obj[index]
} g_resolved;

// Called after every change of the table (and of g_obj, whose entries may move), so that no
// resolution made before the change stays.
void tableChanged()
{
    ++g_generation;
}
std::function<void()> g_end;



// Where the folder settings live, for the cannot-connect box.
QString settingsLocation()
{
    return QStringLiteral("[%1: %2\\%3]").arg(ym::settings::storeFile(), Reg_App_Name, Reg_Section_Name(0));
}

// Forgets the stored folders of the bases, so that the next start uses the defaults.
void restoreDefaultPaths()
{
    Opt_Delete(opt::Dir_book);
    Opt_Delete(opt::DirBook);
}

// The program ends because a base could not be connected: it did not start, which its exit
// status says.
void endProgram()
{
    if (g_end)
        g_end();
    else
        std::exit(1);
}

void ensureTable()
{
    if (g_table.isEmpty())
        Connect_Init();
}

// Index of the entry the current path resolves to; -1 (after the box) when none.
Q_NEVER_INLINE int searchIndex()
{
    for (int i = 0; i < int(g_table.size()); ++i) {
        if (g_table[i].Path == Conn_Current) {
            g_resolved = {g_generation, Conn_Current, i, &g_obj[size_t(i)]};
            return i;
        }
    }
    Db_Msg(QString::fromUtf8(kNoConnection));
    return -1;
}

// Every field read resolves the connection, so the last resolution is tried first.
inline bool stillResolved()
{
    // The same text as resolved, told by its data (null for a null text).
    return g_resolved.generation == g_generation &&
           g_resolved.current.data_ptr().data() == Conn_Current.data_ptr().data() &&
           g_resolved.current.size() == Conn_Current.size();
}

inline int resolveIndex()
{
    return stillResolved() ? g_resolved.index : searchIndex();
}

// resolve() but for the last resolution of a usable connection.
Q_NEVER_INLINE Conn_Obj* resolveAgain()
{
    const int i = resolveIndex();
    if (i >= 0 && g_obj[i].db && !g_obj[i].fault)
        return &g_obj[i];
    if (i >= 0 && g_obj[i].fault)
        throw *g_obj[i].fault;
    if (i >= 0)
        Db_Msg(QString::fromUtf8(kNoConnection));
    return nullptr;
}

// The objects of the current connection; nullptr (after the box) when it has no database. A
// connection whose base could not be used fails with that failure, shown once already. The
// common case, small enough to go inline into every field read and move.
inline Conn_Obj* resolve()
{
    if (stillResolved()) {
        Conn_Obj* c = g_resolved.obj;
        if (c->db && !c->fault)
            return c;
    }
    return resolveAgain();
}

// The current result; a connection whose last query failed has none.
Recordset& result(Conn_Obj& c)
{
    if (!c.rs)
        ym::raise(ym::db::errNoCurrent, QStringLiteral("Нет текущего результата запроса."));
    return *c.rs;
}

// The file a "[path]." reference of a query names now: the file of the entry that was connected
// with that path, which follows a switched base. Paths are compared as files, so that two
// spellings of one file are one reference.
QString referencedFile(const QString& path)
{
    for (int i = 0; i < int(g_obj.size()); ++i)
        if (g_obj[i].db && ym::shell::sameFile(g_obj[i].startPath, path))
            return g_obj[i].db->path();
    return path;
}

// The box of a base that did not open: what is wrong with it, and whether to go on without it.
bool askCannotConnect(const QString& path, const ym::db::DbError& e)
{
    QString text = QStringLiteral("Невозможно подключиться к базе данных: ") + path + '\r' + Db_Failure_Text(e);
    if (e.fault() == ym::db::BaseFault::CannotOpen)
        text += QStringLiteral("\rПуть к папке с данными хранится в настройках: ") + settingsLocation() +
                QStringLiteral(", в ключах Dir_Book и DirBook.");
    text += QStringLiteral("\r\rПродолжить работу без этой базы?");
    return MsgBox(text, ym::ui::vbCritical | ym::ui::vbYesNo, QStringLiteral("Ошибка подключения")) == ym::ui::vbYes;
}

// A failure of an entry's base that makes the base unusable for the rest of the run.
bool unusable(const ym::db::DbError& e)
{
    using ym::db::BaseFault;
    return e.fault() == BaseFault::NotADatabase || e.fault() == BaseFault::Damaged ||
           e.fault() == BaseFault::CannotOpen;
}

} // namespace

const QList<Conn_Entry>& Conn_Table()
{
    return g_table;
}

void Connect_Init()
{
    g_table = {Conn_Entry{}};
    g_obj = {Conn_Obj{}};
    tableChanged();
    ym::db::setReferenceResolver(referencedFile);
}

void Conn_Reset()
{
    g_table.clear();
    g_obj.clear();
    tableChanged();
    Conn_Current.clear();
    Conn_Pos = -1;
    ym::db::setReferenceResolver(nullptr);
}

void Set_Conn_End(std::function<void()> handler)
{
    g_end = std::move(handler);
}

void Db_Msg(const QString& text)
{
    MsgBox(text, ym::ui::vbOKOnly);
}

qint32 ConnectSet(const QString& fileName, const QString& source, bool quiet, const QString& password,
                  const QString& folder)
{
    Q_UNUSED(password); // no base has a password; it is never used or kept
    ensureTable();
    qint32 result = -1;
    const QString fullPath = folder.isEmpty() ? Base_File_Path(fileName)
                                              : ym::shell::cleanPath(folder + '/' + fileName);

    const QString file = Base_Existing_File(fullPath);
    if (file.isEmpty()) {
        if (!quiet) {
            const QString q = QStringLiteral("Файл базы (") + fullPath +
                              QStringLiteral(") отсутствует в списке\rВосстановить пути доступа к базам данных "
                                             "по-умолчанию?");
            if (MsgBox(q, ym::ui::vbQuestion | ym::ui::vbYesNo, QStringLiteral("Подключение к базе данных")) ==
                ym::ui::vbYes) {
                restoreDefaultPaths();
                MsgBox(QStringLiteral("Восстановлены пути доступа к базам данных по-умолчанию. Перезагрузите "
                                      "программу!"),
                       ym::ui::vbCritical | ym::ui::vbOKOnly, QStringLiteral("Яствомер"));
                endProgram();
                return -1;
            }
        }
        g_table.append(Conn_Entry{});
        g_obj.push_back(Conn_Obj{});
        tableChanged();
        return -1;
    }
    ym::shell::makeWritable(file);

    int self;
    if (g_table[0].Path.isEmpty() && g_table[0].Number.isEmpty()) {
        g_table[0] = {fullPath, QStringLiteral("1")};
        g_obj[0] = Conn_Obj{};
        self = 0;
    } else {
        g_table.append({fullPath, QString::number(g_table.size() + 1)});
        g_obj.push_back(Conn_Obj{});
        self = int(g_table.size()) - 1;
    }
    tableChanged();
    result = self + 1;

    int j = 0;
    while (g_table[j].Path != fullPath)
        ++j;
    Conn_Obj& c = g_obj[j];
    if (j != self)
        g_obj[self].leader = j + 1;
    else
        c.startPath = fullPath;
    // A file that did not open for an earlier entry was shown already: once per base.
    if (c.fault)
        return result;

    try {
        c.db = Database::open(file);
    } catch (const ym::db::DbError& e) {
        c.db.reset();
        c.fault = e;
        if (!askCannotConnect(fullPath, e))
            endProgram();
        return result;
    }
    c.rs.reset();
    try {
        c.rs = Recordset::open(c.db, source);
    } catch (const ym::VbError& e) {
        if (e.number() == ym::db::errNoTable) {
            if (!quiet &&
                MsgBox(QStringLiteral("Запрашиваемая таблица не существует!\rВы можете продолжить работу с "
                                      "программой, однако часть возможностей будет залокирована!\rПродолжить?"),
                       ym::ui::vbExclamation | ym::ui::vbYesNo) == ym::ui::vbNo)
                endProgram();
            return -2;
        }
        // Any other failure of the source leaves the connection without a result.
    }
    Conn_Current = fullPath;
    Conn_Pos = c.rs && c.rs->recordCount() > 0 ? 0 : -1;
    return result;
}

void Base_Select(const QString& index)
{
    ensureTable();
    bool isNumber = false;
    const int n = index.trimmed().toInt(&isNumber);
    if (isNumber) {
        if (n < 1 || n > int(g_table.size())) {
            Db_Msg(QString::fromUtf8(kNoConnection));
            ym::raise(ym::errSubscript, QString::fromUtf8(kNoConnection));
        }
        const int leader = g_obj[n - 1].leader;
        Conn_Current = g_table[(leader > 0 ? leader : n) - 1].Path;
        return;
    }
    const QString path = ym::shell::cleanPath(index);
    for (int i = 0; i < int(g_table.size()); ++i) {
        if (g_table[i].Path == path && !path.isEmpty()) {
            Conn_Current = path;
            Rec_MoveFirst();
            Rec_MoveLast();
            return;
        }
    }
    Db_Msg(QString::fromUtf8(kNoConnection));
}

void Base_Reopen(qint32 number, const QString& file, const QString& source)
{
    ensureTable();
    if (number < 1 || number > int(g_table.size()))
        ym::raise(ym::errSubscript, QString::fromUtf8(kNoConnection));
    const QString path = Base_File_Path(file);
    const QString actual = Base_Existing_File(path);
    const QString opened = actual.isEmpty() ? path : actual;
    Conn_Obj& c = g_obj[number - 1];
    // The same file still open and sound is kept, with its prepared statements: the recipe
    // tree points connection 3 at a dish's base at every dish added.
    const bool kept = c.db && c.leader == 0 && !c.fault && g_table[number - 1].Path == path &&
                      c.db->path() == opened && c.db->sameFile(opened);
    // Both open before anything changes.
    std::shared_ptr<Database> db = kept ? c.db : Database::open(opened);
    std::shared_ptr<Recordset> rs = Recordset::open(db, source);
    g_table[number - 1].Path = path;
    if (g_table[number - 1].Number.isEmpty())
        g_table[number - 1].Number = QString::number(number);
    c.db = std::move(db);
    c.rs = std::move(rs);
    c.leader = 0;
    c.fault.reset();
    tableChanged();
}

ym::db::Database* Base_Db()
{
    try {
        Conn_Obj* c = resolve();
        return c ? c->db.get() : nullptr;
    } catch (const ym::VbError&) {
        return nullptr;
    }
}

QString Base_Existing_File(const QString& path)
{
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        return QString();
    return ym::shell::findFileNoCase(path);
}

QString Base_File_Path(const QString& file)
{
    return ym::shell::cleanPath(Path_Bases + '/' + Path_DB + '/' + file);
}

QString Db_Failure_Text(const ym::VbError& e)
{
    const auto* d = dynamic_cast<const ym::db::DbError*>(&e);
    if (!d || d->fault() == ym::db::BaseFault::None)
        return e.description();
    const QString file = QStringLiteral("«") + d->file() + QStringLiteral("»");
    switch (d->fault()) {
    case ym::db::BaseFault::Busy:
        return QStringLiteral("База данных %1 занята другой программой и не освободилась за %2 с. Закройте "
                              "программу, которая с ней работает, и повторите.")
            .arg(file)
            .arg(ym::numberText(ym::db::busyTimeout() / 1000.0));
    case ym::db::BaseFault::NotADatabase:
        return QStringLiteral("Файл %1 не является базой данных.").arg(file);
    case ym::db::BaseFault::Damaged:
        return QStringLiteral("База данных %1 повреждена.").arg(file);
    case ym::db::BaseFault::ReadOnly:
        return QStringLiteral("База данных %1 открыта только для чтения: в файл или в его папку запись "
                              "запрещена.")
            .arg(file);
    case ym::db::BaseFault::CannotOpen:
        return QStringLiteral("Не удаётся открыть файл базы данных %1.").arg(file);
    case ym::db::BaseFault::None:
        break;
    }
    return e.description();
}

void Rec_Report(const ym::VbError& e)
{
    if (const auto* d = dynamic_cast<const ym::db::DbError*>(&e); d && d->fault() != ym::db::BaseFault::None) {
        // A failure of the base itself (in use, damaged, read-only) goes to the caller, whose
        // command reports it once; a base found damaged stays unusable for the run.
        if (const int i = resolveIndex(); i >= 0 && unusable(*d))
            g_obj[i].fault = *d;
        throw *d;
    }
    if (e.number() == ym::db::errNoCurrent)
        MsgBox(QString::fromUtf8(kNoRecords), ym::ui::vbOKOnly);
    else
        Db_Msg(e.description());
}

namespace {
// A result of the current connection; nullptr after the failure's box.
std::shared_ptr<Recordset> openReported(const QString& source, const QVariantList& params)
{
    Conn_Obj* c = resolve();
    if (!c)
        return nullptr;
    try {
        return Recordset::open(c->db, source, params);
    } catch (const ym::VbError& e) {
        Rec_Report(e);
        return nullptr;
    }
}
} // namespace

void Rec_Open(const QString& source, const QVariantList& params)
{
    Conn_Obj* c = resolve();
    if (!c)
        return;
    c->rs.reset();
    c->rs = openReported(source, params);
    if (c->rs)
        Conn_Pos = c->rs->recordCount() > 0 ? 0 : -1;
}

Rec_Rows Rec_Query(const QString& source, const QVariantList& params)
{
    Rec_Rows rows;
    rows.m_rs = openReported(source, params);
    return rows;
}

Rec_Rows Rec_Read(const QString& source, const QVariantList& params)
{
    Conn_Obj* c = resolve();
    if (!c)
        ym::raise(ym::db::errNotFound, QString::fromUtf8(kNoConnection));
    Rec_Rows rows;
    rows.m_rs = Recordset::open(c->db, source, params);
    return rows;
}

ym::db::Field Rec_Rows::field(int row, const char* name) const
{
    m_rs->setAbsolutePosition(row);
    return m_rs->field(name);
}

ym::db::Field Rec_Rows::field(int row, const QString& name) const
{
    m_rs->setAbsolutePosition(row);
    return m_rs->field(name);
}

qint32 Rec_Count()
{
    if (Conn_Pos == -1)
        return 0;
    Conn_Obj* c = resolve();
    if (!c || !c->rs)
        return 0; // a failed query was reported already
    Conn_Pos = c->rs->absolutePosition();
    return c->rs->recordCount();
}

qint32 Rec_Pos()
{
    Conn_Obj* c = resolve();
    if (!c || !c->rs)
        return -1;
    Conn_Pos = c->rs->absolutePosition();
    return Conn_Pos + 1;
}

void Rec_MoveFirst()
{
    try {
        Conn_Obj* c = resolve();
        if (!c || !c->rs)
            return;
        c->rs->moveFirst();
        Conn_Pos = c->rs->absolutePosition();
    } catch (const ym::VbError&) {
    }
}

namespace {
void moveBy(void (Recordset::*move)())
{
    Conn_Obj* c = resolve();
    if (!c)
        return;
    Recordset& rs = result(*c);
    (rs.*move)();
    Conn_Pos = rs.absolutePosition();
}
} // namespace

void Rec_MoveNext()
{
    moveBy(&Recordset::moveNext);
}

void Rec_MoveLast()
{
    moveBy(&Recordset::moveLast);
}

void Rec_MovePrevious()
{
    moveBy(&Recordset::movePrevious);
}

void Rec_Move(qint32 n, qint32 mode)
{
    Conn_Obj* c = resolve();
    if (!c)
        return;
    Recordset& rs = result(*c);
    if (mode == 1) {
        if (n > 0)
            rs.setAbsolutePosition(n - 1);
    } else {
        rs.move(n - 1);
    }
}

bool Rec_FindFirst(const QString& criteria, const QVariantList& params)
{
    Conn_Obj* c = resolve();
    if (!c)
        return false;
    return result(*c).findFirst(criteria, params);
}

namespace {
template <typename Name>
ym::db::Field fieldOf(const Name& name)
{
    Conn_Obj* c = nullptr;
    try {
        c = resolve();
    } catch (const ym::VbError& e) {
        return ym::db::Field::missing(QString(name), e.number(), Db_Failure_Text(e));
    }
    if (!c)
        return ym::db::Field::missing(QString(name), ym::db::errNotFound, QString::fromUtf8(kNoConnection));
    if (!c->rs)
        return ym::db::Field::missing(QString(name), ym::db::errNoCurrent,
                                      QStringLiteral("Нет текущего результата запроса."));
    return c->rs->field(name);
}
} // namespace

ym::db::Field Fld(const QString& name)
{
    return fieldOf(name);
}

ym::db::Field Fld(const char* name)
{
    return fieldOf(name);
}

bool Fld_Set(const QString& name, const QVariant& value)
{
    Conn_Obj* c = resolve();
    if (!c)
        return false;
    try {
        result(*c).setValue(name, value);
        return true;
    } catch (const ym::VbError&) {
        QString text;
        try {
            text = ym::cstr(value);
        } catch (const ym::VbError&) {
            text = value.toString();
        }
        Err_Message(QStringLiteral("Ошибка записи значения в ячейку: ") + name + QStringLiteral("\rзначение: ") + text,
                    QString(), QString(), 0);
        return false;
    }
}

namespace {
void onResult(void (Recordset::*op)())
{
    Conn_Obj* c = resolve();
    if (!c)
        return;
    (result(*c).*op)();
}
} // namespace

void Rec_Edit()
{
    onResult(&Recordset::edit);
}

void Rec_Update()
{
    onResult(&Recordset::update);
}

void Rec_AddNew()
{
    onResult(&Recordset::addNew);
}

void Rec_Delete()
{
    onResult(&Recordset::remove);
}

namespace {
// The entry of the current path for the schema tests: nullptr with the box shown when it is
// an entry left by a missing file (no number) or there is none.
Conn_Obj* resolveForTest(const QString& badRefText, const char* procedure)
{
    const int i = resolveIndex();
    if (i < 0)
        return nullptr;
    if (g_table[i].Number.isEmpty()) {
        Err_Message(badRefText, QString::fromUtf8(kModuleOld), QString::fromUtf8(procedure), 0);
        return nullptr;
    }
    if (g_obj[i].fault)
        throw *g_obj[i].fault;
    if (!g_obj[i].db) {
        Db_Msg(QString::fromUtf8(kNoConnection));
        return nullptr;
    }
    return &g_obj[i];
}
} // namespace

bool flExist(const QString& fieldName)
{
    Conn_Obj* c = resolveForTest(QStringLiteral("Ошибочная ссылка на базу!\r") + fieldName, "flExist");
    if (!c || !c->rs)
        return false;
    const QString wanted = fieldName.toUpper();
    for (int i = 0; i < c->rs->fieldCount(); ++i)
        if (c->rs->fieldName(i).toUpper() == wanted)
            return true;
    return false;
}

bool tbExist(const QString& tableName)
{
    Conn_Obj* c = resolveForTest(QStringLiteral("Ошибочная ссылка на базу!"), "tbExist");
    if (!c)
        return false;
    return c->db->hasTable(tableName, Qt::CaseSensitive);
}

void Add_New_Field(const QString& fieldName, const QString& tableName, qint32 type, const QVariant& defaultValue)
{
    Conn_Obj* c = resolve();
    if (!c)
        return;
    ym::db::FieldDef f;
    f.name = fieldName;
    f.type = type;
    if (!ym::isNull(defaultValue) && !ym::cstr(defaultValue).isEmpty())
        f.defaultValue = defaultValue;
    c->db->addField(tableName, f);
}

void Report_New_Field_Failure(const ym::VbError& e)
{
    if (e.number() == ym::db::errTableLocked)
        Err_Message(QStringLiteral("Не удалось получить монопольный доступ к базе!\rЗакройте все программы, "
                                   "использующие базы программы и повторите попытку"),
                    QString(), QString(), 0);
    else
        Err_Message(QStringLiteral("Ошибка выполнения функции\r") + Db_Failure_Text(e) + '\r' + QString::number(e.number()),
                    QString::fromUtf8(kModuleNew), QStringLiteral("Create_New_Fields"), 0);
}

void Create_New_Fields(const QString& fieldName, const QString& tableName, qint32 type, const QVariant& defaultValue)
{
    try {
        Add_New_Field(fieldName, tableName, type, defaultValue);
    } catch (const ym::VbError& e) {
        Report_New_Field_Failure(e);
    }
}

namespace {
ym::db::FieldDef field(const QString& name, int type, int size = 0)
{
    ym::db::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}
} // namespace

QStringList Register_Index_Sql()
{
    const QString table = QStringLiteral("Реестр_Калькуляций");
    return {ym::db::keyIndexSql(table, QStringLiteral("Имя_Карты")),
            QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (\"Код_Карты\")")
                .arg(ym::db::quoteIdentifier(QStringLiteral("ym_Реестр_Калькуляций_Код_Карты")),
                     ym::db::quoteIdentifier(table))};
}

void Make_Table_Reg(ym::db::Database& db)
{
    ym::db::TableDef t;
    t.name = QStringLiteral("Реестр_Калькуляций");
    ym::db::FieldDef key = field(QStringLiteral("Код"), ym::db::dbLong);
    key.autoIncrement = true;
    key.required = true;
    t.fields = {key, field(QStringLiteral("Код_Карты"), ym::db::dbLong), field(QStringLiteral("Дата"), ym::db::dbDate),
                field(QStringLiteral("Имя_Карты"), ym::db::dbText, 50),
                field(QStringLiteral("Код_Калькуляции"), ym::db::dbLong)};
    db.transaction([&] {
        db.createTable(t);
        for (const QString& sql : Register_Index_Sql())
            db.execute(sql);
    });
}

void Create_Table_Reg()
{
    try {
        Conn_Obj* c = resolve();
        if (c)
            Make_Table_Reg(*c->db);
    } catch (const ym::VbError& e) {
        Err_Message(Db_Failure_Text(e), QString::fromUtf8(kModuleNew), QStringLiteral("Create_Table_Reg"), e.number());
    }
}

void Check_Table_Margin()
{
    Base_Select(QStringLiteral("1"));
    Conn_Obj* c = resolve();
    if (!c || c->db->hasTable(QStringLiteral("Margin"), Qt::CaseInsensitive))
        return;
    ym::db::TableDef t;
    t.name = QStringLiteral("Margin");
    ym::db::FieldDef id = field(QStringLiteral("id"), ym::db::dbLong);
    id.autoIncrement = true;
    t.fields = {id, field(QStringLiteral("groupe"), ym::db::dbText, 255), field(QStringLiteral("dishe"), ym::db::dbText, 255),
                field(QStringLiteral("base"), ym::db::dbText, 255), field(QStringLiteral("margin"), ym::db::dbDouble)};
    t.indexes = {ym::db::IndexDef{QStringLiteral("id"), {QStringLiteral("id")}, true, false}};
    c->db->createTable(t);
}

bool Table_Exists(const QString& table)
{
    ym::db::Database* db = Base_Db();
    return db && db->hasTable(table.trimmed(), Qt::CaseInsensitive);
}

QString Tb_Stored(const QString& table)
{
    const QString name = table.trimmed();
    ym::db::Database* db = Base_Db();
    if (!db)
        return name;
    try {
        return db->checkedTable(name);
    } catch (const ym::VbError&) {
        return name; // the query then reports the missing table
    }
}

QString Tb_Sql(const QString& table)
{
    return ym::db::quoteIdentifier(Tb_Stored(table));
}
