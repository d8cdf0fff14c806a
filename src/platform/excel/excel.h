#pragma once
// The spreadsheet object model the documents drive: an application with its workbooks, sheets,
// ranges, fonts, borders and defined names, over an in-memory OOXML workbook. Templates (.xltx)
// and workbooks (.xlsx) are read; workbooks are written as .xlsx. A written workbook asks the
// spreadsheet program to recalculate when it opens; the values of the simple formulas (arithmetic,
// SUM, IF, texts) go with them for readers that do not calculate.
//
// Every failure throws ym::VbError: 1004 for a bad address, name, value or file, 9 for a position
// past the end of a collection, 91 when there is no active workbook, 462 after Quit.
#include "platform/excel/formula.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace ym::excel {

namespace detail {
struct Sheet;
struct Book;
struct Font;
} // namespace detail

// Constants, by the values the documents use.
enum : int {
    xlEdgeLeft = 7,
    xlEdgeTop = 8,
    xlEdgeBottom = 9,
    xlEdgeRight = 10,
    xlInsideVertical = 11,
    xlInsideHorizontal = 12,
    xlContinuous = 1,
    xlLineStyleNone = -4142,
    xlHairline = 1,
    xlThin = 2,
    xlMedium = -4138,
    xlThick = 4,
    xlColorIndexAutomatic = -4105,
    xlGeneral = 1,
    xlCenter = -4108,
    xlLeft = -4131,
    xlRight = -4152,
    xlUnderlineStyleNone = -4142,
    xlUnderlineStyleSingle = 2,
    xlUnderlineStyleDouble = -4119,
    xlShiftDown = -4121,
    xlExcel8 = 56,
    xlOpenXMLWorkbook = 51,
    xlPortrait = 1,
    xlLandscape = 2,
};

class Application;
class PageSetup;
class Range;
class Worksheet;

class Font {
public:
    bool Bold() const;
    void setBold(bool on);
    bool Italic() const;
    void setItalic(bool on);
    double Size() const;
    void setSize(double points);
    int Underline() const; // xlUnderlineStyleNone or xlUnderlineStyleSingle/Double
    void setUnderline(int style);

private:
    friend class Range;
    explicit Font(const Range& r);
    void edit(const std::function<void(detail::Font&)>& change);
    std::shared_ptr<Range> m_range;
};

class Border {
public:
    int LineStyle() const;
    void setLineStyle(int style);
    int Weight() const;
    void setWeight(int weight);
    int ColorIndex() const;
    void setColorIndex(int index);
    // The three set as one edit of the cells: the formats setting them one after another gives,
    // without the formats in between. The arguments are checked before any cell changes.
    void setLine(int style, int weight, int colorIndex);
    double TintAndShade() const { return 0; }
    void setTintAndShade(double tint); // only 0 is kept; any other tint is ignored

private:
    friend class Range;
    Border(const Range& r, int edge);
    std::shared_ptr<Range> m_range;
    int m_edge;
};

// One cell or a rectangle of one sheet.
class Range {
public:
    // A typed value: a number stays a number, a text a text (never read as a number, a date or a
    // formula), a date a date serial, a null value clears the cell. The cell keeps its format.
    QVariant Value() const; // the first cell; a formula cell reads as its formula ("=...")
    void setValue(const QVariant& v);
    QString Formula() const;
    // A formula the program builds ("=SUM($K$12:$K$13)"); throws 1004 when it cannot be read.
    void setFormula(const QString& formula);
    void setFormulaR1C1(const QString& formula);

    int Row() const;
    int Column() const;
    int RowsCount() const;
    int ColumnsCount() const;
    QString Address() const; // absolute: "$K$12", "$B$7:$J$7"
    const Rect& rect() const { return m_rect; }

    void Select();
    void Merge();
    bool MergeCells() const;
    Range MergeArea() const; // the merged region of the first cell, else that cell
    int HorizontalAlignment() const;
    void setHorizontalAlignment(int alignment);
    bool WrapText() const;
    void setWrapText(bool on);
    ym::excel::Font Font() const;
    ym::excel::Border Borders(int edge) const;
    Range EntireRow() const;
    bool Hidden() const;
    void setHidden(bool hidden); // whole rows only (EntireRow)
    QString NumberFormat() const;
    void setNumberFormat(const QString& code);
    double ColumnWidth() const;
    void setColumnWidth(double width);
    double RowHeight() const;
    void setRowHeight(double points);

    // Selection members.
    void Copy();
    void Insert(int shift = xlShiftDown);

    ym::excel::Worksheet Worksheet() const;

private:
    friend class ym::excel::Worksheet;
    friend class ym::excel::Font;
    friend class ym::excel::Border;
    friend class Application;
    Range(std::shared_ptr<detail::Sheet> s, const Rect& r) : m_sheet(std::move(s)), m_rect(r) {}
    detail::Sheet& sheet() const; // checked: the workbook is open and its application running
    std::shared_ptr<detail::Sheet> m_sheet;
    Rect m_rect;
};

class Worksheet {
public:
    QString Name() const;
    void setName(const QString& name);
    // "A1", "$K$12", "B7:J7", "12:12", a defined name; throws 1004 for anything else.
    Range range(const QString& address) const;
    Range range(const QString& first, const QString& last) const;
    Range range(const Range& first, const Range& last) const; // the rectangle spanning both
    Range Cells(int row, int col) const;
    Range Cells(int row, const QString& colLetters) const;
    Range Rows(const QString& rows) const; // "12:12"
    Range Rows(int row) const;
    Range Columns(int col) const;
    // A deep copy of this sheet in front of `before` (a sheet of another open workbook, or of this
    // one); the copy's workbook becomes the active one and the copy its active sheet.
    Worksheet Copy(const Worksheet& before) const;
    // The copied rows pasted onto the selection.
    void Paste();
    void Activate();
    Range Selection() const;
    ym::excel::PageSetup PageSetup() const;

private:
    friend class Range;
    friend class ym::excel::PageSetup;
    friend class Workbook;
    friend class Application;
    explicit Worksheet(std::shared_ptr<detail::Sheet> s) : m_sheet(std::move(s)) {}
    detail::Sheet& sheet() const;
    std::shared_ptr<detail::Sheet> m_sheet;
};

// How a sheet prints on A4: its orientation, the pages it is fitted to and the rows repeated at
// the top of every page.
class PageSetup {
public:
    int Orientation() const; // xlPortrait or xlLandscape
    void setOrientation(int orientation);
    // Fitting to pages; 0 for a direction leaves it as many pages as it takes. Setting either
    // switches the fitting on, as Zoom = False does.
    int FitToPagesWide() const;
    void setFitToPagesWide(int pages);
    int FitToPagesTall() const;
    void setFitToPagesTall(int pages);
    bool FitToPage() const;
    // "$9:$9", kept as the sheet's print titles; "" removes them.
    QString PrintTitleRows() const;
    void setPrintTitleRows(const QString& rows);

private:
    friend class Worksheet;
    explicit PageSetup(const Worksheet& ws) : m_ws(ws.m_sheet) {}
    std::shared_ptr<detail::Sheet> m_ws;
};

class Name {
public:
    QString name() const { return m_name; }
    QString RefersTo() const { return m_refersTo; } // "=Лист1!$A$10"

private:
    friend class Workbook;
    QString m_name, m_refersTo;
};

class Workbook {
public:
    QString Name() const;
    QString FullName() const; // the file, empty while the workbook was never saved
    int SheetsCount() const;
    Worksheet Sheets(int position) const; // 1-based
    Worksheet Sheets(const QString& name) const;
    Worksheet ActiveSheet() const;
    Worksheet AddSheet(const QString& name = QString());
    int NamesCount() const;
    ym::excel::Name Names(int position) const; // 1-based
    // Adds or replaces a defined name ("=Лист1!$A$1"); for the documents' templates and tests.
    void AddName(const QString& name, const QString& refersTo);
    // Writes .xlsx in place of any extension the name has (format 56 and 51 alike), to a
    // temporary file beside it that is then renamed; the workbook takes the file's name.
    void SaveAs(const QString& fileName, int fileFormat = xlExcel8);
    // Discards the workbook; with save true it is first written to its file (when it has one).
    void Close(bool save = false);
    void Activate();
    bool operator==(const Workbook& o) const { return m_book == o.m_book; }

private:
    friend class Application;
    friend class Workbooks;
    friend class Worksheet;
    explicit Workbook(std::shared_ptr<detail::Book> b) : m_book(std::move(b)) {}
    detail::Book& book() const;
    std::shared_ptr<detail::Book> m_book;
};

class Workbooks {
public:
    // A template (".xltx") gives a new unsaved workbook named after it with a running number
    // ("calc1"); a workbook file opens that file. With editable true the file itself is opened
    // for editing: showing the application hands the file to the desktop's program.
    Workbook Open(const QString& fileName, bool editable = false);
    Workbook Add();
    int Count() const;
    Workbook Item(int position) const; // 1-based
    Workbook Item(const QString& name) const;

private:
    friend class Application;
    explicit Workbooks(Application* app) : m_app(app) {}
    Application* m_app;
};

class Application : public std::enable_shared_from_this<Application> {
public:
    static std::shared_ptr<Application> create();
    ~Application();

    QString Name() const;
    bool Visible() const;
    // true writes each workbook not yet written (or changed since) into the output folder under
    // its name made unique there, and hands every newly written file to the opener.
    void setVisible(bool visible);
    void Quit();
    bool hasQuit() const { return m_quit; }

    ym::excel::Workbooks Workbooks();
    Workbook ActiveWorkbook() const;
    Worksheet ActiveSheet() const;
    Range Selection() const;
    Range range(const QString& address) const;
    Range range(const QString& first, const QString& last) const;
    Range range(const Range& first, const Range& last) const;
    Range Cells(int row, int col) const;
    Range Cells(int row, const QString& colLetters) const;
    Range Rows(const QString& rows) const;
    Range Rows(int row) const;
    Range Columns(int col) const;

private:
    friend class ym::excel::Workbooks;
    friend class Workbook;
    friend class Worksheet;
    friend class Range;
    Application() = default;
    void check() const;
    void activate(const std::shared_ptr<detail::Book>& b);
    void forget(detail::Book* b);
    std::shared_ptr<detail::Book> adopt(std::shared_ptr<detail::Book> b, const QString& name);

    std::vector<std::shared_ptr<detail::Book>> m_books;
    std::weak_ptr<detail::Book> m_active;
    std::map<QString, int> m_counters; // running numbers of workbook names, per template
    bool m_visible = false;
    bool m_quit = false;
    struct Clip {
        std::weak_ptr<detail::Sheet> sheet;
        Rect rect;
    } m_clip;
};

// Where showing the application writes workbooks: the documents folder's "Сметрия" unless set.
void setOutputFolder(const QString& folder); // empty restores the default
QString outputFolder();

// A workbook name made safe as a file name: never a path, never hidden.
QString safeFileName(const QString& name);

} // namespace ym::excel
