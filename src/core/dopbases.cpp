#include "core/dopbases.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/startup.h" // Load_Menu_Names
#include "core/upgrade.h"
#include "platform/db/database.h"
#include "platform/shell/shell.h"
#include "platform/values/values.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

// What each kind switches: its folder and file globals, the setting that keeps the choice, the
// connection and its first table, and the tables a base of the kind cannot do without.
struct Kind_Def {
    QString* folder;
    QString* file;
    const Option* setting;
    const char* what; // "база блюд", for the messages
};

const Kind_Def& def(Dop_Kind kind)
{
    static const Kind_Def defs[] = {
        {&Path_DopBB, &File_Bl, &opt::NameBlBase, "база блюд"},
        {&Path_DopBP, &File_Prod, &opt::dbProd, "база продуктов"},
        {&Path_DopCalc, &File_Calc, &opt::dbWS, "база калькуляций"},
    };
    return defs[int(kind)];
}

int connectionOf(Dop_Kind kind)
{
    switch (kind) {
    case Dop_Kind::Bl:
        return 3;
    case Dop_Kind::Prod: // connected second at start-up; -1 when that failed
        return Conn_Prod == -1 ? -1 : 2;
    case Dop_Kind::Calc:
        return 1;
    }
    return -1;
}

// The recipe base's list of recipe tables is opened by its literal name, as the choosers always
// did, whatever the settings call it.
QString firstTable(Dop_Kind kind)
{
    switch (kind) {
    case Dop_Kind::Bl:
        return QStringLiteral("Base_ID");
    case Dop_Kind::Prod:
        return Tb_Prod.trimmed();
    case Dop_Kind::Calc:
        return Tb_GroupEdI.trimmed();
    }
    return {};
}

QStringList requiredTables(Dop_Kind kind)
{
    QStringList t{firstTable(kind)};
    if (kind == Dop_Kind::Calc)
        for (const QString* name : {&Tb_Price, &Tb_Real, &Tb_EdI, &Tb_Client, &Tb_Menu})
            if (!t.contains(name->trimmed(), Qt::CaseInsensitive))
                t.append(name->trimmed());
    return t;
}

// A relative base path as compared and stored: "/" as the separator, no doubled or trailing one.
QString cleanRelative(const QString& path)
{
    QString p = ym::shell::cleanPath(path);
    while (p.startsWith(QLatin1String("./")))
        p.remove(0, 2);
    return p;
}

std::vector<Bases_Watch*>& watches()
{
    static std::vector<Bases_Watch*> w;
    return w;
}

bool watching(const Bases_Watch* w)
{
    return std::find(watches().begin(), watches().end(), w) != watches().end();
}

int g_busy = 0;

// The file a switch would open checked as a base of the kind; throws with what is wrong.
void checkBase(Dop_Kind kind, const QString& relative)
{
    const QString path = Base_File_Path(relative);
    const QString what = QString::fromUtf8(def(kind).what);
    const QString file = Base_Existing_File(path);
    if (file.isEmpty())
        ym::raise(ym::db::errCannotOpen, QStringLiteral("Файл не найден: ") + path);
    // A base that was made read-only is given back to its owner, as at start-up.
    ym::shell::makeWritable(file);
    if (!QFileInfo(file).isWritable() || !QFileInfo(QFileInfo(file).absolutePath()).isWritable())
        throw ym::db::DbError(ym::db::errReadOnly, QStringLiteral("База открыта только для чтения: ") + file,
                              ym::db::BaseFault::ReadOnly, file);
    const std::shared_ptr<ym::db::Database> db = ym::db::Database::open(file);
    QStringList missing;
    for (const QString& t : requiredTables(kind))
        if (!db->hasTable(t, Qt::CaseInsensitive))
            missing.append(t);
    if (!missing.isEmpty())
        ym::raise(ym::db::errNoTable, QStringLiteral("Файл ") + file + QStringLiteral(" - не ") + what +
                                          QStringLiteral(": в нём нет таблиц ") + missing.join(QStringLiteral(", ")));
}

// A costing base chosen now gets what the start-up gives the one it opens.
void prepareCalcBase()
{
    const auto step = [](void (*f)()) {
        try {
            f();
        } catch (const ym::VbError& e) {
            Err_Failure(e, QStringLiteral("mDopBases"), QStringLiteral("Dop_Switch"));
        }
    };
    Base_Select(QStringLiteral("1"));
    step(Upgrade_Costing_Base);
    step(Check_Table_Margin);
    step(Load_Menu_Names);
}

} // namespace

QString Dop_Standard_File(Dop_Kind kind)
{
    return def(kind).setting->defText();
}

QString Dop_Folder(Dop_Kind kind)
{
    return *def(kind).folder;
}

QString Dop_Current(Dop_Kind kind)
{
    return *def(kind).file;
}

QString Dop_File_Of(Dop_Kind kind, const QString& name)
{
    return cleanRelative(Dop_Folder(kind) + QLatin1Char('/') + name);
}

QStringList Dop_Base_Files(Dop_Kind kind)
{
    return ym::shell::listFiles(Base_File_Path(Dop_Folder(kind)), QStringLiteral("mdb"));
}

bool Dop_Is_Current(Dop_Kind kind, const QString& file)
{
    return cleanRelative(file).compare(cleanRelative(Dop_Current(kind)), Qt::CaseInsensitive) == 0;
}

QVector<Dop_Base_Item> Dop_Base_Items(Dop_Kind kind)
{
    QVector<Dop_Base_Item> items;
    items.append({QStringLiteral("&(Стандартная)"), QStringLiteral("mn1"), QString(),
                  Dop_Is_Current(kind, Dop_Standard_File(kind))});
    for (const QString& name : Dop_Base_Files(kind))
        items.append({name, QStringLiteral("mn") + QString::number(items.size() + 1), name,
                      Dop_Is_Current(kind, Dop_File_Of(kind, name))});
    return items;
}

bool Dop_Switch(Dop_Kind kind, const QString& name)
{
    if (Bases_Busy::active())
        ym::raise(ym::errInvalidCall, QStringLiteral("Подключение к базе нельзя сменить, пока выполняется другая "
                                                     "операция. Дождитесь её окончания."));
    const int connection = connectionOf(kind);
    if (connection < 1)
        ym::raise(ym::errInvalidCall, QStringLiteral("Не обнаружена база продуктов в системе!"));
    // A name is a file of the folder, never a path that leads elsewhere.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
        name == QLatin1String("."))
        ym::raise(ym::errInvalidCall, QStringLiteral("Недопустимое имя файла базы: ") + name);
    const QString file = name.isEmpty() ? Dop_Standard_File(kind) : Dop_File_Of(kind, name);
    checkBase(kind, file);

    const std::vector<Bases_Watch*> before = watches();
    for (Bases_Watch* w : before)
        if (watching(w) && w->m_ask && !w->m_ask(kind))
            return false;

    Base_Reopen(connection, file, firstTable(kind));
    *def(kind).file = file;
    if (name.isEmpty())
        Opt_Delete(*def(kind).setting);
    else
        Opt_Save(*def(kind).setting, file);
    if (kind == Dop_Kind::Calc)
        prepareCalcBase();

    const std::vector<Bases_Watch*> after = watches();
    for (Bases_Watch* w : after) {
        if (!watching(w) || !w->m_done)
            continue;
        try {
            w->m_done(kind);
        } catch (const ym::VbError& e) {
            Err_Failure(e, QStringLiteral("mDopBases"), QStringLiteral("Dop_Switch"));
        }
    }
    return true;
}

QString Dop_Failure_Text(Dop_Kind kind, const QString& name, const ym::VbError& e)
{
    const QString file = name.isEmpty() ? Dop_Standard_File(kind) : Dop_File_Of(kind, name);
    return QStringLiteral("Не удалось подключиться к базе ") + Base_File_Path(file) + QLatin1Char('\r') +
           Db_Failure_Text(e) + QStringLiteral("\rПодключение осталось прежним: ") + Dop_Current(kind);
}

bool Set_Standard_Calc_Base()
{
    return Dop_Switch(Dop_Kind::Calc, QString());
}

bool Set_Dop_Calc_Base(const QString& fileName)
{
    return Dop_Switch(Dop_Kind::Calc, fileName);
}

Bases_Busy::Bases_Busy()
{
    ++g_busy;
}

Bases_Busy::~Bases_Busy()
{
    --g_busy;
}

bool Bases_Busy::active()
{
    return g_busy > 0;
}

Bases_Watch::Bases_Watch(Ask ask, Done done) : m_ask(std::move(ask)), m_done(std::move(done))
{
    watches().push_back(this);
}

Bases_Watch::~Bases_Watch()
{
    auto& w = watches();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}
