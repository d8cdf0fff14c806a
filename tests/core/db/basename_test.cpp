#include "support/db_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/keys.h"

#include <gtest/gtest.h>

using ym::test::errorOf;

namespace {

class BaseName : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The list table comes from the settings; a name that is no table cannot reach the SQL.
        Tb_BlBases = QStringLiteral("Base_ID");
        base("bl_base.mdb", "CREATE TABLE Base_ID (BD_Name TEXT COLLATE NOCASE, BD_Table TEXT COLLATE NOCASE);"
                            "INSERT INTO Base_ID VALUES ('Супы', 'bl1'), ('Вторые', 'bl2'), ('Другие вторые', 'bl2'),"
                            " (NULL, 'bl3');");
        Connect_Init();
        ConnectSet("bl_base.mdb", "Base_ID", false);
        ConnectSet("bl_base.mdb", "Base_ID", false);
        ConnectSet("bl_base.mdb", "Base_ID", false);
    }
};

} // namespace

TEST_F(BaseName, FirstRowNamingTheTableWins)
{
    EXPECT_EQ(Get_Base_Name("bl1"), "Супы");
    EXPECT_EQ(Get_Base_Name("bl2"), "Вторые");
    EXPECT_EQ(Get_Base_Name("BL1"), ""); // compared exactly
    EXPECT_EQ(Get_Base_Name("нет такой"), "");
    EXPECT_NE(errorOf([] { Get_Base_Name("bl3"); }), 0); // a Null display name fails
}
