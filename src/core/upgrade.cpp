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

const QString kModule = QStringLiteral("Работа_с_БД_Новая");

// The upgrade ends at a failure of the base itself: every later step would meet it too.
struct Stopped {};

// The one box of a base that cannot be upgraded: the file, what could not be done and why.
[[noreturn]] void stop(const ym::VbError& e, const QString& what)
{
    Err_Message(QStringLiteral("Не удалось обновить структуру базы калькуляций: ") + what + QStringLiteral(".\r") +
                    Db_Failure_Text(e) + QStringLiteral("\rПрограмма продолжит работу с базой как она есть."),
                kModule, QStringLiteral("Update_Base"), e.number());
    throw Stopped{};
}

bool baseFault(const ym::VbError& e)
{
    const auto* d = dynamic_cast<const ym::db::DbError*>(&e);
    return d && d->fault() != ym::db::BaseFault::None;
}

// One step of the upgrade: its table or field and what it copies, in one transaction, so that a
// failure or a kill leaves the step undone and the next start does it again. A failure of the
// base stops the upgrade; any other is shown by report and the upgrade goes on.
bool step(const QString& what, const std::function<void(ym::db::Database&)>& body,
          const std::function<void(const ym::VbError&)>& report)
{
    Base_Select(QStringLiteral("1"));
    ym::db::Database* db = Base_Db();
    if (!db)
        return false;
    try {
        db->transaction([&] { body(*db); });
        return true;
    } catch (const ym::VbError& e) {
        if (baseFault(e))
            stop(e, what);
        report(e);
        return false;
    }
}

// A field's failure shown as Create_New_Fields shows it.
void reportField(const ym::VbError& e)
{
    Report_New_Field_Failure(e);
}

QString fieldStep(const QString& field, const QString& table)
{
    return QStringLiteral("добавить поле «%1» в таблицу «%2»").arg(field, table);
}

bool hasField(ym::db::Database& db, const QString& table, const QString& name)
{
    return db.fieldNames(table).contains(name, Qt::CaseInsensitive);
}

// Runs a part of the upgrade; reads that meet a failure of the base stop it as steps do.
void guardedPart(const std::function<void()>& part)
{
    try {
        part();
    } catch (const Stopped&) {
        throw;
    } catch (const ym::VbError& e) {
        if (!baseFault(e))
            throw;
        stop(e, QStringLiteral("прочитать её таблицы"));
    }
}

void checkMenuTable()
{
    guardedPart([] {
        if (Open_Table(Tb_Menu)) {
            const QString table = Tb_Stored(Tb_Menu);
            for (const MenuField& f : kMenuFields) {
                const QString name = QString::fromUtf8(f.name);
                step(
                    fieldStep(name, table),
                    [&](ym::db::Database& db) {
                        if (!hasField(db, table, name))
                            Add_New_Field(name, table, f.type, QVariant());
                    },
                    reportField);
            }
        }
        // The register, and its indexes: every costing looks it up by name and by card.
        const bool exists = Table_Exists(kRegister);
        step(
            (exists ? QStringLiteral("проиндексировать таблицу «%1»") : QStringLiteral("создать таблицу «%1»")).arg(kRegister),
            [&](ym::db::Database& db) {
                if (!exists)
                    Make_Table_Reg(db); // with its indexes
                else
                    for (const QString& sql : Register_Index_Sql())
                        db.execute(sql);
            },
            [](const ym::VbError& e) {
                Err_Message(Db_Failure_Text(e), kModule, QStringLiteral("Create_Table_Reg"), e.number());
            });
    });
}

// The kinds of the older settings "Menu1".."Menu100" of section "Calc", as one statement.
void insertKinds(ym::db::Database& db, const QString& table)
{
    QStringList rows;
    QVariantList kinds;
    for (int i = 1; i <= opt::MenuN.count; ++i) {
        const QString kind = Opt_Get(opt::MenuN, i);
        if (kind.isEmpty())
            continue;
        rows.append(QStringLiteral("(?, 0)"));
        kinds.append(kind);
    }
    if (!rows.isEmpty())
        db.execute(QStringLiteral("INSERT INTO %1 (menu_name, Nac) VALUES ").arg(ym::db::quoteIdentifier(table)) +
                       rows.join(QStringLiteral(", ")),
                   kinds);
}

void createTableMargin()
{
    if (Table_Exists(kMargin))
        return;
    step(
        QStringLiteral("создать таблицу «%1»").arg(kMargin),
        [](ym::db::Database& db) {
            db.createTable({kMargin,
                            {autoId(),
                             field(QStringLiteral("dishe"), dbText),
                             field(QStringLiteral("base"), dbText),
                             field(QStringLiteral("margin"), dbDouble),
                             field(QStringLiteral("gr"), dbText)},
                            {{QStringLiteral("id"), {QStringLiteral("id")}, true, true}}});
        },
        [](const ym::VbError& e) {
            Err_Message(Db_Failure_Text(e), kModule, QStringLiteral("Create_Table_Margin"), e.number());
        });
}

void copyGroupToGr(ym::db::Database& db)
{
    const QString margin = db.checkedTable(kMargin);
    if (hasField(db, margin, QStringLiteral("group")))
        db.execute(QStringLiteral("UPDATE %1 SET gr = \"group\" WHERE \"group\" IS NOT NULL").arg(ym::db::quoteIdentifier(margin)));
}

void updateFields()
{
    guardedPart([] {
        if (Open_Table(Tb_Real)) {
            const QString table = Tb_Stored(Tb_Real);
            step(
                fieldStep(QStringLiteral("Nac"), table),
                [&](ym::db::Database& db) {
                    if (!hasField(db, table, QStringLiteral("Nac")))
                        Add_New_Field(QStringLiteral("Nac"), table, dbDouble, 0);
                },
                reportField);
        }
        if (!Open_Table(kMargin))
            return;
        // The field and its copy from "group" are one step: a base is never left with "gr"
        // half filled, which no later start would notice.
        step(
            fieldStep(QStringLiteral("gr"), kMargin),
            [](ym::db::Database& db) {
                if (hasField(db, kMargin, QStringLiteral("gr")))
                    return;
                Add_New_Field(QStringLiteral("gr"), kMargin, dbText, QVariant());
                copyGroupToGr(db);
            },
            reportField);
    });
}

void addFieldMargR()
{
    guardedPart([] {
        if (!Open_Table(kMargin))
            return;
        step(
            fieldStep(QStringLiteral("marg_r"), kMargin),
            [](ym::db::Database& db) {
                if (!hasField(db, kMargin, QStringLiteral("marg_r")))
                    Add_New_Field(QStringLiteral("marg_r"), kMargin, dbDouble, 0);
            },
            reportField);
    });
}

bool createTableMenu()
{
    const QString table = Tb_MenuName.trimmed();
    return step(
        QStringLiteral("создать таблицу видов меню «%1»").arg(table),
        [&](ym::db::Database& db) {
            db.createTable(
                {table, {autoId(), field(QStringLiteral("menu_name"), dbText), field(QStringLiteral("Nac"), dbDouble)}, {}});
            insertKinds(db, table);
        },
        [](const ym::VbError& e) {
            Err_Message(Db_Failure_Text(e), kModule, QStringLiteral("Create_Table_Menu"), e.number());
        });
}

void updateBase()
{
    guardedPart([] {
        Base_Select(QStringLiteral("1"));
        if (!Table_Exists(Tb_MenuName))
            createTableMenu();
        createTableMargin();
        updateFields();
        addFieldMargR();
    });
}

// Runs a public part of the upgrade: a base that cannot be upgraded was shown, and the program
// goes on with the base as it is.
void run(const std::function<void()>& part)
{
    try {
        part();
    } catch (const Stopped&) {
    }
}

} // namespace

void Check_Menu_Table()
{
    run(checkMenuTable);
}

void Update_Base()
{
    run(updateBase);
}

void Upgrade_Costing_Base()
{
    run([] {
        checkMenuTable();
        updateBase();
    });
}

bool Create_Table_Menu()
{
    bool made = false;
    run([&] { made = createTableMenu(); });
    return made;
}

void Create_Table_Margin()
{
    run(createTableMargin);
}

void Update_Fields()
{
    run(updateFields);
}

void Copy_Group_To_Gr()
{
    run([] {
        step(QStringLiteral("скопировать «group» в «gr» таблицы «Margin»"), copyGroupToGr, reportField);
    });
}

void Add_Field_Marg_R()
{
    run(addFieldMargR);
}
