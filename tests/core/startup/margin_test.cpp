/*
 * Checks how a dish's two markups, margin and marg_r, are read and saved in the Margin table of
 * the costing base. A row is found by dish, group and base file together, and the two values share
 * that row, so saving one must leave the other alone. The tests save through the functions and
 * then read the raw rows back with rowsOf().
 */
#include "core/margin.h"
#include "startup_fixture.h"

namespace {

class Margins : public startup_test::StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The text in rows is appended to the script, so a derived fixture must set it before this
        // SetUp() runs.
        bases(QString("CREATE TABLE dt104 (ID INTEGER PRIMARY KEY);"
                      "CREATE TABLE Margin (id INTEGER PRIMARY KEY AUTOINCREMENT, dishe TEXT COLLATE NOCASE,"
                      " base TEXT COLLATE NOCASE, margin REAL, gr TEXT COLLATE NOCASE, marg_r REAL DEFAULT 0);") +
              rows);
        connectCalc();
    }
    // The dish's rows as "margin/marg_r" in id order.
    QString rowsOf(const QString& dish) const
    {
        // The coalesce calls matter: joining with NULL gives NULL, and group_concat skips NULLs,
        // so a row with an unset field would vanish from the result. A row with margin 12.5,
        // marg_r 0 and no base reads "12.5/0.0@main".
        return ym::db::Database::open(calcPath)
            ->scalar("SELECT group_concat(coalesce(margin, 'null') || '/' || coalesce(marg_r, 'null') || '@' || "
                     "coalesce(base, 'main'), ';') FROM (SELECT * FROM Margin WHERE dishe = ? ORDER BY id)",
                     {dish})
            .toString();
    }
    QString rows;
};

TEST_F(Margins, DishWithoutRowGetsOneOnSave)
{
    EXPECT_EQ(Get_Margin("Борщ", "Супы", ""), 0);
    EXPECT_EQ(Get_Margin_R("Борщ", "Супы", ""), 0);
    Save_Margin(12.5, "Борщ", "Супы", "");
    EXPECT_EQ(Get_Margin("Борщ", "Супы", ""), 12.5);
    EXPECT_EQ(rowsOf("Борщ"), "12.5/0.0@main");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Margins, RoublesAloneThenPerCentEditsTheSameRow)
{
    Save_Margin_R(7, "Щи", "Супы", "");
    EXPECT_EQ(Get_Margin("Щи", "Супы", ""), 0);
    EXPECT_EQ(Get_Margin_R("Щи", "Супы", ""), 7);
    Save_Margin(20, "Щи", "Супы", "");
    // The second save finds the row made by the first and changes the margin alone, so 7 stays.
    EXPECT_EQ(rowsOf("Щи"), "20.0/7.0@main");
}

class MarginsWithRows : public Margins {
protected:
    void SetUp() override
    {
        // The first two rows agree in dish, group and base, so they are duplicates; the other two
        // differ in base or group.
        rows = "INSERT INTO Margin (dishe, gr, base, margin, marg_r) VALUES"
               " ('Плов', 'Вторые', NULL, 10, 1), ('Плов', 'Вторые', NULL, 15, 2),"
               " ('Плов', 'Вторые', 'dop_1.mdb', 30, 3), ('Плов', 'Горячее', NULL, 40, 4);";
        Margins::SetUp();
    }
};

TEST_F(MarginsWithRows, TwoRowsGiveZeroAndASaveKeepsTheLast)
{
    // With two matching rows neither 10 nor 15 is picked; the answer is 0.
    EXPECT_EQ(Get_Margin("Плов", "Вторые", ""), 0);
    EXPECT_EQ(Get_Margin_R("Плов", "Вторые", ""), 0);
    Save_Margin(18, "Плов", "Вторые", "");
    EXPECT_EQ(Get_Margin("Плов", "Вторые", ""), 18);
    EXPECT_EQ(Get_Margin_R("Плов", "Вторые", ""), 2);
    // The 10/1 row is gone and the 15/2 row lives on as 18/2; rows with another base or group are
    // untouched.
    EXPECT_EQ(rowsOf("Плов"), "18.0/2.0@main;30.0/3.0@dop_1.mdb;40.0/4.0@main");
}

TEST_F(MarginsWithRows, ACollectionOrAnAdditionalFileIsAnotherDish)
{
    EXPECT_EQ(Get_Margin("Плов", "Вторые", "dop_1.mdb"), 30);
    EXPECT_EQ(Get_Margin("Плов", "Горячее", ""), 40);
    EXPECT_EQ(Get_Margin("плов", "горячее", ""), 40); // names compare without case
    Save_Margin_R(9, "Плов", "Вторые", "dop_2.mdb");
    EXPECT_EQ(Get_Margin_R("Плов", "Вторые", "dop_2.mdb"), 9);
    EXPECT_EQ(Get_Margin("Плов", "Вторые", "dop_1.mdb"), 30);
    // Four separators mean five rows: the four from the fixture and the one just added for
    // dop_2.mdb.
    EXPECT_EQ(rowsOf("Плов").count(';'), 4);
}

} // namespace
