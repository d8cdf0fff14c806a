/*
 * Writes three SQLite bases of a chosen size from seeded random data and connects the program to
 * them. The product, recipe and costing writers run in that order; the dishes made by the recipe
 * writer are kept in memory and passed to the costing writer, so that stored menus repeat real
 * recipe lines. Each writer opens a Base, runs a schema script, inserts through prepared
 * Statements and commits at the end. All draw from one generator, so adding, dropping or moving a
 * draw changes everything written after it.
 */
#include "largebases.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "core/startup.h"

#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace ym::bench {
namespace {

// The message belongs to the latest call on this connection, so call this straight after the
// failing one, before SQLite is used again.
[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    throw VbError(3001, what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

// A prepared insert used for many rows: each << binds the next parameter and run() stores the row.
// SQLite keeps bindings across a reset, so every row has to bind all its parameters, with nullptr
// for NULL; one left out would silently repeat the value of the row before. Declare it after its
// Base, so that it is finalized before the connection closes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail(db, QString::fromUtf8(sql));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& operator<<(int v) { check(sqlite3_bind_int(m_stmt, ++m_col, v)); return *this; }
    Statement& operator<<(double v) { check(sqlite3_bind_double(m_stmt, ++m_col, v)); return *this; }
    Statement& operator<<(std::nullptr_t) { check(sqlite3_bind_null(m_stmt, ++m_col)); return *this; }
    Statement& operator<<(const QString& v)
    {
        const QByteArray u = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because u is gone when this
        // operator returns.
        check(sqlite3_bind_text(m_stmt, ++m_col, u.constData(), int(u.size()), SQLITE_TRANSIENT));
        return *this;
    }
    void run()
    {
        // An insert yields no result rows, so success is SQLITE_DONE and not SQLITE_OK.
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            fail(m_db, QStringLiteral("insert"));
        sqlite3_reset(m_stmt);
        // Parameters count from 1 and << increments first, so zero makes the next row start at the
        // first parameter again.
        m_col = 0;
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, QStringLiteral("bind"));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_col = 0;
};

// One new base file, written in a single transaction.
class Base {
public:
    explicit Base(const QString& path)
    {
        // An old file has to go first, or the schema script would meet the tables of the earlier
        // run.
        QFile::remove(path);
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // SQLite usually supplies a handle even when opening fails, and the destructor does
            // not run for a constructor that throws, so the message is copied and the handle
            // closed here.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            throw VbError(3001, path + QStringLiteral(": ") + msg);
        }
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    }
    ~Base() { sqlite3_close(m_db); }
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // Takes a whole script of statements separated by semicolons and stops at the first that
    // fails. The error text is allocated by SQLite, so it is copied and freed before the throw.
    void exec(const QString& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            throw VbError(3001, msg);
        }
    }
    void commit() { exec(QStringLiteral("COMMIT")); }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

QString readSchema(const QString& dir, const QString& name)
{
    QFile f(dir + u'/' + name);
    if (!f.open(QIODevice::ReadOnly))
        throw VbError(53, QStringLiteral("Нет файла схемы: ") + f.fileName());
    return QString::fromUtf8(f.readAll());
}

const QStringList kNames = {
    QStringLiteral("Картофель"), QStringLiteral("Капуста"), QStringLiteral("Морковь"),
    QStringLiteral("Свекла"), QStringLiteral("Лук"), QStringLiteral("Говядина"),
    QStringLiteral("Свинина"), QStringLiteral("Куры"), QStringLiteral("Минтай"),
    QStringLiteral("Молоко"), QStringLiteral("Сметана"), QStringLiteral("Масло"),
    QStringLiteral("Мука"), QStringLiteral("Рис"), QStringLiteral("Крупа"),
    QStringLiteral("Сахар"), QStringLiteral("Яйцо"), QStringLiteral("Творог"),
    QStringLiteral("Сыр"), QStringLiteral("Яблоки")};

const QStringList kDishes = {
    QStringLiteral("Суп"), QStringLiteral("Борщ"), QStringLiteral("Котлеты"),
    QStringLiteral("Гуляш"), QStringLiteral("Каша"), QStringLiteral("Запеканка"),
    QStringLiteral("Салат"), QStringLiteral("Рагу"), QStringLiteral("Компот"),
    QStringLiteral("Соус")};

const std::array<const char*, 5> kCollections = {"Первые блюда", "Вторые блюда", "Гарниры",
                                                 "Полуфабрикаты", "Напитки"};

// A composition list of 98 items: proteins, fats, sugars, starch and energy set.
QString compositionList(std::mt19937& rnd, double netto)
{
    // Values are drawn per 100 g and scaled to netto: a draw of 10 with 80 g gives 8.000. Each
    // call draws 18 values, whatever the weight.
    std::uniform_real_distribution<double> per100(0.0, 20.0);
    // Positions not set below stay empty but still get their separator, so an item is found by its
    // index after splitting.
    QStringList items(98);
    for (int pos : {1, 4, 7, 8, 9, 25, 26, 27, 28, 29, 30, 31, 34, 35, 36, 37, 39})
        items[pos] = QString::number(per100(rnd) * netto / 100, 'f', 3);
    // Position 38 has a range twenty times wider, up to 400 per 100 g, and is drawn last.
    items[38] = QString::number(per100(rnd) * 20 * netto / 100, 'f', 3);
    return items.join(QStringLiteral("<Str>"));
}

struct DishLine {
    int code;
    double brutto;
    double netto;
};
struct Dish {
    QString name;
    QString collection;
    QString number;
    QString yield;
    std::vector<DishLine> lines;
};

void writeProducts(const QString& path, const QString& schema, const LargeBaseSizes& n,
                   std::mt19937& rnd)
{
    Base b(path);
    b.exec(readSchema(schema, QStringLiteral("prod.sql")));
    Statement ins(b.handle(),
                  "INSERT INTO dt010 (\"Код\", \"Имя\", \"Имя2\", Out, l72, \"Потери1\", \"Потери2\","
                  " \"Потери3\", \"Потери4\", \"Потери5\", \"Потери6\", \"Потери7\", \"Потери8\","
                  " \"Потери9\", \"Потери10\", \"Потери11\", \"Потери12\")"
                  " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    std::uniform_int_distribution<int> out(60, 100);
    for (int code = 1; code <= n.products; ++code) {
        // Recipe and menu rows look names up with the same code % size, so a product's base name
        // agrees in all three files; a change here has to be made there too.
        const QString name = kNames[code % kNames.size()];
        // Codes 1, 51, 101 and so on are seasonal and get a value for each of twelve months; the
        // others get NULL in those columns.
        const bool seasonal = code % 50 == 1;
        ins << code << name + u' ' + QString::number(code)
            << name + QStringLiteral(" (позиция ") + QString::number(code) + u')'
            << double(out(rnd)) << (seasonal ? 1 : 0);
        for (int m = 1; m <= 12; ++m) {
            if (seasonal)
                ins << double(out(rnd));
            else
                ins << nullptr;
        }
        ins.run();
    }
    b.commit();
}

// Creates one table per collection, fills it with dishes and their product lines, and returns the
// same dishes for the costing writer. A dish's place in the returned vector is its number less
// one, which that writer relies on for card codes.
std::vector<Dish> writeRecipes(const QString& path, const QString& schema, const LargeBaseSizes& n,
                               std::mt19937& rnd)
{
    Base b(path);
    b.exec(readSchema(schema, QStringLiteral("bl.sql")));
    const QString table = readSchema(schema, QStringLiteral("recipe_table.sql"));
    Statement list(b.handle(), "INSERT INTO Base_ID (BD_Name, BD_Table) VALUES (?, ?)");
    for (size_t c = 0; c < kCollections.size(); ++c) {
        const QString t = QStringLiteral("bl_big%1").arg(c + 1);
        // replace() edits in place, so it works on a copy and the template keeps its marker for
        // the next collection.
        b.exec(QString(table).replace(QStringLiteral("@table@"), t));
        list << QString::fromUtf8(kCollections[c]) << t;
        list.run();
    }

    std::uniform_int_distribution<int> count(5, 25);
    std::uniform_int_distribution<int> product(1, n.products);
    std::uniform_int_distribution<int> mass(5, 150);
    std::vector<Dish> dishes;
    dishes.reserve(size_t(n.dishes));
    for (size_t c = 0; c < kCollections.size(); ++c) {
        const QString t = QStringLiteral("bl_big%1").arg(c + 1);
        const QByteArray sql = QStringLiteral(
            "INSERT INTO \"%1\" (l1, l2, l3, l4, l5, l13, l14, l15, l16, l17, l18, l20, l21, l22, l23, l25)"
            " VALUES (?,?,?,'0','0',?,?,?,'0',?,?,?,?,'False',?,0)").arg(t).toUtf8();
        // A table name cannot be a bound parameter, so each collection prepares its own insert.
        Statement ins(b.handle(), sql.constData());
        // Integer shares that leave no gap or overlap even when the count does not divide: 7
        // dishes over five collections give 1, 1, 2, 1 and 2, and the last bound is exactly
        // n.dishes.
        const int first = int(c) * n.dishes / int(kCollections.size());
        const int last = (int(c) + 1) * n.dishes / int(kCollections.size());
        for (int d = first; d < last; ++d) {
            Dish dish;
            dish.name = kDishes[d % kDishes.size()] + QStringLiteral(" № ") + QString::number(d + 1);
            dish.collection = QString::fromUtf8(kCollections[c]);
            dish.number = QString::number(d + 1);
            dish.yield = d % 3 == 0 ? QStringLiteral("150/50") : QStringLiteral("250");
            const QString head = QStringLiteral("bld%1").arg(d + 1, 5, 10, QChar(u'0'));
            // The dish's own row: l13 is \"0\", l14 is NULL and l15 holds its key, such as
            // bld00001. The product rows that follow put this key in l13, the product code in l14
            // and a key of their own in l15, such as pro0000103 for the third line of dish 1.
            ins << dish.name << dish.yield << dish.number << QStringLiteral("0") << nullptr << head
                << QStringLiteral("0") << QStringLiteral("0") << dish.name << dish.name
                << compositionList(rnd, 100);
            ins.run();
            const int lines = count(rnd);
            for (int i = 0; i < lines; ++i) {
                // Braces evaluate from left to right, so the product is drawn before the weight
                // and the sequence stays fixed. Draws are independent, so a product can occur
                // twice in a dish.
                DishLine line{product(rnd), double(mass(rnd)), 0};
                // Net is 80 percent of gross, rounded to two decimals: 45 g gives 36 g.
                line.netto = std::round(line.brutto * 80) / 100;
                ins << dish.name << nullptr << nullptr << head << QString::number(line.code)
                    << QStringLiteral("pro%1%2").arg(d + 1, 5, 10, QChar(u'0')).arg(i + 1, 2, 10, QChar(u'0'))
                    << QString::number(line.brutto) << QString::number(line.netto)
                    << kNames[line.code % kNames.size()] << kNames[line.code % kNames.size()]
                    << compositionList(rnd, line.netto);
                ins.run();
                dish.lines.push_back(line);
            }
            dishes.push_back(std::move(dish));
        }
    }
    b.commit();
    return dishes;
}

// Writes units, menu kinds, suppliers, outlets and prices first, then a year of menus with their
// register rows. The prices drawn for dt102 are kept per gram, so that the cost in a menu row
// agrees with the price row of its product.
void writeCosting(const QString& path, const QString& schema, const LargeBaseSizes& n,
                  const std::vector<Dish>& dishes, std::mt19937& rnd)
{
    Base b(path);
    b.exec(readSchema(schema, QStringLiteral("calc.sql")));
    b.exec(QStringLiteral(
        "INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'кг', 0.001), (2, 'г', 1), (3, 'шт', 1), (4, 'л', 0.001);"
        "INSERT INTO menu_name (menu_name, Nac) VALUES ('Завтрак', 20), ('Обед', 25), ('Ужин', 20);"
        "INSERT INTO \"Группы_ЕдИ\" (\"Наименование\") VALUES ('Весовые'), ('Штучные'), ('Объемные');"));

    Statement sup(b.handle(), "INSERT INTO dt101 (l1, l2) VALUES (?, ?)");
    const int suppliers = 20;
    for (int s = 1; s <= suppliers; ++s) {
        sup << QStringLiteral("Поставщик № %1").arg(s) << QString();
        sup.run();
    }
    Statement outlet(b.handle(), "INSERT INTO dt103 (l1, l2, Nac) VALUES (?, ?, 0)");
    std::uniform_int_distribution<int> pct(0, 40);
    for (int o = 1; o <= n.outlets; ++o) {
        outlet << QStringLiteral("Точка реализации № %1").arg(o) << QString::number(pct(rnd));
        outlet.run();
    }

    std::uniform_int_distribution<int> price(20, 1500);
    std::uniform_int_distribution<int> supplier(1, suppliers);
    // One element more than there are products, so a code indexes it directly; element 0 is not
    // used.
    std::vector<double> gram(size_t(n.products) + 1);
    Statement row(b.handle(), "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, Kol, Date, EdI)"
                              " VALUES (?, ?, ?, ?, 1, '2026-01-01 00:00:00', 1)");
    for (int code = 1; code <= n.products; ++code) {
        const double p = price(rnd);
        // Price rows carry EdI 1, the kilogram with Koef 0.001 above, hence the same factor: 500 a
        // kilogram is 0.5 a gram.
        gram[size_t(code)] = p * 0.001;
        // The division is between integers, so the mark-up is a whole number from 0 to 10: a draw
        // of 37 gives 9.
        row << code << supplier(rnd) << p << double(pct(rnd) / 4);
        row.run();
    }
    Statement rule(b.handle(), "INSERT INTO dt102 (KodProd, ID_Real, Nac, Date)"
                               " VALUES (?, ?, ?, '2026-01-01 00:00:00')");
    // Outlet 3 gets rules for products 3, 13, 23 and so on. Up to ten outlets have separate
    // products; outlet 11 would start again among those of outlet 1.
    for (int o = 1; o <= n.outlets; ++o)
        for (int code = o; code <= n.products; code += 10) {
            rule << code << o << double(pct(rnd) / 4);
            rule.run();
        }

    // A year of menus: each day gets its share of the rows, its dishes going round the
    // outlets and the menu kinds.
    Statement reg(b.handle(), "INSERT INTO \"Реестр_Калькуляций\" (\"Код_Карты\", \"Дата\", \"Имя_Карты\","
                              " \"Код_Калькуляции\") VALUES (?, ?, ?, ?)");
    Statement menu(b.handle(),
                   "INSERT INTO Menu (ID_Real, Date, NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN,"
                   " Brutto, Netto, Price, Code_Dish, \"Реестр_Код\", \"Код_Карты\", \"Код_Калькуляции\","
                   " \"Дата_Утв\", sOut, \"Кол_порц\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const std::array<QString, 3> kinds = {QStringLiteral("Завтрак"), QStringLiteral("Обед"),
                                          QStringLiteral("Ужин")};
    // With no dishes the upper bound wraps round to a huge value, so both loops that draw from
    // pick test dishes.empty() first.
    std::uniform_int_distribution<size_t> pick(0, dishes.size() - 1);
    std::vector<int> costings(dishes.size(), 0);
    const QDate start(2026, 1, 1);
    const int days = start.daysInYear();
    int rows = 0;
    int regKey = 0;
    int slot = 0; // outlet and menu kind of the next dish
    for (int day = 0; day < days && !dishes.empty(); ++day) {
        const QDate date = start.addDays(day);
        const QString dayText = date.toString(QStringLiteral("dd.MM.yyyy"));
        const QString stamp = date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00");
        // A running total, not a day's share, so rounding never builds up: 100000 rows over 365
        // days give 273 after the first day, 547 after the second and exactly 100000 after the
        // last. The product is taken in 64 bits because it can outgrow an int.
        const int target = int(qint64(n.menuRows) * (day + 1) / days);
        for (; rows < target; ++slot) {
            // The outlet changes with each dish and the kind after a full round of outlets: with
            // 10 outlets, slot 12 is outlet 3 with the second kind, and slot 30 is back at the
            // first. slot carries on from day to day, and n.outlets must not be zero.
            const int outlet = slot % n.outlets + 1;
            const QString& kind = kinds[size_t(slot / n.outlets) % kinds.size()];
            const size_t di = pick(rnd);
            const Dish& dish = dishes[di];
            const int card = int(di) + 1;
            // The card code stays with the dish while its costing number grows by one each time
            // the dish is picked. The increment happens here once; the menu rows below read the
            // same number back.
            reg << card << stamp << dish.name << ++costings[di];
            reg.run();
            // Counts register rows, and the menu rows carry it in their link to the register, so
            // each register insert must raise it by exactly one.
            ++regKey;
            for (const DishLine& line : dish.lines) {
                // The last dish of a day may be cut short; that is what makes the row total exact.
                // Its register row has already been written.
                if (rows == target)
                    break;
                menu << outlet << dayText << kind << dish.collection << dish.name
                     << (dish.yield == QStringLiteral("250") ? 250.0 : 200.0) << 25.0 << line.code
                     << kNames[line.code % kNames.size()] << kNames[line.code % kNames.size()]
                     << line.brutto << line.netto << gram[size_t(line.code)] * line.brutto
                     << dish.number << regKey << card << costings[di] << stamp << dish.yield << 50.0;
                menu.run();
                ++rows;
            }
        }
    }
    // Earlier costings of the same dishes, a year before, up to the register's size.
    const QString before = start.addYears(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00");
    // regKey already counts the menus' costings, so registerRows is a lower bound: when the menus
    // made enough rows, nothing is added. These rows continue each dish's costing numbers and have
    // no menu rows.
    for (; regKey < n.registerRows && !dishes.empty(); ++regKey) {
        const size_t di = pick(rnd);
        reg << int(di) + 1 << before << dishes[di].name << ++costings[di];
        reg.run();
    }
    b.commit();
}

} // namespace

// Rests on the path recorded at compile time, so the source tree must still be there when the
// benchmark runs; elsewhere, pass a schema folder to writeLargeBases.
QString schemaDir()
{
    // bench/gen/ -> data/demo/schema of the same source tree.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
        QStringLiteral("../../data/demo/schema"));
}

LargeBaseFiles writeLargeBases(const QString& folder, const LargeBaseSizes& sizes, unsigned seed,
                               const QString& schema)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    LargeBaseFiles files{dir.absoluteFilePath(QStringLiteral("db101.mdb")),
                         dir.absoluteFilePath(QStringLiteral("db011.MDB")),
                         dir.absoluteFilePath(QStringLiteral("bl_base.mdb"))};
    // The standard fixes the output of mt19937 but not the algorithms of the distributions, so a
    // seed repeats its data with the same standard library, not necessarily with another.
    std::mt19937 rnd(seed);
    writeProducts(files.prod, schema, sizes, rnd);
    const std::vector<Dish> dishes = writeRecipes(files.bl, schema, sizes, rnd);
    writeCosting(files.calc, schema, sizes, dishes, rnd);
    return files;
}

void connectLargeBases(const QString& folder)
{
    Read_Start_Settings(); // the defaults: the settings file is new
    Init_Constants();
    // Set after the two calls above, so these values replace whatever paths those leave. The bases
    // are looked for in DB under folder, while writeLargeBases puts its files directly into the
    // folder it is given, so that one has to be the DB subfolder.
    Path_Bases = folder;
    Path_DB = QStringLiteral("DB");
    Connect_Init();
    // The order matters: each base must come back with its expected number, and || stops at the
    // first that does not.
    if (ConnectSet(QStringLiteral("db101.mdb"), Tb_Real, true) != 1 ||
        ConnectSet(QStringLiteral("db011.MDB"), Tb_Prod, true) != 2 ||
        ConnectSet(QStringLiteral("bl_base.mdb"), Tb_BlBases, true) != 3)
        ym::raise(3001, QStringLiteral("the large bases did not connect"));
}

std::unique_ptr<ym::ui::ScriptedDialogs> benchFolder(const QTemporaryDir& dir)
{
    // Checked first, because an invalid folder gives an empty path for the settings file. The
    // folder must outlive the use of the settings, whose file lies in it.
    if (!dir.isValid())
        ym::raise(75, QStringLiteral("no temporary folder"));
    ym::settings::setStoreFile(dir.filePath(QStringLiteral("settings.conf")));
    return std::make_unique<ym::ui::ScriptedDialogs>();
}

} // namespace ym::bench
