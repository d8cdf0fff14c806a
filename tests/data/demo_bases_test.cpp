// The demo bases the build makes in the data folder: their tables hold the fields the
// program reads, and their rows read without the failures the readers would raise.
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/values/values.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace ym::db;

namespace {

const QString kCalc[] = {QStringLiteral("db101.mdb"), QStringLiteral("dop_calc/kafe.mdb"),
                         QStringLiteral("dop_calc/stolovaya_2025.mdb")};
const QString kProd[] = {QStringLiteral("db011.MDB"), QStringLiteral("dop_bp/opt.mdb")};
const QString kBl[] = {QStringLiteral("bl_base.mdb"), QStringLiteral("dop_bb/school_2026.mdb")};

std::shared_ptr<Database> openBase(const QString& rel)
{
    const QString path = QStringLiteral(YM_DATA_DIR "/DB/") + rel;
    if (!QFileInfo::exists(path))
        throw std::runtime_error(("missing " + path + " (build the demo-bases target)").toStdString());
    return Database::open(path);
}

// All rows of a query, each as its values in field order.
QList<QVariantList> rows(const std::shared_ptr<Database>& db, const QString& sql,
                         const QVariantList& params = {})
{
    auto rs = Recordset::open(db, sql, params);
    QList<QVariantList> out;
    for (int r = 0; r < rs->recordCount(); ++r) {
        rs->setAbsolutePosition(r);
        QVariantList row;
        for (int c = 0; c < rs->fieldCount(); ++c)
            row << rs->value(c);
        out << row;
    }
    return out;
}

QStringList texts(const std::shared_ptr<Database>& db, const QString& sql)
{
    QStringList out;
    for (const QVariantList& r : rows(db, sql))
        out << r.value(0).toString();
    return out;
}

// A number as the program reads number texts: "." taken as the decimal comma.
bool isNumberText(const QVariant& v)
{
    double d;
    return ym::parseNumber(v.toString().replace(u'.', u','), d);
}

double yieldValue(const QString& text)
{
    double sum = 0;
    for (const QString& part : text.split(u'/')) {
        double d = 0;
        if (!ym::parseNumber(QString(part).replace(u'.', u','), d))
            return -1;
        sum += d;
    }
    return sum;
}

void expectFields(const std::shared_ptr<Database>& db, const QString& table, const QStringList& fields)
{
    ASSERT_TRUE(db->hasTable(table)) << db->path().toStdString() << ": " << table.toStdString();
    const QStringList have = db->fieldNames(table);
    for (const QString& f : fields)
        EXPECT_TRUE(have.contains(f, Qt::CaseInsensitive))
            << db->path().toStdString() << ": " << table.toStdString() << "." << f.toStdString();
}

QStringList recipeFields()
{
    QStringList f;
    for (int i = 1; i <= 27; ++i)
        f << QStringLiteral("l%1").arg(i);
    return f;
}

QStringList seqFields(const QString& stem)
{
    QStringList f;
    for (int i = 1; i <= 12; ++i)
        f << stem + QString::number(i);
    return f;
}

} // namespace

TEST(DemoBases, TablesHoldTheFieldsThatAreRead)
{
    const QList<std::pair<QString, QStringList>> calcTables = {
        {"dt101", {"ID", "l1", "l2"}},
        {"dt102", {"ID", "KodProd", "ID_Sel", "ID_Real", "Price", "Nac", "Kol", "Date", "EdI"}},
        {"dt103", {"ID", "l1", "l2", "Nac"}},
        {"dt104", {}},
        {"dt105", {"ID", "Pref", "Koef"}},
        {"Menu", {"ID", "ID_Real", "Date", "NameMenu", "BaseName", "NameBl", "Code_Dish", "Out", "sOut",
                  "Kol", "Кол_порц", "Хим_состав", "KodProd", "SN", "FN", "Brutto", "Netto", "Price",
                  "Дата_Утв", "Дата_Сост", "Код_Карты", "Код_Калькуляции", "Реестр_Код"}},
        {"menu_name", {"id", "menu_name", "Nac"}},
        {"Margin", {"id", "dishe", "base", "margin", "gr", "marg_r"}},
        {"Реестр_Калькуляций", {"Код", "Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции"}},
        {"Группы_ЕдИ", {}},
        {"Накладные_Заголовки", {"Код", "Поставщик", "Дата", "Дата_Операции", "Пользователь", "Документ",
                                 "Примечание"}},
        {"Расход_Товара", {"Код_Прод", "Название_рецептуры", "Выход", "Количество_Пор", "Код_Накл",
                           "Код_Склада", "Брутто", "Нетто", "Дата", "Дата_Операции"}},
    };
    for (const QString& file : kCalc) {
        auto db = openBase(file);
        for (const auto& [table, fields] : calcTables)
            expectFields(db, table, fields);
    }
    for (const QString& file : kProd)
        expectFields(openBase(file), "dt010",
                     QStringList{"Код", "Имя", "Имя2", "Out", "l72"} + seqFields("Список") + seqFields("Потери"));
    for (const QString& file : kBl) {
        auto db = openBase(file);
        expectFields(db, "Base_ID", {"BD_Name", "BD_Table"});
        const QStringList tables = texts(db, "SELECT BD_Table FROM Base_ID");
        EXPECT_GE(tables.size(), 2);
        for (const QString& t : tables)
            expectFields(db, t, recipeFields());
    }
}

// Every row reads through the field readers, and the rows of each recipe form its tree.
TEST(DemoBases, RecipeRowsReadAndFormTrees)
{
    QSet<qint64> codes;
    for (const QVariantList& r : rows(openBase(kProd[0]), "SELECT \"Код\" FROM dt010"))
        codes << r.value(0).toLongLong();

    int dishes = 0;
    for (const QString& file : kBl) {
        auto db = openBase(file);
        for (const QString& t : texts(db, "SELECT BD_Table FROM Base_ID")) {
            const auto all = rows(db, QStringLiteral("SELECT l1, l2, l4, l5, l13, l14, l15, l17, l18, l22, l23 "
                                                     "FROM %1").arg(quoteIdentifier(t)));
            QHash<QString, QSet<QString>> headers; // dish -> keys of its header rows
            QHash<QString, int> dishHeads;
            for (const QVariantList& r : all) {
                const QString kind = r[6].toString().left(3);
                ASSERT_TRUE(kind == "bld" || kind == "pfx" || kind == "pro") << r[6].toString().toStdString();
                if (kind != "pro")
                    headers[r[0].toString()] << r[6].toString();
                if (kind == "bld" && r[4].toString() == "0") {
                    ++dishHeads[r[0].toString()];
                    EXPECT_GT(yieldValue(r[1].toString()), 0) << r[0].toString().toStdString();
                }
            }
            for (const QVariantList& r : all) {
                const std::string where = (t + ": " + r[0].toString() + " " + r[6].toString()).toStdString();
                for (int c : {2, 3, 7, 8})
                    EXPECT_TRUE(r[c].isNull() || isNumberText(r[c])) << where << " field " << c;
                EXPECT_TRUE(r[9].isNull() || r[9].toString() == "True" || r[9].toString() == "False") << where;
                const QString list = r[10].toString();
                if (!list.isEmpty()) {
                    EXPECT_EQ(list.split(QStringLiteral("<Str>")).size(), 98) << where;
                }
                const QString kind = r[6].toString().left(3);
                if (kind != "bld") {
                    EXPECT_TRUE(headers[r[0].toString()].contains(r[4].toString())) << where;
                }
                if (kind == "pfx") { // folded into its parent as one number
                    EXPECT_TRUE(isNumberText(r[1])) << where;
                }
                if (kind == "pro" && file == kBl[0]) {
                    EXPECT_TRUE(codes.contains(r[5].toLongLong())) << where;
                }
            }
            for (auto it = dishHeads.cbegin(); it != dishHeads.cend(); ++it)
                EXPECT_EQ(it.value(), 1) << it.key().toStdString();
            dishes += int(dishHeads.size());
        }
    }
    EXPECT_GE(dishes, 25);
}

TEST(DemoBases, EdgeRowsAreThere)
{
    auto calc = openBase(kCalc[0]);
    const QStringList marks = texts(calc, "SELECT l2 FROM dt103");
    EXPECT_EQ(marks.size(), 3);
    EXPECT_TRUE(marks.join(' ').contains('.'));
    EXPECT_TRUE(marks.join(' ').contains(','));

    // One product priced by two suppliers (so it has no single price), one with no price row.
    EXPECT_EQ(calc->scalar("SELECT count(*) FROM (SELECT KodProd FROM dt102 WHERE ID_Sel > 0 "
                           "GROUP BY KodProd HAVING count(DISTINCT ID_Sel) > 1)").toInt(), 1);
    EXPECT_EQ(calc->scalar("SELECT count(*) FROM dt102 WHERE ID_Sel > 0 AND KodProd < 43 "
                           "AND EdI NOT IN (SELECT ID FROM dt105)").toInt(), 0);
    // The product window's rows, on codes from 43 that no recipe uses: a price of four decimals, a
    // unit and a supplier the base lacks, rules below zero and without a mark-up, a product with a
    // rule for every outlet, a rule for an outlet that is gone.
    const auto count = [&](const char* where) {
        return calc->scalar(QStringLiteral("SELECT count(*) FROM dt102 WHERE KodProd >= 43 AND ") + where).toInt();
    };
    EXPECT_EQ(count("Price = 12.3456"), 1);
    EXPECT_EQ(count("ID_Sel > 0 AND EdI NOT IN (SELECT ID FROM dt105)"), 1);
    EXPECT_EQ(count("ID_Sel > 0 AND ID_Sel NOT IN (SELECT ID FROM dt101)"), 1);
    EXPECT_EQ(count("ID_Real > 0 AND Nac < 0"), 1);
    EXPECT_EQ(count("ID_Real > 0 AND Nac IS NULL"), 1);
    EXPECT_EQ(count("ID_Real > 0 AND ID_Real NOT IN (SELECT ID FROM dt103)"), 1);
    EXPECT_EQ(calc->scalar("SELECT count(*) FROM (SELECT KodProd FROM dt102 WHERE ID_Real IN (SELECT ID FROM dt103) "
                           "GROUP BY KodProd HAVING count(DISTINCT ID_Real) = (SELECT count(*) FROM dt103))").toInt(), 1);
    EXPECT_EQ(calc->scalar("SELECT count(*) FROM dt102 WHERE ID_Real > 0").toInt() > 0, true);
    EXPECT_EQ(calc->scalar("SELECT Pref FROM dt102 JOIN dt105 ON dt105.ID = dt102.EdI "
                           "WHERE KodProd = 14 AND ID_Sel > 0").toString(), "шт");
    // A price row whose price is 0, of a product of the product base.
    EXPECT_EQ(calc->scalar("SELECT count(*) FROM dt102 WHERE ID_Sel > 0 AND Price = 0").toInt(), 1);
    auto prod = openBase(kProd[0]);
    const QStringList priced = texts(calc, "SELECT DISTINCT KodProd FROM dt102 WHERE ID_Sel > 0");
    EXPECT_LT(priced.size(), prod->scalar("SELECT count(*) FROM dt010").toInt());
    EXPECT_EQ(prod->scalar("SELECT count(*) FROM dt010").toInt() >= 40, true);

    // Potatoes are seasonal with a per cent for every month.
    const auto potato = rows(prod, "SELECT * FROM dt010 WHERE l72 = 1");
    ASSERT_EQ(potato.size(), 1);
    const QStringList f = prod->fieldNames("dt010");
    for (const QString& m : seqFields("Потери"))
        EXPECT_TRUE(isNumberText(potato[0][f.indexOf(m)])) << m.toStdString();

    // The product window's edge rows: no full name, no seasonal flag, eleven processing variants.
    EXPECT_EQ(prod->scalar("SELECT count(*) FROM dt010 WHERE \"Имя2\" IS NULL").toInt(), 1);
    EXPECT_EQ(prod->scalar("SELECT count(*) FROM dt010 WHERE l72 IS NULL").toInt(), 1);
    EXPECT_EQ(prod->scalar("SELECT count(*) FROM dt010 WHERE \"Список11\" <> '' AND \"Список12\" IS NULL").toInt(), 1);

    // Stored menus of two outlets; each dish line names its register row, but for the one dish
    // stored by an older version, which keeps none of the later fields.
    EXPECT_EQ(calc->scalar("SELECT count(DISTINCT ID_Real) FROM Menu").toInt(), 2);
    EXPECT_GE(calc->scalar("SELECT count(DISTINCT Date) FROM Menu").toInt(), 2);
    EXPECT_EQ(calc->scalar("SELECT count(*) FROM Menu LEFT JOIN \"Реестр_Калькуляций\" r "
                           "ON r.\"Код\" = Menu.\"Реестр_Код\" WHERE r.\"Имя_Карты\" IS NOT Menu.NameBl"
                           " AND Menu.\"Реестр_Код\" IS NOT NULL").toInt(), 0);
    for (const QVariantList& r : rows(calc, "SELECT DISTINCT sOut, Out FROM Menu WHERE sOut IS NOT NULL"))
        EXPECT_DOUBLE_EQ(yieldValue(r[0].toString()), r[1].toDouble()) << r[0].toString().toStdString();
    EXPECT_EQ(calc->scalar("SELECT count(DISTINCT NameBl) FROM Menu WHERE \"Реестр_Код\" IS NULL AND sOut IS NULL"
                           " AND Code_Dish IS NULL AND \"Кол_порц\" IS NULL").toInt(), 1);
    // A dish stored twice in one menu (two register keys), and one dish name stored from two
    // recipe bases whose collections share a name, in one menu.
    const char* const twice = "SELECT count(*) FROM (SELECT Date, NameMenu, NameBl, BaseName FROM Menu"
                              " WHERE \"Реестр_Код\" IS NOT NULL GROUP BY ID_Real, Date, NameMenu, NameBl, BaseName"
                              " HAVING count(DISTINCT \"Реестр_Код\") > 1)";
    EXPECT_EQ(calc->scalar(twice).toInt(), 2);
    // Days of other months and years.
    EXPECT_GE(calc->scalar("SELECT count(DISTINCT substr(Date, 4)) FROM Menu").toInt(), 3);
    EXPECT_GE(calc->scalar("SELECT count(*) FROM menu_name WHERE Nac > 0").toInt(), 2);
    EXPECT_GE(calc->scalar("SELECT count(*) FROM Margin").toInt(), 2);
}

TEST(DemoBases, TextsCompareInRussianOrder)
{
    auto bl = openBase(kBl[0]);
    const QStringList names = texts(bl, "SELECT l1 FROM bl_second WHERE l15 LIKE 'bld*' ORDER BY l1");
    const qsizetype yo = names.indexOf("Ёжики мясные");
    ASSERT_GT(yo, 0) << names.join(", ").toStdString();
    EXPECT_EQ(names[yo - 1], "Гуляш из говядины");
    EXPECT_EQ(names[yo + 1], "Котлеты рубленые из говядины");
    EXPECT_EQ(bl->scalar("SELECT count(*) FROM bl_second WHERE l1 = ?", {"ёЖИКИ МЯСНЫЕ"}).toInt(), 12);

    // The same display name in the main and in an additional recipe base.
    const QStringList school = texts(openBase(kBl[1]), "SELECT BD_Name FROM Base_ID");
    EXPECT_TRUE(texts(bl, "SELECT BD_Name FROM Base_ID").contains(school.value(0)));
}

TEST(DemoBases, AdditionalBasesDiffer)
{
    const auto differ = [](const QString& a, const QString& b, const QString& sql) {
        EXPECT_NE(texts(openBase(a), sql), texts(openBase(b), sql)) << sql.toStdString();
    };
    differ(kCalc[0], kCalc[1], "SELECT l1 FROM dt103");
    differ(kCalc[0], kCalc[2], "SELECT l1 FROM dt103");
    differ(kProd[0], kProd[1], "SELECT \"Имя2\" FROM dt010");
    differ(kBl[0], kBl[1], "SELECT BD_Table FROM Base_ID");
}
