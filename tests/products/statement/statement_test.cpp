// The price statement, read back from the written file with an independent reader (openpyxl).
#include "core/dbconn.h"
#include "core/dopbases.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/registry.h"
#include "platform/db/database.h"
#include "platform/excel/excel.h"
#include "platform/shell/shell.h"
#include "products/pricestatement.h"
#include "support/layout.h"
#include "support/prices_bases.h"

#include <QDir>
#include <QProcess>
#include <algorithm>

// Failures print texts as texts, a list one line each.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    for (const QString& s : l)
        *os << "\n  " << s.toStdString();
}

namespace {

// Every row of the first sheet from row 9 on, as "A|B|...": formulas as written, then the value the
// formula carries in brackets; a cell without a value is empty. Then the format of each column's first
// data cell and the width of column B.
const char* const kReadSheet = R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
vs = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]
def text(v):
    if v is None: return ""
    if isinstance(v, float) and v == int(v): return str(int(v))
    return str(v)
for r in range(1, ws.max_row + 1):
    cells = []
    for c in range(1, ws.max_column + 1):
        v = ws.cell(r, c).value
        t = text(v)
        if isinstance(v, str) and v.startswith("="):
            val = vs.cell(r, c).value
            t += "(" + (("%.4f" % val).rstrip("0").rstrip(".") if isinstance(val, (int, float)) else text(val)) + ")"
        cells.append(t)
    if r < 9:
        if any(cells): print("row", r, "not empty")
        continue
    print("|".join(cells).rstrip("|"))
def first(c):
    return next((ws.cell(r, c) for r in range(10, ws.max_row + 1) if ws.cell(r, c).value is not None), ws.cell(10, c))
print("formats", " ".join(first(c).number_format for c in range(1, 13)))
print("width B", ws.column_dimensions["B"].width)
)py";

class Statement : public ym::test::PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        ym::excel::setOutputFolder(tmp.filePath("out"));
        ym::shell::setOpener([this](const QString& p) {
            opened << p;
            return true;
        });
        ym::ui::setFeedback(&feedback);
        Conn_Prod = 2;
        File_Prod = "db011.mdb";
        Ref_Prod = "[" + prodPath + "]." + ym::db::quoteIdentifier(Tb_Prod);
    }
    void TearDown() override
    {
        ym::ui::setFeedback(nullptr);
        ym::shell::setOpener({});
        ym::excel::setOutputFolder({});
        Excel_App.reset();
        PricesBases::TearDown();
    }
    void fill()
    {
        prod("INSERT INTO dt010 (Код, Имя, Имя2) VALUES (1, 'Картофель', 'Картофель молодой'), "
             "(2, 'Морковь', 'Морковь столовая'), (3, 'Молоко', 'Молоко 3,2 %'), (4, 'Соль', NULL), "
             "(5, 'Перец', 'Перец чёрный молотый'), (6, 'Укроп', 'Укроп свежий');");
        calc("INSERT INTO dt105 VALUES (1, 'кг', 0.001), (2, 'л', 0.001);"
             "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', '10'), (2, 'Буфет', '5');"
             // Price rows: milk from two suppliers; a price 0 and an empty one; a row of a product
             // the product base lacks and one of a unit the units table lacks.
             "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (1, 1, 40, 5, 1), (3, 2, 80, NULL, 2), "
             "(3, 3, 85, 0, 2), (5, 1, 0, 0, 1), (2, 1, 30.5, 10, 1), (99, 1, 10, 0, 1), (6, 1, NULL, NULL, 1), "
             "(2, 2, 31, 0, 9), (4, 1, 12, 0, 1);"
             // Outlet rules: the second outlet's for potatoes, the first's for milk; one of an outlet
             // that is gone and one of a product without a price row.
             "INSERT INTO dt102 (KodProd, ID_Real, Nac) VALUES (1, 2, 3), (3, 1, 7.5), (2, 5, 4), (42, 1, 2);");
    }
    // The lines of the written statement.
    QStringList written()
    {
        if (opened.size() != 1) {
            ADD_FAILURE() << "opened " << opened.size() << " files";
            return {};
        }
        QProcess py;
        py.start("/usr/bin/python3", {"-c", kReadSheet, opened.first()});
        if (!py.waitForFinished(60000) || py.exitCode() != 0) {
            ADD_FAILURE() << "python3: " << py.readAllStandardError().toStdString();
            return {};
        }
        return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    struct Recorder : ym::ui::Feedback {
        void status(const QString& text) override
        {
            shown << text;
            if (during)
                during();
        }
        void busy(bool on) override { pointer << on; }
        QStringList shown;
        QList<bool> pointer;
        std::function<void()> during;
    } feedback;
    QStringList opened;
};

const QString kHeads = "Код продукта|Наименование|Цена|||Ед.изм.|Наценка, %|Цена с наценкой|Столовая||Буфет";
const QString kFormats = "formats General General 0.000 General General General 0.000 0.000 0.000 0.000 0.000 0.000";

TEST_F(Statement, EveryPriceRowWithItsOutletsPricesAndFormulas)
{
    fill();
    Show_All_Prod_White_Price();
    EXPECT_EQ(written(), (QStringList{
                             kHeads,
                             "1|Картофель молодой|40|руб.|за|кг|5|=C10*(100+G10)/100(42)|||3|=H10*(100+K10)/100(43.26)",
                             "3|Молоко 3,2 %|80|руб.|за|л||=C11*(100+G11)/100(80)|7.5|=H11*(100+I11)/100(86)",
                             "3|Молоко 3,2 %|85|руб.|за|л|0|=C12*(100+G12)/100(85)|7.5|=H12*(100+I12)/100(91.375)",
                             "5|Перец чёрный молотый|0|руб.|за|кг|0|=C13*(100+G13)/100(0)",
                             "2|Морковь столовая|30.5|руб.|за|кг|10|=C14*(100+G14)/100(33.55)",
                             "6|Укроп свежий||руб.|за|кг||=C15*(100+G15)/100(0)",
                             "4||12|руб.|за|кг|0|=C16*(100+G16)/100(12)",
                             kFormats,
                             "width B 30.0",
                         }));
    // The product without a full name raises nothing; its row is written with the empty name.
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(feedback.shown.first(), "Формирование сводной ведомости цен на продукты...");
    EXPECT_TRUE(feedback.shown.contains("Формирование ведомости дополнительных наценок..."));
    EXPECT_EQ(feedback.shown.last(), "Формирование ведомости окончено");
    EXPECT_EQ(feedback.pointer, (QList<bool>{true, false}));
}

// A product without a full name is named on the status line by its code and short name.
TEST_F(Statement, ProductWithoutFullNameNamedByCodeAndShortName)
{
    prod("INSERT INTO dt010 (Код, Имя, Имя2) VALUES (4, 'Соль', NULL);");
    calc("INSERT INTO dt105 VALUES (1, 'кг', 0.001); INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (4, 1, 12, 0, 1);");
    Show_All_Prod_White_Price();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(feedback.shown.value(1), "4 Соль") << feedback.shown.join('|').toStdString();
    EXPECT_EQ(written().value(1), "4||12|руб.|за|кг|0|=C10*(100+G10)/100(12)");
}

TEST_F(Statement, HiddenNullPricesLeaveNoRow)
{
    fill();
    struct Case {
        const char* setting;
        bool hidden;
        int boxes; // a setting that is no number
    } cases[] = {{"1", true, 0}, {"0", false, 0}, {"да", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        opened.clear();
        dlg->clear();
        option("bHideNullProds", c.setting);
        Show_All_Prod_White_Price();
        const QStringList lines = written();
        const auto named = [&](const char* name) {
            return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(name); });
        };
        EXPECT_EQ(named("Перец"), !c.hidden);
        EXPECT_EQ(named("Укроп"), !c.hidden);
        EXPECT_EQ(lines.value(1).left(2), "1|");
        if (c.hidden) { // the next listed row takes the place of a hidden one
            EXPECT_EQ(lines.value(4), "2|Морковь столовая|30.5|руб.|за|кг|10|=C13*(100+G13)/100(33.55)");
        }
        EXPECT_EQ(dlg->boxes().size(), c.boxes);
    }
}

TEST_F(Statement, WithoutPriceRowsNothingIsShown)
{
    calc("INSERT INTO dt103 (ID, l1) VALUES (1, 'Столовая');");
    Show_All_Prod_White_Price();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Не удалось составить таблицу!");
    EXPECT_EQ(dlg->last().title, "Сметрия");
    EXPECT_EQ(feedback.shown.last(), "Формирование ведомости окончено");
}

TEST_F(Statement, WithoutOutletsTheSheetEndsAtTheOwnMarkup)
{
    fill();
    calc("DELETE FROM dt103;");
    Show_All_Prod_White_Price();
    const QStringList lines = written();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Код продукта|Наименование|Цена|||Ед.изм.|Наценка, %|Цена с наценкой");
    EXPECT_EQ(lines[1], "1|Картофель молодой|40|руб.|за|кг|5|=C10*(100+G10)/100(42)");
}

// The names come from the product base in use, and no base is switched while the statement runs.
TEST_F(Statement, FollowsTheProductBaseAndKeepsItWhileItRuns)
{
    fill();
    Path_DopBP = "dop_bp";
    QDir(baseDir()).mkpath("dop_bp");
    base("dop_bp/opt.mdb", "CREATE TABLE dt010 (Код INTEGER, Имя TEXT, Имя2 TEXT);"
                           "INSERT INTO dt010 VALUES (1, 'Картофель', 'Картофель мытый, опт');");
    ASSERT_TRUE(Dop_Switch(Dop_Kind::Prod, "opt.mdb"));

    int refused = 0;
    feedback.during = [&] {
        if (Bases_Busy::active())
            refused += ym::test::errorOf([] { Dop_Switch(Dop_Kind::Prod, QString()); }) == ym::errInvalidCall;
    };
    Show_All_Prod_White_Price();
    EXPECT_GT(refused, 0);
    EXPECT_EQ(File_Prod, "dop_bp/opt.mdb");
    const QStringList lines = written();
    ASSERT_EQ(lines.size(), 4); // the only product of that base, its outlet rule included
    EXPECT_EQ(lines[1], "1|Картофель мытый, опт|40|руб.|за|кг|5|=C10*(100+G10)/100(42)|||3|=H10*(100+K10)/100(43.26)");

    feedback.during = nullptr;
    EXPECT_TRUE(Dop_Switch(Dop_Kind::Prod, QString()));
}

class DemoStatement : public Statement {
protected:
    void makeBases() override { copyDemoBases(); }
};

TEST_F(DemoStatement, EveryRowAndRuleOfTheDemoBases)
{
    auto db = ym::db::Database::open(calcPath);
    db->execute("ATTACH DATABASE ? AS p", {prodPath});
    // What the statement lists: code, full name and price of each supplier's row that has its
    // product and unit; the rules of the outlets.
    QStringList expected;
    for (const auto& [code, name, price] : [&] {
             std::vector<std::tuple<QString, QString, QString>> rows;
             const auto rs = ym::db::Recordset::open(
                 db, "SELECT d.KodProd, pr.Имя2, d.Price FROM dt102 d JOIN p.dt010 pr ON pr.Код = d.KodProd "
                     "JOIN dt105 e ON e.ID = d.EdI WHERE d.ID_Sel > 0");
             for (int i = 0; i < rs->recordCount(); ++i) {
                 rs->setAbsolutePosition(i);
                 rows.emplace_back(rs->value(0).toString(), rs->value(1).toString(),
                                   QString::number(rs->value(2).toDouble()));
             }
             return rows;
         }())
        expected << code + "|" + name + "|" + price;
    ASSERT_GE(expected.size(), 40);
    const int zero = int(std::count_if(expected.begin(), expected.end(), [](const QString& l) { return l.endsWith("|0"); }));
    EXPECT_GE(zero, 1);
    const int rules = db->scalar("SELECT count(*) FROM dt102 d JOIN dt103 r ON r.ID = d.ID_Real "
                                 "JOIN dt102 s ON s.KodProd = d.KodProd AND s.ID_Sel > 0").toInt();

    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        opened.clear();
        option("bHideNullProds", hide ? "1" : "0");
        Show_All_Prod_White_Price();
        const QStringList lines = written();
        ASSERT_GT(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith("Код продукта|") &&
                    lines[0].endsWith("|Цена с наценкой|Столовая № 1||Кафе «Встреча»||Буфет (корпус Б)"))
            << lines[0].toStdString();
        QStringList got;
        int ruled = 0;
        for (int i = 1; i < lines.size() - 2; ++i) {
            const QStringList cells = lines[i].split('|');
            ASSERT_GE(cells.size(), 8) << lines[i].toStdString();
            got << cells[0] + "|" + cells[1] + "|" + cells[2];
            const QString r = QString::number(9 + i);
            EXPECT_TRUE(cells[7].startsWith("=C" + r + "*(100+G" + r + ")/100(")) << lines[i].toStdString();
            // A rule writes its outlet's formula, its mark-up too unless the rule has none.
            for (int c = 8; c + 1 < cells.size(); c += 2)
                if (!cells[c + 1].isEmpty()) {
                    ++ruled;
                    EXPECT_TRUE(cells[c + 1].startsWith(QString("=H%1*(100+%2%1)/100(").arg(r, QChar('A' + c))))
                        << lines[i].toStdString();
                }
        }
        QStringList want = expected;
        if (hide)
            want.erase(std::remove_if(want.begin(), want.end(), [](const QString& l) { return l.endsWith("|0"); }),
                       want.end());
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(ruled, rules);
    }
}

} // namespace

// The page and its columns as they print, one line each: "page orientation paper fit wide tall
// titles", then "head COLUMN|TEXT|WIDTH|WRAP|BOLD|SIZE|HEIGHT" for every heading of row 9, then
// "name ROW|TEXT|WIDTH|WRAP|SIZE|HEIGHT" for every name of column B (a height of 0 is the sheet's).
const char* const kReadPage = R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
ps, pr = ws.page_setup, ws.sheet_properties.pageSetUpPr
print("page", ps.orientation, ps.paperSize, bool(pr is not None and pr.fitToPage), ps.fitToWidth, ps.fitToHeight,
      ws.print_title_rows)
widths = {}
for d in ws.column_dimensions.values():
    for i in range((d.min or 1), (d.max or d.min or 1) + 1):
        widths[i] = d.width
def line(kind, key, c, r):
    return "|".join(str(x) for x in (kind + " " + str(key), c.value, widths.get(c.column, 8.43), bool(c.alignment.wrap_text),
                                     bool(c.font.b), c.font.sz, ws.row_dimensions[r].height or 0))
for c in ws[9]:
    if c.value is not None: print(line("head", c.column_letter, c, 9))
for r in range(10, ws.max_row + 1):
    c = ws.cell(r, 2)
    if c.value is not None: print(line("name", r, c, r))
)py";

// On A4 landscape, fitted to its width, the heading row on every page; every heading shows its
// words within its column and row; the names wrap, each row tall enough for its lines.
TEST_F(DemoStatement, PrintsLandscapeWithHeadingsAndNamesWhole)
{
    Show_All_Prod_White_Price();
    ASSERT_EQ(opened.size(), 1);
    QProcess py;
    py.start("/usr/bin/python3", {"-c", kReadPage, opened.first()});
    ASSERT_TRUE(py.waitForFinished(60000) && py.exitCode() == 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "page landscape 9 True 1 0 $9:$9");
    int heads = 0, wrapped = 0;
    for (const QString& l : lines.mid(1)) {
        SCOPED_TRACE(l.toStdString());
        const QStringList f = l.split('|');
        ASSERT_EQ(f.size(), 7);
        const bool head = f[0].startsWith("head");
        const double size = f[5].toDouble(), height = f[6].toDouble() > 0 ? f[6].toDouble() : 15;
        const int need = layout::Lines(f[1], f[2].toDouble(), f[3] == "True", size, f[4] == "True");
        EXPECT_GT(need, 0) << "cut";
        EXPECT_LE(layout::Lines_Height(need, size), height);
        heads += head;
        wrapped += !head && need > 1;
        if (!head) {
            EXPECT_EQ(f[3], "True");
        }
    }
    EXPECT_EQ(heads, 9); // A, B, C, F, G, H and the three outlets
    EXPECT_GT(wrapped, 0); // the demo's longest names take two lines
}
