#include "core/upgrade.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/options.h"
#include "platform/db/database.h"
#include "platform/values/values.h"

namespace {

using ym::db::FieldDef;
using ym::db::dbDate;
using ym::db::dbDouble;
using ym::db::dbLong;
using ym::db::dbText;

const QString kMargin = QStringLiteral("Margin");
const QString kRegister = QStringLiteral("Реестр_Калькуляций");

struct MenuField {
    const char* name;
    int type;
};

const MenuField kMenuFields[] = {
    {"Code_Dish", dbText},       {"Реестр_Код", dbLong}, {"Код_Карты", dbLong},
    {"Код_Калькуляции", dbLong}, {"Дата_Утв", dbDate},   {"Дата_Сост", dbDate},
    {"sOut", dbText},            {"Хим_состав", dbText}, {"Кол_порц", dbDouble},
};

FieldDef field(const QString& name, int type)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

FieldDef autoId()
{
    FieldDef id = field(QStringLiteral("id"), dbLong);
    id.autoIncrement = true;
    id.required = true;
    return id;
}

// Opens a table of connection 1 as the current recordset: its rows, or with fieldsOnly its
// fields alone (the tests for fields need no rows). A missing table is reported once by the
// layer and gives false, so no field is tested on an earlier result.
bool Open_Table(const QString& table, bool fieldsOnly = true)
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(table) + (fieldsOnly ? QStringLiteral(" WHERE 0") : QString()));
    return Table_Exists(table);
}

} // namespace

bool Table_Exists(const QString& table)
{
    ym::db::Database* db = Base_Db();
    return db && db->hasTable(table.trimmed(), Qt::CaseInsensitive);
}

QString Tb_Stored(const QString& table)
{
    const QString name = table.trimmed();
    ym::db::Database* db = Base_Db();
    return db && db->hasTable(name, Qt::CaseInsensitive) ? db->checkedTable(name) : name;
}

QString Tb_Sql(const QString& table)
{
    return ym::db::quoteIdentifier(Tb_Stored(table));
}

void Check_Menu_Table()
{
    if (Open_Table(Tb_Menu)) {
        QList<const MenuField*> missing;
        for (const MenuField& f : kMenuFields)
            if (!flExist(QString::fromUtf8(f.name)))
                missing.append(&f);
        for (const MenuField* f : missing)
            Create_New_Fields(QString::fromUtf8(f->name), Tb_Stored(Tb_Menu), f->type, QVariant());
    }
    if (!Table_Exists(kRegister))
        Create_Table_Reg();
}

bool Create_Table_Menu()
{
    try {
        ym::db::Database* db = Base_Db();
        if (!db)
            return false;
        db->createTable({Tb_MenuName.trimmed(),
                         {autoId(), field(QStringLiteral("menu_name"), dbText), field(QStringLiteral("Nac"), dbDouble)},
                         {}});
        return true;
    } catch (const ym::VbError& e) {
        Err_Message(e.description(), QStringLiteral("Работа_с_БД_Новая"), QStringLiteral("Create_Table_Menu"),
                    e.number());
        return false;
    }
}

void Update_Base()
{
    Base_Select(QStringLiteral("1"));
    if (!Table_Exists(Tb_MenuName) && Create_Table_Menu()) {
        Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_MenuName));
        for (int i = 1; i <= opt::MenuN.count; ++i) {
            const QString kind = Opt_Get(opt::MenuN, i);
            if (kind.isEmpty())
                continue;
            Rec_AddNew();
            Fld_Set(QStringLiteral("menu_name"), kind);
            Fld_Set(QStringLiteral("Nac"), 0.0);
            Rec_Update();
        }
    }
    Create_Table_Margin();
    Update_Fields();
    Add_Field_Marg_R();
}

void Create_Table_Margin()
{
    Base_Select(QStringLiteral("1"));
    if (Table_Exists(kMargin))
        return;
    ym::db::Database* db = Base_Db();
    if (!db)
        return;
    db->createTable({kMargin,
                     {autoId(),
                      field(QStringLiteral("dishe"), dbText),
                      field(QStringLiteral("base"), dbText),
                      field(QStringLiteral("margin"), dbDouble),
                      field(QStringLiteral("gr"), dbText)},
                     {{QStringLiteral("id"), {QStringLiteral("id")}, true, true}}});
}

void Update_Fields()
{
    if (Open_Table(Tb_Real) && !flExist(QStringLiteral("Nac")))
        Create_New_Fields(QStringLiteral("Nac"), Tb_Stored(Tb_Real), dbDouble, 0);
    if (!Open_Table(kMargin) || flExist(QStringLiteral("gr")))
        return;
    Create_New_Fields(QStringLiteral("gr"), kMargin, dbText, QVariant());
    Copy_Group_To_Gr();
}

void Copy_Group_To_Gr()
{
    if (!Open_Table(kMargin, false))
        return;
    const int n = Rec_Count();
    if (n <= 0 || !flExist(QStringLiteral("group")))
        return;
    Rec_MoveFirst();
    for (int i = 1; i <= n; ++i) {
        const ym::db::Field group = Fld(QStringLiteral("group"));
        if (group.exists() && !group.isNull()) {
            Rec_Edit();
            Fld_Set(QStringLiteral("gr"), group.value());
            Rec_Update();
        }
        if (i < n)
            Rec_MoveNext();
    }
}

void Add_Field_Marg_R()
{
    if (Open_Table(kMargin) && !flExist(QStringLiteral("marg_r")))
        Create_New_Fields(QStringLiteral("marg_r"), kMargin, dbDouble, 0);
}
