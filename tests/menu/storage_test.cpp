#include "menu/storage.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "menu/adding.h"
#include "menu/menumodel.h"
#include "platform/db/database.h"
#include "platform/values/values.h"
#include "model/composition.h"
#include "support/print.h"
#include "support/prices_bases.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const char* const kMenuTable = R"(
CREATE TABLE Menu (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Real INTEGER, Date TEXT COLLATE NOCASE,
  NameMenu TEXT COLLATE NOCASE, BaseName TEXT COLLATE NOCASE, NameBl TEXT COLLATE NOCASE, Out REAL, Kol REAL,
  KodProd INTEGER, SN TEXT COLLATE NOCASE, FN TEXT COLLATE NOCASE, Brutto REAL, Netto REAL, Price REAL,
  Code_Dish TEXT COLLATE NOCASE, "Реестр_Код" INTEGER, "Код_Карты" INTEGER, "Код_Калькуляции" INTEGER,
  "Дата_Утв" DATETIME, "Дата_Сост" DATETIME, sOut TEXT COLLATE NOCASE, "Хим_состав" TEXT COLLATE NOCASE,
  "Кол_порц" REAL);
)";

struct Line {
    int code;
    const char* name;
    double brutto, netto, cost;
};

// Compositions built by hand, stored into and loaded from the stored-menu table of a small
// costing base.
class Storage : public ym::test::PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        calc(QString::fromUtf8(kMenuTable));
        Menu_Names = {QStringList{"Завтрак", "Обед"}, QStringList{"10", "20"}};
        Menu_Reset(c);
    }
    void TearDown() override
    {
        Menu_Names.clear();
        PricesBases::TearDown();
    }
    // A dish line of menu with its product lines, registered as costing reg of card 7.
    void dish(Composition& into, int menu, const QString& name, const QString& collection, double markup,
              const QString& yield, const QString& portions, const QString& text, int reg, const QList<Line>& lines)
    {
        const int id = Menu_Dish_Count(into) + 1;
        if (id > 1)
            into.Menu_Sostav.ReDimPreserve(id);
        auto d = into.Menu_Rations(menu).colBludo()->Add()->clsProds();
        d->ID(QString::number(id));
        d->FullName(name);
        d->ShortName(name);
        d->SV(markup);
        d->out(yield);
        d->Num_Norm(portions);
        d->ID_Price("124");
        d->ID_Prod(collection);
        if (!text.isEmpty())
            d->Kod(text);
        for (const Line& l : lines) {
            auto p = into.Menu_Sostav(id).Add()->clsProds();
            p->Kod(QString::number(l.code));
            p->FullName(QString::fromUtf8(l.name));
            p->ShortName(QString::fromUtf8(l.name).left(5));
            p->Brutto(l.brutto);
            p->Netto(l.netto);
            p->En(l.cost);
            p->ID(collection);
            p->NameND(name);
            p->out(yield);
            if (reg) {
                p->ID_MB(reg);
                p->Num_Norm("7");
                p->Num_In_Base(QString::number(reg));
                p->ID_Prod("15.03.2026 10:00:00");
                p->ID_Price("0:00:00"); // the zero date: a first costing
            }
        }
    }
    // The stored rows, every field but ID, in ID order.
    QStringList rows(const QString& where = "1")
    {
        auto db = ym::db::Database::open(calcPath);
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = ("SELECT * FROM Menu WHERE " + where + " ORDER BY ID").toUtf8();
        sqlite3_prepare_v2(db->handle(), sql.constData(), -1, &s, nullptr);
        QStringList out;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 1; i < sqlite3_column_count(s); ++i)
                cells << (sqlite3_column_type(s, i) == SQLITE_NULL
                              ? QString("NULL")
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))));
            out << cells.join('|');
        }
        sqlite3_finalize(s);
        return out;
    }
    // A composition's dish lines and product lines, field by field.
    static QStringList lines(Composition& from)
    {
        QStringList out;
        for (int m = 1; m <= Menu_Count(from); ++m) {
            const auto list = from.Menu_Rations(m).colBludo();
            for (int j = 1; j <= list->Count(); ++j) {
                const auto d = list->Item(j)->clsProds();
                double portions = 0;
                ym::parseNumber(d->Num_Norm(), portions);
                out << QString("%1: %2|%3|%4|%5|%6|%7")
                           .arg(Menu_Name(from, m), d->FullName(), d->out(), ym::numberText(d->SV()),
                                ym::numberText(portions), d->KodText(), d->ID_Price());
                colBludo& products = from.Menu_Sostav(Menu_Line_ID(*d));
                for (int k = 1; k <= products.Count(); ++k) {
                    const auto p = products.Item(k)->clsProds();
                    out << QString("  %1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                               .arg(p->KodText(), p->FullName(), p->ShortName(), ym::numberText(p->Brutto()),
                                    ym::numberText(p->Netto()), ym::numberText(p->En()), p->ID(), p->ID_Prod(), p->ID_Price())
                               .arg(p->Num_Norm() + "/" + p->Num_In_Base() + "/" + QString::number(p->ID_MB()));
                }
            }
        }
        return out;
    }
    int load(Composition& into, const QDate& day, int outlet = 1)
    {
        Menu_Reset(into, Menu_Stored_Names(day, outlet));
        int n = 0;
        for (int m = 1; m <= Menu_Count(into); ++m)
            n += Menu_Load(into, m, day, outlet, Menu_Name(into, m), unread);
        return n;
    }
    // Each dish line of menu as "name: product codes".
    static QStringList dishes(Composition& from, int menu)
    {
        QStringList out;
        const auto list = from.Menu_Rations(menu).colBludo();
        for (int j = 1; j <= list->Count(); ++j) {
            const auto d = list->Item(j)->clsProds();
            QStringList codes;
            colBludo& products = from.Menu_Sostav(Menu_Line_ID(*d));
            for (int k = 1; k <= products.Count(); ++k)
                codes << products.Item(k)->clsProds()->KodText();
            out << d->FullName() + ": " + codes.join(' ');
        }
        return out;
    }

    QList<Menu_Unread> unread;

    Composition c;
    const QDate day{2026, 3, 15};
};

TEST_F(Storage, RoundTripGivesBackWhatWasStoredLineForLine)
{
    // A dish twice with the same values, same-named dishes of two collections, a dish without a
    // composition text, portions and yields of every form, empty card numbers.
    dish(c, 1, "Чай", "Напитки", 0, "200/15", "2", "", 11, {{27, "Сахар", 15, 15, 0.9}, {29, "Чай", 1, 1, 1.2}});
    dish(c, 1, "Чай", "Напитки", 0, "200/15", "2", "", 12, {{27, "Сахар", 15, 15, 0.9}, {29, "Чай", 1, 1, 1.2}});
    dish(c, 2, "Щи", "Первые блюда", 20, "250/10", "1,5", "белки - 2,1 г", 13, {{2, "Капуста", 50, 40, 1.6}});
    dish(c, 2, "Щи", "Супы школьные", 20, "250/10", "1,5", "белки - 2,1 г", 14,
         {{2, "Капуста", 60, 48, 1.92}, {1, "Картофель", 40, 30, 1.52}});
    dish(c, 2, "Каша", "Гарниры", 12.5, "150", "", "", 0, {{23, "Крупа гречневая", 55.5, 55.5, 5.27}});
    Menu_Store(c, 1, day, 1);
    Menu_Store(c, 2, day, 1);
    EXPECT_EQ(rows("NameBl = 'Каша'"),
              (QStringList{"1|15.03.2026|Обед|Гарниры|Каша|150.0|12.5|23|Крупа|Крупа гречневая|55.5|55.5|5.27|124|NULL|"
                           "NULL|NULL|NULL|NULL|150|NULL|0.0"}));

    Composition back;
    EXPECT_EQ(load(back, day), 5);
    EXPECT_EQ(Menu_Name(back, 1), "Завтрак");
    const QStringList stored = rows();
    // Loading restores each line (the portions never set come back as the 0 stored).
    EXPECT_EQ(lines(back), lines(c));
    // Stored again unchanged, the stored menus stay as they were.
    Menu_Store(back, 1, day, 1);
    Menu_Store(back, 2, day, 1);
    EXPECT_EQ(rows(), stored);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// Dish lines come back grouped by collection in the order of each one's first dish; a row with
// a value the load cannot read is named and left out, the rows around it load whole.
TEST_F(Storage, UnreadableRowsAreNamedAndLeftOutTheRestLoads)
{
    dish(c, 1, "Омлет", "Вторые", 10, "150", "1", "", 11, {{15, "Молоко", 50, 50, 4}, {16, "Яйцо", 80, 70, 9}});
    dish(c, 1, "Чай", "Напитки", 0, "200", "1", "", 12, {{27, "Сахар", 15, 15, 0.9}, {29, "Чай", 1, 1, 1.2}});
    dish(c, 1, "Сырники", "Вторые", 10, "150", "1", "", 13, {{17, "Творог", 120, 118, 30}, {18, "Мука", 20, 20, 1}});
    Menu_Store(c, 1, day, 1);
    const QStringList stored = rows();

    struct Case {
        const char* damage; // applied to the stored rows, which are then stored anew
        QStringList dishes;
        QStringList unread; // dish|field|value
    };
    const Case cases[] = {
        {"", {"Омлет: 15 16", "Сырники: 17 18", "Чай: 27 29"}, {}},
        {"UPDATE Menu SET Price = 'abc' WHERE KodProd = 27",
         {"Омлет: 15 16", "Сырники: 17 18", "Чай: 29"}, {"Чай|стоимость|abc"}},
        {"UPDATE Menu SET Price = 'abc' WHERE NameBl = 'Чай'",
         {"Омлет: 15 16", "Сырники: 17 18"}, {"Чай|стоимость|abc", "Чай|стоимость|abc"}},
        {"UPDATE Menu SET Brutto = NULL WHERE KodProd = 16; UPDATE Menu SET Netto = 'x' WHERE KodProd = 18",
         {"Омлет: 15", "Сырники: 17", "Чай: 27 29"}, {"Омлет|брутто|", "Сырники|нетто|x"}},
        // A dish-level value on one row: the other rows of the dish stay one dish line.
        {"UPDATE Menu SET \"Кол_порц\" = 'много' WHERE KodProd = 17",
         {"Омлет: 15 16", "Сырники: 18", "Чай: 27 29"}, {"Сырники|количество порций|много"}},
        {"UPDATE Menu SET NameBl = NULL WHERE KodProd = 15",
         {"Омлет: 16", "Сырники: 17 18", "Чай: 27 29"}, {"|название блюда|"}},
        {"UPDATE Menu SET KodProd = 'сахар' WHERE KodProd = 27; UPDATE Menu SET Kol = NULL WHERE KodProd = 29;"
         " UPDATE Menu SET \"Реестр_Код\" = 5e10 WHERE KodProd = 18",
         {"Омлет: 15 16", "Сырники: 17"},
         {"Чай|код продукта|сахар", "Чай|наценка|", "Сырники|номер в реестре калькуляций|50000000000"}},
        // What the cards read of the register: numbers and dates.
        {"UPDATE Menu SET \"Код_Карты\" = 'семь' WHERE KodProd = 15; UPDATE Menu SET \"Дата_Утв\" = 'вчера' WHERE KodProd = 16;"
         " UPDATE Menu SET \"Код_Калькуляции\" = 3e9 WHERE KodProd = 27",
         {"Сырники: 17 18", "Чай: 29"},
         {"Омлет|номер карты|семь", "Омлет|дата калькуляции|вчера", "Чай|номер калькуляции|3000000000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.damage);
        calc(QString::fromUtf8(k.damage) + ";");
        Composition back;
        unread.clear();
        load(back, day);
        calc("DELETE FROM Menu;");
        Menu_Store(c, 1, day, 1);
        EXPECT_EQ(dishes(back, 1), k.dishes);
        QStringList said;
        for (const Menu_Unread& u : std::as_const(unread)) {
            EXPECT_EQ(u.day, "15.03.2026");
            EXPECT_EQ(u.menu, "Завтрак");
            said << u.dish + "|" + u.field + "|" + u.value;
        }
        EXPECT_EQ(said, k.unread);
    }
    EXPECT_EQ(rows(), stored); // loading never writes

    // The lines of the one message: the first ones, then how many more.
    const QList<Menu_Unread> many(4, Menu_Unread{"15.03.2026", "Обед", "Чай", "стоимость", "abc"});
    EXPECT_EQ(Menu_Unread_Lines(many, 2),
              (QStringList{"15.03.2026, меню «Обед», «Чай»: стоимость «abc»",
                           "15.03.2026, меню «Обед», «Чай»: стоимость «abc»", "и ещё строк: 2"}));
    EXPECT_EQ(Menu_Unread_Lines({{"15.03.2026", "Обед", "", "название блюда", ""}}, 2),
              (QStringList{"15.03.2026, меню «Обед», блюдо без названия: название блюда пусто"}));
}

TEST_F(Storage, AFailingWriteLeavesTheStoredMenuAsItWas)
{
    dish(c, 1, "Чай", "Напитки", 0, "200", "", "", 11, {{27, "Сахар", 15, 15, 0.9}});
    Menu_Store(c, 1, day, 1);
    const QStringList before = rows();
    dish(c, 1, "Какао", "Напитки", 0, "200", "", "", 12, {{33, "Какао", 5, 5, 4.5}, {15, "Молоко", 180, 180, 16}});

    // A row the base refuses in the middle of the new rows.
    calc("CREATE TRIGGER refuse BEFORE INSERT ON Menu WHEN NEW.FN = 'Молоко' BEGIN SELECT RAISE(ABORT, 'нельзя'); END;");
    EXPECT_NE(ym::test::errorOf([&] { Menu_Store(c, 1, day, 1); }), 0);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(Rec_Count(), 1); // the current result shows the base again
    calc("DROP TRIGGER refuse;");

    // A base that cannot be written, and one another program holds.
    struct Case {
        const char* what;
        std::function<void()> block, release;
    };
    sqlite3* other = nullptr;
    sqlite3_open(calcPath.toUtf8().constData(), &other);
    const Case cases[] = {
        {"read-only", [] { Base_Db()->execute("PRAGMA query_only = 1"); }, [] { Base_Db()->execute("PRAGMA query_only = 0"); }},
        {"locked",
         [&] {
             Base_Db()->execute("PRAGMA busy_timeout = 50");
             sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         },
         [&] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); }},
        // Another program reading: the rows are written, but the commit cannot be made.
        {"read meanwhile",
         [&] { sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Menu;", nullptr, nullptr, nullptr); },
         [&] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Base_Select("1");
        k.block();
        EXPECT_NE(ym::test::errorOf([&] { Menu_Store(c, 1, day, 1); }), 0);
        k.release();
        EXPECT_EQ(rows(), before);
    }
    sqlite3_close(other);
    // Afterwards the save goes through.
    Menu_Store(c, 1, day, 1);
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(Storage, DaysInDayOrderNamesInStoredOrderAndTheOlderLayout)
{
    calc("INSERT INTO Menu (ID_Real, Date, NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN, Brutto, Netto, Price)"
         " VALUES (1, '02.01.2027', 'Ужин', 'Напитки', 'Чай', 200, 15, 29, 'Чай', 'Чай черный', 1, 1, 1.5),"
         " (1, '02.01.2027', 'Ужин', 'Напитки', 'Чай', 200, 15, 27, 'Сахар', 'Сахар', 10, 10, 0.6),"
         " (1, '28.11.2026', 'Обед', 'Напитки', 'Чай', 200, 15, 29, 'Чай', 'Чай', 1, 1, 1),"
         " (1, '02.01.2027', 'Завтрак', 'Напитки', 'Какао', 200, 15, 33, 'Какао', 'Какао', 5, 5, 4),"
         " (2, '01.01.2027', 'Обед', 'Напитки', 'Чай', 200, 15, 29, 'Чай', 'Чай', 1, 1, 1),"
         " (1, 'не дата', 'Обед', 'Напитки', 'Чай', 200, 15, 29, 'Чай', 'Чай', 1, 1, 1);");
    EXPECT_EQ(Menu_Stored_Days(1), (QStringList{"28.11.2026", "02.01.2027", "не дата"}));
    EXPECT_TRUE(Menu_Stored_Days(3).isEmpty());
    EXPECT_EQ(Menu_Stored_Names(QDate(2027, 1, 2), 1), (QStringList{"Ужин", "Завтрак"}));

    // Rows without the optional fields: yield from the value, portions and number "0".
    Composition back;
    EXPECT_EQ(load(back, QDate(2027, 1, 2)), 2);
    EXPECT_EQ(lines(back), (QStringList{"Ужин: Чай|200|15|0||0", "  29|Чай черный|Чай|1|1|1,5|Напитки|||//0",
                                        "  27|Сахар|Сахар|10|10|0,6|Напитки|||//0", "Завтрак: Какао|200|15|0||0",
                                        "  33|Какао|Какао|5|5|4|Напитки|||//0"}));
}

TEST_F(Storage, MarkupTypedElseTheMenusKind)
{
    Menu_Names = {QStringList{"Завтрак", "(без названия)", "(без названия)", "Полдник"},
                  QStringList{"10", "5", "7,5", "нет"}};
    struct Case {
        const char* typed;
        int menu;
        const char* name;
        double expected;
    };
    const Case cases[] = {
        {"", 1, "Завтрак", 10},     {"0", 1, "Завтрак", 10},   {"20,5", 1, "Завтрак", 20.5},
        {"12/5", 1, "Завтрак", 10}, {"", 3, "(без названия)", 7.5}, // the kind at the menu's place
        {"", 1, "завтрак", 10},     {"", 2, "Завтрак", 10},    // a loaded menu named like a kind
        {"", 1, "Ужин", 0},         {"", 4, "Полдник", 0},     // no such kind; a default no number
    };
    for (const Case& k : cases)
        EXPECT_EQ(Menu_Markup(k.typed, k.menu, k.name), k.expected) << k.typed << " " << k.name;
    EXPECT_EQ(Menu_Rub_Markup("3,5"), 3.5);
    EXPECT_EQ(Menu_Rub_Markup(""), 0);
}

} // namespace
