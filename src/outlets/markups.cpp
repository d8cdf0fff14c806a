/*
 * Reads and changes the rows of a mark-up table whose table and column names come from a
 * Markup_Table. Every operation on the base first selects the costing base; reads then go through
 * Rec_Query, changes through calcBase. Values are bound as parameters, while column names, which
 * SQL cannot bind, are quoted into the text. Rename, delete and store return false when no row has
 * the key, which lets the caller notice a row deleted meanwhile.
 */
#include "outlets/markups.h"

#include "core/dbconn.h"
#include "platform/db/database.h"
#include "platform/values/values.h"

namespace {

using ym::db::quoteIdentifier;

QString from(const Markup_Table& t)
{
    return QStringLiteral(" FROM ") + Tb_Sql(t.table);
}

QString keyIs(const Markup_Table& t)
{
    return QStringLiteral(" WHERE ") + quoteIdentifier(t.key) + QStringLiteral(" = ?");
}

// A name or mark-up column that the table lacks reads as no value; the key column has no such
// fallback.
Markup_Row rowAt(const Markup_Table& t, const Rec_Rows& q, int i)
{
    Markup_Row r;
    r.id = ym::clng(q.field(i, t.key).value());
    const ym::db::Field name = q.field(i, t.name);
    const ym::db::Field markup = q.field(i, t.markup);
    r.name = name.exists() ? name.value() : QVariant();
    r.markup = markup.exists() ? markup.value() : QVariant();
    return r;
}

// The costing base for a change; a base that is not open fails as one that cannot be.
ym::db::Database& calcBase()
{
    Base_Select(QStringLiteral("1"));
    ym::db::Database* db = Base_Db();
    if (!db)
        ym::raise(ym::db::errCannotOpen, QStringLiteral("База калькуляций не открыта"));
    return *db;
}

// The one test of what counts as a number, shared by checking, storing and showing, so the three
// agree.
std::optional<double> numberOf(const QString& text)
{
    double v = 0;
    if (!ym::parseStoredNumber(text, v))
        return std::nullopt;
    return v;
}

// Sets one field of the row of the key; false when no row has it.
bool setField(const Markup_Table& t, qint32 id, const QString& field, const QVariant& value)
{
    ym::db::Database& db = calcBase();
    // The bound values follow the order of the question marks: the new value first, then the key
    // from keyIs.
    return db.execute(QStringLiteral("UPDATE ") + Tb_Sql(t.table) + QStringLiteral(" SET ") + quoteIdentifier(field) +
                          QStringLiteral(" = ?") + keyIs(t),
                      {value, id}) > 0;
}

} // namespace

QList<Markup_Row> Markup_Rows(const Markup_Table& t)
{
    Base_Select(QStringLiteral("1"));
    // SELECT * names no column, so a table without the name or mark-up column can still be read
    // and rowAt finds out what exists.
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT *") + from(t) + QStringLiteral(" ORDER BY ") + quoteIdentifier(t.key));
    QList<Markup_Row> rows;
    rows.reserve(q.count());
    for (int i = 0; i < q.count(); ++i)
        rows.append(rowAt(t, q, i));
    return rows;
}

std::optional<Markup_Row> Markup_Row_Of(const Markup_Table& t, qint32 id)
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT *") + from(t) + keyIs(t), {id});
    if (q.count() == 0)
        return std::nullopt;
    return rowAt(t, q, 0);
}

qint32 Markup_Add(const Markup_Table& t, const QString& name)
{
    ym::db::Database& db = calcBase();
    qint32 id = 0;
    // The insert and the reading of its key form one transaction, so a failure in reading the key
    // does not leave a row behind.
    db.transaction([&] {
        db.execute(QStringLiteral("INSERT INTO ") + Tb_Sql(t.table) + QStringLiteral(" (") + quoteIdentifier(t.name) +
                       QStringLiteral(") VALUES (?)"),
                   {name.trimmed()});
        // SQLite reports the rowid of the insert, which need not be the key column, so the key is
        // read from the row with that rowid.
        id = ym::clng(db.scalar(QStringLiteral("SELECT ") + quoteIdentifier(t.key) + from(t) +
                                QStringLiteral(" WHERE rowid = last_insert_rowid()")));
    });
    return id;
}

bool Markup_Rename(const Markup_Table& t, qint32 id, const QString& name)
{
    return setField(t, id, t.name, name.trimmed());
}

bool Markup_Delete(const Markup_Table& t, qint32 id)
{
    ym::db::Database& db = calcBase();
    return db.execute(QStringLiteral("DELETE") + from(t) + keyIs(t), {id}) > 0;
}

// The text is checked here too, so a caller that skipped Markup_Valid gets a type mismatch and the
// row stays unchanged.
bool Markup_Store(const Markup_Table& t, qint32 id, const QString& typed)
{
    const std::optional<double> number = numberOf(typed);
    if (!number)
        ym::raise(ym::errTypeMismatch);
    // markupAsTyped decides whether the column receives the text exactly as entered or the number
    // parsed from it.
    return setField(t, id, t.markup, t.markupAsTyped ? QVariant(typed) : QVariant(*number));
}

bool Markup_Valid(const QString& typed)
{
    return numberOf(typed).has_value();
}

// A missing or non-numeric mark-up shows as 0. For other tables than those kept as typed, the
// number is written out anew, so the box may differ in form from the stored text.
QString Markup_Text(const Markup_Table& t, const Markup_Row& row)
{
    if (ym::isNull(row.markup))
        return QStringLiteral("0");
    const QString stored = ym::cstr(row.markup);
    const std::optional<double> number = numberOf(stored);
    if (!number)
        return QStringLiteral("0");
    return t.markupAsTyped ? stored : ym::cstr(*number);
}

QString Markup_Caption(const Markup_Row& row)
{
    return ym::isNull(row.name) ? QStringLiteral("(без имени)") : ym::cstr(row.name);
}

// An empty result means the name is acceptable. Surrounding spaces do not count, so callers must
// store the trimmed name.
QString Name_Fault(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("Наименование не может быть пустым.");
    // QString counts UTF-16 units, so a character outside the basic plane counts as two; a name of
    // exactly Name_Max_Length still passes.
    if (n.size() > Name_Max_Length)
        return QStringLiteral("Наименование длиннее %1 знаков (%2): сократите его.").arg(Name_Max_Length).arg(n.size());
    return QString();
}
