/*
 * Checks how gram amounts turn into piece counts by rules kept as text in the settings section
 * "Перевод". The rules pass through a global copy that a query loads on demand, so what a test
 * sees depends on when the section was written and when the copy was last reset. The Rules fixture
 * therefore pairs a temporary settings store with a reset before and after each use. The later
 * tests pin down how long the copy outlives changes to the section, with and without a
 * Perevod_Session.
 */
#include "core/perevod.h"
#include "core/registry.h"
#include "platform/settings/settings.h"
#include "support/settings_fixture.h"

#include <gtest/gtest.h>

namespace {

// A fresh store with the given rules and an unloaded copy.
struct Rules {
    explicit Rules(const QStringList& values)
    {
        // The store member is built before this body runs, so the rules land in the temporary
        // settings. The unit table is filled here because a rule's third field picks a unit.
        Reset_Perevod();
        Fill_Units_Table();
        for (int i = 0; i < values.size(); ++i)
            add(QString::number(i + 1), values[i]);
    }
    // Runs before the store member is destroyed, so the global copy does not carry this test's
    // rules into the next one.
    ~Rules() { Reset_Perevod(); }
    void add(const QString& key, const QString& value)
    {
        ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Перевод"), key, value);
    }
    TempSettings store;
};

} // namespace

TEST(PieceConversion, WithoutRulesAmountsStayGrams)
{
    Rules none({});
    EXPECT_FALSE(Is_Perevod(101));
    EXPECT_FALSE(Has_Perevod(0));
    EXPECT_DOUBLE_EQ(Perevod_Val(12.5, 101), 12.5);
    EXPECT_EQ(Perevod_Str(12.5, 101, true), QStringLiteral("12,5"));
    // Queries against an empty section must not mark the copy as loaded, or the rule added next
    // would go unseen.
    EXPECT_FALSE(Perevod_Loaded);
    none.add(QStringLiteral("x"), QStringLiteral("101;40;1")); // a later rule is found: the copy was never loaded
    EXPECT_TRUE(Is_Perevod(101));
}

TEST(PieceConversion, CountsAndTexts)
{
    Rules r({QStringLiteral("101;40;1"), QStringLiteral("0102;62,5;1"), QStringLiteral("103;63,5;1"),
             QStringLiteral("104;1;2"), QStringLiteral("105;0;1")});
    struct Case { double grams; qint32 code; double pieces; const char* text; };
    // 19.6 g shows the two results differ: the value is exact, 19.6 / 40 = 0.49, while the text
    // matches whole grams, 20/40 = 1/2.
    const Case cases[] = {
        {120, 101, 3, "3"}, {100, 101, 2.5, "2 1/2"}, {20, 101, 0.5, "1/2"}, {19, 101, 0.475, "19/40"},
        {19.6, 101, 0.49, "1/2"}, {0, 101, 0, "0"},
        {124, 102, 2, "2"},           // 62,5 counts as 62, and "0102" matches 102
        {128, 103, 2, "2"},           // 63,5 counts as 64
        {500, 104, 0.5, "1/2"},       // a piece of 1 kg
        {100, 105, 100, "-1"},        // a zero piece weight gives the zero-denominator text
        {100, 999, 100, "100"},       // no rule
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Perevod_Val(c.grams, c.code), c.pieces) << c.grams << " " << c.code;
        EXPECT_EQ(Perevod_Str(c.grams, c.code), QString::fromUtf8(c.text)) << c.grams << " " << c.code;
    }
    EXPECT_EQ(Perevod_Str(100, 101, true), QStringLiteral("2 1/2 шт."));
    EXPECT_TRUE(Is_Perevod(105));
    EXPECT_FALSE(Is_Perevod(999));
}

TEST(PieceConversion, MalformedRulesCountAsNoRule)
{
    Rules r({QStringLiteral("201;40"), QStringLiteral("abc;40;1"), QStringLiteral("202;;1"), QStringLiteral("203;x;1"),
             QStringLiteral("204;40;7"), QStringLiteral(""), QStringLiteral("205;40;1"), QStringLiteral("205;50;1")});
    // Code 0 is included because "abc" and the empty rule have no numeric code and must not become
    // a rule for product 0.
    for (qint32 code : {201, 202, 203, 204, 0}) {
        EXPECT_FALSE(Is_Perevod(code)) << code;
        EXPECT_DOUBLE_EQ(Perevod_Val(100, code), 100) << code;
        EXPECT_EQ(Perevod_Str(100, code), QStringLiteral("100")) << code;
    }
    // The first of two rules for one code counts in every form.
    EXPECT_DOUBLE_EQ(Perevod_Val(100, 205), 2.5);
    EXPECT_EQ(Perevod_Str(100, 205), QStringLiteral("2 1/2"));
}

TEST(PieceConversion, CopyIsKeptButAnEmptySectionSwitchesRulesOff)
{
    Rules r({QStringLiteral("101;40;1")});
    EXPECT_TRUE(Is_Perevod(101));
    // Key "1" replaces the rule already loaded. Had it been reread, 100 g would give 100 / 50 = 2
    // instead of 2.5.
    r.add(QStringLiteral("1"), QStringLiteral("101;50;1"));
    r.add(QStringLiteral("2"), QStringLiteral("102;10;1"));
    EXPECT_DOUBLE_EQ(Perevod_Val(100, 101), 2.5); // changes wait for the next start
    EXPECT_FALSE(Is_Perevod(102));
    ym::settings::DeleteSetting(Reg_App_Name, QStringLiteral("Перевод"));
    EXPECT_FALSE(Is_Perevod(101));
    EXPECT_DOUBLE_EQ(Perevod_Val(100, 101), 100);
}

TEST(PieceConversion, UnitsTable)
{
    Fill_Units_Table();
    ASSERT_EQ(Units_Table.size(), 5);
    EXPECT_EQ(Units_Table[1].Name, QStringLiteral("Стандартные (г)"));
    EXPECT_EQ(Units_Table[1].Koef, 1.0);
    EXPECT_EQ(Units_Table[2].Koef, 0.001);
    EXPECT_EQ(Units_Table[3].ShortName, QStringLiteral("ц"));
    EXPECT_EQ(Units_Table[4].Koef, 0.000001);
}

TEST(PieceConversion, ASessionReadsTheSectionOnce)
{
    Rules r({QStringLiteral("101;40;1")});
    {
        // The inner block ends the session before the last check, which then sees the deleted
        // section.
        const Perevod_Session session;
        EXPECT_TRUE(Is_Perevod(101));
        ym::settings::DeleteSetting(Reg_App_Name, QStringLiteral("Перевод"));
        EXPECT_TRUE(Is_Perevod(101)); // the section as the session found it
        EXPECT_DOUBLE_EQ(Perevod_Val(100, 101), 2.5);
    }
    EXPECT_FALSE(Is_Perevod(101));
}
