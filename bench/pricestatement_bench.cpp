// The price statement of a generated base of 200,000 products (each with a price row) and 10
// outlets (a rule for a tenth of the products each), bases on disk, against the same work done
// bare in the same run: the three queries through SQLite's C interface and the same cells
// (values, texts, formulas, column formats) written by libxlsxwriter. The peak memory of each is
// measured in a child process of its own, three times each in turn. Goals: at most 1.3 times the
// bare time and 1.3 times its memory.
//   pricestatement_bench [--products=N] [benchmark options]
#include "core/dbconn.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/startup.h"
#include "gen/largebases.h"
#include "gen/medians.h"
#include "gen/peak.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/excel/excel.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "products/pricestatement.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Prepares large bases in a temporary folder, then compares the program's price statement with a
// hand-written equivalent in time and in peak memory. setup fills this shared state through
// g_world and points the program's global paths, connections and output folder at it, so it must
// succeed before anything else runs. BM_Statement calls the program and checks and clears its
// output outside the timing, while bare reads the same files through Raw and writes the sheet
// itself. main measures memory before it runs the benchmarks, and deletes the state at the end.
struct World {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/ym_bench_XXXXXX")};
    ym::bench::LargeBaseFiles files;
    std::unique_ptr<ym::ui::ScriptedDialogs> dialogs;
    QString out; // where the statement is written
};
// Null until setup runs. It is a pointer so that main can destroy it, and with it the temporary
// folder, while the QApplication still exists.
World* g_world = nullptr;
// Read by setup when it writes the bases, so the command line must be parsed before that.
int g_products = 200000;

void setup()
{
    auto* w = g_world = new World;
    if (!w->dir.isValid())
        ym::raise(75, QStringLiteral("no temporary folder"));
    // Must come before Read_Start_Settings, which would otherwise read the settings of whoever
    // runs the benchmark.
    ym::settings::setStoreFile(w->dir.filePath(QStringLiteral("settings.conf")));
    w->dialogs = std::make_unique<ym::ui::ScriptedDialogs>();
    ym::bench::LargeBaseSizes sizes;
    sizes.products = g_products;
    // The queries in bare touch neither dishes nor menus, so a handful of each is enough.
    sizes.dishes = 10;
    sizes.menuRows = 10;
    w->files = ym::bench::writeLargeBases(w->dir.filePath(QStringLiteral("DB")), sizes);

    Read_Start_Settings(); // the defaults: the settings file is new
    Init_Constants();
    Path_Bases = w->dir.path();
    Path_DB = QStringLiteral("DB");
    Connect_Init();
    // The order matters: the costing base has to become connection 1 and the product base
    // connection 2. Any other numbers stop the run here, not in the middle of a measurement.
    if (ConnectSet(QStringLiteral("db101.mdb"), Tb_Real, true) != 1 ||
        ConnectSet(QStringLiteral("db011.MDB"), Tb_Prod, true) != 2)
        ym::raise(3001, QStringLiteral("the large bases did not connect"));
    Ref_Prod = QStringLiteral("[") + Base_File_Path(QStringLiteral("db011.MDB")) + QStringLiteral("].") +
               ym::db::quoteIdentifier(Tb_Prod);
    w->out = w->dir.filePath(QStringLiteral("out"));
    ym::excel::setOutputFolder(w->out);
    // Takes the place of opening the finished file, so no spreadsheet program starts during the
    // timing.
    ym::shell::setOpener([](const QString&) { return true; });
}

// ---- ours --------------------------------------------------------------------------------

void BM_Statement(benchmark::State& state)
{
    for (auto _ : state) {
        Show_All_Prod_White_Price();
        // The checks and the clearing up are not part of the statement's work and stay out of its
        // time.
        state.PauseTiming();
        // A message box means the statement reported something instead of just finishing, so its
        // time would not count. The text of the last box becomes the error.
        if (g_world->dialogs->boxes().size() > 0) {
            state.SkipWithError(qPrintable(g_world->dialogs->last().text));
            break;
        }
        if (QDir(g_world->out).entryList(QDir::Files).size() != 1) {
            state.SkipWithError("no statement was written");
            break;
        }
        // The next iteration again expects exactly one file, so the old one must go. The folder
        // goes with it and has to be made anew by the program.
        QDir(g_world->out).removeRecursively();
        Excel_App.reset();
        state.ResumeTiming();
    }
}

// ---- bare ---------------------------------------------------------------------------------

class Raw {
public:
    explicit Raw(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ym::raise(3001, path);
        // Gives the bare connection the program's own SQL functions too, before any statement is
        // prepared on it.
        ym::db::registerFunctions(m_db);
    }
    ~Raw() { sqlite3_close(m_db); }
    sqlite3_stmt* prepare(const char* sql) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            ym::raise(5, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return s;
    }
    void exec(const std::string& sql) const
    {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            ym::raise(5, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

private:
    sqlite3* m_db = nullptr;
};

const char* text(sqlite3_stmt* s, int i)
{
    // SQLite returns a null pointer for NULL, and an empty text stands in for it. The pointer
    // belongs to the statement and is valid only until the next step or finalize.
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// A cell as the database gave it: a number, a text, or nothing.
void cell(lxw_worksheet* ws, int row, int col, sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), sqlite3_column_double(s, i), nullptr);
        break;
    case SQLITE_TEXT:
        worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(col - 1), text(s, i), nullptr);
        break;
    default:
        break;
    }
}

std::string letter(int col)
{
    return std::string(1, char('A' + col - 1));
}

// Works in three passes that depend on each other: the products give rowsOf, the outlets give
// columnOf, and the rules use both maps to find their cells.
void bare(const std::string& path)
{
    Raw db(g_world->files.calc);
    db.exec("ATTACH DATABASE '" + g_world->files.prod.toStdString() + "' AS p");
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* f3 = workbook_add_format(wb);
    format_set_num_format(f3, "0.000");
    const char* heads[] = {"Код продукта", "Наименование", "Цена", nullptr, nullptr, "Ед.изм.", "Наценка, %",
                           "Цена с наценкой"};
    // Index 8 is sheet row 9, just above the first product in row 10. The two null entries leave
    // D9 and E9 blank, over the columns that hold fixed words in each product row.
    for (int c = 0; c < 8; ++c)
        if (heads[c])
            worksheet_write_string(ws, 8, lxw_col_t(c), heads[c], nullptr);
    worksheet_set_column(ws, 1, 1, 30, nullptr);
    for (int c : {2, 6, 7})
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), LXW_DEF_COL_WIDTH, f3);

    // The letter p has two meanings here: in p.dt010 it is the attached product base, elsewhere
    // the alias of dt102.
    sqlite3_stmt* s = db.prepare("SELECT p.KodProd, pr.\"Имя2\", p.Price, p.Nac, e.Pref FROM dt102 AS p "
                                 "INNER JOIN p.dt010 AS pr ON p.KodProd = pr.\"Код\" INNER JOIN dt105 AS e "
                                 "ON p.EdI = e.ID WHERE p.ID_Sel > 0 ORDER BY p.rowid");
    // A product can have several price rows and so several sheet rows, hence a list for each code.
    std::unordered_map<int, std::vector<int>> rowsOf;
    int row = 10;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string r = std::to_string(row);
        cell(ws, row, 1, s, 0);
        cell(ws, row, 2, s, 1);
        cell(ws, row, 3, s, 2);
        worksheet_write_string(ws, lxw_row_t(row - 1), 3, "руб.", nullptr);
        worksheet_write_string(ws, lxw_row_t(row - 1), 4, "за", nullptr);
        // The fields are not in column order: the markup, field 3, goes to G and the unit, field
        // 4, to F.
        cell(ws, row, 7, s, 3);
        cell(ws, row, 6, s, 4);
        // The markup is a percentage: with 50 in C10 and 20 in G10, H10 shows 50 * (100 + 20) /
        // 100 = 60.
        worksheet_write_formula(ws, lxw_row_t(row - 1), 7, ("=C" + r + "*(100+G" + r + ")/100").c_str(), f3);
        rowsOf[sqlite3_column_int(s, 0)].push_back(row);
        ++row;
    }
    sqlite3_finalize(s);

    std::unordered_map<int, int> columnOf;
    s = db.prepare("SELECT ID, l1 FROM dt103 ORDER BY ID");
    for (int k = 0; sqlite3_step(s) == SQLITE_ROW; ++k) {
        // Each outlet takes two columns after the eight fixed ones: the first gets 9 and 10, the
        // second 11 and 12. The map keeps the left one, counted from 1.
        const int col = 9 + 2 * k;
        columnOf[sqlite3_column_int(s, 0)] = col;
        worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col), LXW_DEF_COL_WIDTH, f3);
        worksheet_write_string(ws, 8, lxw_col_t(col - 1), text(s, 1), nullptr);
    }
    sqlite3_finalize(s);

    s = db.prepare("SELECT p.KodProd, p.Nac, p.ID_Real FROM dt102 AS p INNER JOIN dt103 AS r ON p.ID_Real = r.ID "
                   "ORDER BY p.rowid");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto rows = rowsOf.find(sqlite3_column_int(s, 0));
        const auto col = columnOf.find(sqlite3_column_int(s, 2));
        // A rule for a product that got no row in the first pass has nowhere to go and is passed
        // over.
        if (rows == rowsOf.end() || col == columnOf.end())
            continue;
        // The rule's percentage goes to the outlet's left column and the price to the right one.
        // The same number serves for both, because cell counts columns from 1 and libxlsxwriter
        // from 0.
        for (int r : rows->second) {
            const std::string n = std::to_string(r);
            cell(ws, r, col->second, s, 1);
            worksheet_write_formula(ws, lxw_row_t(r - 1), lxw_col_t(col->second),
                                    ("=H" + n + "*(100+" + letter(col->second) + n + ")/100").c_str(), f3);
        }
    }
    sqlite3_finalize(s);
    // Writes the file and frees the workbook with its sheets and formats, so neither may be used
    // afterwards.
    workbook_close(wb);
}

void BM_Bare(benchmark::State& state)
{
    const std::string path = (g_world->dir.filePath(QStringLiteral("bare.xlsx"))).toStdString();
    for (auto _ : state)
        bare(path);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is constructed, which picks its platform then. A value
    // from the caller's environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--products=", 11) == 0)
            g_products = std::atoi(argv[i] + 11);
    ym::bench::initializeRepeated(argc, argv);
    if (!ym::bench::setUp("pricestatement_bench", setup))
        return 1;
    std::printf("bases in %s: %d products with a price row each, 10 outlets with rules for a tenth of them\n",
                qPrintable(g_world->dir.path()), g_products);
    // Memory first, from a fresh heap.
    std::vector<double> memory;
    long ours = -1, theirs = -1;
    const std::string bareMem = g_world->dir.filePath(QStringLiteral("bare-mem.xlsx")).toStdString();
    for (int i = 0; i < 3; ++i) {
        ours = ym::bench::peakKb([] { Show_All_Prod_White_Price(); });
        theirs = ym::bench::peakKb([&] { bare(bareMem); });
        // A round in which either measurement failed gives no ratio, so the list may hold fewer
        // than three.
        if (ours > 0 && theirs > 0)
            memory.push_back(double(ours) / double(theirs));
        // The child process leaves its statement on disk, so the folder is emptied before the next
        // round and before BM_Statement counts files.
        QDir(g_world->out).removeRecursively();
    }
    std::sort(memory.begin(), memory.end());
    benchmark::RegisterBenchmark("BM_Statement", BM_Statement)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Bare", BM_Bare)->Unit(benchmark::kMillisecond);
    ym::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmedians: the statement against bare SQLite + libxlsxwriter\n");
    reporter.ratio("BM_Statement", "BM_Bare", 1.3);
    std::printf("peak memory (last of three): statement %ld KiB, bare %ld KiB\n", ours, theirs);
    // The list is sorted, so the middle entry is the median: index 1 of three. With two rounds
    // left, index 1 is the larger ratio.
    if (!memory.empty())
        std::printf("memory ratio min/median/max %.2f/%.2f/%.2f (at most 1.3: %s)\n", memory.front(),
                    memory[memory.size() / 2], memory.back(), memory[memory.size() / 2] <= 1.3 ? "met" : "NOT MET");
    benchmark::Shutdown();
    delete g_world;
    return 0;
}
