/*
 * Drives the product list over table dt010: loading, moving, adding, renaming, deleting and
 * switching to another product base. Prod_Load builds the list and sets the current position to
 * the first product, or to 0 when there is none. Prod_Current then gives the key that the writing
 * calls take, and saving is refused once that key is no longer the current product. The position,
 * File_Prod and the selected connection are shared state, so a test loads and moves before it
 * takes a key. Results are read back from the tables as well as from the list.
 */
#include "products/catalogue.h"
#include "products/prodfixture.h"

#include "core/options.h"
#include "platform/db/database.h"
#include "products/prodbases.h"
#include "support/other_copy.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using ym::test::OtherCopy;
using ym::test::commitOther;

using prodtest::ProdBases;

class Catalogue : public ProdBases {};

TEST_F(Catalogue, ListsFullNamesInTableOrderAndStartsOnTheFirst)
{
    EXPECT_EQ(Prod_Load(), (QStringList{"Картофель", "Морковь столовая", "Мука пшеничная", "[без имени]"}));
    EXPECT_EQ(Prod_Count(), 4);
    EXPECT_EQ(Prod_Pos(), 1);
    EXPECT_EQ(Prod_Current().code, 1);

    EXPECT_TRUE(Prod_Move(Prod_Step::Last));
    // A refused move leaves the position alone: after this one the current product is still code
    // 4.
    EXPECT_FALSE(Prod_Move(Prod_Step::Next));
    EXPECT_EQ(Prod_Current().code, 4);
    // The list shows "[без имени]" for this product, but reading it gives an empty name, so the
    // placeholder cannot be saved back as a name by accident.
    EXPECT_EQ(Prod_Read().full, "");
    EXPECT_TRUE(Prod_Move(Prod_Step::Previous));
    EXPECT_EQ(Prod_Read().full, "Мука пшеничная");
    EXPECT_FALSE(Prod_Read().seasonal); // l72 Null
    EXPECT_TRUE(Prod_Move(Prod_Step::First));
    EXPECT_FALSE(Prod_Move(Prod_Step::Previous));
    EXPECT_TRUE(Prod_Read().seasonal);
    EXPECT_FALSE(Prod_Move_To(5));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Catalogue, NewCodeIsAboveEveryProductAndEveryPriceRow)
{
    struct Case {
        const char* what;
        QList<int> products, priceRows, rules; // codes
        qint32 code;
    };
    // The new code is one more than the highest found in dt010 and in both kinds of dt102 rows,
    // supplier prices and outlet rules. With products 1 to 3 and price rows 1 and 9 that is 10.
    const Case cases[] = {
        {"a price row of a deleted product counts", {1, 2, 3}, {1, 9}, {}, 10},
        {"products above the price rows", {1, 41}, {1, 9}, {}, 42},
        {"empty products, price rows", {}, {7}, {}, 8},
        {"nothing at all", {}, {}, {}, 1},
        {"a rule names a product too", {1}, {1}, {20}, 21},
    };
    // Builds the rows of an INSERT: codes 1 and 9 with the tail ", 1" become "(1, 1), (9, 1)".
    auto values = [](const QList<int>& codes, const char* tail) {
        QStringList rows;
        for (int c : codes)
            rows << QStringLiteral("(%1%2)").arg(c).arg(QString::fromUtf8(tail));
        return rows.join(", ");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty code list skips its INSERT, since VALUES without rows is not valid SQL.
        prod("DELETE FROM dt010;" + (c.products.isEmpty() ? QString() : "INSERT INTO dt010 (\"Код\") VALUES " +
                                                                          values(c.products, "") + ";"));
        calc("DELETE FROM dt102;" +
             (c.priceRows.isEmpty() ? QString()
                                    : "INSERT INTO dt102 (KodProd, ID_Sel) VALUES " + values(c.priceRows, ", 1") + ";") +
             (c.rules.isEmpty() ? QString() : "INSERT INTO dt102 (KodProd, ID_Real) VALUES " + values(c.rules, ", 1") + ";"));
        EXPECT_EQ(New_Prod_Code(), c.code);
    }
}

TEST_F(Catalogue, AddDeleteAndAddAgainNeverReusesACode)
{
    Prod_Load();
    const qint32 first = Prod_Add();
    // The last listed product has code 4, so 10 shows that the code is not taken from the list
    // alone.
    EXPECT_EQ(first, 10);
    QStringList names = Prod_Load();
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(names.last(), "Новый продукт");
    EXPECT_EQ(product(first, "Имя").toString(), "Новый продукт");
    EXPECT_EQ(Prod_Pos(), 1); // the list starts again on the first product

    // Prod_Delete takes the key of a product, so the new one is made current first, its code being
    // turned into a position.
    ASSERT_TRUE(Prod_Move_To(Prod_Pos_Of(first)));
    ASSERT_TRUE(Prod_Delete(Prod_Current()));
    EXPECT_EQ(Prod_Load().size(), 4);
    // Its price rows would stay; the next product still gets a code of its own.
    calc(QStringLiteral("INSERT INTO dt102 (KodProd, ID_Sel, Price) VALUES (10, 1, 99);"));
    EXPECT_EQ(Prod_Add(), 11);
    // Positions start at 1, so 0 means the code is not in the list.
    EXPECT_EQ(Prod_Pos_Of(10), 0);
}

TEST_F(Catalogue, TwoCopiesAddingAtOnceNeverTakeOneCode)
{
    Prod_Load();
    OtherCopy other;
    ASSERT_EQ(sqlite3_open(prodPath.toUtf8().constData(), &other.db), SQLITE_OK);
    // The other copy has taken code 10 and writes its row.
    ASSERT_EQ(sqlite3_exec(other.db, "BEGIN IMMEDIATE; INSERT INTO dt010 (\"Код\", \"Имя\") VALUES (10, 'Другая копия')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Base_Db() gives the handle of the selected connection, so the product base must be selected
    // before the busy handler is set on it.
    Base_Select(QStringLiteral("2"));
    // SQLite calls this handler when Prod_Add meets the lock taken by BEGIN IMMEDIATE, so the
    // other copy commits while this one is already waiting.
    sqlite3_busy_handler(Base_Db()->handle(), commitOther, &other);
    const qint32 mine = Prod_Add();
    // A connection has one busy handler, and setting a timeout replaces it. That drops the pointer
    // to other before the local variable goes out of scope.
    sqlite3_busy_timeout(Base_Db()->handle(), 3000);
    sqlite3_close(other.db);
    EXPECT_TRUE(other.committed); // this copy waited for the other
    // 11 means the code was chosen with the other copy's row already visible. Choosing it before
    // waiting for the lock would give 10 twice.
    EXPECT_EQ(mine, 11);
    EXPECT_EQ(product(11, "Имя").toString(), "Новый продукт");
    EXPECT_EQ(product(10, "Имя").toString(), "Другая копия");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Catalogue, AddingToAnEmptyTableWorks)
{
    prod(QStringLiteral("DELETE FROM dt010;"));
    calc(QStringLiteral("DELETE FROM dt102;"));
    EXPECT_TRUE(Prod_Load().isEmpty());
    EXPECT_EQ(Prod_Pos(), 0);
    EXPECT_FALSE(Prod_Current().valid());
    EXPECT_FALSE(Prod_Move(Prod_Step::Next));
    // dt102 was emptied too, because a price row left there would raise the code above 1.
    EXPECT_EQ(Prod_Add(), 1);
    EXPECT_EQ(Prod_Load(), QStringList{"Новый продукт"});
    EXPECT_EQ(Prod_Current().code, 1);
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Catalogue, DeletingAsksWhereTheProductIsUsed)
{
    const Prod_Uses flour = Prod_Usage(3);
    EXPECT_EQ(flour.recipeLines, 1);
    EXPECT_EQ(flour.menuRows, 1);
    EXPECT_EQ(Prod_Delete_Question("Мука", flour),
              "Продукт используется в рецептурах (строк: 1) и в сохраненных меню (строк: 1).\r"
              "Удалить продукт - 'Мука' ?");
    EXPECT_FALSE(Prod_Usage(4).any());
    // With no uses the question loses its first sentence and only asks about the deletion.
    EXPECT_EQ(Prod_Delete_Question("", Prod_Usage(4)), "Удалить продукт - '' ?");
    EXPECT_TRUE(dlg->boxes().isEmpty()); // the listed table "bl_none" is missing: no box

    Prod_Load();
    Prod_Move_To(3);
    const Prod_Key shown = Prod_Current();
    // Product 3 is used in a recipe and a menu and is still deleted: the usage only feeds the
    // question, and asking it is up to the caller.
    ASSERT_TRUE(Prod_Delete(shown));
    EXPECT_EQ(product(3, "Имя").toString(), "<missing>");
    Base_Select("1");
    // The price row outlives its product, which is why new codes have to look at dt102 as well.
    EXPECT_EQ(Rec_Query("SELECT count(*) FROM dt102 WHERE KodProd = 3").field(0, "Expr1000").value().toInt(), 1);
}

TEST_F(Catalogue, NamesAreStoredAsTypedForTheShownProductOnly)
{
    Prod_Load();
    Prod_Move_To(2);
    const Prod_Key shown = Prod_Current();
    const QString longName(300, QChar(u'щ'));
    const QString quoted = QStringLiteral("Сок \"Добрый\" = 'яблоко'; DROP TABLE dt010");
    // The full name comes first and goes to Имя2, the short one goes to Имя. The quotes and the
    // SQL inside the text must be stored as plain characters.
    ASSERT_TRUE(Prod_Save_Names(shown, longName, quoted));
    EXPECT_EQ(product(2, "Имя2").toString(), longName);
    EXPECT_EQ(product(2, "Имя").toString(), quoted);
    ASSERT_TRUE(Prod_Save_Names(shown, "", " Морковь "));
    EXPECT_EQ(product(2, "Имя2").toString(), "");
    EXPECT_EQ(product(2, "Имя").toString(), " Морковь ");
    // The placeholder is for Null only. This reload also puts the position back on the first
    // product, so product 2 has to be chosen again before its key matches.
    EXPECT_EQ(Prod_Load()[1], ""); // an empty text is no Null

    // Another window's query replaced connection 2's current recordset: still the shown product.
    Prod_Move_To(2);
    Base_Select("2");
    Rec_Open("SELECT * FROM dt010");
    // Leaves the recordset on product 4. A save that wrote through it would change that row, which
    // the check for Null below would show.
    Rec_MoveLast();
    ASSERT_TRUE(Prod_Save_Names(shown, "Морковь", "М."));
    EXPECT_EQ(product(2, "Имя2").toString(), "Морковь");
    EXPECT_TRUE(product(4, "Имя2").isNull());

    // Another product became current: nothing is written.
    Prod_Move_To(3);
    EXPECT_FALSE(Prod_Save_Names(shown, "Чужое", "Чужое"));
    EXPECT_FALSE(Prod_Set_Seasonal(shown, true));
    EXPECT_EQ(product(3, "Имя2").toString(), "Мука пшеничная");
}

TEST_F(Catalogue, AnotherProductBaseWithTheSameCodesIsNoShownProduct)
{
    Path_DopBP = QStringLiteral("dop_bp");
    QDir(baseDir()).mkpath(Path_DopBP);
    ym::test::makeBase(baseDir() + "/dop_bp", "opt.mdb", prodtest::productsSql());
    Prod_Load();
    const Prod_Key shown = Prod_Current(); // product 1 of the standard base

    Set_Dop_Prod_Base("opt.mdb");
    Prod_Load();
    ASSERT_EQ(Prod_Current().code, 1);
    // Both bases have a product 1, so the key must hold more than the code to tell them apart.
    EXPECT_NE(Prod_Current(), shown);
    EXPECT_FALSE(Prod_Save_Names(shown, "Старое имя", "Старое"));
    EXPECT_EQ(product(1, "Имя2").toString(), "Картофель");
}

TEST_F(Catalogue, ProductBasesAreListedSwitchedAndRemembered)
{
    Path_DopBP = QStringLiteral("dop_bp");
    File_Prod = QStringLiteral("db011.MDB");
    const QString dir = baseDir() + "/dop_bp";
    QDir(baseDir()).mkpath(Path_DopBP);
    // b.mdb is created before a.mdb, yet the menu lists a.mdb first. Its different first name
    // shows later which base is really open.
    ym::test::makeBase(dir, "b.mdb", prodtest::productsSql() + "UPDATE dt010 SET \"Имя2\" = 'из b';");
    ym::test::makeBase(dir, "a.mdb", prodtest::productsSql());
    QFile broken(dir + "/c.mdb");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no database");
    broken.close();

    auto captions = [] {
        QStringList out;
        for (const Prod_Base_Item& i : Prod_Base_Items())
            out << i.caption + (i.current ? "*" : "") + " " + i.key;
        return out;
    };
    // The standard base comes first as mn1 and the others follow by file name. c.mdb is listed
    // although it is no database, so a failure shows only on switching to it.
    EXPECT_EQ(captions(), (QStringList{"&(Стандартная)* mn1", "a.mdb mn2", "b.mdb mn3", "c.mdb mn4"}));

    Set_Prod_Base(Prod_Base_Items()[2]);
    EXPECT_EQ(File_Prod, "dop_bp/b.mdb");
    EXPECT_EQ(Opt_Get(opt::dbProd), "dop_bp/b.mdb");
    EXPECT_EQ(Prod_Load().first(), "из b");
    EXPECT_EQ(captions()[2], "b.mdb* mn3");

    // A file that is no base changes nothing.
    EXPECT_NE(ym::test::errorOf([] { Set_Dop_Prod_Base("c.mdb"); }), 0);
    EXPECT_EQ(File_Prod, "dop_bp/b.mdb");
    EXPECT_EQ(Opt_Get(opt::dbProd), "dop_bp/b.mdb");
    EXPECT_EQ(Prod_Load().first(), "из b");

    Set_Std_Prod_Base();
    EXPECT_EQ(File_Prod, "db011.MDB");
    EXPECT_EQ(Opt_Get(opt::dbProd), "db011.MDB"); // the setting is gone: its default reads
    EXPECT_EQ(Prod_Load().first(), "Картофель");
    EXPECT_EQ(captions()[0], "&(Стандартная)* mn1");
}

} // namespace
