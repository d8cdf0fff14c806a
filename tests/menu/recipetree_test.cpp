/*
 * Checks the recipe tree that is built one level at a time. Bl_Tree_Bases gives the roots with
 * their collections, a collection key passed to Bl_Tree_Dishes gives dishes, and a dish key with
 * its text passed to Bl_Tree_Products gives product lines. Keys carry the row numbers and, for an
 * additional base, the file name, so each call can find its base again. The calls share the third
 * row of the connection table, and the fixture's dialog records what they report.
 */
#include "menu/recipetree.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/registry.h"
#include "support/print.h"
#include "support/prices_bases.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The main recipe base holds "Первые блюда" (bl_first) with three dishes out of name order and
// "Пропавший" whose table is missing; the additional folder holds a good file, a file that is
// no base and a file with a collection without a name.
class RecipeTree : public ym::test::PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        // A row whose l15 starts with "bld" heads a dish and holds its yield in l2; the rows with
        // l18 and l21 are its product lines. The "pfx" row and the heading without a name are
        // there to be left out of the lists.
        bl("INSERT INTO Base_ID VALUES ('Пропавший', 'bl_gone');"
           "INSERT INTO bl_first (l1, l2, l15, l18, l21) VALUES"
           " ('Щи', '250', 'bld0002', NULL, NULL), ('Щи', NULL, 'pro0003', '40', 'Капуста'),"
           " ('Борщ', '250/10', 'bld0001', NULL, NULL), ('Борщ', NULL, 'pro0004', '20.5', 'Свекла'),"
           " ('Борщ', NULL, 'pro0005', 'около 5', 'Соль'), ('Борщ', NULL, 'pfx0006', '9', 'Заправка'),"
           " (NULL, NULL, 'bld0009', NULL, NULL), ('Уха', NULL, 'bld0007', NULL, NULL);");
        // The folder has to exist first, since opening a QFile for writing does not create
        // directories.
        QDir(baseDir()).mkpath(Path_DopBB);
        const QString dop = baseDir() + "/" + Path_DopBB;
        ym::test::makeBase(dop, "school_2026.mdb",
                           "CREATE TABLE Base_ID (BD_Name TEXT, BD_Table TEXT);"
                           "INSERT INTO Base_ID VALUES ('Завтраки', 'sch_z'), ('Первые блюда', 'sch_f');" +
                               ym::test::recipeTableSql("sch_z") + ym::test::recipeTableSql("sch_f") +
                               "INSERT INTO sch_f (l1, l2, l15) VALUES ('Суп', '250', 'bld0001');"
                               "INSERT INTO sch_f (l1, l15, l18, l21) VALUES ('Суп', 'pro0002', '67', 'Картофель');");
        ym::test::makeBase(dop, "nulls.mdb",
                           "CREATE TABLE Base_ID (BD_Name TEXT, BD_Table TEXT);"
                           "INSERT INTO Base_ID VALUES ('Есть', 't1'), (NULL, 't2');");
        QFile broken(dop + "/broken.mdb");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The file is flushed and closed when broken goes out of scope, so the bytes are on disk
        // before the test body runs.
        broken.write("not a base");
    }
    static QStringList keys(const QVector<Bl_Node>& nodes)
    {
        QStringList out;
        for (const Bl_Node& n : nodes)
            out << n.key + "|" + n.text;
        return out;
    }
    // Index 2 is the third connection; its path tells which base the last call left connected.
    static QString conn3() { return Conn_Table()[2].Path; }
};

TEST_F(RecipeTree, MainBaseAndReadableAdditionalFiles)
{
    File_Bl = "other.mdb"; // "bShowDopBB" on takes the main base by its own name
    const QVector<Bl_Base_Nodes> bases = Bl_Tree_Bases();
    EXPECT_EQ(File_Bl, "bl_base.mdb");
    ASSERT_EQ(bases.size(), 2);
    EXPECT_EQ(bases[0].root.key, "mbl0001");
    EXPECT_EQ(bases[0].root.text, "Основная база ЯМ");
    EXPECT_EQ(keys(bases[0].collections), (QStringList{"bbl00010001|Первые блюда", "bbl00010002|Пропавший"}));
    EXPECT_EQ(bases[1].root.key, "dbb_school_2026.mdb"); // not taken for a collection or a dish
    EXPECT_EQ(bases[1].root.text, "school_2026.mdb");
    EXPECT_EQ(keys(bases[1].collections),
              (QStringList{"bbl00010001_school_2026.mdb|Завтраки", "bbl00010002_school_2026.mdb|Первые блюда"}));
    // Going through the additional files must end with the main base connected again.
    EXPECT_TRUE(conn3().endsWith("/DB/bl_base.mdb"));

    // One message for each file left out, naming it.
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("dop_bb/broken.mdb")) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains("dop_bb/nulls.mdb"));
    EXPECT_TRUE(shown[1].contains("нет названия"));

    dlg->clear();
    // With the setting off the folder's bad files are not reported either, hence no boxes below.
    Reg_Save(Sec_Calc, "bShowDopBB", "0");
    EXPECT_EQ(Bl_Tree_Bases().size(), 1);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(RecipeTree, DishesAndProductLinesOnDemand)
{
    // Dishes are numbered by name, not by stored order: "Борщ" is inserted after "Щи" yet gets
    // 0001. A NULL yield shows as empty brackets.
    EXPECT_EQ(keys(Bl_Tree_Dishes("bbl00010001")),
              (QStringList{"blu00010001|Борщ     [250/10]", "blu00010002|Уха     []", "blu00010003|Щи     [250]"}));
    // A numeric quantity gets three decimals and a comma, 20.5 becoming "20,500"; text such as
    // "около 5" is shown as stored.
    EXPECT_EQ(keys(Bl_Tree_Products("blu00010001", "Борщ     [250/10]")),
              (QStringList{"pro000100010001_|Свекла     [20,500]", "pro000100010002_|Соль     [около 5]"}));
    EXPECT_TRUE(Bl_Tree_Products("blu00010002", "Уха     []").isEmpty());

    EXPECT_EQ(keys(Bl_Tree_Dishes("bbl00010002_school_2026.mdb")),
              (QStringList{"blu00020001_school_2026.mdb|Суп     [250]"}));
    EXPECT_TRUE(conn3().endsWith("/DB/dop_bb/school_2026.mdb"));
    EXPECT_EQ(keys(Bl_Tree_Products("blu00020001_school_2026.mdb", "Суп     [250]")),
              (QStringList{"pro000200010001_school_2026.mdb|Картофель     [67,000]"}));
    EXPECT_TRUE(dlg->boxes().isEmpty());

    EXPECT_EQ(Bl_Dish_Name("Борщ     [250/10]"), "Борщ");
    // One space before the bracket is part of the name; the yield is set off by five.
    EXPECT_EQ(Bl_Dish_Name("Борщ [1]"), "Борщ [1]");
    EXPECT_EQ(Bl_Key_File("bbl00010002_school_2026.mdb"), "school_2026.mdb");
    // The result is the collection's row for both kinds of key: the second group of digits in a
    // "bbl" key, the first in a "blu" key.
    EXPECT_EQ(Bl_Key_Row("bbl00010002_x.mdb"), 2);
    EXPECT_EQ(Bl_Key_Row("blu00030001"), 3);
}

TEST_F(RecipeTree, BadCollectionsSayWhatAndWhere)
{
    EXPECT_TRUE(Bl_Tree_Dishes("bbl00010002").isEmpty()); // its table is missing
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.contains("bl_gone"));
    EXPECT_TRUE(dlg->last().text.contains("/DB/bl_base.mdb"));

    // More dishes than four digits can number: the first 9999, said once.
    dlg->clear();
    // The 10001 new dishes join the three named ones, which gives the 10004 looked for in the
    // message.
    bl("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10001)"
       " INSERT INTO bl_first (l1, l2, l15) SELECT printf('Блюдо %05d', x), '100', 'bld' FROM n;");
    const QVector<Bl_Node> many = Bl_Tree_Dishes("bbl00010001");
    ASSERT_EQ(many.size(), 9999);
    EXPECT_EQ(many.last().key, "blu00019999");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.contains("10004")) << dlg->last().text.toStdString();

    // An empty list of collections: the main root alone, nothing said.
    dlg->clear();
    bl("DELETE FROM Base_ID;");
    const QVector<Bl_Base_Nodes> bases = Bl_Tree_Bases();
    EXPECT_TRUE(bases[0].collections.isEmpty());
    EXPECT_EQ(dlg->boxes().size(), 2); // only the two bad additional files
}

} // namespace
