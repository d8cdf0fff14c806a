/*
 * Checks workbooks both through the calls a program makes and as packages on disk: values,
 * formats, merges, error numbers, and the refusal of damaged or oversized files. Most tests edit
 * through the application, save, and read back with Open, or with detail::readPackage where the
 * style and merge tables matter. Bad packages are made by replacing parts with libzip, by writing
 * the archive byte by byte, or by patching sizes in a finished one. Their paths go to
 * expectRefusedNamingTheFile, after which the workbook count shows that no refused file stayed
 * open.
 */
#include "helpers.h"
#include "support/errors.h"

#include "platform/excel/model.h"
#include "platform/values/values.h"

#include <QDate>
#include <QDir>
#include <cstring>
#include <zip.h>

using namespace ym::excel;
using ym::test::errorOf;

namespace {

// The trailing underscore keeps the name apart from ym::excel::Workbook, which the using directive
// makes visible here.
class Workbook_ : public xltest::ExcelTest {
protected:
    // Opening each file fails with 1004, and the description names the file.
    void expectRefusedNamingTheFile(const std::vector<QString>& paths)
    {
        // ADD_FAILURE does not leave the loop, so one run reports each file that was wrongly
        // opened.
        for (const QString& path : paths) {
            try {
                app->Workbooks().Open(path);
                ADD_FAILURE() << "opened " << path.toStdString();
            } catch (const ym::VbError& e) {
                EXPECT_EQ(e.number(), 1004);
                EXPECT_TRUE(e.description().contains(QFileInfo(path).fileName())) << e.description().toStdString();
            }
        }
    }
};

} // namespace

TEST_F(Workbook_, TypedValuesSurviveSavingAndReading)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    ws.range("A1").setValue(QString("12/3"));
    ws.range("A2").setValue(QString("05"));
    ws.range("A3").setValue(QString("=1+1")); // a text, however it begins
    ws.range("A4").setValue(12.5);
    ws.range("A5").setValue(7);
    ws.range("A6").setValue(QDate(2026, 3, 5));
    ws.range("A7").setFormula("=SUM(A4:A5)");
    ws.range("A8").setValue(true);
    ws.range("A9").setValue(QString("  пробелы  "));
    for (int r = 1; r <= 3000; ++r) // enough distinct texts to grow the string table
        ws.Cells(r, 3).setValue(QString("текст %1").arg(r));
    ws.range("A4").setValue(QVariant()); // cleared, format kept
    ws.range("A4").setValue(12.5);

    // Runs twice, on the workbook in memory and on the one read back. Only the date differs: the
    // file holds a number with a date format, so after reading A6 is the serial number 46086,
    // which is 5 March 2026.
    auto check = [](Worksheet s, bool reread) {
        EXPECT_EQ(s.range("A1").Value(), QVariant(QString("12/3")));
        EXPECT_EQ(s.range("A2").Value(), QVariant(QString("05")));
        EXPECT_EQ(s.range("A3").Value(), QVariant(QString("=1+1")));
        EXPECT_EQ(s.range("A4").Value().toDouble(), 12.5);
        // The integer 7 comes back as a double, even before saving.
        EXPECT_EQ(s.range("A5").Value().typeId(), QMetaType::Double);
        if (reread)
            EXPECT_EQ(s.range("A6").Value().toDouble(), 46086);
        else
            EXPECT_EQ(s.range("A6").Value().toDateTime().date(), QDate(2026, 3, 5));
        // No format was set on A6; storing a date gives the cell this one.
        EXPECT_EQ(s.range("A6").NumberFormat(), "dd.mm.yyyy");
        EXPECT_EQ(s.range("A7").Value(), QVariant(QString("=SUM(A4:A5)")));
        EXPECT_EQ(s.range("A8").Value(), QVariant(true));
        EXPECT_EQ(s.range("A9").Value(), QVariant(QString("  пробелы  ")));
        // A cell that was never written gives an invalid QVariant, not an empty text.
        EXPECT_FALSE(s.range("B1").Value().isValid());
        EXPECT_EQ(s.range("C1").Value(), QVariant(QString("текст 1")));
        EXPECT_EQ(s.range("C3000").Value(), QVariant(QString("текст 3000")));
    };
    check(ws, false);
    const QString path = dir() + "/values.xls"; // format 56 writes .xlsx whatever the extension
    wb.SaveAs(path, xlExcel8);
    // The workbook takes the name of the file really written, with the changed extension.
    EXPECT_EQ(wb.Name(), "values.xlsx");
    EXPECT_TRUE(QFile::exists(dir() + "/values.xlsx"));
    EXPECT_FALSE(QFile::exists(path));
    Workbook back = app->Workbooks().Open(dir() + "/values.xlsx");
    check(back.ActiveSheet(), true);
}

TEST_F(Workbook_, StyleEditsReuseFormatsAndKeepValues)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    ws.range("A1:J100").setValue(1.5);
    ws.range("A1:J100").setNumberFormat("0.000");
    // A thousand single edits start from the same format and must share one new format. Adding an
    // entry for each edit would break the count of 8 at the end.
    for (int r = 1; r <= 100; ++r)
        for (int c = 1; c <= 10; ++c)
            ws.Cells(r, c).Font().setBold(true); // one cell at a time
    // The cells are already bold, so this must add no format either.
    ws.range("A1:J100").Font().setBold(true);
    ws.range("B2").Font().setSize(14);
    ws.range("B2").Font().setItalic(true);
    ws.range("B2").Font().setUnderline(xlUnderlineStyleSingle);
    ws.range("B2").setHorizontalAlignment(xlCenter);
    ws.range("B2").setWrapText(true);

    EXPECT_EQ(ws.range("A1").Value().toDouble(), 1.5);
    EXPECT_TRUE(ws.range("J100").Font().Bold());
    EXPECT_EQ(ws.range("J100").NumberFormat(), "0.000");
    EXPECT_EQ(ws.range("B2").Font().Size(), 14);
    EXPECT_TRUE(ws.range("B2").Font().Italic());
    EXPECT_EQ(ws.range("B2").Font().Underline(), xlUnderlineStyleSingle);
    EXPECT_EQ(ws.range("B2").HorizontalAlignment(), xlCenter);
    EXPECT_TRUE(ws.range("B2").WrapText());
    EXPECT_FALSE(ws.range("B3").Font().Italic());
    EXPECT_EQ(ws.range("B3").NumberFormat(), "0.000");

    const QString path = dir() + "/styles.xlsx";
    wb.SaveAs(path);
    auto book = ym::excel::detail::readPackage(path);
    // default, "0.000", "0.000"+bold, then the five single edits of B2
    EXPECT_EQ(book->styles.xfs.size(), 8u);
    // Default, bold, then B2's size, italic and underline make five. Centring and wrapping change
    // the format but not the font, so they add none.
    EXPECT_EQ(book->styles.fonts.size(), 5u);
}

TEST_F(Workbook_, WritesKeepTheTemplateFormatsOfCellRowAndColumn)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    ws.Columns(3).setNumberFormat("0.00");
    ws.range("5:5").Font().setBold(true);
    ws.range("D7").setNumberFormat("0.0");
    const QString tpl = saveAsTemplate(wb, "formats");
    Workbook w = app->Workbooks().Open(tpl);
    EXPECT_EQ(w.Name(), "formats1");
    Worksheet s = w.ActiveSheet();
    // C9 has no cell in the template, so writing it makes one with the format of column C. F5
    // takes the bold of row 5 in the same way, and D7 keeps its own format.
    s.range("C9").setValue(3.14159);
    s.range("F5").setValue(QString("жирный"));
    s.range("D7").setValue(2.0);
    EXPECT_EQ(s.range("C9").NumberFormat(), "0.00");
    EXPECT_TRUE(s.range("F5").Font().Bold());
    EXPECT_EQ(s.range("D7").NumberFormat(), "0.0");
    // The number counts openings of the same template, so the second workbook is formats2.
    EXPECT_EQ(app->Workbooks().Open(tpl).Name(), "formats2");
}

// A column formatted after the sheet was filled: its cells take the format, with what they had;
// the cells beside it keep theirs.
TEST_F(Workbook_, AColumnFormattedLaterFormatsItsCellsAlone)
{
    Worksheet ws = app->Workbooks().Add().ActiveSheet();
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 5; ++c)
            ws.Cells(r, c).setValue(r * 10.0 + c);
    // Set before the column is formatted, to show that the number format is added to the bold and
    // does not replace it.
    ws.range("C2").Font().setBold(true);
    ws.range("E1:E3").setNumberFormat("0.0");
    ws.Columns(3).setNumberFormat("0.00");
    // Column D's cells get a format of their own first. The later column format must win over it,
    // so 0.000 becomes 0.00.
    ws.range("D1:D3").setNumberFormat("0.000");
    ws.Columns(4).setNumberFormat("0.00");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(ws.Cells(r, 2).NumberFormat(), "General") << r;
        EXPECT_EQ(ws.Cells(r, 3).NumberFormat(), "0.00") << r;
        EXPECT_EQ(ws.Cells(r, 4).NumberFormat(), "0.00") << r;
        EXPECT_EQ(ws.Cells(r, 5).NumberFormat(), "0.0") << r;
    }
    EXPECT_TRUE(ws.range("C2").Font().Bold());
    EXPECT_FALSE(ws.range("C3").Font().Bold());
    EXPECT_EQ(ws.Cells(9, 3).NumberFormat(), "0.00"); // a cell made later, from the column
}

TEST_F(Workbook_, MergesGrowToTheirUnionAndKeepTheTopLeftValue)
{
    Worksheet ws = app->Workbooks().Add().ActiveSheet();
    ws.range("B2").setValue(QString("верх"));
    ws.range("C3").setValue(QString("пропадёт"));
    ws.range("B2:C3").Merge();
    // Shares C3 with the first merge, so the two become one area, rows 2 to 3 and columns 2 to 5.
    // E3 is then merged although neither call named the whole of B2:E3.
    ws.range("C3:E3").Merge();
    EXPECT_TRUE(ws.range("E3").MergeCells());
    EXPECT_EQ(ws.range("B2").Value(), QVariant(QString("верх")));
    // Only the top left cell of a merge keeps its value; the text in C3 is dropped.
    EXPECT_FALSE(ws.range("C3").Value().isValid());
    const QString path = dir() + "/merge.xlsx";
    ws.range("A1").Worksheet();
    app->ActiveWorkbook().SaveAs(path);
    auto book = ym::excel::detail::readPackage(path);
    // Stops the test if the list is empty, since the next line reads its first entry.
    ASSERT_EQ(book->sheets[0]->merges.size(), 1u);
    EXPECT_EQ(book->sheets[0]->merges[0], (Rect{2, 2, 3, 5}));
}

TEST_F(Workbook_, BadCallsFailWithTheirNumbers)
{
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    wb.AddName("Итог", "=Лист1!$B$4");
    EXPECT_EQ(ws.range("Итог").Address(), "$B$4");
    EXPECT_EQ(errorOf([&] { ws.range("итог"); }), 1004); // names match with their case
    EXPECT_EQ(errorOf([&] { ws.range("A0"); }), 1004);
    EXPECT_EQ(errorOf([&] { ws.Cells(0, 1); }), 1004);
    EXPECT_EQ(errorOf([&] { ws.Cells(1, "1A"); }), 1004);
    EXPECT_EQ(errorOf([&] { ws.Rows("12"); }), 1004);
    EXPECT_EQ(errorOf([&] { ws.range("A1").setFormula("=SUM(A2"); }), 1004);
    // Hiding works on whole rows or columns, as in Rows(3).setHidden(true), so a single cell
    // refuses it.
    EXPECT_EQ(errorOf([&] { ws.range("A1").setHidden(true); }), 1004);
    // A missing item of a collection gives the subscript error, unlike a bad address, which gives
    // 1004.
    EXPECT_EQ(errorOf([&] { wb.Sheets(2); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { wb.Names(2); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { app->Workbooks().Item("нет"); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { app->Workbooks().Open(dir() + "/нет.xltx"); }), 1004);
    // From here on the order matters. A sheet whose workbook is closed gives 1004, asking for the
    // active workbook when none is open gives 91, and after Quit both the sheet and the
    // application give 462.
    wb.Close();
    EXPECT_EQ(errorOf([&] { ws.range("A1").setValue(1); }), 1004);
    EXPECT_EQ(errorOf([&] { app->ActiveWorkbook(); }), 91);
    Worksheet other = app->Workbooks().Add().ActiveSheet();
    app->Quit();
    EXPECT_EQ(errorOf([&] { other.range("A1").Value(); }), 462);
    EXPECT_EQ(errorOf([&] { app->Name(); }), 462);
}

TEST_F(Workbook_, AFailedWriteSaysWhyInRussian)
{
    // The name is taken by a folder: the system's reason, not its English text.
    const QString taken = dir() + "/taken.xlsx";
    ASSERT_TRUE(QDir().mkpath(taken));
    Workbook wb = app->Workbooks().Add();
    try {
        wb.SaveAs(taken);
        ADD_FAILURE() << "written over a folder";
    } catch (const ym::VbError& e) {
        // The whole description is compared, so a change of its wording has to be made here as
        // well.
        EXPECT_EQ(e.description(), "Файл \"taken.xlsx\": не удалось записать: на этом месте папка");
    }
}

TEST_F(Workbook_, DamagedPackagesFailNamingTheFile)
{
    // A good package to damage one part at a time.
    Workbook wb = app->Workbooks().Add();
    wb.ActiveSheet().range("A1").setFormula("=SUM(B1:B2)");
    const QString good = dir() + "/good.xlsx";
    wb.SaveAs(good);

    // Copies the good package under a new name and changes one part: content replaces it, a null
    // content deletes it. Returns the path of the damaged copy.
    auto damaged = [&](const QString& name, const char* part, const char* content) {
        const QString path = dir() + '/' + name;
        // QFile::copy does not overwrite, so an existing file of that name has to go first.
        QFile::remove(path);
        QFile::copy(good, path);
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
        EXPECT_NE(z, nullptr);
        if (content) {
            // The last argument 0 leaves the buffer with the caller. libzip reads it only in
            // zip_close, so content must live until then, as the string literals passed here do.
            zip_source_t* s = zip_source_buffer(z, content, strlen(content), 0);
            zip_file_add(z, part, s, ZIP_FL_OVERWRITE);
        } else {
            zip_delete(z, zip_name_locate(z, part, 0));
        }
        // libzip writes the changes to disk here; before this call the copy is still the good
        // package.
        zip_close(z);
        return path;
    };
    QFile text(dir() + "/text.xltx");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("не книга");
    text.close();

    const std::vector<QString> cases = {
        text.fileName(),
        damaged("nosheet.xlsx", "xl/worksheets/sheet1.xml", nullptr),
        damaged("noworkbook.xlsx", "xl/workbook.xml", nullptr),
        damaged("brokenxml.xlsx", "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"),
        damaged("badformula.xlsx", "xl/worksheets/sheet1.xml",
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                "<row r=\"1\"><c r=\"A1\"><f>SUM(B1:B2</f></c></row></sheetData></worksheet>"),
        damaged("badcell.xlsx", "xl/worksheets/sheet1.xml",
                "<worksheet><sheetData><row r=\"1\"><c r=\"1A\"><v>1</v></c></row></sheetData></worksheet>"),
        damaged("badstyles.xlsx", "xl/styles.xml", "<styleSheet><fonts>"),
    };
    expectRefusedNamingTheFile(cases);
    // Only the workbook made at the start is still open.
    EXPECT_EQ(app->Workbooks().Count(), 1);
}

namespace {

// A part of a package as it is stored.
QByteArray partOf(const QString& path, const char* part)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    // An archive that does not open and a part that is not there both give an empty array.
    if (!z)
        return {};
    QByteArray data;
    if (zip_file_t* f = zip_fopen(z, part, 0)) {
        char buf[4096];
        // zip_fread gives the expanded bytes, 0 at the end and -1 on an error; either ends the
        // loop.
        for (zip_int64_t got; (got = zip_fread(f, buf, sizeof buf)) > 0;)
            data.append(buf, qsizetype(got));
        zip_fclose(f);
    }
    // Closes the archive without writing anything back.
    zip_discard(z);
    return data;
}

} // namespace

TEST_F(Workbook_, TextsKeepEveryCharacterThroughTheFile)
{
    // The file format writes a character as _xHHHH_ with four hex digits, so a text that already
    // looks like that would be read as another character. _x12_ and _xZZZZ_ only resemble it and
    // must survive too. The last text has the greatest length a cell takes.
    const QStringList texts = {"_x0041_", "_x005F_", "_X004a_", "строка\rвторая", "a\r\nb\tc", "x_x0041", "_x12_",
                               "_xZZZZ_", QString(32767, u'я')};
    Workbook wb = app->Workbooks().Add();
    Worksheet ws = wb.ActiveSheet();
    for (int i = 0; i < texts.size(); ++i)
        ws.Cells(i + 1, 1).setValue(texts[i]);
    const QString path = dir() + "/texts.xlsx";
    wb.SaveAs(path);
    Worksheet back = app->Workbooks().Open(path).ActiveSheet();
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(back.Cells(i + 1, 1).Value().toString(), texts[i]) << i;
    const QByteArray sst = partOf(path, "xl/sharedStrings.xml");
    // The first underscore is itself written as _x005F_. Reading turns it back into an underscore
    // and leaves x0041_ alone, so the text _x0041_ returns instead of the letter A.
    EXPECT_TRUE(sst.contains("<t>_x005F_x0041_</t>"));
    EXPECT_TRUE(sst.contains("<t>_x005F_X004a_</t>"));
    EXPECT_TRUE(sst.contains("строка_x000D_вторая"));
    EXPECT_FALSE(sst.contains('\r')); // a reader would make it a line feed
}

TEST_F(Workbook_, WhatACellCannotHoldIsRefusedNamingTheCell)
{
    Worksheet ws = app->Workbooks().Add().ActiveSheet();
    ws.range("B2").setValue(QString("было"));
    try {
        // One character more than the 32767 a cell can hold.
        ws.range("B2").setValue(QString(32768, u'я'));
        ADD_FAILURE() << "accepted";
    } catch (const ym::VbError& e) {
        EXPECT_EQ(e.number(), 1004);
        EXPECT_TRUE(e.description().contains("$B$2")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("32767")) << e.description().toStdString();
    }
    // The refused value must not touch what the cell held before.
    EXPECT_EQ(ws.range("B2").Value().toString(), "было");

    // Arguments are separated by commas here, so a semicolon between them is refused, also when it
    // stands outside a nested call.
    for (const char* f : {"=SUM(A1;A2)", "=IF(A1>0;1;2)", "=ROUND(SUM(A1,A2);2)"}) {
        EXPECT_EQ(errorOf([&] { ws.range("C3").setFormula(QString::fromUtf8(f)); }), 1004) << f;
        EXPECT_FALSE(ws.range("C3").Value().isValid()) << f;
    }
    // A semicolon is still right between the rows of an array constant and inside a quoted text.
    for (const char* f : {"=SUM({1,2;3,4})", "=\"a;b\"&A1", "=SUM(A1,A2)"}) {
        EXPECT_NO_THROW(ws.range("C3").setFormula(QString::fromUtf8(f))) << f;
        EXPECT_EQ(ws.range("C3").Formula(), QString::fromUtf8(f));
    }
}

namespace {

// CRC-32 as zip archives use it, worked out bit by bit without a table. It starts with all bits
// set and is inverted at the end.
quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        // The mask 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A package written by hand, its parts stored uncompressed; a part may claim another size than
// it has (through the 64-bit extension of the format when the claim needs it).
QByteArray handMadePackage(const std::vector<std::pair<QByteArray, QByteArray>>& parts, const QByteArray& liar,
                           quint64 claimed)
{
    // Local headers and data gather in zip, the directory records in central, which can only
    // follow after the last part.
    QByteArray zip, central;
    // Appends v with its lowest byte first. From the ninth byte on it writes zeros, because
    // shifting a 64-bit value by 64 or more is undefined; the 10-byte run of zeros below relies on
    // this.
    auto le = [](QByteArray& b, quint64 v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            b.append(k < 8 ? char((v >> (8 * k)) & 0xFF) : '\0');
    };
    for (const auto& [name, data] : parts) {
        // Only the part named by liar gets the claimed size; if no part has that name, each size
        // is the real one.
        const quint64 size = name == liar ? claimed : quint64(data.size());
        const bool wide = size >= 0xFFFFFFFFu;
        QByteArray extra;
        // The 64-bit extra field: id 1, a length of 8, then the size. The normal size field is set
        // to 0xFFFFFFFF below to send the reader here.
        if (wide) {
            le(extra, 1, 2);
            le(extra, 8, 2);
            le(extra, size, 8);
        }
        // Taken before the local header is added, because the directory record has to point at the
        // header's first byte.
        const quint64 offset = quint64(zip.size());
        // Both kinds of header share most fields in the same order. The directory record adds a
        // second version in front, and the comment, disk, attribute and offset fields before the
        // name.
        auto header = [&](QByteArray& b, bool inCentral) {
            le(b, inCentral ? 0x02014b50 : 0x04034b50, 4);
            if (inCentral)
                le(b, 45, 2);
            le(b, 45, 2);           // version needed
            le(b, 0, 2);            // flags
            le(b, 0, 2);            // stored
            le(b, 0, 2);            // time
            // Years count from 1980 in the high bits, then month and day: 1 * 32 + 1 = 0x21 is 1
            // January 1980.
            le(b, 0x21, 2);         // date
            le(b, crc32Of(data), 4);
            // The stored length stays true even for the liar; only the expanded size after it
            // carries the claim.
            le(b, quint64(data.size()), 4);
            le(b, wide ? 0xFFFFFFFFu : size, 4);
            le(b, quint64(name.size()), 2);
            le(b, quint64(extra.size()), 2);
            if (inCentral) {
                le(b, 0, 2 + 2 + 2 + 4); // comment, disk, attributes
                le(b, offset, 4);
            }
            b += name + extra;
        };
        header(zip, false);
        zip += data;
        header(central, true);
    }
    // The end record needs the place where the directory starts, so it is noted before the
    // directory is appended.
    const quint64 at = quint64(zip.size());
    zip += central;
    le(zip, 0x06054b50, 4);
    // Two disk numbers of two bytes each, both zero.
    le(zip, 0, 4);
    le(zip, parts.size(), 2);
    le(zip, parts.size(), 2);
    le(zip, quint64(central.size()), 4);
    le(zip, at, 4);
    le(zip, 0, 2);
    return zip;
}

// The parts of a package as they are stored.
std::vector<std::pair<QByteArray, QByteArray>> partsOf(const QString& path)
{
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    // Without an archive the loop does not run and the list stays empty. This handle only supplies
    // the names; partOf opens the file again for each part.
    for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
        const QByteArray name = zip_get_name(z, zip_uint64_t(i), 0);
        parts.emplace_back(name, partOf(path, name.constData()));
    }
    if (z)
        zip_discard(z);
    return parts;
}

// A source of `size` spaces, made as libzip reads it: a part that expands far beyond its file.
struct Spaces {
    // size is the whole length and done what has been handed out so far; done never passes size.
    zip_uint64_t size, done = 0;
    static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* s = static_cast<Spaces*>(self);
        switch (cmd) {
        // Starting again from zero lets libzip read the source more than once.
        case ZIP_SOURCE_OPEN: s->done = 0; return 0;
        case ZIP_SOURCE_READ: {
            // Once everything is handed out n is 0, which tells libzip that the data has ended.
            const zip_uint64_t n = std::min(len, s->size - s->done);
            std::memset(data, ' ', n);
            s->done += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS:
            // Lists the commands answered here, with -1 as the end mark. Close, error and free
            // fall to the default; there is nothing to free, as the caller owns the object.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return 0;
        }
    }
};

} // namespace

TEST_F(Workbook_, PackagesThatClaimOrHideHugePartsAreRefused)
{
    Workbook wb = app->Workbooks().Add();
    wb.ActiveSheet().range("A1").setValue(1.0);
    const QString good = dir() + "/good.xlsx";
    wb.SaveAs(good);
    // Closed so that the count at the end can be zero.
    wb.Close();
    const auto parts = partsOf(good);
    // partsOf gives an empty list when it cannot open the file, and the packages built from it
    // would then be refused for the wrong reason.
    ASSERT_FALSE(parts.empty());

    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir() + '/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // the hand-made package itself opens
    EXPECT_NO_THROW(app->Workbooks().Open(write("plain.xltx", handMadePackage(parts, {}, 0))).Close());
    // 2^40 and 2^62 do not fit in 32 bits and so use the 64-bit field. The third case claims 10
    // bytes, less than the part really holds.
    std::vector<QString> cases = {
        write("tb.xltx", handMadePackage(parts, "xl/workbook.xml", 1ull << 40)),
        write("huge.xltx", handMadePackage(parts, "xl/workbook.xml", 1ull << 62)),
        write("short.xltx", handMadePackage(parts, "xl/workbook.xml", 10)),
    };
    // 300 MB of spaces in a sheet: honest about its size, and then claiming 1,000 bytes.
    const QString bomb = dir() + "/bomb.xltx";
    QFile::copy(good, bomb);
    // 300 * 2^20 is 314,572,800 bytes, never held in memory at once. The object must outlive
    // zip_close, which is when libzip reads from it.
    Spaces spaces{300u << 20};
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(bomb).constData(), 0, &err);
    ASSERT_NE(z, nullptr);
    // Overwriting keeps the sheet's name, and the index returned is needed to set its compression.
    const zip_int64_t sheet =
        zip_file_add(z, "xl/worksheets/sheet1.xml", zip_source_function(z, &Spaces::call, &spaces), ZIP_FL_OVERWRITE);
    zip_set_file_compression(z, zip_uint64_t(sheet), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(z), 0);
    cases.push_back(bomb);
    QFile f(bomb);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray lying = f.readAll();
    f.close();
    const QByteArray name = "xl/worksheets/sheet1.xml";
    // The name stands after the fixed fields of both the local header and the directory record, so
    // each place found leads back to a size field. Both are changed, so that the two agree on the
    // false size.
    for (int at = lying.indexOf(name); at >= 0; at = lying.indexOf(name, at + 1)) {
        const bool central = at >= 46 && lying.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4);
        // A directory record has 46 bytes before the name, with the expanded size at 24; a local
        // header has 30, with it at 22.
        const int field = central ? at - 46 + 24 : at - 30 + 22;
        // Lowest byte first, E8 03 is 3 * 256 + 232 = 1000.
        lying[field] = char(0xE8), lying[field + 1] = char(0x03), lying[field + 2] = 0, lying[field + 3] = 0;
    }
    cases.push_back(write("lying.xltx", lying));

    expectRefusedNamingTheFile(cases);
    EXPECT_EQ(app->Workbooks().Count(), 0);
}
