/*
 * Tests how a dish's recipe rows are read from a base table into the lines of Bl_List slot 1. The
 * fixture connects a recipe base as number 3, tests insert rows by field number, and read() runs
 * Base_Bl_Read3, after which lineAt() shows the lines and the returned text the yield. The Bl_Get_
 * readers are checked separately on the current record, so they need Rec_Open first. The
 * connection order in SetUp matters, because Base_Select picks the recipe base by its number.
 */
#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/values/values.h"
#include "recipes/blread.h"
#include "model/composition.h"
#include "support/db_fixture.h"

#include <QMap>
#include "support/errors.h"

#include <gtest/gtest.h>

namespace {

using ym::test::errorOf;

using Row = QMap<int, QVariant>; // field number -> value; absent fields are Null

// A composition list of n items; item i holds i + 1 unless given.
QString compositionList(int n, const QMap<int, QString>& items = {})
{
    // Position i holds i + 1, so a default item is never 0 and a field that reads nonzero was
    // really filled; compositionList(16) puts 16 at position 15.
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << items.value(i, QString::number(i + 1));
    return parts.join("<Str>");
}

// A recipe base on connection 3 (connections 1 and 2 on another file), with table "Рецепты".
class RecipeBaseTest : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        QStringList cols;
        for (int i = 1; i <= 27; ++i)
            cols << QStringLiteral("l%1 %2").arg(i).arg(i == 25 ? "INTEGER" : "TEXT COLLATE NOCASE");
        base("calc.mdb", "CREATE TABLE t (x INTEGER);");
        base("bl.mdb", "CREATE TABLE Base_ID (BD_Name TEXT, BD_Table TEXT);"
                       "CREATE TABLE \"Рецепты\" (" + cols.join(", ") + ");");
        Connect_Init();
        // Connecting the same file twice still gives a new number, so the recipe base lands on 3,
        // the number each Base_Select here names.
        ASSERT_EQ(ConnectSet("calc.mdb", "t", true), 1);
        ASSERT_EQ(ConnectSet("calc.mdb", "t", true), 2);
        ASSERT_EQ(ConnectSet("bl.mdb", "Base_ID", true), 3);
        Bl_List.ReDim(1);
    }
    void TearDown() override
    {
        // The list lives outside the fixture, so the lines one test read are dropped here before
        // the base fixture ends.
        Bl_List.ReDim(0);
        DbTest::TearDown();
    }

    void insert(const Row& row)
    {
        Base_Select("3");
        QStringList names, marks;
        QVariantList values;
        for (auto it = row.begin(); it != row.end(); ++it) {
            names << QStringLiteral("l%1").arg(it.key());
            marks << "?";
            values << it.value();
        }
        // A row without fields would give empty parentheses, which SQLite rejects, so DEFAULT
        // VALUES inserts it with every column Null. Otherwise names, marks and values come from
        // one pass over the map and stay in step.
        Base_Db()->execute(names.isEmpty() ? QStringLiteral("INSERT INTO \"Рецепты\" DEFAULT VALUES")
                                           : "INSERT INTO \"Рецепты\" (" + names.join(",") + ") VALUES (" +
                                                 marks.join(",") + ")",
                           values);
    }
    // One row of recipe "Суп".
    void row(const QString& kod, const QString& parent, const QVariant& out, const QVariant& brutto,
             const QVariant& netto, const QString& l23 = {})
    {
        Row r{{1, "Суп"}, {2, out}, {13, parent}, {15, kod}, {17, brutto}, {18, netto}, {21, "Имя " + kod}};
        if (!l23.isEmpty())
            r[23] = l23;
        insert(r);
    }
    // Reads "Суп" and returns the requested yield text as the reader left it.
    QString read(const QString& request, const QString& dish = "Суп", const QString& table = "Рецепты")
    {
        // The yield goes in as the wanted text and comes back as the one used; an empty request
        // takes the dish's own, as "150/50" in SoupTest.
        QString out = request, file;
        Base_Bl_Read3(dish, 1, table, 1, file, QDateTime(), QString(), out);
        return out;
    }
    // Lines count from 1 in the order the rows were inserted. A later successful read empties the
    // slot, so take the reference anew after it.
    clsProds& lineAt(int i) { return *Bl_List(1).Item(i)->clsProds(); }
};

TEST_F(RecipeBaseTest, FieldReaders)
{
    insert({}); // every field Null
    insert({{4, "12"}, {5, "-3"}, {16, "0"}, {17, "12.5"}, {18, "12,5"}, {22, "True"}, {25, 1}, {3, "№7"}});
    insert({{4, "0"}, {16, "12"}, {17, "0"}, {22, "-1"}});
    insert({{22, "False"}, {17, " 3 "}});
    insert({{22, "0"}});
    Base_Select("3");
    Rec_Open("SELECT * FROM \"Рецепты\" ORDER BY rowid");

    EXPECT_EQ(Bl_Get_l3(), "");
    EXPECT_EQ(Bl_Get_l23(), "");
    EXPECT_EQ(Bl_Get_l16(), "");
    EXPECT_EQ(Bl_Get_l4(), 0);
    EXPECT_EQ(Bl_Get_l5(), 0);
    EXPECT_EQ(Bl_Get_l17(), 0);
    EXPECT_EQ(Bl_Get_l18(), 0);
    EXPECT_FALSE(Bl_Get_l22());
    EXPECT_FALSE(Bl_Get_l25());
    EXPECT_EQ(Bl_Get_l27(), "");

    Rec_MoveNext();
    EXPECT_EQ(Bl_Get_l3(), "№7");
    EXPECT_EQ(Bl_Get_l4(), 12);
    EXPECT_EQ(Bl_Get_l5(), -3);
    EXPECT_EQ(Bl_Get_l16(), "");
    EXPECT_EQ(Bl_Get_l17(), 12.5);
    EXPECT_EQ(Bl_Get_l18(), 12.5);
    EXPECT_TRUE(Bl_Get_l22());
    EXPECT_TRUE(Bl_Get_l25());

    Rec_MoveNext();
    EXPECT_EQ(Bl_Get_l16(), "12");
    EXPECT_EQ(Bl_Get_l17(), 0);
    EXPECT_TRUE(Bl_Get_l22());
    Rec_MoveNext();
    EXPECT_FALSE(Bl_Get_l22());
    EXPECT_EQ(Bl_Get_l17(), 3);
    Rec_MoveNext();
    EXPECT_FALSE(Bl_Get_l22());
}

// An empty text is not Null: l5 and l17 give 0 for Null in FieldReaders but raise a type mismatch
// for "". A number too big for the field, such as 40000 in l4, raises an overflow instead.
TEST_F(RecipeBaseTest, FieldReadersFailOnValuesThatDoNotConvert)
{
    struct Case {
        int field;
        const char* value;
        int error;
        std::function<void()> read;
    } cases[] = {
        {4, "abc", ym::errTypeMismatch, [] { Bl_Get_l4(); }},
        {4, "40000", ym::errOverflow, [] { Bl_Get_l4(); }},
        {5, "", ym::errTypeMismatch, [] { Bl_Get_l5(); }},
        {17, "", ym::errTypeMismatch, [] { Bl_Get_l17(); }},
        {18, "12 г", ym::errTypeMismatch, [] { Bl_Get_l18(); }},
        {22, "может быть", ym::errTypeMismatch, [] { Bl_Get_l22(); }},
    };
    for (const Case& c : cases) {
        Base_Select("3");
        Base_Db()->execute("DELETE FROM \"Рецепты\"");
        insert({{c.field, c.value}});
        Rec_Open("SELECT * FROM \"Рецепты\"");
        EXPECT_EQ(errorOf(c.read), c.error) << c.field << " " << c.value;
    }
}

TEST(CompositionList, Split)
{
    // A closing separator leaves a last empty item, so this text makes three items, while an empty
    // text makes none.
    EXPECT_EQ(Bl_Split_Composition("1,5<Str>2<Str>"), (QStringList{"1,5", "2", ""}));
    EXPECT_TRUE(Bl_Split_Composition("").isEmpty());
    EXPECT_EQ(Bl_Split_Composition("1<str>2").size(), 1); // the separator's case counts
}

// Dish header not first; a product of the dish, a semi-finished header and its product.
class SoupTest : public RecipeBaseTest {
protected:
    void SetUp() override
    {
        RecipeBaseTest::SetUp();
        // This product row comes before its header, so the yield to scale by has to be found
        // whatever the row order.
        row("pro0001", "bld0001", "20", "10", "8", compositionList(16));
        // The parts of "150/50" add up to a yield of 200, so a request for 400 scales by 2.
        insert({{1, "Суп"}, {2, "150/50"}, {3, "7"}, {4, "5"}, {13, "0"}, {15, "bld0001"}, {16, "0"},
                {17, "0"}, {18, "0"}, {21, "Суп"}, {23, compositionList(98, {{0, "100"}})}});
        row("pfx0001", "bld0001", "30", "10", "9", compositionList(10, {{1, "50"}}));
        row("pro0002", "pfx0001", QVariant(), "5,5", "5.5");
        insert({{1, "Чай"}, {2, "200"}, {13, "0"}, {15, "bld0002"}});
    }
};

TEST_F(SoupTest, ReadAtItsOwnYield)
{
    EXPECT_EQ(read(""), "150/50");
    ASSERT_EQ(Bl_List(1).Count(), 4);
    EXPECT_EQ(lineAt(1).out(), "20");
    EXPECT_EQ(lineAt(1).Brutto(), 10);
    EXPECT_EQ(lineAt(1).Bel(), 2);
    EXPECT_EQ(lineAt(2).out(), "150/50");
    EXPECT_EQ(lineAt(2).Num_In_Base(), "7"); // l16 "0" counts as none
    EXPECT_EQ(lineAt(2).TN_Vid(), 5);
    EXPECT_EQ(lineAt(4).out(), "0");

    EXPECT_EQ(read("200"), "200"); // equal values: product rows keep their yield text
    EXPECT_EQ(lineAt(1).out(), "20");
    EXPECT_EQ(Bl_List(1).Count(), 4); // the slot was emptied first
}

TEST_F(SoupTest, ReadAtTwiceItsYield)
{
    EXPECT_EQ(read("400"), "400");
    ASSERT_EQ(Bl_List(1).Count(), 4);
    // The factor 400 / 200 = 2 applies to yield, gross, net and composition alike: 20 becomes 40,
    // and the 16 at position 15 becomes 32.
    const clsProds& product = lineAt(1);
    EXPECT_EQ(product.KodText(), "pro0001");
    EXPECT_EQ(product.ID_Prod(), "bld0001");
    EXPECT_EQ(product.out(), "40");
    EXPECT_EQ(product.Brutto(), 20);
    EXPECT_EQ(product.Netto(), 16);
    EXPECT_EQ(product.SV(), 2);     // position 0
    EXPECT_EQ(product.Gir_SV(), 32); // position 15
    EXPECT_EQ(product.Org(), 0);    // positions from 24 on need 26 items

    const clsProds& dish = lineAt(2);
    EXPECT_EQ(dish.out(), "400");
    EXPECT_EQ(dish.SV(), 100); // headers are not scaled
    EXPECT_EQ(dish.PH(), 98);

    const clsProds& semi = lineAt(3);
    EXPECT_EQ(semi.out(), "30");
    EXPECT_EQ(semi.Brutto(), 10);
    EXPECT_EQ(semi.Bel(), 50);

    EXPECT_EQ(lineAt(4).Brutto(), 11);
    EXPECT_EQ(lineAt(4).Netto(), 11);
}

// The list is read in steps, and a step begun on too short a list fails. 13 items end without
// error before position 14, 14 items start that step but lack the position, and 15 have it.
// Likewise 25 items leave Org unset, while 30 set Org and then fail short of position 97.
TEST_F(RecipeBaseTest, CompositionListLengths)
{
    // n items; whether positions 14 (UG_SV), 15 (Gir_SV), 24 (Org) and 97 (PH) are set, or error.
    struct Case {
        int n;
        int error;
        bool ugSv, girSv, org, ph;
    } cases[] = {
        {9, ym::errSubscript, false, false, false, false},
        {10, 0, false, false, false, false},
        {13, 0, false, false, false, false},
        {14, ym::errSubscript, false, false, false, false},
        {15, 0, true, false, false, false},
        {16, 0, true, true, false, false},
        {25, 0, true, true, false, false},
        {30, ym::errSubscript, true, true, true, false},
        {98, 0, true, true, true, true},
        {120, 0, true, true, true, true},
    };
    for (const Case& c : cases) {
        Base_Select("3");
        Base_Db()->execute("DELETE FROM \"Рецепты\"");
        insert({{1, "Суп"}, {2, "100"}, {13, "0"}, {15, "bld0001"}, {23, compositionList(c.n)}});
        EXPECT_EQ(errorOf([&] { read(""); }), c.error) << c.n;
        // The count is 1 in each case, so a read also clears the line that a failed one left.
        ASSERT_EQ(Bl_List(1).Count(), 1) << c.n; // the failing line stays
        const clsProds& p = lineAt(1);
        EXPECT_EQ(p.Kl(), c.n >= 10 ? 10 : 0) << c.n;
        EXPECT_EQ(p.UG_SV() != 0, c.ugSv) << c.n;
        EXPECT_EQ(p.Gir_SV() != 0, c.girSv) << c.n;
        EXPECT_EQ(p.Org() != 0, c.org) << c.n;
        EXPECT_EQ(p.PH() != 0, c.ph) << c.n;
    }
}

TEST_F(RecipeBaseTest, SecondPositionsReplaceFirstOnes)
{
    // Positions 40, 41 and 50 stand in for 2, 3 and 11: "7" replaces "5" and even "0" replaces
    // "9", but the empty text at 41 leaves "6" in force. The text at 16 is no number, yet the read
    // does not fail on it.
    insert({{1, "Суп"}, {2, "100"}, {13, "0"}, {15, "bld0001"},
            {23, compositionList(98, {{2, "5"}, {40, "7"}, {3, "6"}, {41, ""}, {11, "9"}, {50, "0"},
                                      {16, "не число"}})}});
    read("");
    EXPECT_EQ(lineAt(1).BelG(), 7);
    EXPECT_EQ(lineAt(1).BelR(), 6);
    EXPECT_EQ(lineAt(1).AM(), 0);

    // Ten items have no position 41 to fall back on, and the bad text at 3 fails the read.
    Base_Db()->execute("UPDATE \"Рецепты\" SET l23 = ?", {compositionList(10, {{3, "x"}})});
    EXPECT_EQ(errorOf([&] { read(""); }), ym::errTypeMismatch);
}

TEST_F(RecipeBaseTest, MissingYieldAndMissingRows)
{
    insert({{1, "Суп"}, {13, "0"}, {15, "bld0001"}, {21, "Суп с клёцками"}});
    row("pro0001", "bld0001", "50", "10", "10");
    EXPECT_EQ(read("200"), "200");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith(
        "Для рецептуры 'Суп с клёцками' в базе не установлен выход! \rДля продолжения работы выход установлен 100 г."));
    // The assumed yield gives the factor 200 / 100 = 2, so gross 10 becomes 20 and yield 50
    // becomes 100.
    EXPECT_EQ(lineAt(2).Brutto(), 20); // read with the yield 100
    EXPECT_EQ(lineAt(2).out(), "100");

    dlg->clear();
    // A dish without rows shows a box but raises no error; the 2 lines counted below come from the
    // read before.
    EXPECT_EQ(read("", "Нет такого"), "");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "В данном блюде нет продуктов\rКод ошибки 0060-00003");
    EXPECT_EQ(dlg->last().title, "База блюд");
    EXPECT_EQ(dlg->last().icon(), ym::ui::vbCritical);
    EXPECT_EQ(Bl_List(1).Count(), 2); // the slot keeps its lines
}

TEST_F(RecipeBaseTest, FailuresPassToTheCaller)
{
    // A product row with no dish header to scale by.
    row("pro0001", "bld0001", "20", "10", "8");
    // Scaling to 200 has no header yield to divide by, and the error comes after the product line
    // was added.
    EXPECT_EQ(errorOf([&] { read("200"); }), ym::errDivByZero);
    EXPECT_EQ(Bl_List(1).Count(), 1);

    // A dish header of yield value 0.
    insert({{1, "Суп"}, {2, "0"}, {13, "0"}, {15, "bld0001"}});
    // A stored "0" is not treated like a missing yield, which becomes 100, so it still ends in a
    // division by zero.
    EXPECT_EQ(errorOf([&] { read("200"); }), ym::errDivByZero);

    // A table name is checked against the base, never run as SQL.
    EXPECT_EQ(errorOf([&] { read("", "Суп", "Рецепты\"; DROP TABLE \"Рецепты"); }), 3078);
    Base_Select("3");
    EXPECT_TRUE(tbExist("Рецепты"));
}

TEST_F(RecipeBaseTest, DateSelection)
{
    // The two rows differ only in l2 and l26, so the yield tells which one was read: 300 belongs
    // to the 28th. The date passed as a QDateTime has to match the day.month.year text in l26.
    insert({{1, "Суп"}, {2, "100"}, {13, "0"}, {15, "bld0001"}, {26, "27.12.2026"}, {27, "обед"}});
    insert({{1, "Суп"}, {2, "300"}, {13, "0"}, {15, "bld0001"}, {26, "28.12.2026"}, {27, "обед"}});
    QString out, file;
    Base_Bl_Read3("Суп", 1, "Рецепты", 1, file, QDateTime(QDate(2026, 12, 28), QTime()), "обед", out);
    EXPECT_EQ(out, "300");
    EXPECT_EQ(file, File_Bl);
    EXPECT_EQ(Bl_List(1).Count(), 1);
}

} // namespace
