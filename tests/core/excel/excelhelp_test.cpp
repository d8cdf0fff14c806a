/*
 * These tests cover the Excel helpers: starting the application, drawing borders, finding and
 * opening templates, looking up names and choosing folders. The helpers share the global Excel_App
 * and the path globals, so the fixture sets these before each test and intercepts dialogs and file
 * opening. Most tests work in a temporary folder, and those needing real workbooks switch to the
 * templates made by the build. Name and range lookups go to the active workbook, so the order of
 * opening matters.
 */
#include "core/excelhelp.h"
#include "core/globals.h"
#include "platform/shell/shell.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ym::excel;

namespace {


// Gives each test an empty base folder, no running application and recorded dialogs. Files handed
// to the desktop are only noted in opened, and reported as opened successfully.
class ExcelHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Path_Bases = tmp.path();
        Path_Shablon = QStringLiteral("Шаблоны");
        setOutputFolder(tmp.path() + "/out");
        ym::shell::setOpener([this](const QString& p) {
            opened << p;
            return true;
        });
        Excel_App.reset();
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        ym::shell::setOpener({});
        setOutputFolder({});
        Excel_App.reset();
    }
    // The shipped templates, packed by the build into the data folder.
    void useShippedTemplates()
    {
        Path_Bases = QStringLiteral(YM_DATA_DIR);
        // A failed assertion here leaves only this helper, and the calling test goes on with its
        // next line.
        ASSERT_TRUE(QFile::exists(Template_Path("naryad.xltx"))) << "build the target ym_templates first";
    }
    QTemporaryDir tmp;
    QStringList opened;
    ym::ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ExcelHelp, EachStartMakesANewApplication)
{
    Start_Excel();
    // This second handle keeps the first application alive when Start_Excel replaces the global
    // one.
    const auto first = Excel_App;
    first->Workbooks().Add();
    Start_Excel();
    EXPECT_NE(Excel_App, first);
    EXPECT_EQ(Excel_App->Workbooks().Count(), 0);
    EXPECT_EQ(first->Workbooks().Count(), 1); // the earlier one goes on
    EXPECT_FALSE(Excel_App->Visible());
    EXPECT_FALSE(Excel_App->Name().isEmpty());
}

TEST_F(ExcelHelp, BordersOfTheSelection)
{
    // With no application started, the frame helper passes the failure on as VbError, while the
    // inside-line helper returns quietly.
    EXPECT_THROW(Excel_Border_Frame(), ym::VbError);
    EXPECT_NO_THROW(Excel_Border_InsideH());
    Start_Excel();
    Worksheet ws = Excel_App->Workbooks().Add().ActiveSheet();
    ws.range("A8:L8").Select();
    Excel_Border_Frame();
    EXPECT_NO_THROW(Excel_Border_InsideH()); // one row: no inside lines
    EXPECT_EQ(ws.range("A8").Borders(xlEdgeLeft).Weight(), xlMedium);
    EXPECT_EQ(ws.range("L8").Borders(xlEdgeRight).Weight(), xlMedium);
    EXPECT_EQ(ws.range("F8").Borders(xlEdgeTop).LineStyle(), xlContinuous);
    EXPECT_EQ(ws.range("F8").Borders(xlEdgeBottom).ColorIndex(), xlColorIndexAutomatic);

    ws.range("A9:L11").Select();
    Excel_Border_InsideH();
    // Rows 9 to 11 have inside lines under rows 9 and 10 only. The lower edge of row 11 is the
    // outer border, so it must stay empty.
    EXPECT_EQ(ws.range("C9").Borders(xlEdgeBottom).Weight(), xlThin);
    EXPECT_EQ(ws.range("C11").Borders(xlEdgeBottom).LineStyle(), xlLineStyleNone);
}

TEST_F(ExcelHelp, NaryadTemplateIsAnOrdinaryFileOfTheTemplatesFolder)
{
    EXPECT_FALSE(Is_Naryad_Template()); // no templates folder
    QDir(tmp.path()).mkpath("Шаблоны/naryad.xltx");
    EXPECT_FALSE(Is_Naryad_Template()); // a folder of that name
    // Removes only the last level, so the templates folder stays for the files created next.
    QDir(tmp.path()).rmdir("Шаблоны/naryad.xltx");
    QFile hidden(tmp.path() + "/Шаблоны/.NARYAD.XLTX");
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    EXPECT_FALSE(Is_Naryad_Template());
    QFile f(tmp.path() + "/Шаблоны/NARYAD.XLTX"); // another letter case is the same file
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(Is_Naryad_Template());
}

TEST_F(ExcelHelp, EditTemplateHandsTheTemplateItselfOver)
{
    // A missing template or one that is no workbook: the box names it and its folder.
    const QString folder = tmp.path() + "/Шаблоны";
    Edit_Template("нет.xltx");
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.last().text, "Шаблон «нет.xltx» не найден в папке шаблонов: " + folder);
    // The application is started and shown even though no template could be opened.
    ASSERT_TRUE(Excel_App);
    EXPECT_TRUE(Excel_App->Visible());
    QDir().mkpath(folder);
    QFile junk(folder + "/menucalc.xltx");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The content begins like a zip package but is not one, so the file is found and the failure
    // comes from opening it.
    junk.write("PK\x03\x04 not a package");
    junk.close();
    dialogs.clear();
    Edit_Template("menucalc.xltx");
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith("Шаблон «menucalc.xltx» не открывается: ")) << dialogs.last().text.toStdString();
    EXPECT_TRUE(dialogs.last().text.endsWith("\rПапка шаблонов: " + folder));

    // Found without regard to letter case, as base files are.
    useShippedTemplates();
    dialogs.clear();
    Edit_Template("CALC.xltx");
    // The path handed over is the template's own, spelled as on disk, and not that of a copy.
    EXPECT_EQ(opened, QStringList({Template_Path("calc.xltx")}));
    EXPECT_TRUE(Template_Path("Calc.XLTX").endsWith("/calc.xltx"));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(ExcelHelp, SpecialFoldersAndTheirRoot)
{
    // The desktop's own names of its folders.
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const QString docs = tmp.path() + "/Мои документы";
    QDir().mkpath(docs);
    QFile dirs(tmp.path() + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + docs.toUtf8() + "\"\nXDG_MUSIC_DIR=\"" + tmp.path().toUtf8() + "/нет\"\n");
    dirs.close();
    // Qt on Linux looks for user-dirs.dirs in the folder named by this variable, so the next two
    // lookups read the entries written above.
    qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
    EXPECT_EQ(GetSpecialFolder(5), docs + "/");
    EXPECT_EQ(GetSpecialFolder(13), "/"); // named, but missing
    qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(GetSpecialFolder(17), "/"); // the computer: no folder of its own
    EXPECT_EQ(GetSpecialFolder(-3), "/");
}

TEST_F(ExcelHelp, NamesOfTheActiveWorkbookMatchExactly)
{
    EXPECT_FALSE(Excel_Name_Exists("Табл_старт")); // nothing started
    useShippedTemplates();
    Start_Excel();
    Excel_App->Workbooks().Open(Template_Path("naryad.xltx"));
    EXPECT_TRUE(Excel_Name_Exists("Табл_старт"));
    // Names in a workbook are compared with regard to letter case, unlike template file names.
    EXPECT_FALSE(Excel_Name_Exists("табл_старт"));
    EXPECT_FALSE(Excel_Name_Exists("Итог_сумма"));
}

TEST_F(ExcelHelp, FolderDialogGivesThePathWithoutItsTrailingSlash)
{
    dialogs.queueFolder(QString("/home/user/Карты/"));
    // The root keeps its slash, since stripping it would give the same empty string as a cancelled
    // dialog, which nullopt stands for below.
    dialogs.queueFolder(QString("/"));
    dialogs.queueFolder(std::nullopt);
    EXPECT_EQ(BrowseForFolder(nullptr, "Выберите папку"), "/home/user/Карты");
    EXPECT_EQ(BrowseForFolder(nullptr, "Выберите папку"), "/");
    EXPECT_EQ(BrowseForFolder(nullptr, "Выберите папку"), "");
    EXPECT_EQ(dialogs.boxes().first().kind, "folder");
    EXPECT_EQ(dialogs.boxes().first().text, "Выберите папку");
}

// The shipped templates hold what the documents look up in them.
TEST_F(ExcelHelp, ShippedTemplatesFitTheDocuments)
{
    useShippedTemplates();
    Start_Excel();
    // Each opened template becomes the active workbook, so its checks must come before the next
    // call of open.
    auto open = [](const char* name) { return Excel_App->Workbooks().Open(Template_Path(name)); };

    Workbook svod = open("svod_calc.xltx");
    // Opening a template yields a new workbook named after it with a number added, not the
    // template itself.
    EXPECT_EQ(svod.Name(), "svod_calc1");
    for (const char* n : {"Старт_Табл", "Код_Кол", "Имя_Кол", "Брутто_Кол", "Нетто_Кол", "Предпр_Имя", "Дата_Яч"})
        EXPECT_TRUE(Excel_Name_Exists(n)) << n;
    EXPECT_GT(Excel_App->range("Старт_Табл").Row(), Excel_App->range("Дата_Яч").Row());

    open("naryad.xltx");
    for (const char* n : {"Дата_Сост", "Док_Дата", "Группа", "ПОП_Имя", "Орг_Имя", "Табл_старт", "Табл_Конец",
                          "Кол_прод", "Кол_Цена", "Кол_порц", "Кол_выход", "Кол_товар", "Кол_Цена1", "Кол_Порц1",
                          "Кол_Кол", "Кол_Сумма"})
        EXPECT_TRUE(Excel_Name_Exists(n)) << n;
    const int first = Excel_App->range("Табл_старт").Row();
    const int end = Excel_App->range("Табл_Конец").Row();
    // At least one row must lie between the two marks. With the start in row 10 and the end in row
    // 12, the pattern row is 11, and it has to carry the formulas for quantity and sum.
    EXPECT_GE(end, first + 2);
    const int pattern = end - 1;
    EXPECT_TRUE(Excel_App->Cells(pattern, Excel_App->range("Кол_Кол").Column()).Formula().startsWith('='));
    EXPECT_TRUE(Excel_App->Cells(pattern, Excel_App->range("Кол_Сумма").Column()).Formula().startsWith('='));

    open("calc.xltx");
    EXPECT_EQ(Excel_App->range("L8").NumberFormat(), "0.00"); // product rows take the column formats
    EXPECT_EQ(Excel_App->range("I8").NumberFormat(), "0.000");
    open("menucalc.xltx");
    EXPECT_EQ(Excel_App->ActiveWorkbook().Name(), "menucalc1");
    EXPECT_TRUE(Excel_App->range("B9").MergeCells());

    // And an independent reader takes all four.
    QStringList files;
    for (const char* n : {"calc.xltx", "menucalc.xltx", "svod_calc.xltx", "naryad.xltx"})
        files << Template_Path(n);
    QProcess py;
    // Needs Python with openpyxl on the machine. The script prints one count of defined names per
    // file, in the order of the arguments.
    py.start("/usr/bin/python3",
             QStringList({"-c", "import sys, openpyxl\nfor f in sys.argv[1:]: print(len(openpyxl.load_workbook(f).defined_names.definedName))"}) +
                 files);
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The counts 7 and 16 equal the lengths of the two name lists above, so those templates hold
    // no further names. The first two files define none.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"0", "0", "7", "16"}));
}
