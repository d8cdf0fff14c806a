// The write-off of the statement into the warehouse tables: its rows field by field, one
// transaction, and what it refuses.
#include "support/doc_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "documents/statement.h"
#include "documents/writeoff.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

using namespace doctest;

namespace {

class WriteOff : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        calc(QStringLiteral(
            R"(CREATE TABLE "Группы_ЕдИ" ("Код" INTEGER PRIMARY KEY AUTOINCREMENT, "Наименование" TEXT COLLATE NOCASE);
               CREATE TABLE "Накладные_Заголовки" ("Код" INTEGER PRIMARY KEY AUTOINCREMENT, "Поставщик" INTEGER,
                 "Дата" DATETIME, "Дата_Операции" DATETIME, "Пользователь" INTEGER, "Документ" INTEGER,
                 "Примечание" TEXT COLLATE NOCASE);
               CREATE TABLE "Расход_Товара" ("Код" INTEGER PRIMARY KEY AUTOINCREMENT, "Код_Прод" INTEGER,
                 "Название_рецептуры" TEXT COLLATE NOCASE, "Выход" INTEGER, "Количество_Пор" REAL, "Код_Накл" INTEGER,
                 "Код_Склада" INTEGER, "Брутто" REAL, "Нетто" REAL, "Дата" DATETIME, "Дата_Операции" DATETIME);)"));
        Conn_Sklad = ConnectSet(QStringLiteral("db101.mdb"), QStringLiteral("Группы_ЕдИ"), true);
        ASSERT_EQ(Conn_Sklad, 4);
        User_ID = 1;
    }
    void TearDown() override
    {
        Ved_Prod = Ved_Table{};
        Conn_Sklad = 0;
        DocTest::TearDown();
    }
    // The rows of a warehouse table, the fields' values joined by "|", read apart from the program.
    QStringList rows(const char* table, const QStringList& fields)
    {
        auto db = ym::db::Database::open(calcPath);
        auto rs = ym::db::Recordset::open(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromUtf8(table)));
        QStringList out;
        for (int i = 0; i < rs->recordCount(); ++i) {
            rs->setAbsolutePosition(i);
            QStringList v;
            for (const QString& f : fields)
                v << rs->field(f).value().toString();
            out << v.join('|');
        }
        return out;
    }
    const QStringList headerFields{"Код", "Поставщик", "Дата", "Дата_Операции", "Пользователь", "Документ", "Примечание"};
    const QStringList goodsFields{"Код_Прод", "Название_рецептуры", "Выход", "Количество_Пор", "Код_Накл",
                                  "Код_Склада", "Брутто", "Нетто", "Дата", "Дата_Операции"};
};

} // namespace

// One header and a row per product, in statement order, masses in grams (eggs too).
TEST_F(WriteOff, RowsFieldByField)
{
    compose();
    dlg->queueInput(QStringLiteral("Обед и ужин"));
    Write_Off_Menu(ctx());
    EXPECT_EQ(dlg->boxes()[0].text, "Оставьте примечание к операции:");
    EXPECT_EQ(texts(), QStringList({"Ведомость подготовлена для списания"}));
    EXPECT_EQ(rows("Накладные_Заголовки", headerFields),
              QStringList({"1|0|2026-03-20T00:00:00.000|2026-03-15T10:00:00.000|1|2|Обед и ужин"}));
    const QStringList goods = rows("Расход_Товара", goodsFields);
    ASSERT_EQ(goods.size(), 9);
    const QString tail = "|Меню рационов на 20.03.2026|-1|1|1|1|%1|%2|2026-03-20T00:00:00.000|2026-03-15T10:00:00.000";
    EXPECT_EQ(goods[0], "1" + tail.arg(2888).arg(2216));
    EXPECT_EQ(goods[2], "3" + tail.arg(204).arg(163.2));
    EXPECT_EQ(goods[6], "5" + tail.arg(200).arg(200)); // eggs in grams
    EXPECT_EQ(goods[8], "9" + tail.arg(350).arg(350));
    for (const Ved_Row& r : Ved_Prod.rows)
        EXPECT_EQ(r.portions, "1");

    // A second write-off of the date is a second document; a cancelled note writes none, a note
    // of blanks is written as it is.
    dlg->queueInput(std::nullopt);
    Write_Off_Menu(ctx());
    dlg->queueInput(QStringLiteral("   "));
    Write_Off_Menu(ctx());
    const QStringList headers = rows("Накладные_Заголовки", {"Код", "Примечание"});
    EXPECT_EQ(headers, QStringList({"1|Обед и ужин", "2|", "3|   "}));
    EXPECT_EQ(rows("Расход_Товара", {"Код_Накл"}).count("2"), 9);
}

// A failure on the second goods row leaves nothing, and says so; no confirmation.
TEST_F(WriteOff, RollsBackWhenARowFails)
{
    compose();
    calc(QStringLiteral(R"(CREATE TRIGGER refuse BEFORE INSERT ON "Расход_Товара"
                           WHEN (SELECT count(*) FROM "Расход_Товара") >= 1
                           BEGIN SELECT RAISE(ABORT, 'склад закрыт'); END;)"));
    Write_Off_Menu(ctx());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("Ведомость не списана, в базе ничего не изменено:\r")) << texts()[0].toStdString();
    EXPECT_TRUE(rows("Накладные_Заголовки", {"Код"}).isEmpty());
    EXPECT_TRUE(rows("Расход_Товара", {"Код"}).isEmpty());
    EXPECT_EQ(Ved_Prod.rows[0].portions, ""); // not written off
}

// A base held by another program: nothing written, a clear message.
TEST_F(WriteOff, LockedBase)
{
    compose();
    // Another copy writing: the write-off waits out the busy timeout (3 s in the program).
    ym::db::setBusyTimeout(50);
    Base_Reopen(1, QStringLiteral("db101.mdb"), QStringLiteral("Группы_ЕдИ"));
    auto other = ym::db::Database::open(calcPath);
    other->execute("BEGIN IMMEDIATE");
    other->execute("INSERT INTO dt105 (ID, Pref, Koef) VALUES (9, 'шт', 1)");
    Write_Off_Menu(ctx());
    other->execute("ROLLBACK");
    ym::db::setBusyTimeout(3000);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith("Ведомость не списана, в базе ничего не изменено:\r"));
    EXPECT_TRUE(rows("Накладные_Заголовки", {"Код"}).isEmpty());
}

// A dish whose portions were never set is written off with none of its products: their rows
// carry 0 g, and the dish says "0".
TEST_F(WriteOff, ADishWithoutPortionsCountsNone)
{
    compose();
    dish(2, 1).Num_Norm("");
    Write_Off_Menu(ctx());
    EXPECT_EQ(texts(), QStringList({"Ведомость подготовлена для списания"}));
    EXPECT_EQ(rows("Накладные_Заголовки", {"Код"}), QStringList({"1"}));
    const QStringList goods = rows("Расход_Товара", {"Код_Прод", "Брутто", "Нетто"});
    ASSERT_EQ(goods.size(), 9);
    EXPECT_EQ(goods[0], "1|2888|2216");
    EXPECT_EQ(goods[7], "8|0|0");
    EXPECT_EQ(goods[8], "9|0|0");
    EXPECT_EQ(dish(2, 1).Num_Norm(), "0");
}

// What is refused before anything is written.
TEST_F(WriteOff, Refusals)
{
    const struct {
        const char* name;
        std::function<void()> prepare;
        QStringList messages;
    } cases[] = {
        {"no warehouse", [] { Conn_Sklad = -2; }, {"Нет такого подключения к базе"}},
        {"a code that is no number", [&] { comp.Menu_Sostav(5).Item(2)->clsProds()->Kod(QStringLiteral("9a")); },
         {"Коды продуктов не являются целыми числами:\r9a Сахар-песок\rВедомость не списана."}},
        {"no dishes", [&] { menus({"Обед"}); }, {"В меню нет блюд с продуктами: списывать нечего"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->clear();
        compose();
        Conn_Sklad = 4;
        c.prepare();
        Write_Off_Menu(ctx());
        EXPECT_EQ(texts(), c.messages);
        EXPECT_TRUE(rows("Накладные_Заголовки", {"Код"}).isEmpty());
    }
}
