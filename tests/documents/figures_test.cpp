// The figures of every document of one composed menu, each against a costing done here from the
// bases themselves (their rows read by SQL, the costing's formulas written out below), never
// through the program's own functions: a product counted in pieces, one of two suppliers, a
// recipe yield written with a point and a semi-finished product's yield "187.5".
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "documents/card.h"
#include "documents/menudoc.h"
#include "documents/naryad.h"
#include "documents/statement.h"
#include "platform/db/database.h"
#include "platform/db/rows.h"

#include <QMap>
#include <QRegularExpression>
#include <cmath>
#include <functional>

using namespace doctest;

namespace {

// The eggs' piece of the fixture's rule "5;40;1": 40 g.
constexpr qint32 kEggs = 5;
constexpr double kEggGrams = 40;

struct Line {
    QString code, name;
    double brutto = 0, netto = 0, cost = 0; // of one portion
    bool pieces = false;
};

struct Dish {
    int menu;
    const char* table;
    const char* name;
    const char* requested; // "" for the recipe's own yield
    double markup;
    int portions;
    QList<Line> lines;
    QString yield; // the yield text it is costed for: the one asked for, or the recipe's own
    double cost() const
    {
        double s = 0;
        for (const Line& l : lines)
            s += l.cost;
        return s;
    }
    double sale() const { return cost() * (100 + markup) / 100; }
};

// A yield text's value: its parts at "/" or "\", either decimal separator.
double yieldOf(const QString& text)
{
    double sum = 0;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts))
        sum += QString(part).replace(u',', u'.').toDouble();
    return sum;
}

double number(const Book& b, const QString& ref)
{
    return b.value(ref).replace(u',', u'.').toDouble();
}

// The first row from `row` on, before `last`, whose cell of `column` reads `name`; `last` if none.
int rowOf(const Book& b, const QString& column, const char* name, int row, int last)
{
    while (row < last && b.value(column + QString::number(row)) != QString::fromUtf8(name))
        ++row;
    return row;
}

class Figures : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // Eggs priced by the piece; milk of two suppliers; peas with a row mark-up of 10 %.
        calc(QStringLiteral("INSERT INTO dt105 (ID, Pref, Koef) VALUES (3, 'шт', 1);"
                            "UPDATE dt102 SET Price = 11.5, EdI = 3 WHERE KodProd = 5;"
                            "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES"
                            " (10, 1, 90, 0, 2), (10, 2, 95, 0, 2), (11, 1, 60, 10, 2);"));
        bl(QStringLiteral(
            "INSERT INTO bl_first (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
            " ('Суп гороховый', '250.0', '139', '0', NULL, 'bld0020', NULL, NULL, NULL, NULL),"
            " ('Суп гороховый', '187.5', NULL, 'bld0020', NULL, 'pfx0021', NULL, NULL, 'Бульон', 'Бульон'),"
            " ('Суп гороховый', NULL, NULL, 'pfx0021', '11', 'pro0022', '40', '38.5', 'Горох', 'Горох лущёный'),"
            " ('Суп гороховый', NULL, NULL, 'bld0020', '6', 'pro0023', '100', '75', 'Картофель', 'Картофель'),"
            " ('Суп гороховый', NULL, NULL, 'bld0020', '10', 'pro0024', '30', '30', 'Молоко', 'Молоко 3,2%'),"
            " ('Суп гороховый', NULL, NULL, 'bld0020', '5', 'pro0025', '20', '20', 'Яйца', 'Яйца куриные');"));
    }

    // Each dish's lines costed from the bases: brutto and netto scaled from the recipe's yield to
    // the one asked for; the price of a gram (of a piece for the eggs) from the product's price row,
    // its mark-up and its unit's coefficient, or 0 unless exactly one supplier's row is found (the
    // fixture's outlet has no mark-up, no rule, and the global mark-up is 0); a piece-counted line
    // costs its pieces at the price of a piece.
    void costFromTheBases(QList<Dish>& dishes)
    {
        auto recipes = ym::db::Database::open(blPath);
        auto costing = ym::db::Database::open(calcPath);
        ASSERT_EQ(ym::db::Database::open(prodPath)->scalar("SELECT count(*) FROM dt010 WHERE l72 = 1").toInt(), 0)
            << "no seasonal product: the brutto is the recipe's";
        for (Dish& d : dishes) {
            const QString table = QString::fromLatin1(d.table);
            const QString own = recipes->scalar("SELECT l2 FROM " + table + " WHERE l1 = ? AND l13 = '0' AND l2 <> '' "
                                                "ORDER BY rowid LIMIT 1", {QString::fromUtf8(d.name)}).toString();
            const double y = yieldOf(own);
            d.yield = *d.requested ? QString::fromUtf8(d.requested) : own;
            const double r = yieldOf(d.yield);
            const auto rows = recipes->query("SELECT l14, l17, l18, l21 FROM " + table +
                                                 " WHERE l1 = ? AND substr(l15, 1, 3) = 'pro' ORDER BY rowid",
                                             {QString::fromUtf8(d.name)});
            for (int i = 0; i < rows.count(); ++i) {
                Line l;
                l.code = rows.value(i, "l14").toString();
                l.name = rows.value(i, "l21").toString();
                l.brutto = rows.value(i, "l17").toString().replace(u',', u'.').toDouble() * r / y;
                l.netto = rows.value(i, "l18").toString().replace(u',', u'.').toDouble() * r / y;
                const auto price = costing->query("SELECT count(*) AS n, max(p.Price * (100 + ifnull(p.Nac, 0)) / 100 * "
                                                  "ifnull(e.Koef, 1)) AS g FROM dt102 p LEFT JOIN dt105 e ON e.ID = p.EdI "
                                                  "WHERE p.KodProd = ? AND p.ID_Sel > 0",
                                                  {l.code.toInt()});
                const double perGram = price.value(0, "n").toInt() == 1 ? price.value(0, "g").toDouble() : 0;
                l.pieces = l.code.toInt() == kEggs;
                l.cost = l.pieces ? l.brutto / kEggGrams * perGram : l.brutto * perGram;
                d.lines << l;
            }
        }
    }

    QList<Dish> dishes{
        {1, "bl_first", "Борщ \"Домашний\" = новый", "", 12.5, 5, {}, {}},
        {1, "bl_first", "Суп гороховый", "125", 20, 8, {}, {}},
        {1, "bl_second", "Котлета с гарниром", "", 10, 20, {}, {}},
        {2, "bl_first", "Суп гороховый", "", 0, 4, {}, {}},
        {2, "bl_first", "Чай", "", 20, 7, {}, {}},
    };
};

} // namespace

TEST_F(Figures, EveryDocumentAgreesWithTheBases)
{
    costFromTheBases(dishes);
    ASSERT_FALSE(HasFailure());
    // The menu composed as a user composes it: each dish at its yield, mark-up and portions.
    menus({QStringLiteral("Обед"), QStringLiteral("Ужин")});
    QList<qint32> slot; // each dish's line in the composition
    for (const Dish& d : dishes) {
        add(d.menu, QString::fromUtf8(d.name), QString::fromLatin1(d.table),
            *d.requested ? QString::fromUtf8(d.requested) : QStringLiteral("0"), d.markup);
        auto list = comp.Menu_Rations(d.menu).colBludo();
        clsProds& line = *list->Item(list->Count())->clsProds();
        line.Num_Norm(QString::number(d.portions));
        slot << line.ID().toInt();
    }
    // Milk of two suppliers is priced 0, and each insertion of the soup says why.
    const QString milk = QStringLiteral("Цена не определена: у продукта «Молоко 3,2%» (код 10) строк цен разных "
                                        "поставщиков: 2\rБлюдо: Суп гороховый");
    EXPECT_EQ(texts(), QStringList({milk, milk}));
    dlg->clear();

    const struct Document {
        const char* name;
        std::function<void()> check;
    } documents[] = {
        {"costing cards: each line's sum for 100 dishes, the total and the sale price",
         [&] {
             for (int i = 0; i < dishes.size(); ++i) {
                 const Dish& d = dishes[i];
                 SCOPED_TRACE(std::to_string(i) + " " + d.name);
                 Start_Excel();
                 QString folder = tmp.path();
                 const Card_Result made = Preview_Calc(comp, slot[i], date, d.markup, QString(), false, folder);
                 ASSERT_TRUE(made.made);
                 const Book b = readBook(made.file);
                 for (int k = 0; k < d.lines.size(); ++k) {
                     const QString row = QString::number(8 + k);
                     EXPECT_EQ(b.value("B" + row), d.lines[k].name);
                     EXPECT_NEAR(number(b, "L" + row), d.lines[k].cost * 100, 1e-9) << row.toStdString();
                 }
                 const int total = 8 + int(d.lines.size());
                 EXPECT_NEAR(number(b, "L" + QString::number(total)), d.cost() * 100, 1e-9);
                 const int sale = total + (d.markup != 0 ? 2 : 1);
                 EXPECT_EQ(b.value("A" + QString::number(sale)), "Продажная цена одного блюда");
                 EXPECT_NEAR(number(b, "L" + QString::number(sale)), d.sale(), 1e-9);
             }
         }},
        {"menu: each dish's yield and sale price",
         [&] {
             Export_All_Menu_In_One_File(ctx());
             ASSERT_EQ(opened.size(), 1);
             const Book b = readBook(opened.takeFirst());
             int row = 10;
             for (const Dish& d : dishes) {
                 SCOPED_TRACE(d.name);
                 row = rowOf(b, "B", d.name, row, 60);
                 ASSERT_LT(row, 60);
                 EXPECT_EQ(b.value("I" + QString::number(row)), d.yield);
                 EXPECT_NEAR(number(b, "J" + QString::number(row)), d.sale(), 0.005);
                 ++row;
             }
         }},
        {"product statement: each product's brutto and netto for the portions",
         [&] {
             QMap<QString, std::pair<double, double>> masses;
             for (const Dish& d : dishes)
                 for (const Line& l : d.lines) {
                     masses[l.code].first += l.brutto * d.portions;
                     masses[l.code].second += l.netto * d.portions;
                 }
             ASSERT_TRUE(CalcVedProd(comp, date, true, -1));
             ASSERT_EQ(opened.size(), 1);
             const Book b = readBook(opened.takeFirst());
             int seen = 0;
             for (int row = 6; !b.value("A" + QString::number(row)).isEmpty(); ++row, ++seen) {
                 const QString r = QString::number(row);
                 const QString code = b.value("A" + r);
                 SCOPED_TRACE(code.toStdString());
                 ASSERT_TRUE(masses.contains(code));
                 if (code.toInt() == kEggs)
                     EXPECT_EQ(b.value("C" + r), QString::number(masses[code].first / kEggGrams) + " шт.");
                 else
                     EXPECT_NEAR(number(b, "C" + r), masses[code].first, 1e-9);
                 EXPECT_NEAR(number(b, "D" + r), masses[code].second, 1e-9);
             }
             EXPECT_EQ(seen, masses.size());
         }},
        {"purchase order: each line's kilograms times its price per kilogram is its cost for the portions",
         [&] {
             PreviewNaryad(ctx());
             ASSERT_EQ(opened.size(), 1);
             const Book b = readBook(opened.takeFirst());
             int row = 10;
             double all = 0;
             for (const Dish& d : dishes) {
                 SCOPED_TRACE(d.name);
                 row = rowOf(b, "A", d.name, row, 80);
                 ASSERT_LT(row, 80);
                 const QString first = QString::number(row);
                 EXPECT_NEAR(number(b, "C" + first), d.sale(), 1e-9);
                 EXPECT_EQ(b.value("B" + first), d.yield);
                 double subtotal = 0;
                 for (const Line& l : d.lines) {
                     const QString r = QString::number(row++);
                     EXPECT_EQ(b.value("E" + r), l.name);
                     EXPECT_NEAR(number(b, "F" + r), l.brutto, 1e-9);
                     EXPECT_NEAR(number(b, "D" + r), d.portions, 0);
                     // The template's formulas: kilograms = brutto x portions / 1000, sum = kilograms x price.
                     const double sum = number(b, "F" + r) * number(b, "D" + r) / 1000 * number(b, "G" + r);
                     EXPECT_NEAR(sum, l.cost * d.portions, 1e-9) << r.toStdString();
                     subtotal += sum;
                 }
                 EXPECT_EQ(b.value("A" + QString::number(row)), "Итого:");
                 EXPECT_EQ(b.value("I" + QString::number(row)),
                           QStringLiteral("=SUM($I$%1:$I$%2)").arg(first).arg(row - 1));
                 EXPECT_NEAR(subtotal, d.cost() * d.portions, 1e-9);
                 all += subtotal;
             }
             double expected = 0;
             for (const Dish& d : dishes)
                 expected += d.cost() * d.portions;
             EXPECT_NEAR(all, expected, 1e-9);
         }},
    };
    for (const Document& doc : documents) {
        SCOPED_TRACE(doc.name);
        opened.clear();
        doc.check();
    }
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
}
