// The layer driven as the documents drive it.
#include "helpers.h"

#include "platform/excel/model.h"
#include "platform/values/values.h"

#include <tuple>

using namespace ym::excel;

namespace {

class Documents : public xltest::ExcelTest {
protected:
    // An order-like template: heading row 9 with column names, table rows 10..13 (12 the pattern
    // row, 13 the end row), a merged region in the pattern row and one below the table, and a
    // total with its own name below the table.
    QString orderTemplate()
    {
        Workbook wb = app->Workbooks().Add();
        Worksheet ws = wb.ActiveSheet();
        ws.range("A9").setValue(QString("Продукт"));
        wb.AddName("Табл_старт", "=Лист1!$A$10");
        wb.AddName("Табл_Конец", "=Лист1!$A$13");
        wb.AddName("Кол_Сумма", "=Лист1!$K$9");
        wb.AddName("Итог", "=Лист1!$K$15");
        for (int r = 10; r <= 12; ++r)
            ws.Cells(r, "K").setFormula(QString("=F%1*D%1/1000").arg(r));
        ws.range("K10:K12").setNumberFormat("0.00");
        ws.range("B12:C12").Merge();
        ws.range("A14:C14").Merge();
        ws.range("K15").setFormula("=SUM(K10:K13)");
        ws.Rows(12).setRowHeight(20);
        wb.AddSheet("Свод").range("A1").setFormula("=Лист1!K15+'Лист1'!$K$11");
        ws.Activate();
        return saveAsTemplate(wb, "order");
    }

    int end = 13;
    // Moving onto the row above the end row inserts a copy of it, as the purchase order does.
    int advance(int row)
    {
        ++row;
        if (row == end - 1) {
            app->Rows(QString("%1:%1").arg(row)).Select();
            app->Selection().Copy();
            app->Selection().Insert(xlShiftDown);
            app->ActiveSheet().Paste();
            ++end;
        }
        return row;
    }

    QString mergeOf(const char* cell) const { return app->range(cell).MergeArea().Address(); }
};

} // namespace

TEST_F(Documents, PurchaseOrderGrowsTheTableOneRowAtATime)
{
    Workbook wb = app->Workbooks().Open(orderTemplate());
    EXPECT_EQ(wb.Name(), "order1");
    int row = app->range("Табл_старт").Row();
    const int sumCol = app->range("Кол_Сумма").Column();
    ASSERT_EQ(row, 10);

    app->Cells(row, 1).setValue(QString("Обед")); // the menu row
    row = advance(row);
    app->Cells(row, 1).setValue(QString("Суп"));
    app->Cells(row, 5).setValue(QString("Картофель"));
    app->Cells(row, 6).setValue(120.0);
    app->Cells(row, 4).setValue(QString("10"));
    const QString first = app->Cells(row, sumCol).Address();
    EXPECT_EQ(first, "$K$11");

    row = advance(row); // first insertion: a copy of row 12 at 12, the old 12 moves to 13
    EXPECT_EQ(row, 12);
    EXPECT_EQ(app->range("Табл_Конец").Address(), "$A$14");
    EXPECT_EQ(app->range("K12").Formula(), "=F12*D12/1000");
    EXPECT_EQ(app->range("K13").Formula(), "=F13*D13/1000");
    EXPECT_EQ(app->range("K13").NumberFormat(), "0.00");
    EXPECT_EQ(app->range("A13").RowHeight(), 20);
    EXPECT_EQ(app->range("Итог").Address(), "$K$16");
    EXPECT_EQ(app->range("K16").Formula(), "=SUM(K10:K14)");
    EXPECT_EQ(mergeOf("B12"), "$B$12:$C$12");
    EXPECT_EQ(mergeOf("C13"), "$B$13:$C$13");
    EXPECT_EQ(mergeOf("A14"), "$A$14");
    EXPECT_EQ(mergeOf("B15"), "$A$15:$C$15");
    app->Cells(row, 5).setValue(QString("Морковь"));
    app->Cells(row, 6).setValue(30.5);
    const QString last = app->Cells(row, sumCol).Address();

    row = advance(row); // the subtotal row
    EXPECT_EQ(row, 13);
    app->Cells(row, 1).setValue(QString("Итого:"));
    app->Cells(row, sumCol).setFormula("=SUM(" + first + ":" + last + ")");
    app->range(app->Cells(row, 1), app->Cells(row, sumCol)).Borders(xlEdgeBottom).setLineStyle(xlContinuous);
    EXPECT_EQ(app->range("K13").Formula(), "=SUM($K$11:$K$12)");

    row = advance(row);
    EXPECT_EQ(row, 14);
    EXPECT_EQ(end, 16);
    EXPECT_EQ(app->range("K13").Formula(), "=SUM($K$11:$K$12)"); // rows above stay
    EXPECT_EQ(app->range("K14").Formula(), "=F14*D14/1000");
    EXPECT_EQ(app->range("Итог").Address(), "$K$18");
    EXPECT_EQ(app->range("K18").Formula(), "=SUM(K10:K16)");
    EXPECT_EQ(wb.Sheets("Свод").range("A1").Formula(), "=Лист1!K18+'Лист1'!$K$11"); // other sheets follow too
    EXPECT_EQ(app->Cells(11, 5).Value(), QVariant(QString("Картофель")));
    EXPECT_EQ(app->Cells(12, 5).Value(), QVariant(QString("Морковь")));
    EXPECT_EQ(app->Cells(13, 1).Borders(xlEdgeBottom).LineStyle(), xlContinuous);
    EXPECT_EQ(app->Cells(14, 1).Borders(xlEdgeBottom).LineStyle(), xlLineStyleNone);

    app->Rows(QString("%1:%2").arg(row).arg(end)).EntireRow().setHidden(true);
    for (int r = 10; r <= 18; ++r)
        EXPECT_EQ(app->Rows(r).Hidden(), r >= 14 && r <= 16) << r;
    for (int r = 12; r <= 15; ++r) // the pattern row's region on every copy
        EXPECT_EQ(app->Cells(r, 2).MergeArea().Address(), QString("$B$%1:$C$%1").arg(r));
    EXPECT_EQ(mergeOf("B16"), "$B$16");
    EXPECT_EQ(mergeOf("A17"), "$A$17:$C$17");
    EXPECT_EQ(mergeOf("A11"), "$A$11");
}

TEST_F(Documents, SheetCopiesGoInFrontWithNewNamesAndTheirFormats)
{
    Workbook card = app->Workbooks().Add();
    Worksheet ws = card.ActiveSheet();
    ws.range("A3").setValue(QString("КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № "));
    ws.range("A3").Font().setBold(true);
    ws.range("L8").setValue(0.125);
    ws.range("L8").setNumberFormat("0.000");
    ws.range("L9").setFormula("=SUM(Лист1!L8:L8)");
    ws.range("B4:H4").Merge();
    ws.range("B:B").setColumnWidth(30);
    ws.Rows(3).setRowHeight(18);
    const QString tpl = saveAsTemplate(card, "card");

    Workbook first = app->Workbooks().Open(tpl);
    first.ActiveSheet().range("F4").setValue(QString("Борщ"));
    for (const char* dish : {"Щи", "Плов"}) {
        Workbook next = app->Workbooks().Open(tpl);
        next.ActiveSheet().range("F4").setValue(QString::fromUtf8(dish));
        next.ActiveSheet().Copy(first.Sheets(1));
        EXPECT_EQ(app->ActiveWorkbook().Name(), first.Name());
        next.Close(false);
    }
    ASSERT_EQ(first.SheetsCount(), 3);
    EXPECT_EQ(first.Sheets(1).Name(), "Лист1 (3)");
    EXPECT_EQ(first.Sheets(2).Name(), "Лист1 (2)");
    EXPECT_EQ(first.Sheets(3).Name(), "Лист1");
    EXPECT_EQ(app->ActiveSheet().Name(), "Лист1 (3)");
    Worksheet copy = first.Sheets(1);
    EXPECT_EQ(copy.range("F4").Value(), QVariant(QString("Плов")));
    EXPECT_EQ(first.Sheets(2).range("F4").Value(), QVariant(QString("Щи")));
    EXPECT_TRUE(copy.range("A3").Font().Bold());
    EXPECT_EQ(copy.range("L8").NumberFormat(), "0.000");
    EXPECT_EQ(copy.range("L9").Formula(), "=SUM('Лист1 (3)'!L8:L8)");
    EXPECT_TRUE(copy.range("C4").MergeCells());
    EXPECT_EQ(copy.range("B1").ColumnWidth(), 30);
    EXPECT_EQ(copy.range("A3").RowHeight(), 18);

    const QString path = dir() + "/cards.xlsx";
    first.SaveAs(path);
    auto book = ym::excel::detail::readPackage(path);
    EXPECT_EQ(book->styles.xfs.size(), 3u); // the copies reuse the formats of the target
}

TEST_F(Documents, BorderEdgesOnOneAndOnSeveralRows)
{
    struct Case {
        const char* range;
        int edge;
        const char* sides; // cell and side (L, T, B, R) of every line drawn
    };
    const Case cases[] = {
        {"B2:D4", xlEdgeLeft, "B2L B3L B4L"},
        {"B2:D4", xlEdgeTop, "B2T C2T D2T"},
        {"B2:D4", xlEdgeBottom, "B4B C4B D4B"},
        {"B2:D4", xlEdgeRight, "D2R D3R D4R"},
        {"B2:D4", xlInsideVertical, "B2R B3R B4R C2L C2R C3L C3R C4L C4R D2L D3L D4L"},
        {"B2:D4", xlInsideHorizontal, "B2B B3B B3T B4T C2B C3B C3T C4T D2B D3B D3T D4T"},
        {"B2:D2", xlEdgeLeft, "B2L"},
        {"B2:D2", xlEdgeTop, "B2T C2T D2T"},
        {"B2:D2", xlEdgeBottom, "B2B C2B D2B"},
        {"B2:D2", xlEdgeRight, "D2R"},
        {"B2:D2", xlInsideVertical, "B2R C2L C2R D2L"},
        {"B2:D2", xlInsideHorizontal, ""},
    };
    const char* sideNames = "LTBR";
    for (const Case& c : cases) {
        Worksheet ws = app->Workbooks().Add().ActiveSheet();
        ws.range(c.range).Select();
        Border b = app->Selection().Borders(c.edge);
        b.setLineStyle(xlContinuous);
        b.setWeight(xlMedium);
        b.setColorIndex(xlColorIndexAutomatic);
        b.setTintAndShade(0);
        QStringList drawn;
        for (int r = 1; r <= 5; ++r)
            for (int col = 1; col <= 5; ++col)
                for (int s = 0; s < 4; ++s) {
                    Border side = ws.Cells(r, col).Borders(xlEdgeLeft + s);
                    if (side.LineStyle() == xlContinuous) {
                        drawn << cellAddress(r, col) + QChar(sideNames[s]);
                        EXPECT_EQ(side.Weight(), xlMedium);
                        EXPECT_EQ(side.ColorIndex(), xlColorIndexAutomatic);
                    }
                }
        drawn.sort();
        EXPECT_EQ(drawn.join(' '), QString(c.sides)) << c.range << " edge " << c.edge;
    }
}

// Setting the line, its weight and its colour at once draws what the three setters draw one after
// another, over sides that already have lines of other kinds.
TEST_F(Documents, BorderLineAtOnceAsTheThreeSetters)
{
    struct Line {
        int style, weight, color;
    };
    const Line lines[] = {{xlContinuous, xlMedium, xlColorIndexAutomatic}, {-4118, xlThin, 5}, {xlLineStyleNone, xlThick, 3}};
    auto prepared = [&] {
        Worksheet ws = app->Workbooks().Add().ActiveSheet();
        ws.range("B2:C3").Borders(xlEdgeLeft).setLineStyle(-4115);
        ws.range("C3:D4").Borders(xlEdgeTop).setWeight(xlThick);
        ws.range("B4:D4").Borders(xlEdgeBottom).setColorIndex(10);
        ws.range("D2:D4").Borders(xlInsideHorizontal).setWeight(xlHairline);
        return ws;
    };
    for (int edge : {xlEdgeLeft, xlEdgeTop, xlEdgeBottom, xlEdgeRight, xlInsideVertical, xlInsideHorizontal})
        for (const Line& l : lines) {
            Worksheet apart = prepared(), atOnce = prepared();
            Border b = apart.range("B2:D4").Borders(edge);
            b.setLineStyle(l.style);
            b.setWeight(l.weight);
            b.setColorIndex(l.color);
            atOnce.range("B2:D4").Borders(edge).setLine(l.style, l.weight, l.color);
            for (int r = 1; r <= 5; ++r)
                for (int col = 1; col <= 5; ++col)
                    for (int s = 0; s < 4; ++s) {
                        Border x = apart.Cells(r, col).Borders(xlEdgeLeft + s), y = atOnce.Cells(r, col).Borders(xlEdgeLeft + s);
                        EXPECT_EQ(std::tuple(x.LineStyle(), x.Weight(), x.ColorIndex()),
                                  std::tuple(y.LineStyle(), y.Weight(), y.ColorIndex()))
                            << cellAddress(r, col).toStdString() << " side " << s << " edge " << edge << " style " << l.style;
                    }
        }
    Worksheet bad = app->Workbooks().Add().ActiveSheet();
    EXPECT_THROW(bad.range("A1").Borders(xlEdgeTop).setLine(xlContinuous, 7, 0), ym::VbError);
    EXPECT_EQ(bad.range("A1").Borders(xlEdgeTop).LineStyle(), xlLineStyleNone);
}

// Every formula that points into the moved rows follows them, wherever it lives and however it
// came there: above the insertion, on another sheet, after a rename, a copy or an overwrite.
TEST_F(Documents, InsertedRowsMoveEveryReferenceIntoThem)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    ws.range("A5").setFormula("=SUM(K10:K13)");       // above, pointing below
    ws.range("K14").setFormula("=K5+K9");             // below, pointing above: moves, unchanged
    ws.range("B6").setFormula("=A12");                // overwritten before the insertion
    ws.range("B6").setValue(5.0);
    ws.range("K12").setFormula("=$K$20+K12*2");       // the copied row: translated, then moved
    Worksheet other = wb.AddSheet("Свод");
    other.range("A1").setFormula("='лист1'!A12&Лист1!B11");
    ws.setName("Заказ");
    other.range("A2").setFormula("=Заказ!K13");
    wb.AddName("Конец", "=Заказ!$A$13");

    Workbook target = app->Workbooks().Add();
    Worksheet copy = ws.Copy(target.Sheets(1));        // "Заказ" in the other workbook
    target.Sheets(2).range("C3").setFormula("=Заказ!K12");

    ws.Activate();
    ws.Rows(12).Select();
    app->Selection().Copy();
    app->Selection().Insert(xlShiftDown);
    ws.Paste();
    EXPECT_EQ(ws.range("A5").Formula(), "=SUM(K10:K14)");
    EXPECT_EQ(ws.range("K15").Formula(), "=K5+K9");
    EXPECT_EQ(ws.range("B6").Value().toDouble(), 5.0);
    EXPECT_EQ(ws.range("K12").Formula(), "=$K$21+K12*2");
    EXPECT_EQ(ws.range("K13").Formula(), "=$K$21+K13*2");
    EXPECT_EQ(other.range("A1").Formula(), "=Заказ!A13&Заказ!B11");
    EXPECT_EQ(other.range("A2").Formula(), "=Заказ!K14");
    EXPECT_EQ(ws.range("Конец").Address(), "$A$14");
    // the copy in the other workbook stayed as it was, and moves on its own
    EXPECT_EQ(copy.range("A5").Formula(), "=SUM(K10:K13)");
    EXPECT_EQ(target.Sheets(2).range("C3").Formula(), "=Заказ!K12");
    copy.Activate();
    copy.Rows(11).Select();
    app->Selection().Copy();
    app->Selection().Insert(xlShiftDown);
    copy.Paste();
    EXPECT_EQ(copy.range("A5").Formula(), "=SUM(K10:K14)");
    EXPECT_EQ(copy.range("K13").Formula(), "=$K$21+K13*2");
    EXPECT_EQ(target.Sheets(2).range("C3").Formula(), "=Заказ!K13");
    EXPECT_EQ(ws.range("A5").Formula(), "=SUM(K10:K14)"); // the first workbook is not touched
}

// The shipped purchase order, filled as its document fills it, read back by the independent
// reader: the names sit where the document looks for them, the pattern row's sums keep their
// format, the values are there for readers that do not calculate, the heading repeats on every
// page and the date of making has room.
TEST_F(Documents, TheShippedPurchaseOrderPrintsItsSumsAndDates)
{
    const QString tpl = QStringLiteral(YM_DATA_DIR) + "/Шаблоны/naryad.xltx";
    ASSERT_TRUE(QFile::exists(tpl)) << "build the target ym_templates first";
    Workbook wb = app->Workbooks().Open(tpl);
    const std::pair<const char*, const char*> names[] = {
        {"Дата_Сост", "$C$6"},  {"Док_Дата", "$C$5"},  {"Группа", "$C$4"},    {"ПОП_Имя", "$C$3"},
        {"Орг_Имя", "$C$2"},    {"Табл_старт", "$A$10"}, {"Табл_Конец", "$A$13"}, {"Кол_прод", "$A$9"},
        {"Кол_Цена", "$C$9"},   {"Кол_порц", "$D$9"},  {"Кол_выход", "$B$9"}, {"Кол_товар", "$E$9"},
        {"Кол_Цена1", "$G$9"},  {"Кол_Порц1", "$F$9"}, {"Кол_Кол", "$H$9"},   {"Кол_Сумма", "$I$9"},
    };
    for (const auto& [name, address] : names)
        EXPECT_EQ(app->range(QString::fromUtf8(name)).Address(), address) << name;
    app->range("Дата_Сост").setValue(QDateTime(QDate(2026, 3, 5), QTime(14, 35)));
    int row = 10;
    app->Cells(row, 1).setValue(QString("Обед"));
    row = advance(row);
    const std::tuple<double, const char*, double> products[] = {{120, "10", 50}, {30.5, "10", 80}};
    for (const auto& [brutto, portions, price] : products) {
        app->Cells(row, "E").setValue(QString("Продукт"));
        app->Cells(row, "F").setValue(brutto);
        app->Cells(row, "D").setValue(QString(portions));
        app->Cells(row, "G").setValue(price);
        row = advance(row);
    }
    app->Cells(row, "I").setFormula("=SUM($I$11:$I$12)");
    app->range(app->Cells(row, 1), app->Cells(row, "I")).Borders(xlEdgeBottom).setLineStyle(xlContinuous);
    row = advance(row);
    app->Rows(QString("%1:%2").arg(row).arg(end)).EntireRow().setHidden(true);
    const QString path = dir() + "/order.xlsx";
    wb.SaveAs(path);

    const char* script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
for ref in ("H11", "I11", "I12", "I13", "I18"):
    print(ref, ws[ref].value, ws[ref].number_format)
print("made", ws["C6"].value, ws["C6"].number_format, " ".join(str(m) for m in ws.merged_cells.ranges))
print("titles", ws.print_title_rows)
)";
    EXPECT_EQ(xltest::pythonSays(script, path), QStringList({
                                                     "H11 1.2 0.000",
                                                     "I11 60 0.00",
                                                     "I12 24.4 0.00",
                                                     "I13 84.4 0.00",
                                                     "I18 84.4 0.00",
                                                     "made 2026-03-05 14:35:00 dd.mm.yyyy hh:mm C6:D6",
                                                     "titles $9:$9",
                                                 }));
}

// Every shipped template repeats its heading rows on each printed page, and one that fits its
// page to a width or height says so, or the fitting is ignored.
TEST(ShippedTemplates, RepeatTheirHeadingsAndFitTheirPages)
{
    const std::pair<const char*, const char*> titles[] = {
        {"calc", "'Калькуляция'!$6:$7"},
        {"menucalc", "'Меню'!$9:$9"},
        {"svod_calc", "'Ведомость'!$5:$5"},
        {"naryad", "'Наряд'!$9:$9"},
    };
    for (const auto& [name, rows] : titles) {
        const QString path = QStringLiteral(YM_DATA_DIR) + "/Шаблоны/" + name + ".xltx";
        ASSERT_TRUE(QFile::exists(path)) << "build the target ym_templates first";
        const auto book = ym::excel::detail::readPackage(path);
        const auto title = std::find_if(book->names.begin(), book->names.end(),
                                        [](const auto& n) { return n.name == "_xlnm.Print_Titles"; });
        ASSERT_NE(title, book->names.end()) << name;
        EXPECT_EQ(title->localSheet, 0) << name;
        EXPECT_EQ(title->refersTo, QString::fromUtf8(rows)) << name;
        const auto& sheet = *book->sheets.front();
        const bool fits = std::any_of(sheet.tail.begin(), sheet.tail.end(), [](const auto& part) {
            return part.first == "pageSetup" && part.second.contains("fitTo");
        });
        EXPECT_EQ(sheet.sheetPr.contains("fitToPage=\"1\""), fits) << name;
    }
}

// A sheet's print layout set on a new workbook and on a template's sheet: read back by another
// reader, the template's own page settings kept beside the changed ones, and the titles and the
// fitting carried into a copy of the sheet; refused values leave it as it was.
TEST_F(Documents, PageSetupOfANewSheetAndOfATemplatesSheet)
{
    Workbook fresh = app->Workbooks().Add();
    PageSetup p = fresh.ActiveSheet().PageSetup();
    EXPECT_EQ(p.Orientation(), xlPortrait);
    EXPECT_FALSE(p.FitToPage());
    EXPECT_EQ(p.PrintTitleRows(), "");
    p.setOrientation(xlLandscape);
    p.setFitToPagesWide(1);
    p.setFitToPagesTall(0);
    p.setPrintTitleRows("$9:$9");
    p.setPrintTitleRows("$9:$10"); // replaces, never a second name
    EXPECT_THROW(p.setOrientation(3), ym::VbError);
    EXPECT_THROW(p.setFitToPagesWide(-1), ym::VbError);
    EXPECT_THROW(p.setPrintTitleRows("10:9"), ym::VbError);
    EXPECT_THROW(p.setPrintTitleRows("A1"), ym::VbError);
    EXPECT_EQ(p.Orientation(), xlLandscape);
    EXPECT_EQ(p.FitToPagesWide(), 1);
    EXPECT_EQ(p.FitToPagesTall(), 0);
    EXPECT_EQ(p.PrintTitleRows(), "$9:$10");
    fresh.ActiveSheet().range("A1").setValue(QString("x"));
    const QString path = dir() + "/fresh.xlsx";
    fresh.SaveAs(path);

    const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
ps = ws.page_setup
print(ps.orientation, ps.paperSize, ps.fitToWidth, ps.fitToHeight, ws.sheet_properties.pageSetUpPr.fitToPage)
print(ws.print_title_rows, ws.page_margins.left)
)";
    // No margins of its own: the reader's default.
    EXPECT_EQ(xltest::pythonSays(script, path), QStringList({"landscape 9 1 0 True", "$9:$10 0.75"}));

    // The shipped card keeps its margins and paper while it turns to landscape.
    Workbook card = app->Workbooks().Open(QStringLiteral(YM_DATA_DIR) + "/Шаблоны/calc.xltx");
    PageSetup cp = card.ActiveSheet().PageSetup();
    EXPECT_TRUE(cp.FitToPage());
    EXPECT_EQ(cp.PrintTitleRows(), "$6:$7");
    cp.setOrientation(xlLandscape);
    Workbook other = app->Workbooks().Add();
    const Worksheet copy = card.ActiveSheet().Copy(other.Sheets(1));
    EXPECT_EQ(copy.PageSetup().Orientation(), xlLandscape);
    EXPECT_EQ(copy.PageSetup().PrintTitleRows(), "$6:$7");
    const QString cardPath = dir() + "/card.xlsx";
    card.SaveAs(cardPath);
    EXPECT_EQ(xltest::pythonSays(script, cardPath), QStringList({"landscape 9 1 0 True", "$6:$7 0.6"}));
}

// A template opened again gives a workbook of its own; a template changed on disk is read anew.
TEST_F(Documents, TemplatesOpenedAgainAreCopiesOfTheirOwn)
{
    Workbook t = app->Workbooks().Add();
    t.ActiveSheet().range("A1").setValue(QString("один"));
    t.ActiveSheet().range("B5").setValue(2.0);
    t.ActiveSheet().range("B6").setFormula("=B5*2");
    t.AddName("Итог", "=Лист1!$B$6");
    const QString tpl = saveAsTemplate(t, "tpl");

    Workbook a = app->Workbooks().Open(tpl);
    a.ActiveSheet().range("A1").setValue(QString("изменено"));
    a.ActiveSheet().Rows(3).Insert();
    Workbook b = app->Workbooks().Open(tpl);
    EXPECT_EQ(b.Name(), "tpl2");
    EXPECT_EQ(b.ActiveSheet().range("A1").Value(), QVariant(QString("один")));
    EXPECT_EQ(b.ActiveSheet().range("Итог").Address(), "$B$6");
    EXPECT_EQ(a.ActiveSheet().range("Итог").Address(), "$B$7");
    // The copy's formulas follow its own rows.
    b.ActiveSheet().Rows(1).Insert();
    EXPECT_EQ(b.ActiveSheet().range("B7").Formula(), "=B6*2");
    EXPECT_EQ(a.ActiveSheet().range("B7").Formula(), "=B6*2");
    EXPECT_EQ(app->Workbooks().Open(tpl).ActiveSheet().range("B6").Formula(), "=B5*2");

    Workbook changed = app->Workbooks().Add();
    changed.ActiveSheet().range("A1").setValue(QString("два"));
    saveAsTemplate(changed, "tpl");
    EXPECT_EQ(app->Workbooks().Open(tpl).ActiveSheet().range("A1").Value(), QVariant(QString("два")));
}

// Sheet copies take the lowest free number; a long name is cut to leave room for it.
TEST(SheetNames, LowestFreeNumberAndCutLongNames)
{
    const struct {
        QStringList existing;
        const char* base;
        const char* want;
    } cases[] = {
        {{"Лист2"}, "Лист1", "Лист1"},
        {{"Лист1"}, "лист1", "лист1 (2)"},
        {{"Лист1", "лист1 (2)", "Лист1 (4)"}, "Лист1", "Лист1 (3)"},
        {{"Лист1", "Лист1 (02)"}, "Лист1", "Лист1 (2)"},
        {{"Калькуляционная карточка борщ"}, "Калькуляционная карточка борщ", "Калькуляционная карточка бо (2)"},
        {{"Калькуляционная карточка борщ", "Калькуляционная карточка бо (2)"}, "Калькуляционная карточка борщ",
         "Калькуляционная карточка бо (3)"},
    };
    for (const auto& c : cases) {
        auto book = std::make_shared<ym::excel::detail::Book>();
        for (const QString& n : c.existing)
            book->addSheet(n, int(book->sheets.size()));
        EXPECT_EQ(book->uniqueSheetName(QString::fromUtf8(c.base)), QString::fromUtf8(c.want)) << c.base;
    }
    // Copies in a row count on; a number that a rename frees is the next one taken again.
    auto book = std::make_shared<ym::excel::detail::Book>();
    book->addSheet("Карта", 0);
    for (int k = 2; k <= 5; ++k)
        book->addSheet(book->uniqueSheetName("карта"), k - 1);
    EXPECT_EQ(book->sheets.back()->name, "карта (5)");
    book->renameSheet(*book->sheets[2], "Другая");
    EXPECT_EQ(book->uniqueSheetName("Карта"), "Карта (3)");
    EXPECT_EQ(book->sheetNameUses("КАРТА (4)"), 1);
    EXPECT_EQ(book->sheetNameUses("карта (3)"), 0);
}
