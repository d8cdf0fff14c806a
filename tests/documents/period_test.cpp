// The menu for a period: the stored dates of an outlet, the runs of the rows chosen, and one
// document of the runs one below the other.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "core/globals.h"
#include "documents/menudoc.h"
#include "documents/period.h"

#include <QFile>

using namespace doctest;

namespace {

class Period : public StoredMenusTest {
protected:
    static QStringList shownRows(const QList<Period_Row>& rows)
    {
        QStringList out;
        for (const Period_Row& r : rows)
            out << r.date + ' ' + r.menu + ' ' + r.sortKey;
        return out;
    }
};

} // namespace

// The dates of one outlet (bound by its ID), latest first by the date, not by its text; the
// earliest first when asked.
TEST_F(Period, StoredDatesOfAnOutlet)
{
    store(1, "05.12.2013", "Обед");
    store(1, "28.11.2026", "Ужин");
    store(1, "02.01.2027", "Обед");
    store(1, "05.12.2013", "Ужин");
    store(2, "06.12.2013", "Обед");
    store(7, "07.12.2013", "Обед"); // an outlet that was deleted
    const QStringList latest = {"02.01.2027 Обед 20270102", "28.11.2026 Ужин 20261128", "05.12.2013 Обед 20131205",
                                "05.12.2013 Ужин 20131205"};
    EXPECT_EQ(shownRows(Period_Rows(1)), latest);
    option("bSorDateMenu", "1");
    EXPECT_EQ(shownRows(Period_Rows(1)),
              QStringList({"05.12.2013 Обед 20131205", "05.12.2013 Ужин 20131205", "28.11.2026 Ужин 20261128",
                           "02.01.2027 Обед 20270102"}));
    EXPECT_TRUE(Period_Rows(3).isEmpty());
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// Names of one date that differ in letter case alone are one row; names are in the program's
// order (Ё after Е, small and capital letters alike), not in the order of their bytes.
TEST_F(Period, NamesAsTheProgramComparesThem)
{
    for (const char* name : {"ужин", "Ёлка", "Ужин", "елка", "Завтрак"})
        store(1, "05.12.2013", name);
    QStringList names;
    for (const Period_Row& r : Period_Rows(1))
        names << r.menu.toLower();
    EXPECT_EQ(names, QStringList({"елка", "ёлка", "завтрак", "ужин"}));
}

// A year of dates, each with two menus: listed latest first, and formed as one run per date.
TEST_F(Period, AYearOfDates)
{
    QStringList sql;
    const QDate first(2026, 1, 1);
    for (int d = 0; d < 365; ++d)
        for (const char* menu : {"Обед", "Ужин"})
            sql << QStringLiteral("INSERT INTO Menu (ID_Real, Date, NameMenu) VALUES (1, '%1', '%2');")
                       .arg(first.addDays(d).toString("dd.MM.yyyy"), QString::fromUtf8(menu));
    calc(sql.join('\n'));
    const QList<Period_Row> rows = Period_Rows(1);
    ASSERT_EQ(rows.size(), 730);
    EXPECT_EQ(rows.first().date, "31.12.2026");
    EXPECT_EQ(rows.last().date, "01.01.2026");
    EXPECT_EQ(Period_Runs(rows, QList<bool>(730, true)).size(), 365);
}

// Runs are neighbouring chosen rows of one date text.
TEST_F(Period, Runs)
{
    const QList<Period_Row> rows = {{"05.12.2013", "Обед", ""}, {"05.12.2013", "Ужин", ""}, {"04.12.2013", "Обед", ""},
                                    {"04.12.2013", "Ужин", ""}, {"04.12.2013", "Полдник", ""}};
    const struct {
        QList<bool> selected;
        QStringList runs;
    } cases[] = {
        {{true, true, true, false, false}, {"05.12.2013:Обед,Ужин", "04.12.2013:Обед"}},
        {{false, false, true, true, true}, {"04.12.2013:Обед,Ужин,Полдник"}},
        {{false, false, true, false, true}, {"04.12.2013:Обед", "04.12.2013:Полдник"}},
        {{false, false, false, false, false}, {}},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const Period_Run& r : Period_Runs(rows, c.selected))
            got << r.date + ':' + r.menus.join(',');
        EXPECT_EQ(got, c.runs);
    }
}

// Three stored dates in two runs: one sheet with the first run's date row, titles and dishes,
// then the second run's; the menu window holds the last run afterwards.
TEST_F(Period, ThreeDatesOnOneSheet)
{
    FakeMenuWindow target;
    target.load = [&](const QStringList& names) {
        comp = Composition();
        menus(names);
        for (int m = 1; m <= names.size(); ++m)
            add(m, names[m - 1] == "Ужин" ? "Чай" : "Суп харчо", "bl_first");
        target.comp = comp;
    };
    const QList<Period_Run> runs = {{"05.12.2013", {"Обед", "Ужин"}}, {"04.12.2013", {"Обед"}}};
    EXPECT_EQ(Period_Form(runs, 1, target), 2);
    EXPECT_EQ(target.loads, QStringList({"05.12.2013 1 Обед,Ужин", "04.12.2013 1 Обед"}));
    ASSERT_EQ(opened.size(), 1);
    const Book b = readBook(opened[0]);
    expectCells(b, {{"A5", "04.12.2013"},
                    {"B7", ""},
                    {"B10", "05.12.2013"},
                    {"B11", "Обед"},
                    {"B12", "Первые блюда"},
                    {"B13", "Суп харчо"},
                    {"B14", "Ужин"},
                    {"B16", "Чай"},
                    {"B17", "04.12.2013"},
                    {"B18", "Обед"},
                    {"B20", "Суп харчо"},
                    {"B21", ""}});
    EXPECT_EQ(b.merges.value(b.sheets[0]), QStringList({"B10:H10", "B17:H17", "B9:H9"}));
    EXPECT_EQ(target.comp.Menu_List(1, 1), "Обед");
}

// A first run without dishes does not keep the next from starting the document; runs without any
// dish say so and show nothing.
TEST_F(Period, RunsWithoutDishes)
{
    FakeMenuWindow target;
    target.load = [&](const QStringList& names) {
        comp = Composition();
        menus(names);
        if (names.contains("Ужин"))
            add(1, "Чай", "bl_first");
        target.comp = comp;
    };
    EXPECT_EQ(Period_Form({{"05.12.2013", {"Обед"}}, {"04.12.2013", {"Ужин"}}}, 1, target), 1);
    ASSERT_EQ(opened.size(), 1);
    expectCells(readBook(opened[0]), {{"B10", "04.12.2013"}, {"B11", "Ужин"}, {"B13", "Чай"}});

    opened.clear();
    EXPECT_EQ(Period_Form({{"05.12.2013", {"Обед"}}}, 1, target), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dlg->last().text, "В выбранных меню нет блюд: документ не составлен");
}

// A damaged template is said once for the whole forming, which stops there: no box per run, and
// no word of menus without dishes.
TEST_F(Period, ADamagedTemplateIsSaidOnce)
{
    FakeMenuWindow target;
    target.load = [&](const QStringList& names) {
        comp = Composition();
        menus(names);
        add(1, "Суп харчо", "bl_first");
        target.comp = comp;
    };
    QFile bad(templates() + "/menucalc.xltx");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("PK broken");
    bad.close();
    const QList<Period_Run> runs = {{"05.12.2013", {"Обед"}}, {"04.12.2013", {"Обед"}}, {"03.12.2013", {"Обед"}}};
    EXPECT_EQ(Period_Form(runs, 1, target), 0);
    ASSERT_EQ(texts().size(), 1) << texts().join('|').toStdString();
    EXPECT_TRUE(texts()[0].startsWith("Не удалось открыть шаблон меню: " + templates() + "/menucalc.xltx\r"));
    EXPECT_EQ(target.loads.size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    // The next forming says it again.
    EXPECT_EQ(Period_Form(runs, 1, target), 0);
    EXPECT_EQ(texts().size(), 2);
}
