#include "menu/recipetree.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/options.h"
#include "menu/menumodel.h"
#include "menu/menutree.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/shell.h"
#include "platform/values/values.h"

namespace {

const QString kYieldMark = QStringLiteral("     [");
const QString kMainBase = QStringLiteral("bl_base.mdb");

QString suffixOf(const QString& key)
{
    const QString file = Bl_Key_File(key);
    return file.isEmpty() ? QString() : QLatin1Char('_') + file;
}

// The file of a key relative to the base folder, as Base_Reopen takes it.
QString relativeFile(const QString& key)
{
    const QString file = Bl_Key_File(key);
    return file.isEmpty() ? File_Bl : Path_DopBB + QLatin1Char('/') + file;
}

void report(const QString& key, const ym::VbError& e)
{
    ym::ui::MsgBox(QStringLiteral("Не удалось прочитать базу блюд\r") + Bl_Base_Path(key) + QStringLiteral(":\r") +
                       Db_Failure_Text(e),
                   ym::ui::vbExclamation, QStringLiteral("Меню"));
}

// More rows than a key can number: the first Key_Max are taken, and the user is told once.
int keyedCount(int rows, const QString& what)
{
    if (rows <= Key_Max)
        return rows;
    ym::ui::MsgBox(what + QStringLiteral(": ") + QString::number(rows) + QStringLiteral(", больше ") +
                       QString::number(Key_Max) + QStringLiteral(".\rПоказаны первые ") + QString::number(Key_Max) +
                       QLatin1Char('.'),
                   ym::ui::vbExclamation, QStringLiteral("Меню"));
    return Key_Max;
}

QString textOf(const ym::db::Field& f)
{
    return f.isNull() ? QString() : f.text();
}

// The collections of the list on connection 3, as children keyed with suffix.
QVector<Bl_Node> collections(const QString& suffix)
{
    Base_Select(QStringLiteral("3"));
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT BD_Name FROM ") + ym::db::quoteIdentifier(Tb_BlBases) +
                                QStringLiteral(" ORDER BY rowid"));
    QVector<Bl_Node> nodes;
    const int n = keyedCount(q.count(), QStringLiteral("Сборников рецептур в базе"));
    for (int r = 1; r <= n; ++r) {
        const ym::db::Field name = q.field(r - 1, "BD_Name");
        if (name.isNull())
            ym::raise(ym::errInvalidNull, QStringLiteral("У сборника рецептур в строке %1 нет названия.").arg(r));
        nodes.append({QStringLiteral("bbl0001") + Key_Four(r) + suffix, name.text(), Img_Collection});
    }
    return nodes;
}

struct Collection {
    QString name;
    QString table;  // as the base holds it, ready to be quoted
    QString listed; // as the list of collections names it, which the list's look-ups compare
};

Collection collectionAt(int row)
{
    Base_Select(QStringLiteral("3"));
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT BD_Name, BD_Table FROM ") + ym::db::quoteIdentifier(Tb_BlBases) +
                                    QStringLiteral(" ORDER BY rowid LIMIT 1 OFFSET ?"),
                                {row - 1});
    if (row < 1 || q.count() == 0)
        ym::raise(ym::db::errNoTable, QStringLiteral("Нет сборника рецептур в строке %1.").arg(row));
    Collection c{textOf(q.field(0, "BD_Name")), textOf(q.field(0, "BD_Table")), textOf(q.field(0, "BD_Table"))};
    ym::db::Database* db = Base_Db();
    if (!db || c.table.isEmpty() || !db->hasTable(c.table, Qt::CaseInsensitive))
        ym::raise(ym::db::errNoTable,
                  QStringLiteral("Нет таблицы «%1» сборника рецептур «%2».").arg(c.table, c.name));
    c.table = db->checkedTable(c.table);
    return c;
}

} // namespace

QString Bl_Dish_Name(const QString& nodeText)
{
    const qsizetype mark = nodeText.indexOf(kYieldMark);
    return mark < 0 ? nodeText : nodeText.left(mark);
}

QString Bl_Key_File(const QString& key)
{
    const qsizetype u = key.indexOf(QLatin1Char('_'));
    return u < 0 ? QString() : key.mid(u + 1);
}

int Bl_Key_Row(const QString& key)
{
    return (Key_Is_Bbl(key) ? key.mid(7, 4) : key.mid(3, 4)).toInt();
}

QString Bl_Base_Path(const QString& key)
{
    return ym::shell::normPath(Path_Bases + QLatin1Char('/') + Path_DB + QLatin1Char('/') + relativeFile(key));
}

void Bl_Open_Base(const QString& key)
{
    Base_Reopen(3, relativeFile(key), Tb_BlBases);
}

QString Bl_Collection_Table(int row)
{
    // The reading of a dish finds the table itself; the dish's base name is looked up by this text.
    return collectionAt(row).listed;
}

QVector<Bl_Base_Nodes> Bl_Tree_Bases(bool opening)
{
    QVector<Bl_Base_Nodes> bases;
    const bool additional = Opt_On(opt::bShowDopBB);
    const QString mainKey = QStringLiteral("mbl0001");
    Bl_Base_Nodes main{{mainKey, QStringLiteral("Основная база ЯМ"), Img_Base}, {}};
    try {
        if (additional && opening)
            File_Bl = kMainBase;
        if (additional)
            Bl_Open_Base(mainKey);
        main.collections = collections(QString());
    } catch (const ym::VbError& e) {
        report(mainKey, e);
    }
    bases.append(main);
    if (!additional)
        return bases;

    const QString folder = Path_Bases + QLatin1Char('/') + Path_DB + QLatin1Char('/') + Path_DopBB;
    for (const QString& file : ym::shell::listFiles(folder, QStringLiteral("mdb"))) {
        const QString suffix = QLatin1Char('_') + file;
        try {
            Bl_Open_Base(suffix);
            // Read first: a throw in the middle of a braced initialiser is not safe with g++ 12.
            QVector<Bl_Node> list = collections(suffix);
            bases.append({{QStringLiteral("dbb") + suffix, file, Img_Base}, std::move(list)});
        } catch (const ym::VbError& e) {
            report(suffix, e);
        }
    }
    try {
        Bl_Open_Base(mainKey);
    } catch (const ym::VbError& e) {
        report(mainKey, e);
    }
    return bases;
}

namespace {
// Nodes made from rows of the recipe table of a key's collection: the query's "%1" is the
// table. A query by dish name (byDish) is served by the key index of the names, made on first
// use. A failure is reported, naming the base, and gives no node.
template <class Make>
QVector<Bl_Node> readNodes(const QString& key, const QString& query, const QVariantList& params, bool byDish,
                           Make make)
{
    QVector<Bl_Node> nodes;
    try {
        Bl_Open_Base(key);
        const Collection c = collectionAt(Bl_Key_Row(key));
        if (byDish)
            if (ym::db::Database* db = Base_Db())
                db->ensureKeyIndex(c.table, QStringLiteral("l1"));
        make(c, Rec_Read(query.arg(ym::db::quoteIdentifier(c.table)), params), nodes);
    } catch (const ym::VbError& e) {
        report(key, e);
        nodes.clear();
    }
    return nodes;
}
} // namespace

QVector<Bl_Node> Bl_Tree_Dishes(const QString& collectionKey)
{
    const QString prefix = QStringLiteral("blu") + Key_Four(Bl_Key_Row(collectionKey));
    const QString suffix = suffixOf(collectionKey);
    // A header without a dish name names no dish and is not listed.
    const QString query = QStringLiteral("SELECT l1, l2 FROM %1 WHERE l15 LIKE '*bld*' AND l1 IS NOT NULL ORDER BY l1");
    return readNodes(collectionKey, query, {}, false, [&](const Collection& c, const Rec_Rows& q, QVector<Bl_Node>& nodes) {
                         const int n = keyedCount(q.count(), QStringLiteral("Рецептур в сборнике «%1»").arg(c.name));
                         for (int d = 1; d <= n; ++d) {
                             const QString text = q.field(d - 1, "l1").text() + kYieldMark +
                                                  textOf(q.field(d - 1, "l2")) + QLatin1Char(']');
                             nodes.append({prefix + Key_Four(d) + suffix, text, Img_Dish});
                         }
                     });
}

QVector<Bl_Node> Bl_Tree_Products(const QString& dishKey, const QString& dishText)
{
    const QString prefix = QStringLiteral("pro") + Key_Four(Bl_Key_Row(dishKey)) + dishKey.mid(7, 4);
    const QString suffix = QLatin1Char('_') + Bl_Key_File(dishKey);
    const ym::db::KeyMatch name = ym::db::keyMatch(QStringLiteral("l1"), Bl_Dish_Name(dishText));
    return readNodes(dishKey, QStringLiteral("SELECT l18, l21 FROM %1 WHERE ") + name.sql +
                                  QStringLiteral(" AND l15 LIKE 'pro*' ORDER BY rowid"),
                     name.params, true, [&](const Collection&, const Rec_Rows& q, QVector<Bl_Node>& nodes) {
                         const int n = keyedCount(q.count(), QStringLiteral("Продуктов в рецептуре"));
                         for (int p = 1; p <= n; ++p) {
                             const QString netto = textOf(q.field(p - 1, "l18"));
                             double v = 0;
                             const QString shown = ym::parseStoredNumber(netto, v) ? ym::formatNumber(v, 3) : netto;
                             const QString text = textOf(q.field(p - 1, "l21")) + kYieldMark + shown + QLatin1Char(']');
                             nodes.append({prefix + Key_Four(p) + suffix, text, Img_Page});
                         }
                     });
}
