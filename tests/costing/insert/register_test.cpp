/*
 * Checks how costings are numbered in the register table: which card a dish name gets, which
 * costing number within that card, and which dates come back. The tests go through Reg_New_Calc
 * and compare the parts of the joined text it returns. Rows stay in the base between the calls of
 * one test, so the expected numbers depend on the order of those calls.
 */
#include "costing/register.h"

#include "core/dbconn.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "support/prices_bases.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/db/database.h"
#include "support/other_copy.h"

namespace {

using ym::test::OtherCopy;
using ym::test::commitOther;

using ym::test::PricesBases;

using Register = PricesBases;

// The parts are the card, the costing number, the register row, this costing's date and the date
// of the name's first costing. The clock is set first because the fourth part is taken from it.
QStringList costing(const QString& name, const QDateTime& at)
{
    ym::setClock(at);
    return Reg_New_Calc(name).split(QStringLiteral("<Str>"));
}

TEST_F(Register, TwoCopiesCostingAtOnceNeverShareACostingNumber)
{
    const QDateTime d(QDate(2026, 3, 15), QTime(10, 0, 0));
    // Uses up costing 1, so both copies would take 2 next.
    costing(QStringLiteral("Борщ"), d);
    OtherCopy other;
    ASSERT_EQ(sqlite3_open(calcPath.toUtf8().constData(), &other.db), SQLITE_OK);
    // The other copy has counted one costing and writes the second.
    ASSERT_EQ(sqlite3_exec(other.db,
                           "BEGIN IMMEDIATE; INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\", \"Имя_Карты\","
                           " \"Код_Калькуляции\") VALUES (1, '2026-03-15 10:00:00', 'Борщ', 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Base_Select(QStringLiteral("1"));
    // Runs when this connection meets the lock BEGIN IMMEDIATE holds. The number has to be counted
    // after that wait, or it would be 2 again.
    sqlite3_busy_handler(Base_Db()->handle(), commitOther, &other);
    const QStringList mine = costing(QStringLiteral("Борщ"), d);
    // A timeout replaces the handler, so the connection keeps no pointer to the local struct.
    sqlite3_busy_timeout(Base_Db()->handle(), 3000);
    sqlite3_close(other.db);
    EXPECT_TRUE(other.committed); // this copy waited for the other
    EXPECT_EQ(mine.mid(0, 2), QStringList({"1", "3"}));
    auto db = ym::db::Database::open(calcPath);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM (SELECT 1 FROM \"Реестр_Калькуляций\" GROUP BY \"Код_Карты\","
                         " \"Код_Калькуляции\" HAVING count(*) > 1)")
                  .toInt(),
              0);
}

TEST_F(Register, CardsAndCostingsOfDishNames)
{
    const QDateTime d1(QDate(2026, 3, 15), QTime(10, 0, 0));
    const QDateTime d2(QDate(2026, 3, 16), QTime(0, 0, 0));
    EXPECT_EQ(costing(QStringLiteral("Борщ"), d1),
              QStringList({"1", "1", "1", "15.03.2026 10:00:00", "0:00:00"}));
    // A new name opens the next card and restarts at costing 1, while the row number runs on over
    // all cards.
    EXPECT_EQ(costing(QStringLiteral("Щи"), d1), QStringList({"2", "1", "2", "15.03.2026 10:00:00", "0:00:00"}));
    // Another day, the name in other letter case: the same card, the date of its first costing.
    EXPECT_EQ(costing(QStringLiteral("БОРЩ"), d2), QStringList({"1", "2", "3", "16.03.2026", "15.03.2026 10:00:00"}));
    EXPECT_EQ(costing(QStringLiteral("борщ"), d2.addDays(1)).mid(0, 3), QStringList({"1", "3", "4"}));

    Open_Reestr_Calc(QString(), false);
    EXPECT_EQ(Rec_Count(), 4);
    Rec_MoveLast();
    // The row keeps the name as typed, although the card was matched without regard to case.
    EXPECT_EQ(Fld(QStringLiteral("Имя_Карты")).text(), QStringLiteral("борщ"));
    EXPECT_EQ(ym::clng(Fld(QStringLiteral("Код_Калькуляции")).value()), 3);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Register, CardOfTheLatestRowAndTheHighestCard)
{
    // Rows of one name on two cards: the latest by date decides. Another name opens card 8.
    calc(QStringLiteral("INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\", \"Имя_Карты\", \"Код_Калькуляции\") VALUES"
                        " (5, '2026-02-01 09:00:00', 'Каша', 2), (7, '2026-01-01 09:00:00', 'Каша', 1),"
                        " (3, '2026-01-05 09:00:00', 'Суп', 1);"));
    EXPECT_EQ(Max_Kod_Karty(), 7);
    const QStringList kasha = costing(QStringLiteral("Каша"), QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
    // Card 5 wins by its February row, yet the first date is that of card 7's row: it is looked up
    // by name, not by card.
    EXPECT_EQ(kasha, QStringList({"5", "3", "4", "01.03.2026 8:00:00", "01.01.2026 9:00:00"}));
    EXPECT_EQ(costing(QStringLiteral("Кисель"), QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0))).mid(0, 3),
              QStringList({"8", "1", "5"}));
}

TEST_F(Register, EmptyRegisterHasNoCardAndAMissingOneFails)
{
    EXPECT_EQ(Max_Kod_Karty(), 0);
    calc(QStringLiteral("DROP TABLE \"Реестр_Калькуляций\";"));
    EXPECT_THROW(Reg_New_Calc(QStringLiteral("Борщ")), ym::VbError);
}

} // namespace
