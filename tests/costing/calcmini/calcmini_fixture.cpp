/*
 * Builds the three small databases the costing tests run on and connects them in a fixed order.
 * SetUp only points the global table and file names at the test bases. A test then calls
 * connect(), optionally with recipe SQL extended from recipeSql(), which creates the files, opens
 * the connections and leaves the costing base selected. The numbers in the data are chosen so that
 * costs can be worked out by hand.
 */
#include "calcmini_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"

namespace calcmini {

namespace {

// Makes columns l1 to l27, all case-insensitive text except the integer l25. Yields and weights
// are thus stored as text, which is why values such as "100/50" and "20.0" fit.
QString recipeTable(const QString& name)
{
    QString cols;
    for (int i = 1; i <= 27; ++i)
        cols += QStringLiteral("%1l%2 %3").arg(i > 1 ? ", " : "").arg(i).arg(i == 25 ? "INTEGER" : "TEXT COLLATE NOCASE");
    return QStringLiteral("CREATE TABLE %1 (%2);").arg(name, cols);
}

// A recipe row: dish, yield, l3, parent key, product code, own key, brutto, netto, names.
QString row(const QString& table, const QString& dish, const QString& yield, const QString& l3,
            const QString& parent, const QString& code, const QString& key, const QString& brutto,
            const QString& netto, const QString& name)
{
    // A null string, written {} in the calls below, becomes SQL NULL, while "" becomes an empty
    // text.
    auto q = [](const QString& s) { return s.isNull() ? QStringLiteral("NULL") : "'" + s + "'"; };
    // One arg() call fills all the markers, so a percent sign inside a value is not taken for
    // another marker. The name goes into both l20 and l21.
    return QStringLiteral("INSERT INTO %1 (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) "
                          "VALUES (%2, %3, %4, %5, %6, %7, %8, %9, %10, %10);")
        .arg(table, q(dish), q(yield), q(l3), q(parent), q(code), q(key), q(brutto), q(netto), q(name));
}

} // namespace

QString Bases::recipeSql()
{
    // The row order matters: it makes the soups collection 1 and the main dishes collection 2 in
    // the tree keys.
    QString s = QStringLiteral("CREATE TABLE Base_ID (BD_Name TEXT COLLATE NOCASE, BD_Table TEXT COLLATE NOCASE);"
                               "INSERT INTO Base_ID VALUES ('Супы', 'r_soup'), ('Вторые блюда', 'r_main');");
    s += recipeTable("r_soup") + recipeTable("r_main");
    // Rows out of name order: the tree orders dishes by name.
    s += row("r_soup", "Щи", "200", "7", "0", {}, "bld2", {}, {}, "Щи");
    // A product row names its dish's own key as parent, here bld2, while a dish row has parent "0"
    // and no product code.
    s += row("r_soup", "Щи", "", "", "bld2", "1", "pro3", "30", "24", "Картофель");
    s += row("r_soup", "Борщ", "250", "12", "0", {}, "bld1", {}, {}, "Борщ");
    s += row("r_soup", "Борщ", "", "", "bld1", "1", "pro1", "50", "40", "Картофель");
    s += row("r_soup", "Борщ", "", "", "bld1", "2", "pro2", "20.0", "16", "Морковь");
    s += row("r_main", "Котлета", "100/50", "3", "0", {}, "bld5", {}, {}, "Котлета");
    s += row("r_main", "Котлета", "", "", "bld5", "2", "pro6", "10", "8", "Морковь");
    // Рагу gets no product rows on purpose: the window tests need a dish that cannot be costed.
    s += row("r_main", "Рагу", "300", "4", "0", {}, "bld7", {}, {}, "Рагу");
    return s;
}

void Bases::SetUp()
{
    DbTest::SetUp();
    Tb_BlBases = QStringLiteral("Base_ID");
    Tb_Prod = QStringLiteral("dt010");
    Tb_Price = QStringLiteral("dt102");
    Tb_Real = QStringLiteral("dt103");
    Tb_EdI = QStringLiteral("dt105");
    Tb_Client = QStringLiteral("dt101");
    File_Calc = QStringLiteral("db101.mdb");
    File_Prod = QStringLiteral("db011.MDB");
    File_Bl = QStringLiteral("bl_base.mdb");
}

void Bases::connect(const QString& recipes)
{
    // Unit 4 has coefficient 0.001, so product 1 at 50 per kilogram costs 50 x 0.001 = 0.05 per
    // gram. Both price rows carry ID_Real 0 rather than the number of an outlet.
    base(File_Calc,
         QStringLiteral(
             "CREATE TABLE dt101 (ID INTEGER PRIMARY KEY AUTOINCREMENT, l1 TEXT COLLATE NOCASE, l2 TEXT COLLATE NOCASE);"
             "INSERT INTO dt101 (ID, l1) VALUES (1, 'Поставщик');"
             "CREATE TABLE dt102 (ID INTEGER PRIMARY KEY AUTOINCREMENT, KodProd INTEGER, ID_Sel INTEGER,"
             " ID_Real INTEGER, Price REAL, Nac REAL, Kol REAL, Date DATETIME, EdI INTEGER DEFAULT 1);"
             "INSERT INTO dt102 (KodProd, ID_Sel, ID_Real, Price, Nac, EdI) VALUES"
             " (1, 1, 0, 50, 0, 4), (2, 1, 0, 30, 0, 4);"
             "CREATE TABLE dt103 (ID INTEGER PRIMARY KEY AUTOINCREMENT, l1 TEXT COLLATE NOCASE,"
             " l2 TEXT COLLATE NOCASE, Nac REAL DEFAULT 0);"
             "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', '0'), (2, 'Буфет', '10');"
             "CREATE TABLE dt105 (ID INTEGER PRIMARY KEY AUTOINCREMENT, Pref TEXT COLLATE NOCASE, Koef REAL);"
             "INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'г', 1), (4, 'кг', 0.001), (7, 'ц', 0.00001);"));
    // The loss columns Потери1 to Потери12 are created but left NULL for both products.
    QString products = QStringLiteral("CREATE TABLE dt010 (\"Код\" INTEGER PRIMARY KEY, \"Имя\" TEXT, \"Имя2\" TEXT, l72 INTEGER");
    for (int m = 1; m <= 12; ++m)
        products += QStringLiteral(", \"Потери%1\" REAL").arg(m);
    products += QStringLiteral(");INSERT INTO dt010 (\"Код\", \"Имя\", \"Имя2\", l72) VALUES "
                               "(1, 'Картоф.', 'Картофель', 0), (2, 'Морковь', 'Морковь', 0);");
    base(File_Prod, products);
    base(File_Bl, recipes);
    Connect_Init();
    // Later code addresses the bases by these numbers, so the order of the calls is fixed. A
    // failed ASSERT leaves only connect(); the calling test body goes on.
    ASSERT_EQ(ConnectSet(File_Calc, QStringLiteral("dt101"), true), 1);
    ASSERT_EQ(ConnectSet(File_Prod, Tb_Prod, true), 2);
    ASSERT_EQ(ConnectSet(File_Bl, Tb_BlBases, true), 3);
    // The recipe base was connected last, so the costing base is selected again before the
    // register table is made; the window tests look for the register in base 1.
    Base_Select(QStringLiteral("1"));
    Create_Table_Reg();
}

} // namespace calcmini
