// A costing accountant's day through the program's real windows, on a copy of the demo bases:
// every document read back with an independent reader (python3-openpyxl, read_books.py) and its
// figures checked against the composition the menu window holds.
#include "day/walk/daywalk.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "prices/prices.h"
#include "core/ui/mdimain.h"
#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/values/values.h"
#include "model/composition.h"
#include "support/print.h"

#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    for (const QString& s : l)
        *os << "\n  " << s.toStdString();
}

namespace {

using Row = QJsonArray;

// A sheet as read_books.py gives it.
struct Sheet {
    QString name;
    QList<Row> rows;
    // The text of a cell (numbers as the program would show them).
    static QString text(const Row& r, int col)
    {
        const QJsonValue v = r.at(col);
        if (v.isDouble())
            return ym::numberText(v.toDouble());
        return v.toString();
    }
    // The number of a cell; a text holding a number (with the decimal comma) counts too.
    static double number(const Row& r, int col)
    {
        const QJsonValue v = r.at(col);
        if (v.isDouble())
            return v.toDouble();
        double x = qQNaN();
        ym::parseNumber(v.toString(), x);
        return x;
    }
    // The first row from `from` whose column holds the text; -1 when none does.
    int find(int col, const QString& t, int from = 0) const
    {
        for (int i = from; i < rows.size(); ++i)
            if (text(rows[i], col) == t)
                return i;
        return -1;
    }
    bool holds(const QString& t) const
    {
        for (const Row& r : rows)
            for (int c = 0; c < r.size(); ++c)
                if (text(r, c) == t)
                    return true;
        return false;
    }
};

// Reads the workbooks with read_books.py; the sheets of all of them in order.
QList<Sheet> readBooks(const QStringList& files)
{
    QList<Sheet> out;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(YM_SOURCE_DIR "/tests/day/read_books.py")} + files);
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "read_books.py: " << py.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject books = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    for (const QString& f : files)
        for (const QJsonValue& s : books.value(f).toArray()) {
            Sheet sheet{s[QStringLiteral("name")].toString(), {}};
            for (const QJsonValue& r : s[QStringLiteral("rows")].toArray())
                sheet.rows << r.toArray();
            out << sheet;
        }
    return out;
}

bool openpyxlMissing()
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return !py.waitForFinished(60000) || py.exitCode() != 0;
}

// One dish line of the composition as the documents should show it.
struct Dish {
    int menu;
    qint32 id;
    QString name, yield, portions;
    double markup;
    double cost = 0; // of one portion, as the sale price counts it (pieces by the piece)
    QList<const clsProds*> lines;
};

QList<Dish> dishesOf(Composition& c)
{
    QList<Dish> out;
    for (int m = 1; m <= c.Menu_Rations.UBound(); ++m) {
        auto list = c.Menu_Rations(m).colBludo();
        for (int j = 1; j <= list->Count(); ++j) {
            const clsProds& d = *list->Item(j)->clsProds();
            Dish dish{m, qint32(d.ID().toInt()), d.FullName(), d.out(), d.Num_Norm(), d.SV(), 0, {}};
            colBludo& lines = c.Menu_Sostav(dish.id);
            for (int i = 1; i <= lines.Count(); ++i) {
                const clsProds* p = lines.Item(i)->clsProds().get();
                dish.lines << p;
                dish.cost += Line_Cost(*p);
            }
            out << dish;
        }
    }
    return out;
}

// Every dish line with its product lines, one text a line, for comparing a composition with itself
// after saving and loading.
QStringList lineByLine(Composition& c)
{
    QStringList out;
    for (const Dish& d : dishesOf(c)) {
        out << QStringLiteral("%1 %2 | %3 | %4 | %5").arg(d.menu).arg(d.name, d.yield, ym::numberText(d.markup), d.portions);
        for (const clsProds* p : d.lines)
            out << QStringLiteral("    %1 %2 | %3 | %4 | %5")
                       .arg(p->KodText(), p->FullName(), ym::numberText(p->Brutto()), ym::numberText(p->Netto()),
                            ym::numberText(p->En()));
    }
    return out;
}

struct Masses {
    double brutto = 0, netto = 0;
};
// The product statement's figures: each code's masses times its dish's portions.
std::map<QString, Masses> statementOf(Composition& c)
{
    std::map<QString, Masses> out;
    for (const Dish& d : dishesOf(c)) {
        const double n = d.portions.toDouble();
        for (const clsProds* p : d.lines) {
            out[p->KodText()].brutto += p->Brutto() * n;
            out[p->KodText()].netto += p->Netto() * n;
        }
    }
    return out;
}

class Day : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (openpyxlMissing())
            GTEST_SKIP() << "python3-openpyxl is missing: the day's workbooks cannot be read back";
        world = std::make_unique<day::World>(QStringLiteral(YM_DATA_DIR "/DB"));
        world->addNewProductRecipe(QStringLiteral("bl_garn"));
        walk = std::make_unique<day::Walk>(*world, day::Demo_Plan());
    }
    void TearDown() override
    {
        walk.reset();
        world.reset();
    }
    Composition& comp() { return walk->composition(); }
    // Every base's PRAGMA integrity_check.
    QStringList integrity() const
    {
        QStringList out;
        for (const QString& f : world->baseFiles())
            out << QFileInfo(f).fileName() + ' ' + ym::db::Database::open(f)->scalar("PRAGMA integrity_check").toString();
        return out;
    }
    QStringList strays() const
    {
        QStringList out;
        for (const auto& s : walk->strays())
            out << s.step + ": " + s.text;
        return out;
    }

    std::unique_ptr<day::World> world;
    std::unique_ptr<day::Walk> walk;
};

TEST_F(Day, FromTheProgramsStartToThePriceStatement)
{
    const day::Plan& plan = walk->plan();
    const qint32 code = world->nextProductCode();
    ASSERT_NO_THROW(walk->start());
    ASSERT_NO_THROW(EXPECT_EQ(walk->products(), code));
    {
        auto db = ym::db::Database::open(world->baseDir() + "/db101.mdb");
        EXPECT_EQ(db->scalar("SELECT Price FROM dt102 WHERE KodProd = ? AND ID_Sel > 0", {code}).toDouble(), 85);
        EXPECT_EQ(db->scalar("SELECT Nac FROM dt102 WHERE KodProd = ? AND ID_Real = ?", {code, plan.outlet}).toDouble(), 10);
        EXPECT_EQ(ym::db::Database::open(world->baseDir() + "/db011.MDB")
                      ->scalar("SELECT \"Имя2\" || '/' || \"Имя\" FROM dt010 WHERE \"Код\" = ?", {code})
                      .toString(),
                  plan.product + '/' + plan.brief);
    }

    // Four dishes with their portions; the new product costed at its price and the outlet's rule.
    ASSERT_NO_THROW(walk->openMenu());
    ASSERT_NO_THROW(walk->addDishes());
    ASSERT_NO_THROW(walk->setPortions());
    QList<Dish> dishes = dishesOf(comp());
    ASSERT_EQ(dishes.size(), 4);
    QVector<day::Dish_Plan> byMenu = plan.dishes;
    std::stable_sort(byMenu.begin(), byMenu.end(), [](const auto& a, const auto& b) { return a.menu < b.menu; });
    QStringList planned, made;
    for (const day::Dish_Plan& p : byMenu)
        planned << QString("%1 %2 %3").arg(p.menu).arg(p.dish, p.portions);
    for (const Dish& d : dishes)
        made << QString("%1 %2 %3").arg(d.menu).arg(d.name, d.portions);
    EXPECT_EQ(made, planned);
    const clsProds* fresh = dishes[1].lines.value(0); // the lunch's second dish
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->KodText(), QString::number(code));
    EXPECT_DOUBLE_EQ(fresh->En(), Get_Price_Prod(0, code, true, plan.outlet, true) * 180);

    // The new product's price for the outlet corrected from its line: stored, and its lines
    // costed anew.
    ASSERT_NO_THROW(walk->correctPrice());
    const double perKg = Get_Price_Prod(0, code, true, plan.outlet, false);
    EXPECT_NEAR(perKg, plan.correctedPrice.toDouble(), 1e-9);
    EXPECT_NEAR(dishesOf(comp())[1].lines[0]->En(), perKg / 1000 * 180, 1e-9);

    // Saved, cleared and loaded back line by line.
    const QStringList composed = lineByLine(comp());
    ASSERT_NO_THROW(walk->saveAll());
    ASSERT_NO_THROW(walk->clear());
    EXPECT_TRUE(lineByLine(comp()).isEmpty());
    ASSERT_NO_THROW(walk->load());
    EXPECT_EQ(lineByLine(comp()), composed);
    dishes = dishesOf(comp());

    // Costing cards, one book per menu: every product line, the total for 100, the sale price.
    QStringList books;
    ASSERT_NO_THROW(books = walk->cards());
    EXPECT_EQ(books.size(), 3);
    const QList<Sheet> cards = readBooks(books);
    QMap<QString, double> cardCost; // one portion's cost as each card shows it
    for (const Dish& d : dishes) {
        SCOPED_TRACE(d.name.toStdString());
        const Sheet* card = nullptr;
        for (const Sheet& s : cards)
            if (s.find(5, d.name) >= 0 && !card)
                card = &s;
        ASSERT_NE(card, nullptr);
        for (int i = 0; i < d.lines.size(); ++i) {
            const int r = card->find(0, QString::number(i + 1));
            ASSERT_GE(r, 0);
            EXPECT_EQ(Sheet::text(card->rows[r], 1), d.lines[i]->FullName());
            EXPECT_NEAR(Sheet::number(card->rows[r], 11), Line_Cost(*d.lines[i]) * 100, 1e-6);
        }
        const int total = card->find(0, "Общая стоимость сырьевого набора на 100 блюд");
        ASSERT_GE(total, 0);
        EXPECT_NEAR(Sheet::number(card->rows[total], 11), d.cost * 100, 1e-6);
        cardCost[d.name] = Sheet::number(card->rows[total], 11) / 100;
        const int sale = card->find(0, "Продажная цена одного блюда");
        ASSERT_GE(sale, 0);
        EXPECT_NEAR(Sheet::number(card->rows[sale], 11), d.cost * (100 + d.markup) / 100, 1e-9);
        const int vat = card->find(0, "Цена с НДС");
        EXPECT_NEAR(Sheet::number(card->rows[vat >= 0 ? vat : sale], 11), Get_Price_Bludo(comp(), d.id, d.markup), 1e-9);
        const int out = card->find(0, "Выход в готовом виде");
        ASSERT_GE(out, 0);
        EXPECT_EQ(Sheet::text(card->rows[out], 8), d.yield);
    }

    // The menu: each dish with its yield and sale price.
    ASSERT_NO_THROW(books = walk->menuDocument());
    EXPECT_EQ(books.size(), 3);
    const QList<Sheet> menus = readBooks(books);
    for (const Dish& d : dishes) {
        SCOPED_TRACE(d.name.toStdString());
        const Sheet& s = menus.value(d.menu - 1);
        const int r = s.find(1, d.name);
        ASSERT_GE(r, 0);
        EXPECT_EQ(Sheet::text(s.rows[r], 8), d.yield);
        EXPECT_NEAR(Sheet::number(s.rows[r], 9), Get_Price_Bludo(comp(), d.id, d.markup), 0.005);
    }

    // The product statement: each code's masses for the portions.
    const std::map<QString, Masses> masses = statementOf(comp());
    ASSERT_NO_THROW(books = walk->statement());
    ASSERT_EQ(books.size(), 1);
    const Sheet statement = readBooks(books).value(0);
    for (const auto& [kod, m] : masses) {
        SCOPED_TRACE(kod.toStdString());
        const int r = statement.find(0, kod, 5);
        ASSERT_GE(r, 0);
        const QString brutto = Sheet::text(statement.rows[r], 2);
        if (kod == "14")
            EXPECT_TRUE(brutto.endsWith("шт.")) << brutto.toStdString(); // the eggs in pieces
        else
            EXPECT_NEAR(Sheet::number(statement.rows[r], 2), m.brutto, 1e-6);
        EXPECT_NEAR(Sheet::number(statement.rows[r], 3), m.netto, 1e-6);
    }

    // The purchase order: each dish's price and portions, its subtotal the card's cost of a portion
    // times the portions, the eggs' line included.
    ASSERT_NO_THROW(books = walk->purchaseOrder());
    ASSERT_EQ(books.size(), 1);
    const Sheet order = readBooks(books).value(0);
    for (const Dish& d : dishes) {
        SCOPED_TRACE(d.name.toStdString());
        const int r = order.find(0, d.name);
        ASSERT_GE(r, 0);
        EXPECT_NEAR(Sheet::number(order.rows[r], 2), Get_Price_Bludo(comp(), d.id, d.markup), 1e-9);
        EXPECT_EQ(Sheet::text(order.rows[r], 3), d.portions);
        EXPECT_EQ(Sheet::text(order.rows[r], 4), d.lines[0]->FullName());
        EXPECT_NEAR(Sheet::number(order.rows[r], 5), d.lines[0]->Brutto(), 1e-9);
        const int sub = order.find(0, "Итого:", r);
        ASSERT_GE(sub, 0);
        ASSERT_TRUE(cardCost.contains(d.name));
        EXPECT_NEAR(Sheet::number(order.rows[sub], 8), cardCost[d.name] * d.portions.toDouble(), 1e-6);
    }

    // The write-off: one document of the day, a goods row per code with the statement's masses.
    ASSERT_NO_THROW(walk->writeOff("Обед"));
    {
        auto db = ym::db::Database::open(world->baseDir() + "/db101.mdb");
        const auto head = db->query("SELECT \"Код\", \"Примечание\", \"Дата\" FROM \"Накладные_Заголовки\"");
        ASSERT_EQ(head.count(), 1);
        EXPECT_EQ(head.value(0, "Примечание").toString(), "Обед");
        EXPECT_EQ(head.value(0, "Дата").toDateTime().date(), plan.day);
        const auto goods = db->query("SELECT \"Код_Прод\", \"Брутто\", \"Нетто\", \"Код_Накл\" FROM \"Расход_Товара\"");
        ASSERT_EQ(goods.count(), int(masses.size()));
        for (int i = 0; i < goods.count(); ++i) {
            const QString kod = goods.value(i, "Код_Прод").toString();
            SCOPED_TRACE(kod.toStdString());
            ASSERT_TRUE(masses.count(kod));
            EXPECT_NEAR(goods.value(i, "Брутто").toDouble(), masses.at(kod).brutto, 1e-6);
            EXPECT_NEAR(goods.value(i, "Нетто").toDouble(), masses.at(kod).netto, 1e-6);
            EXPECT_EQ(goods.value(i, "Код_Накл").toInt(), head.value(0, "Код").toInt());
        }
    }

    // The additional costing base and back: the menu window follows each.
    auto* outlets = walk->menu().findChild<QComboBox*>("cboReal");
    ASSERT_NO_THROW(walk->switchCalc());
    EXPECT_EQ(walk->frame().windowTitle(), "Сметрия [dop_calc/kafe.mdb]");
    EXPECT_EQ(outlets->itemText(0), "Кафе «Уют» (зал)");
    ASSERT_NO_THROW(walk->switchBack());
    EXPECT_EQ(walk->frame().windowTitle(), "Сметрия [db101.mdb]");
    EXPECT_EQ(outlets->findData(plan.outlet), 0);

    // The menu for a period: both days, the day's dishes in it.
    ASSERT_NO_THROW(walk->openMenu());
    ASSERT_NO_THROW(books = walk->period());
    ASSERT_EQ(books.size(), 1);
    const Sheet period = readBooks(books).value(0);
    for (const QDate& d : {plan.day, plan.otherDay})
        EXPECT_TRUE(period.holds(d.toString("dd.MM.yyyy"))) << d.toString().toStdString();
    for (const Dish& d : dishes)
        EXPECT_TRUE(period.holds(d.name)) << d.name.toStdString();

    // The price statement lists the new product's price row.
    ASSERT_NO_THROW(books = walk->priceStatement());
    ASSERT_EQ(books.size(), 1);
    const Sheet prices = readBooks(books).value(0);
    const int r = prices.find(1, plan.product);
    ASSERT_GE(r, 0);
    EXPECT_EQ(Sheet::text(prices.rows[r], 0), QString::number(code));
    EXPECT_EQ(Sheet::number(prices.rows[r], 2), 85);

    EXPECT_EQ(strays(), QStringList());
    walk.reset(); // the program ends
    for (const QString& line : integrity())
        EXPECT_TRUE(line.endsWith(" ok")) << line.toStdString();
}

} // namespace
