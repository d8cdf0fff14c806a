#pragma once
// The in-memory workbook behind the object model: cells, rows, columns, merges, styles and
// defined names, with the edits the documents make. Internal to the excel layer.
#include "platform/excel/formula.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace ym::excel {
class Application;
}

namespace ym::excel::detail {

class Formula;

// Where the formulas of a workbook point: per sheet (by its name, case folded), each formula under
// the last row it refers to there. Inserting rows then visits only the formulas that point at
// the moved rows, whatever the size of the workbook.
struct FormulaIndex {
    using Bucket = std::multimap<int, Formula*>;
    // A sheet's name and that name as the index holds it, shared by the formulas living there.
    struct Home {
        QString name, key;
    };
    std::map<QString, Bucket> sheets;
    // The formulas that refer to rows from `row` down on the sheet.
    std::vector<Formula*> pointingAt(const QString& sheet, int row) const;
    // The home of the formulas of a sheet of the name; it lives as long as the index.
    const Home* home(const QString& sheet);

private:
    std::deque<Home> m_homes;
    QHash<QString, const Home*> m_homeOf;
    const Home* m_last = nullptr;
};

// A cell's formula: its text (without "=") and its entries in the workbook's index. A formula
// lives on the heap so that moving its cell never moves it.
class Formula {
public:
    // `tokens`, when given, are those of `text` (scanFormula), so that the caller's check of the
    // text is not repeated.
    Formula(std::shared_ptr<FormulaIndex> index, const QString& home, const QString& text,
            const std::vector<FormulaToken>* tokens = nullptr);
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;
    const QString& text() const { return m_text; }
    const QString& home() const { return m_home->name; } // the sheet it lives on
    const std::shared_ptr<FormulaIndex>& index() const { return m_index; }
    // A new text (or sheet, or workbook): the index entries follow. The text must be readable
    // (checkFormula): one that is not throws and leaves the formula out of the index.
    void assign(std::shared_ptr<FormulaIndex> index, const QString& home, const QString& text,
                const std::vector<FormulaToken>* tokens = nullptr);

private:
    void enter(const std::vector<FormulaToken>* tokens);
    void leave();
    std::shared_ptr<FormulaIndex> m_index;
    const FormulaIndex::Home* m_home;
    QString m_text;
    // Most formulas refer to one sheet: its entry is kept inline, any others in m_more.
    using Entry = std::pair<FormulaIndex::Bucket*, FormulaIndex::Bucket::iterator>;
    Entry m_entry{nullptr, {}};
    std::unique_ptr<std::vector<Entry>> m_more;
};

// A cell in 16 bytes: its type, its format and a number, or its own text or formula kept apart,
// so that the many cells of a long sheet holding numbers carry no room for a text or a formula.
class Cell {
public:
    enum Type : quint8 { Empty, Number, Text, Bool, Formula, Date, Error };
    int style = 0;

    Type type() const { return m_type; }

    Cell() = default;
    Cell(Cell&& o) noexcept : style(o.style), m_type(o.m_type), m_v(o.m_v) { o.m_type = Empty; }
    Cell& operator=(Cell&& o) noexcept
    {
        if (this != &o) {
            release();
            m_type = o.m_type;
            style = o.style;
            m_v = o.m_v;
            o.m_type = Empty;
        }
        return *this;
    }
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    ~Cell() { release(); }

    // A number, a date or a Boolean (0 or 1); 0 for the other types.
    double num() const { return m_type == Number || m_type == Date || m_type == Bool ? m_v.num : 0; }
    // A text, an error literal; empty for the other types.
    const QString& text() const;
    const QString& formulaText() const { return m_v.formula->text(); }
    // Empty, Number, Date or Bool.
    void setNumber(Type t, double v)
    {
        release();
        m_type = t;
        m_v.num = v;
    }
    // Text or Error.
    void setText(Type t, const QString& text)
    {
        if (m_type == Text || m_type == Error) {
            *m_v.text = text;
            m_type = t;
            return;
        }
        auto* s = new QString(text);
        release();
        m_type = t;
        m_v.text = s;
    }
    void setFormula(const std::shared_ptr<FormulaIndex>& index, const QString& home, const QString& text,
                    const std::vector<FormulaToken>* tokens = nullptr);
    // A copy of the cell with its formula, if any, made anew from `rewrite` of its text (on `home`,
    // in `index`).
    template <class Rewrite>
    Cell copyWith(const std::shared_ptr<FormulaIndex>& index, const QString& home, Rewrite rewrite) const
    {
        Cell c;
        c.style = style;
        if (m_type == Formula)
            c.setFormula(index, home, rewrite(formulaText()));
        else if (m_type == Text || m_type == Error)
            c.setText(m_type, this->text());
        else
            c.setNumber(m_type, m_v.num);
        return c;
    }
    void clear() { setNumber(Empty, 0); } // format kept

private:
    void release()
    {
        if (m_type == Text || m_type == Error)
            delete m_v.text;
        else if (m_type == Formula)
            delete m_v.formula;
        m_type = Empty;
        m_v.num = 0;
    }
    Type m_type = Empty; // the type tells which of m_v is held
    union Value {
        double num;
        QString* text;
        detail::Formula* formula;
    } m_v{0.0};
};

static_assert(sizeof(Cell) == 16);

// A row's cells by column, in a vector kept in column order: a row is mostly written left to
// right, so that a new cell is appended, in 24 bytes where a tree's node took about 100.
class RowCells {
public:
    using value_type = std::pair<int, Cell>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    iterator begin() { return m_cells.begin(); }
    iterator end() { return m_cells.end(); }
    const_iterator begin() const { return m_cells.begin(); }
    const_iterator end() const { return m_cells.end(); }
    auto rbegin() const { return m_cells.rbegin(); }
    bool empty() const { return m_cells.empty(); }
    size_t size() const { return m_cells.size(); }
    iterator lower_bound(int c);
    const_iterator lower_bound(int c) const { return const_cast<RowCells*>(this)->lower_bound(c); }
    iterator find(int c);
    const_iterator find(int c) const { return const_cast<RowCells*>(this)->find(c); }
    // The cell of the column, added before `at` (the column's lower bound) when there is none.
    iterator emplace_at(iterator at, int c);
    // As a map's emplace_hint: the cell stays when the column has one.
    iterator emplace_hint(iterator hint, int c, Cell&& cell);
    Cell& operator[](int c) { return emplace_at(lower_bound(c), c)->second; }

private:
    std::vector<value_type> m_cells;
};

struct Row {
    double height = 0; // 0: the sheet's default
    bool customHeight = false;
    bool hidden = false;
    int style = -1; // -1: none
    RowCells cells;

    // A copy of the row, its formulas made anew as Cell::copyWith does.
    template <class Text>
    Row copyWith(const std::shared_ptr<FormulaIndex>& index, const QString& home, Text text) const
    {
        Row r;
        r.height = height;
        r.customHeight = customHeight;
        r.hidden = hidden;
        r.style = style;
        for (const auto& [c, cell] : cells)
            r.cells.emplace_hint(r.cells.end(), c, cell.copyWith(index, home, text));
        return r;
    }
};

struct ColAttr {
    double width = 0; // 0: default
    int style = -1;
    bool hidden = false;
    bool customWidth = false;
    bool operator==(const ColAttr&) const = default;
};

struct Side {
    QString style; // "", "thin", "medium", ...
    QString color; // raw <color .../> or empty
    bool operator==(const Side&) const = default;
};

struct Font {
    bool b = false, i = false;
    QString u; // "", "single", "double", ...
    double sz = 11;
    QString rest; // the other child elements, raw
    QString xml() const;
    bool operator==(const Font&) const = default;
};

struct Border {
    Side left, right, top, bottom;
    QString attrs; // diagonalUp/diagonalDown, raw
    QString tail;  // diagonal, vertical, horizontal, raw
    QString xml() const;
    bool operator==(const Border&) const = default;
};

struct Xf {
    int numFmt = 0, font = 0, fill = 0, border = 0, xfId = 0;
    QString horizontal, vertical;
    bool wrap = false;
    QString alignRest; // other alignment attributes, raw
    QString protection; // raw
    bool quotePrefix = false;
    QString xml() const;
    bool operator==(const Xf&) const = default;
};

// Hashes of the style entries, so that finding an equal entry makes no XML text.
size_t qHash(const Side& s, size_t seed = 0);
size_t qHash(const Font& f, size_t seed = 0);
size_t qHash(const Border& b, size_t seed = 0);
size_t qHash(const Xf& x, size_t seed = 0);

struct Styles {
    std::map<int, QString> numFmts; // custom formats (id >= 164)
    std::vector<Font> fonts;
    std::vector<QString> fills; // raw <fill>
    std::vector<Border> borders;
    std::vector<Xf> xfs;
    QString cellStyleXfs, cellStyles, dxfs, tableStyles, colors, extLst; // raw, kept as read
    QString rootNs; // namespace declarations of the styles part, for the raw pieces
    QHash<Font, int> fontIndex;
    QHash<Border, int> borderIndex;
    QHash<Xf, int> xfIndex;
    QHash<QString, int> fillIndex;

    void reindex();
    int internFont(const Font& f);
    int internBorder(const Border& b);
    int internFill(const QString& f);
    int internXf(const Xf& x);
    int numFmtId(const QString& code); // builtin or custom, added when new
    QString numFmtCode(int id) const;
    static Styles defaults();
};

struct DefinedName {
    QString name;
    int localSheet = -1; // sheet position (0-based), -1 for the workbook
    bool hidden = false;
    QString refersTo; // without "="
};

struct Book;

struct Sheet {
    std::weak_ptr<Book> book;
    QString name;
    std::map<int, Row> rows;
    std::vector<ColAttr> cols; // index col-1
    std::vector<Rect> merges; // ordered by their last row
    Rect selection{1, 1, 1, 1};
    double defaultRowHeight = 15;
    double defaultColWidth = 8.43;
    // Raw parts kept as read, written back around the cells.
    QString sheetPr, sheetViews, sheetFormatPr;
    QString rootNs; // namespace declarations the raw parts rely on
    std::vector<std::pair<QString, QString>> tail; // element name, raw xml (after sheetData)

    Cell* find(int r, int c);
    const Cell* find(int r, int c) const;
    Cell& cell(int r, int c); // created with the row's or column's format
    ColAttr col(int c) const;
    ColAttr& colRef(int c);
    int effectiveStyle(int r, int c) const;
    void addMerge(const Rect& m);
    // The first merged region whose last row is `row` or below.
    std::vector<Rect>::iterator mergesFrom(int row);
    std::vector<Rect>::const_iterator mergesFrom(int row) const;
    void insertMerge(const Rect& m); // in its place in the order
};

struct Book : std::enable_shared_from_this<Book> {
    std::weak_ptr<Application> app;
    QString name;
    QString path;        // the file written or opened, empty when new
    bool fromTemplate = false;
    bool closed = false;
    bool shown = false; // handed to the opener since it was last written
    std::vector<std::shared_ptr<Sheet>> sheets; // added by addSheet, renamed by renameSheet
    Styles styles;
    std::vector<DefinedName> names;
    std::shared_ptr<FormulaIndex> formulas = std::make_shared<FormulaIndex>();
    QByteArray theme;
    QString bookViews;
    int activeSheet = 0;
    quint64 version = 1, writtenVersion = 0;

    void touch() { ++version; }
    int sheetIndex(const Sheet* s) const;
    std::shared_ptr<Sheet> addSheet(const QString& name, int pos);
    // Gives a sheet of the book another name (the caller checks the name).
    void renameSheet(Sheet& s, const QString& name);
    // How many sheets bear the name, letter case aside.
    int sheetNameUses(const QString& name) const;
    QString uniqueSheetName(const QString& base) const;
    // Checks the formulas of the defined names of a loaded package; throws naming the broken one.
    void checkNames() const;

private:
    // The sheets' names without case, with how many sheets bear each: kept by addSheet and
    // renameSheet, the only writers of a sheet's name, so that a new sheet's name is found
    // without a walk over every sheet.
    QHash<QString, int> m_sheetNames;
    // Per base name without case: the first number "base (n)" that may be free; the numbers
    // below it are taken. Adding sheets keeps that true; a rename forgets it.
    mutable QHash<QString, int> m_nextNumber;
};

// Edits that span the workbook.
void insertRows(Book& book, Sheet& sheet, int at, int n);
// Copies rows [src, src+n) of `sheet` onto rows starting at `dst` (values, formulas translated,
// styles, row attributes, merges inside the rows).
void copyRows(Sheet& sheet, int src, int n, int dst);
// A deep copy of `src` into `target` at position pos, formats remapped; returns the copy.
std::shared_ptr<Sheet> copySheet(const Sheet& src, Book& target, int pos);

// A deep copy of a workbook not yet owned by an application: sheets, formulas, styles, names.
std::shared_ptr<Book> cloneBook(const Book& src);

// Package input and output (package.cpp). Throws VbError 1004 naming the file.
std::shared_ptr<Book> readPackage(const QString& path);
// The same for a template, read once while its file stays as it was: each call gives a copy.
std::shared_ptr<Book> readTemplate(const QString& path);
// Written to a temporary file beside `path` and renamed. With overwrite false an existing file
// is kept and the result is false.
bool writePackage(const Book& book, const QString& path, bool overwrite = true);

} // namespace ym::excel::detail
