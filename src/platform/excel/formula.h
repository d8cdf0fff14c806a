#pragma once
// A1 addresses and the reference rewriting of formulas: row insertion, copy translation and
// R1C1 input. Formulas are kept as text; only their references are read and rewritten.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ym::excel {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;
constexpr int kMaxCellText = 32767; // characters a cell holds

QString columnLetters(int col);
// 0 when the text is no column (letters beyond "XFD" included).
int columnNumber(QStringView letters);

// One end of a reference; row or col 0 when the reference has none (whole columns or rows).
struct RefEnd {
    int row = 0;
    int col = 0;
    bool absRow = false;
    bool absCol = false;
};

// A reference inside a formula: a cell, a rectangle, whole rows or whole columns.
struct Ref {
    enum Kind { Cell, Area, Rows, Cols } kind = Cell;
    RefEnd a, b; // b == a for a cell
    QString sheet;     // as written (unquoted); empty when the reference names no sheet
    bool external = false; // names another workbook ([1]Sheet!A1): never rewritten
};

// A rectangle of a sheet, 1-based and inclusive.
struct Rect {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    bool contains(int r, int c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
    bool intersects(const Rect& o) const { return r1 <= o.r2 && o.r1 <= r2 && c1 <= o.c2 && o.c1 <= c2; }
    bool operator==(const Rect&) const = default;
};

// "A1", "$K$12", "B7:J7", "12:12", "A:C" (no sheet); nullopt when the text is no address.
std::optional<Rect> parseAddress(const QString& text);
// "$K$12" or "$B$7:$J$7".
QString absoluteAddress(const Rect& r);
QString cellAddress(int row, int col, bool absRow = false, bool absCol = false);

// One token of a formula's text: a reference (its sheet prefix included), a text in quotes, an
// error literal, a word (a number, a function or defined name, TRUE) or one other character.
struct FormulaToken {
    enum Kind { Punct, String, Error, Word, Ref } kind;
    int start, end; // the token's span in the formula
    int refStart;   // a reference: where it begins after its sheet prefix
    ym::excel::Ref ref;
};
// The tokens of a formula, in order. Throws as rewriteFormula does.
std::vector<FormulaToken> scanFormula(const QString& formula);

// Rewrites every reference of a formula (text with or without its leading "="). The callback may
// change the reference; returning false turns it into #REF!. Throws VbError 1004 when the formula
// cannot be read (an open string or sheet name, unbalanced brackets, a sheet without reference,
// ";" between arguments).
QString rewriteFormula(const QString& formula, const std::function<bool(Ref&)>& fn);
// Throws as rewriteFormula does when the formula cannot be read.
void checkFormula(const QString& formula);

// The formula as copied dr rows and dc columns away: relative parts move, absolute ones stay.
QString translateFormula(const QString& formula, int dr, int dc);
// Rows inserted: n rows at row `at` of the sheet `sheet`. `home` is the sheet the formula lives
// on (for references without a sheet name); a defined name passes an empty home.
QString shiftFormulaRows(const QString& formula, const QString& home, const QString& sheet, int at, int n);
// The reference [rect] after inserting n rows at `at`; nullopt never happens for valid rows.
Rect shiftRect(const Rect& r, int at, int n);

// What a formula works out to, for the readers of a file that do not calculate themselves.
struct FormulaValue {
    enum Kind { Empty, Number, Text, Bool } kind = Empty;
    double num = 0; // a number, or a Boolean as 0 and 1
    QString text;
};

// The cells a formula refers to. A sheet name is as the reference writes it, empty for the
// formula's own sheet; nullopt and false say that a value cannot be known.
class FormulaCells {
public:
    virtual ~FormulaCells() = default;
    virtual std::optional<FormulaValue> value(const QString& sheet, int row, int col) = 0;
    // The values of the cells of the rectangle that hold something.
    virtual bool values(const QString& sheet, const Rect& r, std::vector<FormulaValue>& out) = 0;
};

// The value of a simple formula (numbers, texts, references, ranges, + - * / ^ % &, comparisons,
// SUM, IF, AND, OR) as a spreadsheet program works it out; nullopt for any other formula, for an
// error value, and wherever the program's locale could change the result (a fraction joined to
// a text, a text compared by order). The formula is readable (checkFormula).
std::optional<FormulaValue> evaluateFormula(const QString& formula, FormulaCells& cells);

// "=RC[-5]*(100+RC[-1])/100" written into (row, col) as A1.
QString r1c1ToA1(const QString& formula, int row, int col);

// The sheet name as a formula writes it: quoted when it needs quotes.
QString sheetPrefix(const QString& sheet);

} // namespace ym::excel
