#include "products/catalogue.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <algorithm>

namespace {

const QString kNewName = QStringLiteral("Новый продукт");

QString quoted(const QString& table)
{
    return ym::db::quoteIdentifier(table);
}

void selectProducts()
{
    Base_Select(QStringLiteral("2"));
}

// The largest value of a whole-number column, 0 for an empty table or Null values; read under the
// engine's name of an unnamed expression.
qint64 largest(const QString& column, const QString& table)
{
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT Max(") + column + QStringLiteral(") FROM ") + quoted(table));
    if (q.count() == 0)
        return 0;
    const ym::db::Field f = q.field(0, "Expr1000");
    return f.isNull() ? 0 : qint64(ym::roundEven(ym::storedNumber(f.value())));
}

QString recipeField(int n)
{
    return n < Bl_Fields.size() && !Bl_Fields[n].isEmpty() ? Bl_Fields[n] : QStringLiteral("l%1").arg(n);
}

// Rows of table in the current base that satisfy where; 0 when the base lacks the table.
int countRows(const QString& table, const QString& where, const QVariantList& params)
{
    ym::db::Database* db = Base_Db();
    if (!db || table.isEmpty() || !db->hasTable(table, Qt::CaseInsensitive))
        return 0;
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT count(*) FROM ") + quoted(db->checkedTable(table)) +
                                     QStringLiteral(" WHERE ") + where,
                                 params);
    return q.count() > 0 ? int(ym::clng(q.field(0, "Expr1000").value())) : 0;
}

// The products as the list shows them: their row ids in table order, the file they were read
// from, the list's current position and the current product's code. Connection 2's current
// recordset holds the current product's row alone, opened again whenever another query has
// replaced it.
struct Held {
    QVector<qint64> rows;
    QString base;
    int pos = -1;      // 0-based; -1 for none
    qint32 code = -1;  // of the row at pos, once it was opened
};
Held g_held;

QString productsBase()
{
    ym::db::Database* db = Base_Db();
    return db ? db->path() : QString();
}

qint32 codeOf(const ym::db::Field& f)
{
    return f.isNull() ? -1 : ym::clng(f.value());
}

// Makes the current product's row connection 2's current record; false when there is none (no
// product, the base switched since the list was read, or the row gone).
bool onCurrent()
{
    selectProducts();
    if (g_held.pos < 0 || productsBase() != g_held.base)
        return false;
    if (g_held.code >= 0 && Rec_Pos() > 0) {
        const ym::db::Field code = Fld("Код");
        if (code.exists() && codeOf(code) == g_held.code)
            return true;
    }
    Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Prod) + QStringLiteral(" WHERE rowid = ?"),
             {g_held.rows[g_held.pos]});
    if (Rec_Pos() <= 0)
        return false;
    g_held.code = codeOf(Fld("Код"));
    return true;
}

void moveTo(int pos)
{
    g_held.pos = pos;
    g_held.code = -1;
    onCurrent();
}

bool isCurrent(const Prod_Key& shown)
{
    return shown.valid() && Prod_Current() == shown;
}

} // namespace

QStringList Prod_Load()
{
    selectProducts();
    g_held = Held{};
    g_held.base = productsBase();
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT rowid AS ym_rowid, \"Имя2\" FROM ") + quoted(Tb_Prod) +
                                 QStringLiteral(" ORDER BY rowid"));
    const int n = q.count();
    QStringList names;
    names.reserve(n);
    g_held.rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        g_held.rows.append(q.field(i, "ym_rowid").value().toLongLong());
        const QVariant name = q.field(i, "Имя2").value();
        names.append(name.isNull() ? Prod_No_Name : name.toString());
    }
    moveTo(n > 0 ? 0 : -1);
    return names;
}

qint32 Prod_Count()
{
    return qint32(g_held.rows.size());
}

qint32 Prod_Pos()
{
    return g_held.pos + 1;
}

bool Prod_Move_To(qint32 n)
{
    if (n < 1 || n > Prod_Count())
        return false;
    moveTo(n - 1);
    return true;
}

bool Prod_Move(Prod_Step step)
{
    const qint32 pos = Prod_Pos(), count = Prod_Count();
    if (count == 0)
        return false;
    switch (step) {
    case Prod_Step::First: return Prod_Move_To(1);
    case Prod_Step::Previous: return pos > 1 && Prod_Move_To(pos - 1);
    case Prod_Step::Next: return pos < count && Prod_Move_To(pos + 1);
    case Prod_Step::Last: return Prod_Move_To(count);
    }
    return false;
}

Prod_Key Prod_Current()
{
    Prod_Key key;
    const bool on = onCurrent();
    key.base = productsBase();
    if (on)
        key.code = g_held.code;
    return key;
}

Prod_Names Prod_Read()
{
    Prod_Names n;
    if (!onCurrent())
        return n;
    const ym::db::Field full = Fld("Имя2"), brief = Fld("Имя"), seasonal = Fld("l72");
    n.full = full.isNull() ? QString() : full.text();
    n.brief = brief.isNull() ? QString() : brief.text();
    // A flag that is no number reads as not seasonal, as an empty one does.
    try {
        n.seasonal = !seasonal.isNull() && ym::storedNumber(seasonal.value()) == 1;
    } catch (const ym::VbError&) {
        n.seasonal = false;
    }
    return n;
}

qint32 New_Prod_Code()
{
    selectProducts();
    qint64 top = largest(QStringLiteral("\"Код\""), Tb_Prod);
    Base_Select(QStringLiteral("1"));
    if (ym::db::Database* db = Base_Db(); db && db->hasTable(Tb_Price, Qt::CaseInsensitive))
        top = std::max(top, largest(QStringLiteral("KodProd"), db->checkedTable(Tb_Price)));
    selectProducts();
    return ym::checkInt32(std::max<qint64>(top, 0) + 1);
}

namespace {
qint32 addProduct()
{
    const qint32 code = New_Prod_Code();
    Rec_Open(QStringLiteral("SELECT * FROM ") + quoted(Tb_Prod) + QStringLiteral(" WHERE 0"));
    Rec_AddNew();
    Fld_Set(QStringLiteral("Код"), code);
    Fld_Set(QStringLiteral("Имя"), kNewName);
    Fld_Set(QStringLiteral("Имя2"), kNewName);
    Rec_Update();
    return code;
}
} // namespace

qint32 Prod_Add()
{
    // The code is taken and the row written in one write transaction, which holds the product
    // base from its start: a second copy adding a product at the same time waits for it and then
    // counts this row, so the two never take one code.
    selectProducts();
    ym::db::Database* db = Base_Db();
    if (!db)
        return addProduct(); // fails as the connection does
    qint32 code = 0;
    db->transaction([&] { code = addProduct(); });
    return code;
}

qint32 Prod_Pos_Of(qint32 code)
{
    selectProducts();
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT rowid AS ym_rowid FROM ") + quoted(Tb_Prod) +
                                 QStringLiteral(" WHERE \"Код\" = ?"),
                                 {code});
    if (q.count() == 0)
        return 0;
    const auto it = std::lower_bound(g_held.rows.cbegin(), g_held.rows.cend(), q.field(0, "ym_rowid").value().toLongLong());
    return it != g_held.rows.cend() && *it == q.field(0, "ym_rowid").value().toLongLong()
               ? qint32(it - g_held.rows.cbegin()) + 1
               : 0;
}

Prod_Uses Prod_Usage(qint32 code)
{
    Prod_Uses uses;
    Base_Select(QStringLiteral("3"));
    if (ym::db::Database* db = Base_Db(); db && db->hasTable(Tb_BlBases, Qt::CaseInsensitive)) {
        const Rec_Rows tables = Rec_Query(QStringLiteral("SELECT BD_Table FROM ") + quoted(db->checkedTable(Tb_BlBases)));
        const QString where = QStringLiteral("substr(") + recipeField(15) + QStringLiteral(", 1, 3) = 'pro' AND ") +
                              recipeField(14) + QStringLiteral(" = ?");
        for (int i = 0; i < tables.count(); ++i)
            uses.recipeLines += countRows(tables.field(i, "BD_Table").text(), where, {QString::number(code)});
    }
    Base_Select(QStringLiteral("1"));
    uses.menuRows = countRows(Tb_Menu, QStringLiteral("KodProd = ?"), {code});
    selectProducts();
    return uses;
}

QString Prod_Delete_Question(const QString& fullName, const Prod_Uses& uses)
{
    QString text;
    if (uses.any()) {
        QStringList where;
        if (uses.recipeLines > 0)
            where.append(QStringLiteral("в рецептурах (строк: %1)").arg(uses.recipeLines));
        if (uses.menuRows > 0)
            where.append(QStringLiteral("в сохраненных меню (строк: %1)").arg(uses.menuRows));
        text = QStringLiteral("Продукт используется ") + where.join(QStringLiteral(" и ")) + QStringLiteral(".\r");
    }
    return text + QStringLiteral("Удалить продукт - '") + fullName + QStringLiteral("' ?");
}

bool Prod_Delete(const Prod_Key& shown)
{
    if (!isCurrent(shown))
        return false;
    Rec_Delete();
    g_held.rows.remove(g_held.pos);
    // The list starts again on the first product (none when it was the last).
    moveTo(g_held.rows.isEmpty() ? -1 : 0);
    return true;
}

bool Prod_Names_Fit(const QString& full, const QString& brief)
{
    const std::pair<const QString*, const char*> names[] = {{&full, "Полное"}, {&brief, "Сокращённое"}};
    for (const auto& [name, which] : names) {
        if (name->size() <= Prod_Name_Limit)
            continue;
        ym::ui::MsgBox(QString::fromUtf8(which) + QStringLiteral(" наименование продукта длиннее ") +
                           QString::number(Prod_Name_Limit) + QStringLiteral(" символов (") +
                           QString::number(name->size()) +
                           QStringLiteral("): столько не вмещает ячейка документа.\rСократите наименование."),
                       ym::ui::vbExclamation);
        return false;
    }
    return true;
}

bool Prod_Save_Names(const Prod_Key& shown, const QString& full, const QString& brief)
{
    if (!isCurrent(shown) || !Prod_Names_Fit(full, brief))
        return false;
    Rec_Edit();
    Fld_Set(QStringLiteral("Имя"), brief);
    Fld_Set(QStringLiteral("Имя2"), full);
    Rec_Update();
    return true;
}

bool Prod_Set_Seasonal(const Prod_Key& shown, bool seasonal)
{
    if (!isCurrent(shown))
        return false;
    Rec_Edit();
    Fld_Set(QStringLiteral("l72"), seasonal ? 1 : 0);
    Rec_Update();
    return true;
}
