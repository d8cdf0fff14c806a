#include "helpers.h"

#include "platform/values/values.h"

#include <QProcess>

using namespace ym::excel;

namespace {
class Showing : public xltest::ExcelTest {};
}

TEST_F(Showing, WritesEachWorkbookOnceUnderAUniqueNameAndOpensIt)
{
    Workbook wb = app->Workbooks().Add();
    wb.ActiveSheet().range("A1").setValue(QString("образец"));
    const QString tpl = saveAsTemplate(wb, "calc");
    const QString out = dir("out");
    QFile old(out + "/calc1.xlsx");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("чужой файл");
    old.close();

    Workbook a = app->Workbooks().Open(tpl);
    Workbook b = app->Workbooks().Open(tpl);
    a.ActiveSheet().range("B1").setValue(1.0);
    app->setVisible(true);
    EXPECT_TRUE(app->Visible());
    EXPECT_EQ(opened, QStringList({out + "/calc1 (2).xlsx", out + "/calc2.xlsx"}));
    QFile check(out + "/calc1.xlsx");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(check.readAll()), "чужой файл"); // never overwritten

    opened.clear();
    app->setVisible(true); // nothing changed: nothing written
    EXPECT_TRUE(opened.isEmpty());
    b.ActiveSheet().range("C1").setValue(2.0);
    app->setVisible(true);
    EXPECT_EQ(opened, QStringList({out + "/calc2 (2).xlsx"}));

    Workbook back = app->Workbooks().Open(out + "/calc2 (2).xlsx");
    EXPECT_EQ(back.ActiveSheet().range("A1").Value(), QVariant(QString("образец")));
    EXPECT_EQ(back.ActiveSheet().range("C1").Value().toDouble(), 2.0);
}

TEST_F(Showing, ATemplateOpenedForEditingIsHandedOverItself)
{
    const QString tpl = saveAsTemplate(app->Workbooks().Add(), "naryad");
    app->Workbooks().Open(tpl, true);
    app->setVisible(true);
    EXPECT_EQ(opened, QStringList({tpl}));
    EXPECT_FALSE(QDir(dir("out")).exists("naryad.xlsx"));
}

TEST(WorkbookNames, NeverLeaveTheOutputFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"calc1", "calc1"},
        {"Суп харчо.xlsx", "Суп харчо"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "Книга"},
        {".скрытый", "скрытый"},
        {"a\\b:c", "a_b_c"},
        {"", "Книга"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(safeFileName(QString::fromUtf8(name)), QString::fromUtf8(safe)) << name;
}

// An independent reader finds what the layer wrote.
TEST_F(Showing, AnIndependentReaderSeesTheSameWorkbook)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    ws.setName("Наряд");
    ws.range("A1").setValue(QString("=1+1"));
    ws.range("A2").setValue(QString("05"));
    ws.range("B1").setValue(12.5);
    ws.range("B2").setFormula("=SUM($B$1:$B$1)*2");
    ws.range("C1:D2").Merge();
    ws.range("B1").Font().setBold(true);
    ws.range("B1").setNumberFormat("0.000");
    ws.Rows(3).setHidden(true);
    wb.AddName("Итог", "='Наряд'!$B$2");
    const QString path = dir() + "/check.xlsx";
    wb.SaveAs(path);

    const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(ws.title)
for ref in ("A1", "A2", "B1", "B2"):
    c = ws[ref]
    print(ref, c.data_type, c.value)
print("merged", " ".join(sorted(str(m) for m in ws.merged_cells.ranges)))
print("bold", ws["B1"].font.b, ws["B1"].number_format)
print("hidden", ws.row_dimensions[3].hidden)
print("name", wb.defined_names["Итог"].attr_text)
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, path});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({
                         "Наряд",
                         "A1 s =1+1",
                         "A2 s 05",
                         "B1 n 12.5",
                         "B2 f =SUM($B$1:$B$1)*2",
                         "merged C1:D2",
                         "bold True 0.000",
                         "hidden True",
                         "name 'Наряд'!$B$2",
                     }));
}

// And the layer reads a workbook another writer made.
TEST_F(Showing, ReadsAWorkbookOfAnotherWriter)
{
    const QString path = dir() + "/other.xlsx";
    const char* script = R"(
import sys, openpyxl
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Лист 1"
ws["A1"] = "Наименование"
ws["A1"].font = Font(bold=True)
ws["B2"] = 2.5
ws["B3"] = "=B2*2"
ws["C4"] = "05"
ws.merge_cells("A6:C6")
ws.row_dimensions[7].hidden = True
import datetime
wb.iso_dates = True
ws["E5"] = datetime.datetime(2026, 3, 5, 10, 30)
wb.defined_names.append(DefinedName("Старт", attr_text="'Лист 1'!$B$2"))
wb.save(sys.argv[1])
)";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, path});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();

    Workbook wb = app->Workbooks().Open(path);
    EXPECT_EQ(wb.Name(), "other.xlsx");
    Worksheet ws = wb.ActiveSheet();
    EXPECT_EQ(ws.Name(), "Лист 1");
    EXPECT_EQ(ws.range("A1").Value(), QVariant(QString("Наименование")));
    EXPECT_TRUE(ws.range("A1").Font().Bold());
    EXPECT_EQ(ws.range("Старт").Value().toDouble(), 2.5);
    EXPECT_EQ(ws.range("B3").Formula(), "=B2*2");
    EXPECT_EQ(ws.range("C4").Value(), QVariant(QString("05")));
    EXPECT_EQ(ws.range("B6").MergeArea().Address(), "$A$6:$C$6");
    EXPECT_TRUE(ws.Rows(7).Hidden());
    EXPECT_EQ(ws.range("E5").Value().toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(10, 30)));

    // Saved over itself: replaced whole, no temporary file left behind.
    ws.range("D1").setValue(1.0);
    wb.SaveAs(path);
    wb.SaveAs(path);
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList({"other.xlsx"}));
    EXPECT_THROW(wb.SaveAs(dir() + "/нет/файл.xlsx"), ym::VbError);
}
