/*
 * Checks the files the layer produces and accepts: what setVisible writes and passes to the
 * opener, how output names are made, and whether openpyxl and the layer understand each other's
 * workbooks. The fixture gives each test a new application, a temporary folder and an opener that
 * only records paths in `opened`, so no program is started. The cross-reader tests run a python3
 * script on a saved workbook and compare its printed lines, or let the script write the workbook
 * that the layer then opens. They need /usr/bin/python3 with openpyxl installed.
 */
#include "helpers.h"

#include "platform/values/values.h"

#include <QProcess>

using namespace ym::excel;

namespace {

// Adds nothing to ExcelTest; it only gives these tests a suite name of their own.
class Showing : public xltest::ExcelTest {};

} // namespace

TEST_F(Showing, WritesEachWorkbookOnceUnderAUniqueNameAndOpensIt)
{
    Workbook wb = app->Workbooks().Add();
    wb.ActiveSheet().range("A1").setValue(QString("образец"));
    const QString tpl = saveAsTemplate(wb, "calc");
    const QString out = dir("out");
    // A foreign file takes the name the first workbook made from the template would get.
    QFile old(out + "/calc1.xlsx");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("чужой файл");
    old.close();

    Workbook a = app->Workbooks().Open(tpl);
    Workbook b = app->Workbooks().Open(tpl);
    a.ActiveSheet().range("B1").setValue(1.0);
    app->setVisible(true);
    EXPECT_TRUE(app->Visible());
    // Two openings of one template are named calc1 and calc2. calc1.xlsx is taken, so the first is
    // written as "calc1 (2)", while calc2 is free. The list also fixes the order, that of opening.
    EXPECT_EQ(opened, QStringList({out + "/calc1 (2).xlsx", out + "/calc2.xlsx"}));
    QFile check(out + "/calc1.xlsx");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(check.readAll()), "чужой файл"); // never overwritten

    opened.clear();
    app->setVisible(true); // nothing changed: nothing written
    EXPECT_TRUE(opened.isEmpty());
    // Only b has changed since it was written, so only b is written again. Its own earlier
    // calc2.xlsx now counts as taken, which gives "calc2 (2)".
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
    // With true as second argument the template itself is opened, not a new workbook based on it.
    // The opener must therefore get the template's path, and no copy may appear in the output
    // folder.
    app->Workbooks().Open(tpl, true);
    app->setVisible(true);
    EXPECT_EQ(opened, QStringList({tpl}));
    EXPECT_FALSE(QDir(dir("out")).exists("naryad.xlsx"));
}

TEST(WorkbookNames, NeverLeaveTheOutputFolder)
{
    // Separators and colons become underscores and leading dots go: "../../etc/passwd" turns into
    // ".._.._etc_passwd" and then "_.._etc_passwd". A name with nothing left, such as "..", falls
    // back to "Книга".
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
    // setValue stores a text even when it starts with an equals sign; only setFormula makes a
    // formula.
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

    // openpyxl's data_type is s for a text, n for a number and f for a formula, which tells the
    // text in A1 from the formula in B2.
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
    const QStringList lines = xltest::pythonSays(script, path);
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
    // iso_dates makes openpyxl store E5 as an ISO 8601 date instead of a serial number, so the E5
    // check covers that form of cell.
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
    xltest::pythonSays(script, path);
    // pythonSays only records a failure and returns, so this assertion is what stops the test when
    // the script wrote no file.
    ASSERT_TRUE(QFile::exists(path));

    Workbook wb = app->Workbooks().Open(path);
    EXPECT_EQ(wb.Name(), "other.xlsx");
    Worksheet ws = wb.ActiveSheet();
    EXPECT_EQ(ws.Name(), "Лист 1");
    EXPECT_EQ(ws.range("A1").Value(), QVariant(QString("Наименование")));
    EXPECT_TRUE(ws.range("A1").Font().Bold());
    EXPECT_EQ(ws.range("Старт").Value().toDouble(), 2.5);
    EXPECT_EQ(ws.range("B3").Formula(), "=B2*2");
    EXPECT_EQ(ws.range("C4").Value(), QVariant(QString("05")));
    // B6 lies inside the merged A6:C6, and a cell within a merge reports the whole area.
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

// A reader that does not recalculate sees the values of the formulas the layer can work out; the
// others stay without a value, and the spreadsheet program still recalculates on opening.
TEST_F(Showing, FormulasCarryTheirValuesForReadersThatDoNotCalculate)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    wb.AddSheet("Свод").range("A1").setValue(4.0);
    ws.Activate();
    ws.range("B1").setValue(12.5);
    ws.range("B2").setValue(QString("10")); // portions are written as texts
    ws.range("B3").setValue(QString("нет"));
    wb.AddName("Итог", "=Лист1!$B$1");
    // C2 counts only B1, giving 12.5, but in arithmetic the text "10" becomes a number: C3 is
    // 12.5*10/1000 = 0.125. C8 is then 7 + 12.5 - (0.125 + 1) = 18.375. In C9 the minus binds
    // tighter than the power: (-2)^2 + 0.5*12.5 = 10.25.
    const std::pair<const char*, const char*> cells[] = {
        {"C1", "=1+2*3"},
        {"C2", "=SUM(B1:B4)"}, // texts and empty cells of a range count nothing
        {"C3", "=B1*B2/1000"},
        {"C4", "=\"150/50\""},
        {"C5", "=B2&\" шт.\""},
        {"C6", "=IF(OR(B4=\"\",B1=\"\"),\"\",B1*2)"},
        {"C7", "=IF(B1>10,B1-2.5,0)"},
        {"C8", "=C1+C2-SUM($C$3,1)"},
        {"C9", "=-2^2+50%*B1"},
        {"C10", "=Свод!A1*2"},
        {"C11", "=B1>1"},
        {"C12", "=SUM(C1,\"10\")&\"\""}, // a text given to SUM itself counts
        {"C13", "=IF(B1>1,1,B3*2)"},   // the branch not taken may fail
        {"C14", "=B3=\"НЕТ\""},
        {"C15", "=B2=10"},             // a text is no number
        {"D1", "=ROUND(B1,0)"},
        {"D2", "=B1/0"},
        {"D3", "=Итог"},
        {"D4", "=D1+1"},
        {"D5", "=B1&\"\""},
        {"D6", "=D6+1"},
        {"D7", "=B3*2"},
        {"D8", "=SUM(D1:D2)"},
        {"D11", "=SUM(C1,B2)"}, // a text in a referenced cell counts nothing, as in a range
    };
    for (const auto& [cell, formula] : cells)
        ws.range(cell).setFormula(QString::fromUtf8(formula));
    ws.range("D9").setFormula('=' + QString(70, '(') + '1' + QString(70, ')')); // deeper than programs allow
    // An even number of minus signs leaves 1. This value is expected although D9 gets none, so a
    // run of signs must not count as nesting.
    ws.range("D10").setFormula('=' + QString(20000, '-') + '1');
    const QString path = dir() + "/values.xlsx";
    wb.SaveAs(path);

    // data_only makes openpyxl give stored values instead of formulas. The filter drops cells that
    // have no value; C6 is still printed as None because its type is not n.
    const char* script = R"(
import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["Лист1"]
for col in "CD":
    for row in range(1, 16):
        v = ws[f"{col}{row}"].value
        if ws[f"{col}{row}"].data_type != "n" or v is not None:
            print(f"{col}{row}", repr(v))
print("formula", openpyxl.load_workbook(sys.argv[1])["Лист1"]["C3"].value)
print("recalculates", 'fullCalcOnLoad="1"' in zipfile.ZipFile(sys.argv[1]).read("xl/workbook.xml").decode())
)";
    const QStringList lines = xltest::pythonSays(script, path);
    // D1 to D9 are missing on purpose. They have no stored value, and a formula that reads such a
    // cell has none either: D4 needs D1, D8 needs D1 and D2, and D6 needs itself.
    EXPECT_EQ(lines, QStringList({
                         "C1 7",
                         "C2 12.5",
                         "C3 0.125",
                         "C4 '150/50'",
                         "C5 '10 шт.'",
                         "C6 None", // an empty text, as openpyxl gives it
                         "C7 10",
                         "C8 18.375",
                         "C9 10.25",
                         "C10 8",
                         "C11 True",
                         "C12 '17'",
                         "C13 1",
                         "C14 True",
                         "C15 False",
                         "D10 1",
                         "D11 7",
                         "formula =B1*B2/1000",
                         "recalculates True",
                     }));
    // our own reader still reads the formulas
    EXPECT_EQ(app->Workbooks().Open(path).Sheets(1).range("C8").Formula(), "=C1+C2-SUM($C$3,1)");
}
