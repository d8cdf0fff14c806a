/*
 * Implements a spreadsheet program's object model in memory: ranges, fonts, borders, sheets and
 * workbooks are light handles over shared Book and Sheet data. The data is reached through
 * sheet(), book() or check(), which raise once the application has quit or the book is closed. A
 * cell holds only the number of a format in the book's style table, so format edits intern a
 * changed copy and store its number. Edits call touch() on the book, and comparing version with
 * writtenVersion decides whether Close and setVisible write a file. The application owns the open
 * books, while books point back to it weakly.
 */
#include "platform/excel/excel.h"
#include "platform/shell/shell.h"

#include "platform/excel/model.h"
#include "platform/values/values.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace ym::excel {

using detail::Book;
using detail::Cell;
using detail::Sheet;
using detail::Side;
using detail::Styles;
using detail::Xf;

namespace {

// Empty means that no folder was set, and outputFolder() then works one out.
QString g_outputFolder;

// Being noreturn lets functions with a result, such as alignmentName, end in this call without a
// return after it.
[[noreturn]] void badArg(const QString& what)
{
    raise(1004, what);
}

// Looks at the columns alone, so a rectangle of cells that happens to span them all counts too.
// The whole sheet passes both this test and wholeCols; callers that branch on the two ask for rows
// first.
bool wholeRows(const Rect& r)
{
    return r.c1 == 1 && r.c2 == kMaxCol;
}

bool wholeCols(const Rect& r)
{
    return r.r1 == 1 && r.r2 == kMaxRow;
}

Rect checkedCell(int row, int col)
{
    if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
        badArg(QStringLiteral("Ячейка вне листа: строка %1, столбец %2").arg(row).arg(col));
    return {row, col, row, col};
}

int columnOf(const QString& letters)
{
    const int c = columnNumber(letters.trimmed());
    if (c == 0)
        badArg(QStringLiteral("Неверный столбец: \"%1\"").arg(letters));
    return c;
}

bool isTemplateName(const QString& file)
{
    return file.endsWith(QLatin1String(".xltx"), Qt::CaseInsensitive) ||
           file.endsWith(QLatin1String(".xlt"), Qt::CaseInsensitive);
}

QString withoutWorkbookSuffix(const QString& name)
{
    // One suffix at most is removed: "a.xlsx.xls" becomes "a.xlsx".
    for (const char* ext : {".xlsx", ".xls", ".xltx", ".xlt"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return name.left(name.size() - int(std::strlen(ext)));
    return name;
}

double dateSerial(const QDateTime& d)
{
    // Days since zeroDate(), the time of day as the fraction: a moment two days and six hours
    // after it gives 2.25.
    return double(zeroDate().msecsTo(d)) / 86400000.0;
}

QDateTime serialDate(double serial)
{
    // Rounds to the nearest millisecond, because the fraction of a day is seldom exact in binary
    // and cutting it off could lose one.
    return zeroDate().addMSecs(qint64(std::llround(serial * 86400000.0)));
}

// Applies an edit of the format to every cell of r (whole rows and columns through their own
// format and their existing cells); equal formats are reused through the style table.
void editFormat(Sheet& s, const Rect& r, const std::function<void(Xf&, Styles&)>& edit)
{
    auto book = s.book.lock();
    Styles& st = book->styles;
    // Maps each old format number to its new one for this call, so edit runs once per distinct
    // format: a thousand cells sharing two formats cost two edits, not a thousand.
    std::map<int, int> cache;
    auto apply = [&](int style) {
        // A negative number means that no format was set; the edit then starts from format 0.
        if (style < 0)
            style = 0;
        auto it = cache.find(style);
        if (it != cache.end())
            return it->second;
        // Edited as a copy, since other cells may share this entry and would change along with it.
        Xf x = st.xfs[style];
        edit(x, st);
        const int id = st.internXf(x);
        cache[style] = id;
        return id;
    };
    if (wholeRows(r)) {
        for (int row = r.r1; row <= r.r2; ++row) {
            // Creates the row when it has no entry yet: its format must be kept somewhere for the
            // cells that do not exist.
            detail::Row& rw = s.rows[row];
            rw.style = apply(rw.style);
            for (auto& [c, cell] : rw.cells)
                cell.style = apply(cell.style);
        }
    } else if (wholeCols(r)) {
        for (int c = r.c1; c <= r.c2; ++c)
            s.colRef(c).style = apply(s.col(c).style);
        // Each row's cells of those columns alone: a column formatted after a long sheet was
        // filled costs its rows, not every cell of them.
        for (auto& [row, rw] : s.rows)
            if (!rw.cells.empty() && rw.cells.rbegin()->first >= r.c1)
                for (auto it = rw.cells.lower_bound(r.c1); it != rw.cells.end() && it->first <= r.c2; ++it)
                    it->second.style = apply(it->second.style);
    } else {
        // Every position of the rectangle gets a cell below, so the size is bounded first; 1000
        // rows by 4000 columns just passes. The product is taken in 64 bits because a large
        // rectangle would overflow an int.
        if (qint64(r.r2 - r.r1 + 1) * (r.c2 - r.c1 + 1) > 4'000'000)
            badArg(QStringLiteral("Слишком большой диапазон: %1").arg(absoluteAddress(r)));
        for (int row = r.r1; row <= r.r2; ++row)
            for (int c = r.c1; c <= r.c2; ++c) {
                Cell& cell = s.cell(row, c);
                cell.style = apply(cell.style);
            }
    }
    book->touch();
}

// The getters of a range report its top left cell alone, whatever the others hold. The result
// refers into the book's style table, so do not keep it across a format edit.
const Xf& firstXf(const Sheet& s, const Rect& r)
{
    auto book = s.book.lock();
    const int style = s.effectiveStyle(r.r1, r.c1);
    return book->styles.xfs[style];
}

const detail::Font& firstFont(const Sheet& s, const Rect& r)
{
    return s.book.lock()->styles.fonts[firstXf(s, r).font];
}

QString alignmentName(int a)
{
    switch (a) {
    case xlGeneral: return QString();
    case xlCenter: return QStringLiteral("center");
    case xlLeft: return QStringLiteral("left");
    case xlRight: return QStringLiteral("right");
    case -4130: return QStringLiteral("justify");
    case 7: return QStringLiteral("centerContinuous");
    case -4117: return QStringLiteral("distributed");
    case 5: return QStringLiteral("fill");
    }
    badArg(QStringLiteral("Неверное выравнивание: %1").arg(a));
}

// Inverts alignmentName by trying its numbers one after another. A case added there must be added
// to this list too, or it reads back as xlGeneral.
int alignmentNumber(const QString& a)
{
    for (int v : {int(xlGeneral), int(xlCenter), int(xlLeft), int(xlRight), -4130, 7, -4117, 5})
        if (alignmentName(v) == a)
            return v;
    return xlGeneral;
}

// Border styles by weight, for a continuous line.
QString weightStyle(int weight)
{
    switch (weight) {
    case xlHairline: return QStringLiteral("hair");
    case xlThin: return QStringLiteral("thin");
    case xlMedium: return QStringLiteral("medium");
    case xlThick: return QStringLiteral("thick");
    }
    badArg(QStringLiteral("Неверная толщина линии: %1").arg(weight));
}

// True for the names weightStyle gives. Only these lines change with a weight; dashed, double and
// the like keep their style.
bool continuousStyle(const QString& s)
{
    return s == QLatin1String("hair") || s == QLatin1String("thin") || s == QLatin1String("medium") ||
           s == QLatin1String("thick");
}

QString lineStyleName(int style)
{
    switch (style) {
    case xlContinuous: return QStringLiteral("thin");
    case xlLineStyleNone: return QString();
    case -4115: return QStringLiteral("dashed");
    case -4118: return QStringLiteral("dotted");
    case -4119: return QStringLiteral("double");
    case 4: return QStringLiteral("dashDot");
    case 5: return QStringLiteral("dashDotDot");
    case 13: return QStringLiteral("slantDashDot");
    }
    badArg(QStringLiteral("Неверный тип линии: %1").arg(style));
}

// The cells and the side of each that an edge of r names.
struct EdgePart {
    Rect cells;
    // A pointer to member, so that one piece of code can edit or read whichever side the edge
    // selects.
    Side detail::Border::*side;
};

// An outer edge touches one side of the range's own border cells and leaves the neighbours outside
// alone. An inside edge has two parts, because the line between two cells is kept on both: for
// columns 2 to 4, xlInsideVertical gives the left side of columns 3 to 4 and the right side of
// columns 2 to 3.
std::vector<EdgePart> edgeParts(const Rect& r, int edge)
{
    using B = detail::Border;
    switch (edge) {
    case xlEdgeLeft: return {{{r.r1, r.c1, r.r2, r.c1}, &B::left}};
    case xlEdgeTop: return {{{r.r1, r.c1, r.r1, r.c2}, &B::top}};
    case xlEdgeBottom: return {{{r.r2, r.c1, r.r2, r.c2}, &B::bottom}};
    case xlEdgeRight: return {{{r.r1, r.c2, r.r2, r.c2}, &B::right}};
    case xlInsideVertical:
        // A single column has no line inside. The empty list makes an edit do nothing and a
        // reading come back as no line.
        if (r.c1 == r.c2)
            return {};
        return {{{r.r1, r.c1 + 1, r.r2, r.c2}, &B::left}, {{r.r1, r.c1, r.r2, r.c2 - 1}, &B::right}};
    case xlInsideHorizontal:
        if (r.r1 == r.r2)
            return {};
        return {{{r.r1 + 1, r.c1, r.r2, r.c2}, &B::top}, {{r.r1, r.c1, r.r2 - 1, r.c2}, &B::bottom}};
    }
    badArg(QStringLiteral("Неверный край границы: %1").arg(edge));
}

} // namespace

// ---- Range ----------------------------------------------------------------------------------

Sheet& Range::sheet() const
{
    // Takes the open checks from the Worksheet handle. The qualified name is needed because the
    // method Range::Worksheet hides the class here.
    return ym::excel::Worksheet(m_sheet).sheet();
}

QVariant Range::Value() const
{
    // Reads only the top left cell, however large the range is. A cell that does not exist reads
    // like an empty one, as an invalid variant.
    const Cell* c = sheet().find(m_rect.r1, m_rect.c1);
    if (!c)
        return {};
    switch (c->type()) {
    case Cell::Empty: return {};
    case Cell::Number: return c->num();
    case Cell::Text: return c->text();
    case Cell::Bool: return c->num() != 0;
    // The cell keeps its formula without "="; it is put back so that the text can be handed to
    // setFormula again.
    case Cell::Formula: return QString(u'=' + c->formulaText());
    case Cell::Date: return serialDate(c->num());
    case Cell::Error: return c->text();
    }
    return {};
}

void Range::setValue(const QVariant& v)
{
    Sheet& s = sheet();
    // Stays Empty for an invalid or null variant, so the loop below clears the cells. All argument
    // checks come before that loop, and a refused value leaves the range as it was.
    Cell::Type type = Cell::Empty;
    double num = 0;
    QString text;
    if (isNumberType(v)) {
        type = Cell::Number;
        num = v.toDouble();
        if (!std::isfinite(num))
            badArg(QStringLiteral("Значение не является конечным числом"));
    } else switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: break;
    case QMetaType::QString: type = Cell::Text, text = v.toString(); break;
    case QMetaType::Bool: type = Cell::Bool, num = v.toBool() ? 1 : 0; break;
    case QMetaType::QDate: type = Cell::Date, num = dateSerial(v.toDate().startOfDay()); break;
    case QMetaType::QDateTime: type = Cell::Date, num = dateSerial(v.toDateTime()); break;
    default:
        if (v.isNull())
            break;
        badArg(QStringLiteral("Значение этого типа нельзя записать в ячейку: %1").arg(QString::fromLatin1(v.typeName())));
    }
    if (qint64(m_rect.r2 - m_rect.r1 + 1) * (m_rect.c2 - m_rect.c1 + 1) > 4'000'000)
        badArg(QStringLiteral("Слишком большой диапазон: %1").arg(Address()));
    if (text.size() > kMaxCellText)
        badArg(QStringLiteral("Ячейка %1: текст длиннее %2 символов (%3), столько ячейка не вмещает")
                   .arg(cellAddress(m_rect.r1, m_rect.c1, true, true))
                   .arg(kMaxCellText)
                   .arg(text.size()));
    for (int r = m_rect.r1; r <= m_rect.r2; ++r)
        for (int c = m_rect.c1; c <= m_rect.c2; ++c) {
            Cell& cell = s.cell(r, c);
            if (type == Cell::Text)
                cell.setText(type, text);
            else
                cell.setNumber(type, num);
        }
    s.book.lock()->touch();
    // A date in a cell with number format 0 would show as a bare number, so it gets a date format
    // here; a format chosen earlier stays. The first cell decides for the whole range. A serial of
    // 45000.5 gets the format with the time, 45000 the one without.
    if (type == Cell::Date && firstXf(s, m_rect).numFmt == 0) {
        const bool time = std::fmod(num, 1.0) != 0;
        setNumberFormat(time ? QStringLiteral("dd.mm.yyyy hh:mm:ss") : QStringLiteral("dd.mm.yyyy"));
    }
}

QString Range::Formula() const
{
    const QVariant v = Value();
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3". Dates
    // come out as their serial number, not as a date text.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDateTime)
        return QString::number(dateSerial(v.toDateTime()), 'g', 15);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString();
}

void Range::setFormula(const QString& formula)
{
    // Without the leading "=" the text is an ordinary value and is never parsed as a formula.
    if (!formula.startsWith(u'=')) {
        setValue(formula);
        return;
    }
    Sheet& s = sheet();
    auto book = s.book.lock();
    const QString body = formula.mid(1);
    // Scanned before any cell changes, so a formula that cannot be read leaves the range alone.
    // The tokens are handed on in the single-cell case to spare a second scan.
    const std::vector<FormulaToken> tokens = scanFormula(body); // throws when it cannot be read
    if (m_rect.r1 == m_rect.r2 && m_rect.c1 == m_rect.c2) {
        s.cell(m_rect.r1, m_rect.c1).setFormula(book->formulas, s.name, body, &tokens);
        book->touch();
        return;
    }
    // Each cell gets the formula moved by its distance from the top left cell, as filling does:
    // "=A1" set on B1:B3 is moved by 0, 1 and 2 rows and becomes A1, A2 and A3.
    for (int r = m_rect.r1; r <= m_rect.r2; ++r)
        for (int c = m_rect.c1; c <= m_rect.c2; ++c)
            s.cell(r, c).setFormula(book->formulas, s.name, translateFormula(body, r - m_rect.r1, c - m_rect.c1));
    book->touch();
}

void Range::setFormulaR1C1(const QString& formula)
{
    // Converted for each cell separately, since relative references depend on where the formula
    // stands: "RC[-1]" means A2 in cell B2 but A3 in cell B3.
    for (int r = m_rect.r1; r <= m_rect.r2; ++r)
        for (int c = m_rect.c1; c <= m_rect.c2; ++c)
            Range(m_sheet, {r, c, r, c}).setFormula(r1c1ToA1(formula, r, c));
}

int Range::Row() const
{
    // Called for its checks alone: the number is known without the sheet, but a range of a closed
    // book must raise.
    sheet();
    return m_rect.r1;
}

int Range::Column() const
{
    sheet();
    return m_rect.c1;
}

int Range::RowsCount() const
{
    return m_rect.r2 - m_rect.r1 + 1;
}

int Range::ColumnsCount() const
{
    return m_rect.c2 - m_rect.c1 + 1;
}

QString Range::Address() const
{
    if (wholeRows(m_rect))
        return QStringLiteral("$%1:$%2").arg(m_rect.r1).arg(m_rect.r2);
    return absoluteAddress(m_rect);
}

void Range::Select()
{
    Sheet& s = sheet();
    // Paste starts at this selection, and Worksheet::Selection returns it.
    s.selection = m_rect;
    ym::excel::Worksheet(m_sheet).Activate();
}

void Range::Merge()
{
    Sheet& s = sheet();
    // A single cell has nothing to merge with, so the book does not even count as changed.
    if (m_rect.r1 == m_rect.r2 && m_rect.c1 == m_rect.c2)
        return;
    s.addMerge(m_rect);
    s.book.lock()->touch();
}

bool Range::MergeCells() const
{
    // Only the top left cell is asked about: a range that starts outside a merged area and reaches
    // into it gives false.
    const Sheet& s = sheet();
    return std::any_of(s.mergesFrom(m_rect.r1), s.merges.end(), [&](const Rect& m) { return m.contains(m_rect.r1, m_rect.c1); });
}

Range Range::MergeArea() const
{
    const Sheet& s = sheet();
    for (auto m = s.mergesFrom(m_rect.r1); m != s.merges.end(); ++m)
        if (m->contains(m_rect.r1, m_rect.c1))
            return Range(m_sheet, *m);
    // Outside any merged area the answer is the top left cell alone, not the whole range.
    return Range(m_sheet, {m_rect.r1, m_rect.c1, m_rect.r1, m_rect.c1});
}

int Range::HorizontalAlignment() const
{
    return alignmentNumber(firstXf(sheet(), m_rect).horizontal);
}

void Range::setHorizontalAlignment(int alignment)
{
    // Looked up before the edit, so that an unknown alignment raises while no cell has changed
    // yet.
    const QString name = alignmentName(alignment);
    editFormat(sheet(), m_rect, [&](Xf& x, Styles&) { x.horizontal = name; });
}

bool Range::WrapText() const
{
    return firstXf(sheet(), m_rect).wrap;
}

void Range::setWrapText(bool on)
{
    editFormat(sheet(), m_rect, [&](Xf& x, Styles&) { x.wrap = on; });
}

Font Range::Font() const
{
    // Checks at once, so that a closed book raises here and not only when the font is used.
    sheet();
    return ym::excel::Font(*this);
}

Border Range::Borders(int edge) const
{
    sheet();
    if (edge < xlEdgeLeft || edge > xlInsideHorizontal)
        badArg(QStringLiteral("Неверный край границы: %1").arg(edge));
    return ym::excel::Border(*this, edge);
}

Range Range::EntireRow() const
{
    sheet();
    return Range(m_sheet, {m_rect.r1, 1, m_rect.r2, kMaxCol});
}

bool Range::Hidden() const
{
    const Sheet& s = sheet();
    auto it = s.rows.find(m_rect.r1);
    return it != s.rows.end() && it->second.hidden;
}

void Range::setHidden(bool hidden)
{
    Sheet& s = sheet();
    if (wholeRows(m_rect)) {
        // Showing a row that has no entry changes nothing, and skipping it avoids filling the map
        // with empty rows.
        for (int r = m_rect.r1; r <= m_rect.r2; ++r)
            if (hidden || s.rows.count(r))
                s.rows[r].hidden = hidden;
    } else if (wholeCols(m_rect)) {
        for (int c = m_rect.c1; c <= m_rect.c2; ++c)
            s.colRef(c).hidden = hidden;
    } else {
        badArg(QStringLiteral("Скрыть можно только целые строки или столбцы: %1").arg(Address()));
    }
    s.book.lock()->touch();
}

QString Range::NumberFormat() const
{
    const Sheet& s = sheet();
    return s.book.lock()->styles.numFmtCode(firstXf(s, m_rect).numFmt);
}

void Range::setNumberFormat(const QString& code)
{
    if (code.isEmpty())
        badArg(QStringLiteral("Пустой формат числа"));
    editFormat(sheet(), m_rect, [&](Xf& x, Styles& st) { x.numFmt = st.numFmtId(code); });
}

double Range::ColumnWidth() const
{
    const Sheet& s = sheet();
    const double w = s.col(m_rect.c1).width;
    return w > 0 ? w : s.defaultColWidth;
}

void Range::setColumnWidth(double width)
{
    Sheet& s = sheet();
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(width >= 0 && width <= 255))
        badArg(QStringLiteral("Неверная ширина столбца: %1").arg(width));
    for (int c = m_rect.c1; c <= m_rect.c2; ++c) {
        s.colRef(c).width = width;
        s.colRef(c).customWidth = true;
    }
    s.book.lock()->touch();
}

double Range::RowHeight() const
{
    const Sheet& s = sheet();
    // Looks the row up with find, because indexing the map would create an entry merely by
    // reading.
    auto it = s.rows.find(m_rect.r1);
    return it != s.rows.end() && it->second.height > 0 ? it->second.height : s.defaultRowHeight;
}

void Range::setRowHeight(double points)
{
    Sheet& s = sheet();
    if (!(points >= 0 && points <= 409))
        badArg(QStringLiteral("Неверная высота строки: %1").arg(points));
    for (int r = m_rect.r1; r <= m_rect.r2; ++r) {
        s.rows[r].height = points;
        s.rows[r].customHeight = true;
    }
    s.book.lock()->touch();
}

void Range::Copy()
{
    Sheet& s = sheet();
    auto app = s.book.lock()->app.lock();
    // Remembers the place, not the contents: changes made to the cells before Paste or Insert are
    // copied too. The sheet is held weakly, so once it is gone nothing counts as copied.
    app->m_clip = {m_sheet, m_rect};
}

void Range::Insert(int shift)
{
    Sheet& s = sheet();
    auto book = s.book.lock();
    auto app = book->app.lock();
    if (shift != xlShiftDown)
        badArg(QStringLiteral("Поддерживается только вставка со сдвигом вниз"));
    if (!wholeRows(m_rect))
        badArg(QStringLiteral("Вставка со сдвигом поддерживается только для целых строк: %1").arg(Address()));
    // Copied rows turn the insertion into a paste of them; without any, blank rows are inserted.
    // All the checks stand before insertRows, so a refused call moves nothing.
    auto clipSheet = app->m_clip.sheet.lock();
    const Rect clip = app->m_clip.rect;
    if (clipSheet && clipSheet.get() != &s)
        badArg(QStringLiteral("Скопированные строки находятся на другом листе"));
    if (clipSheet && !wholeRows(clip))
        badArg(QStringLiteral("Вставить можно только скопированные целые строки"));
    // Copied rows decide the count, whatever the size of this range: with two rows copied,
    // inserting at a single row adds two.
    const int n = clipSheet ? clip.r2 - clip.r1 + 1 : m_rect.r2 - m_rect.r1 + 1;
    detail::insertRows(*book, s, m_rect.r1, n);
    if (clipSheet) {
        // The insertion may have pushed the copied rows down, so their new place is worked out
        // before copying. Rows 5 to 6 copied and inserted at row 3 now stand at 7 to 8, and are
        // copied from there to row 3.
        const Rect moved = shiftRect(clip, m_rect.r1, n);
        detail::copyRows(s, moved.r1, n, m_rect.r1);
        // Kept for the next call, so that repeated insertions go on copying the same rows.
        app->m_clip.rect = moved;
    }
    s.selection = {m_rect.r1, 1, m_rect.r1 + n - 1, kMaxCol};
}

Worksheet Range::Worksheet() const
{
    sheet();
    return ym::excel::Worksheet(m_sheet);
}

// ---- Font and Border ------------------------------------------------------------------------

Font::Font(const Range& r) : m_range(std::make_shared<Range>(r)) {}

// Works on two levels: the cell format names a font by number, so the font is copied, changed and
// interned, and the format is then pointed at the result. Other formats that share the old font
// are unaffected.
void Font::edit(const std::function<void(detail::Font&)>& change)
{
    editFormat(m_range->sheet(), m_range->rect(), [&](Xf& x, Styles& st) {
        detail::Font f = st.fonts[x.font];
        change(f);
        x.font = st.internFont(f);
    });
}

bool Font::Bold() const
{
    return firstFont(m_range->sheet(), m_range->rect()).b;
}

void Font::setBold(bool on)
{
    edit([&](detail::Font& f) { f.b = on; });
}

bool Font::Italic() const
{
    return firstFont(m_range->sheet(), m_range->rect()).i;
}

void Font::setItalic(bool on)
{
    edit([&](detail::Font& f) { f.i = on; });
}

double Font::Size() const
{
    return firstFont(m_range->sheet(), m_range->rect()).sz;
}

void Font::setSize(double points)
{
    if (!(points >= 1 && points <= 409))
        badArg(QStringLiteral("Неверный размер шрифта: %1").arg(points));
    edit([&](detail::Font& f) { f.sz = points; });
}

int Font::Underline() const
{
    const QString u = firstFont(m_range->sheet(), m_range->rect()).u;
    if (u.isEmpty())
        return xlUnderlineStyleNone;
    // Any underline other than "double" that is set reads as single.
    return u == QLatin1String("double") ? xlUnderlineStyleDouble : xlUnderlineStyleSingle;
}

void Font::setUnderline(int style)
{
    QString u;
    if (style == xlUnderlineStyleSingle)
        u = QStringLiteral("single");
    else if (style == xlUnderlineStyleDouble)
        u = QStringLiteral("double");
    else if (style != xlUnderlineStyleNone)
        badArg(QStringLiteral("Неверное подчёркивание: %1").arg(style));
    edit([&](detail::Font& f) { f.u = u; });
}

Border::Border(const Range& r, int edge) : m_range(std::make_shared<Range>(r)), m_edge(edge) {}

namespace {

// Gives fn one side of a copy of each cell's border and interns the result, so the other sides
// stay as they were. An inside edge runs editFormat twice, once for each part.
void editSides(const Range& r, Sheet& s, int edge, const std::function<void(Side&)>& fn)
{
    for (const EdgePart& p : edgeParts(r.rect(), edge))
        editFormat(s, p.cells, [&](Xf& x, Styles& st) {
            detail::Border b = st.borders[x.border];
            fn(b.*(p.side));
            x.border = st.internBorder(b);
        });
}

// One cell speaks for the whole edge: the first of the first part. Without parts it returns a
// default Side, which LineStyle reports as xlLineStyleNone.
Side firstSide(const Sheet& s, const Rect& r, int edge)
{
    const auto parts = edgeParts(r, edge);
    if (parts.empty())
        return {};
    auto book = s.book.lock();
    const Xf& x = firstXf(s, parts.front().cells);
    return book->styles.borders[x.border].*(parts.front().side);
}

// A side keeps its colour as a ready XML element, which is why ColorIndex has to search it for the
// number.
const QString kAutoColor = QStringLiteral("<color indexed=\"64\"/>");

} // namespace

int Border::LineStyle() const
{
    const Side s = firstSide(m_range->sheet(), m_range->rect(), m_edge);
    if (s.style.isEmpty())
        return xlLineStyleNone;
    if (continuousStyle(s.style))
        return xlContinuous;
    for (int v : {-4115, -4118, -4119, 4, 5, 13})
        if (lineStyleName(v) == s.style)
            return v;
    // A style name outside the known ones still means that a line is there.
    return xlContinuous;
}

void Border::setLineStyle(int style)
{
    const QString name = lineStyleName(style);
    editSides(*m_range, m_range->sheet(), m_edge, [&](Side& s) {
        if (name.isEmpty()) {
            // Removing the line drops its colour too, so a line drawn later starts with the
            // automatic one.
            s = Side{};
            return;
        }
        // Without this, setting xlContinuous on a medium line would make it thin, as lineStyleName
        // gives "thin".
        if (style == xlContinuous && continuousStyle(s.style))
            return; // keeps its weight
        s.style = name;
        if (s.color.isEmpty())
            s.color = kAutoColor;
    });
}

int Border::Weight() const
{
    const QString st = firstSide(m_range->sheet(), m_range->rect(), m_edge).style;
    if (st == QLatin1String("hair"))
        return xlHairline;
    // A prefix test, because files also hold styles such as "mediumDashed". Whatever matches none
    // of these tests, a missing line included, reports xlThin.
    if (st.startsWith(QLatin1String("medium")))
        return xlMedium;
    if (st == QLatin1String("thick"))
        return xlThick;
    return xlThin;
}

void Border::setWeight(int weight)
{
    const QString name = weightStyle(weight);
    editSides(*m_range, m_range->sheet(), m_edge, [&](Side& s) {
        // Draws a line where there was none. A dashed or double line keeps its style, since the
        // weight names describe continuous lines only.
        if (s.style.isEmpty() || continuousStyle(s.style))
            s.style = name;
        if (s.color.isEmpty())
            s.color = kAutoColor;
    });
}

int Border::ColorIndex() const
{
    const Side s = firstSide(m_range->sheet(), m_range->rect(), m_edge);
    const int at = s.color.indexOf(QLatin1String("indexed=\""));
    if (at < 0)
        return xlColorIndexAutomatic;
    // The searched text is 9 characters long, so the number starts at at + 9 and runs to the next
    // quote. In <color indexed="10"/> at is 7, the two characters from 16 on are "10", and the
    // index returned is 3.
    const int idx = s.color.mid(at + 9, s.color.indexOf(u'"', at + 9) - at - 9).toInt();
    return idx >= 8 && idx < 64 ? idx - 7 : xlColorIndexAutomatic;
}

void Border::setColorIndex(int index)
{
    QString color;
    if (index == xlColorIndexAutomatic || index == 0)
        color = kAutoColor;
    else if (index >= 1 && index <= 56)
        color = QStringLiteral("<color indexed=\"%1\"/>").arg(index + 7);
    else
        badArg(QStringLiteral("Неверный номер цвета: %1").arg(index));
    editSides(*m_range, m_range->sheet(), m_edge, [&](Side& s) {
        // A colour without a style would draw nothing, so a missing line becomes a thin one.
        if (s.style.isEmpty())
            s.style = QStringLiteral("thin");
        s.color = color;
    });
}

void Border::setTintAndShade(double)
{
    // The value is not stored; the call only makes sure that the book is still open.
    m_range->sheet();
}

// ---- Worksheet ------------------------------------------------------------------------------

Sheet& Worksheet::sheet() const
{
    // The application is tested before the book because Quit marks its books closed too: the error
    // then names the application as the cause. A book or application that no longer exists counts
    // as closed.
    auto book = m_sheet->book.lock();
    auto app = book ? book->app.lock() : nullptr;
    if (!app || app->m_quit)
        raise(462, QStringLiteral("Приложение закрыто"));
    if (book->closed)
        raise(1004, QStringLiteral("Книга листа \"%1\" закрыта").arg(m_sheet->name));
    return *m_sheet;
}

QString Worksheet::Name() const
{
    return sheet().name;
}

void Worksheet::setName(const QString& name)
{
    Sheet& s = sheet();
    static const QString bad = QStringLiteral(":\\/?*[]");
    if (name.isEmpty() || name.size() > 31 || std::any_of(name.begin(), name.end(), [](QChar c) { return bad.contains(c); }))
        badArg(QStringLiteral("Неверное имя листа: \"%1\"").arg(name));
    auto book = s.book.lock();
    // Another sheet of the name; the sheet itself may take its own name in other letter case.
    if (book->sheetNameUses(name) > (s.name.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0))
        badArg(QStringLiteral("Имя листа уже занято: \"%1\"").arg(name));
    // Taken before renameSheet changes s.name, as the references in the formulas still carry the
    // old name.
    const QString old = s.name;
    book->renameSheet(s, name);
    auto rename = [&](const QString& f) {
        return rewriteFormula(f, [&](Ref& r) {
            // References without a sheet name have an empty one here and stay untouched.
            if (r.sheet.compare(old, Qt::CaseInsensitive) == 0)
                r.sheet = name;
            return true;
        });
    };
    // Goes through all sheets, since a formula on any of them may point at the renamed one.
    for (const auto& sh : book->sheets)
        for (auto& [r, row] : sh->rows)
            for (auto& [c, cell] : row.cells)
                if (cell.type() == Cell::Formula)
                    cell.setFormula(book->formulas, sh->name, rename(cell.formulaText()));
    for (auto& n : book->names)
        n.refersTo = rename(n.refersTo);
    book->touch();
}

Range Worksheet::range(const QString& address) const
{
    Sheet& s = sheet();
    // Addresses come first, so a defined name that reads as an address cannot be reached this way.
    if (const auto r = parseAddress(address))
        return Range(m_sheet, *r);
    // A defined name: one of this sheet first, then one of the workbook.
    auto book = s.book.lock();
    const int self = book->sheetIndex(&s);
    const detail::DefinedName* found = nullptr;
    // A name of this sheet replaces whatever was found before, while a workbook name is taken only
    // when nothing was. The sheet's own name therefore wins in either order.
    for (const auto& n : book->names)
        if (n.name == address && (n.localSheet == self || (n.localSheet < 0 && !found)))
            found = &n;
    if (!found)
        badArg(QStringLiteral("Неверный адрес или имя: \"%1\"").arg(address));
    std::optional<Ref> ref;
    int count = 0;
    try {
        // Used only to read: the references are collected and the rewritten text is dropped.
        rewriteFormula(found->refersTo, [&](Ref& r) {
            ref = r;
            ++count;
            return true;
        });
    } catch (const VbError&) {
        // An unreadable formula ends in the same error as one without a reference. The count is
        // tested before ref is used, so an empty ref is not touched.
        count = 0;
    }
    if (count != 1 || ref->external)
        badArg(QStringLiteral("Имя \"%1\" не указывает на ячейки").arg(address));
    std::shared_ptr<Sheet> target = m_sheet;
    if (!ref->sheet.isEmpty()) {
        // Cleared first, so that a sheet that does not exist is noticed instead of this one being
        // used in its place.
        target.reset();
        for (const auto& sh : book->sheets)
            if (sh->name.compare(ref->sheet, Qt::CaseInsensitive) == 0)
                target = sh;
        if (!target)
            badArg(QStringLiteral("Имя \"%1\" указывает на несуществующий лист").arg(address));
    }
    Rect r;
    // Corners may be written in any order: $B$5:$A$1 gives rows 1 to 5 and columns 1 to 2.
    switch (ref->kind) {
    case Ref::Cell: r = {ref->a.row, ref->a.col, ref->a.row, ref->a.col}; break;
    case Ref::Area:
        r = {std::min(ref->a.row, ref->b.row), std::min(ref->a.col, ref->b.col), std::max(ref->a.row, ref->b.row),
             std::max(ref->a.col, ref->b.col)};
        break;
    case Ref::Rows: r = {std::min(ref->a.row, ref->b.row), 1, std::max(ref->a.row, ref->b.row), kMaxCol}; break;
    case Ref::Cols: r = {1, std::min(ref->a.col, ref->b.col), kMaxRow, std::max(ref->a.col, ref->b.col)}; break;
    }
    return Range(target, r);
}

Range Worksheet::range(const QString& first, const QString& last) const
{
    // Both ends are resolved on their own, so either may be a defined name.
    return range(range(first), range(last));
}

Range Worksheet::range(const Range& a, const Range& b) const
{
    sheet();
    if (a.m_sheet != b.m_sheet)
        badArg(QStringLiteral("Диапазоны на разных листах"));
    const Rect& x = a.rect();
    const Rect& y = b.rect();
    // The smallest rectangle around both: B2:C3 with A5 gives A2:C5. It lies on the sheet of the
    // two ranges, which need not be this one.
    return Range(a.m_sheet, {std::min(x.r1, y.r1), std::min(x.c1, y.c1), std::max(x.r2, y.r2), std::max(x.c2, y.c2)});
}

Range Worksheet::Cells(int row, int col) const
{
    sheet();
    return Range(m_sheet, checkedCell(row, col));
}

Range Worksheet::Cells(int row, const QString& colLetters) const
{
    return Cells(row, columnOf(colLetters));
}

Range Worksheet::Rows(const QString& rows) const
{
    sheet();
    const auto r = parseAddress(rows);
    // The colon is required: "5:5" names a row here, "5" alone is refused.
    if (!r || !wholeRows(*r) || rows.indexOf(u':') < 0)
        badArg(QStringLiteral("Неверные строки: \"%1\"").arg(rows));
    return Range(m_sheet, *r);
}

Range Worksheet::Rows(int row) const
{
    sheet();
    if (row < 1 || row > kMaxRow)
        badArg(QStringLiteral("Строка вне листа: %1").arg(row));
    return Range(m_sheet, {row, 1, row, kMaxCol});
}

Range Worksheet::Columns(int col) const
{
    sheet();
    if (col < 1 || col > kMaxCol)
        badArg(QStringLiteral("Столбец вне листа: %1").arg(col));
    return Range(m_sheet, {1, col, kMaxRow, col});
}

Worksheet Worksheet::Copy(const Worksheet& before) const
{
    const Sheet& src = sheet();
    Sheet& dst = before.sheet();
    auto target = dst.book.lock();
    // Goes to the position of the given sheet, which may belong to another workbook.
    auto copy = detail::copySheet(src, *target, target->sheetIndex(&dst));
    Worksheet w(copy);
    // The copy becomes the active sheet and its workbook the active one, so calls through the
    // application reach it next.
    w.Activate();
    return w;
}

void Worksheet::Paste()
{
    Sheet& s = sheet();
    auto app = s.book.lock()->app.lock();
    auto clipSheet = app->m_clip.sheet.lock();
    if (!clipSheet)
        badArg(QStringLiteral("Нечего вставлять: ничего не скопировано"));
    if (clipSheet.get() != &s || !wholeRows(app->m_clip.rect))
        badArg(QStringLiteral("Вставить можно только целые строки того же листа"));
    const Rect clip = app->m_clip.rect;
    // Only the first row of the selection matters; the number of rows comes from what was copied.
    // The copied place is kept, so Paste can be repeated.
    detail::copyRows(s, clip.r1, clip.r2 - clip.r1 + 1, s.selection.r1);
    s.book.lock()->touch();
}

void Worksheet::Activate()
{
    Sheet& s = sheet();
    auto book = s.book.lock();
    // Stored as a position, not a pointer, which is why ActiveSheet() limits it to the sheets that
    // exist.
    book->activeSheet = book->sheetIndex(&s);
    book->app.lock()->activate(book);
}

Range Worksheet::Selection() const
{
    return Range(m_sheet, sheet().selection);
}

// ---- Workbook -------------------------------------------------------------------------------

Book& Workbook::book() const
{
    auto app = m_book->app.lock();
    if (!app || app->m_quit)
        raise(462, QStringLiteral("Приложение закрыто"));
    if (m_book->closed)
        raise(1004, QStringLiteral("Книга \"%1\" закрыта").arg(m_book->name));
    return *m_book;
}

QString Workbook::Name() const
{
    return book().name;
}

QString Workbook::FullName() const
{
    return book().path;
}

int Workbook::SheetsCount() const
{
    return int(book().sheets.size());
}

Worksheet Workbook::Sheets(int position) const
{
    Book& b = book();
    if (position < 1 || position > int(b.sheets.size()))
        raise(errSubscript, QStringLiteral("Нет листа номер %1").arg(position));
    return Worksheet(b.sheets[position - 1]);
}

Worksheet Workbook::Sheets(const QString& name) const
{
    for (const auto& s : book().sheets)
        if (s->name.compare(name, Qt::CaseInsensitive) == 0)
            return Worksheet(s);
    raise(errSubscript, QStringLiteral("Нет листа \"%1\"").arg(name));
}

Worksheet Workbook::ActiveSheet() const
{
    Book& b = book();
    return Worksheet(b.sheets[std::clamp(b.activeSheet, 0, int(b.sheets.size()) - 1)]);
}

Worksheet Workbook::AddSheet(const QString& name)
{
    Book& b = book();
    QString n = name;
    // Starts one past the number of sheets and counts on while the name is taken: with three
    // sheets "Лист4" is tried first, then "Лист5". A name given by the caller is adjusted by
    // uniqueSheetName, not refused.
    if (n.isEmpty())
        for (int k = int(b.sheets.size()) + 1; n.isEmpty() || b.uniqueSheetName(n) != n; ++k)
            n = QStringLiteral("Лист%1").arg(k);
    auto s = b.addSheet(b.uniqueSheetName(n), int(b.sheets.size()));
    return Worksheet(s);
}

int Workbook::NamesCount() const
{
    return int(book().names.size());
}

Name Workbook::Names(int position) const
{
    Book& b = book();
    if (position < 1 || position > int(b.names.size()))
        raise(errSubscript, QStringLiteral("Нет имени номер %1").arg(position));
    // Filled as a copy, so later changes to the book's names do not show in it.
    ym::excel::Name n;
    n.m_name = b.names[position - 1].name;
    n.m_refersTo = u'=' + b.names[position - 1].refersTo;
    return n;
}

void Workbook::AddName(const QString& name, const QString& refersTo)
{
    Book& b = book();
    if (name.isEmpty() || name[0].isDigit() || name.contains(u' '))
        badArg(QStringLiteral("Неверное имя: \"%1\"").arg(name));
    const QString body = refersTo.startsWith(u'=') ? refersTo.mid(1) : refersTo;
    // Raises for a formula that cannot be read before any name is changed.
    checkFormula(body);
    for (auto& n : b.names)
        if (n.name == name && n.localSheet < 0) {
            // Only the workbook's own name is replaced; one that belongs to a sheet stays beside
            // it.
            n.refersTo = body;
            b.touch();
            return;
        }
    // The -1 marks a name of the whole workbook, which Worksheet::range recognises by localSheet <
    // 0.
    b.names.push_back({name, -1, false, body});
    b.touch();
}

void Workbook::SaveAs(const QString& fileName, int fileFormat)
{
    Book& b = book();
    if (fileFormat != xlExcel8 && fileFormat != xlOpenXMLWorkbook)
        badArg(QStringLiteral("Неподдерживаемый формат файла: %1").arg(fileFormat));
    const QFileInfo fi(fileName);
    const QString base = withoutWorkbookSuffix(fi.fileName());
    if (base.isEmpty() || fileName.endsWith(u'/'))
        badArg(QStringLiteral("Неверное имя файла: \"%1\"").arg(fileName));
    // Either accepted format ends up as .xlsx: "a.xls" is written as "a.xlsx" in the same folder.
    const QString path = fi.absolutePath() + u'/' + base + QStringLiteral(".xlsx");
    // Written before the fields below change, so that a failure that raises leaves the book with
    // its old path and still unsaved.
    detail::writePackage(b, path, true);
    b.path = path;
    b.name = QFileInfo(path).fileName();
    b.fromTemplate = false;
    b.writtenVersion = b.version;
    // Lets the next setVisible(true) open the saved file even if the book was shown before.
    b.shown = false;
}

void Workbook::Close(bool save)
{
    Book& b = book();
    // A book without a path is closed without being written, even when saving was asked for. If
    // SaveAs raises, the book stays open.
    if (save && !b.path.isEmpty() && b.writtenVersion != b.version)
        SaveAs(b.path, xlOpenXMLWorkbook);
    // Handles elsewhere may keep the data alive after forget drops the application's share; this
    // flag makes them raise.
    b.closed = true;
    b.app.lock()->forget(&b);
}

void Workbook::Activate()
{
    Book& b = book();
    b.app.lock()->activate(m_book);
}

// ---- Workbooks ------------------------------------------------------------------------------

Workbook Workbooks::Open(const QString& fileName, bool editable)
{
    m_app->check();
    // A template opens as a new numbered workbook without a path, unless it is to be edited
    // itself.
    const bool asTemplate = isTemplateName(fileName) && !editable;
    auto book = asTemplate ? detail::readTemplate(fileName) : detail::readPackage(fileName);
    const QFileInfo fi(fileName);
    if (asTemplate) {
        book->fromTemplate = true;
        const QString base = fi.completeBaseName();
        // Counted per template regardless of letter case, and never counted back: opening
        // "Смета.xltx" twice gives "Смета1" and "Смета2", even if the first was closed in between.
        const int n = ++m_app->m_counters[base.toLower()];
        m_app->adopt(book, base + QString::number(n));
    } else {
        book->path = fi.absoluteFilePath();
        // Marks the book as unchanged since its file, so that Close and setVisible do not write it
        // again.
        book->writtenVersion = book->version;
        m_app->adopt(book, fi.fileName());
    }
    return Workbook(book);
}

Workbook Workbooks::Add()
{
    m_app->check();
    auto book = std::make_shared<Book>();
    book->styles = Styles::defaults();
    book->addSheet(QStringLiteral("Лист1"), 0);
    // The empty key is the counter of new books, apart from those of the templates.
    const int n = ++m_app->m_counters[QString()];
    m_app->adopt(book, QStringLiteral("Книга%1").arg(n));
    return Workbook(book);
}

int Workbooks::Count() const
{
    m_app->check();
    return int(m_app->m_books.size());
}

Workbook Workbooks::Item(int position) const
{
    m_app->check();
    if (position < 1 || position > int(m_app->m_books.size()))
        raise(errSubscript, QStringLiteral("Нет книги номер %1").arg(position));
    return Workbook(m_app->m_books[position - 1]);
}

Workbook Workbooks::Item(const QString& name) const
{
    m_app->check();
    for (const auto& b : m_app->m_books)
        if (b->name.compare(name, Qt::CaseInsensitive) == 0)
            return Workbook(b);
    raise(errSubscript, QStringLiteral("Нет книги \"%1\"").arg(name));
}

// ---- Application ----------------------------------------------------------------------------

std::shared_ptr<Application> Application::create()
{
    // Must be owned by a shared_ptr: adopt gives books weak_from_this(), which would be empty
    // otherwise.
    return std::shared_ptr<Application>(new Application());
}

Application::~Application() = default;

void Application::check() const
{
    if (m_quit)
        raise(462, QStringLiteral("Приложение закрыто"));
}

QString Application::Name() const
{
    check();
    return QStringLiteral("Сметрия: книги");
}

bool Application::Visible() const
{
    check();
    return m_visible;
}

void Application::setVisible(bool visible)
{
    check();
    m_visible = visible;
    if (!visible)
        return;
    QStringList toOpen;
    QString folder;
    for (const auto& b : m_books) {
        // The file on disk matches the book, so it is opened as it stands, and only once.
        if (b->writtenVersion == b->version) {
            if (!b->shown && !b->path.isEmpty())
                toOpen << b->path; // a file opened or saved as it is
            b->shown = true;
            continue;
        }
        // Worked out and created only when the first changed book needs it.
        if (folder.isEmpty()) {
            folder = outputFolder();
            if (!QDir().mkpath(folder))
                raise(1004, QStringLiteral("Не удалось создать папку \"%1\"").arg(folder));
        }
        const QString base = safeFileName(b->name);
        for (int k = 1;; ++k) {
            // With "Смета1.xlsx" already there, the next names tried are "Смета1 (2).xlsx" and
            // "Смета1 (3).xlsx", so an existing file is passed over.
            const QString path = folder + u'/' + base + (k == 1 ? QString() : QStringLiteral(" (%1)").arg(k)) +
                                 QStringLiteral(".xlsx");
            if (QFileInfo::exists(path))
                continue;
            if (detail::writePackage(*b, path, false)) {
                // The book's path is left alone: this file is a copy to look at, and after a
                // further change the next call writes another one.
                b->writtenVersion = b->version;
                b->shown = true;
                toOpen << path;
                break;
            }
        }
    }
    for (const QString& p : toOpen)
        ym::shell::openInDesktop(p);
}

void Application::Quit()
{
    check();
    for (const auto& b : m_books)
        b->closed = true;
    m_books.clear();
    m_active.reset();
    m_clip = {};
    // From here on check(), sheet() and book() raise, so handles that are still held cannot be
    // used.
    m_quit = true;
}

Workbooks Application::Workbooks()
{
    check();
    return ym::excel::Workbooks(this);
}

Workbook Application::ActiveWorkbook() const
{
    check();
    auto b = m_active.lock();
    // Another handle can keep a closed book alive, so a pointer that still locks is not enough.
    if (!b || b->closed)
        raise(91, QStringLiteral("Нет активной книги"));
    return Workbook(b);
}

Worksheet Application::ActiveSheet() const
{
    // Looked up anew at each call, as in the shortcuts below: activating another sheet between two
    // calls changes what they refer to.
    return ActiveWorkbook().ActiveSheet();
}

Range Application::Selection() const
{
    return ActiveSheet().Selection();
}

Range Application::range(const QString& address) const
{
    return ActiveSheet().range(address);
}

Range Application::range(const QString& first, const QString& last) const
{
    return ActiveSheet().range(first, last);
}

Range Application::range(const Range& first, const Range& last) const
{
    return ActiveSheet().range(first, last);
}

Range Application::Cells(int row, int col) const
{
    return ActiveSheet().Cells(row, col);
}

Range Application::Cells(int row, const QString& colLetters) const
{
    return ActiveSheet().Cells(row, colLetters);
}

Range Application::Rows(const QString& rows) const
{
    return ActiveSheet().Rows(rows);
}

Range Application::Rows(int row) const
{
    return ActiveSheet().Rows(row);
}

Range Application::Columns(int col) const
{
    return ActiveSheet().Columns(col);
}

void Application::activate(const std::shared_ptr<Book>& b)
{
    m_active = b;
}

void Application::forget(Book* b)
{
    std::erase_if(m_books, [&](const auto& x) { return x.get() == b; });
    // If the active book was the one closed, the last one added takes its place; otherwise the
    // active book stays. With none left the pointer is empty and ActiveWorkbook raises.
    if (m_active.lock().get() == b || m_active.expired())
        m_active = m_books.empty() ? std::weak_ptr<Book>() : std::weak_ptr<Book>(m_books.back());
}

std::shared_ptr<Book> Application::adopt(std::shared_ptr<Book> b, const QString& name)
{
    // Needed before any sheet of the book can be used, as the checks reach the application through
    // it. It is weak because the application already owns the book, and two owning pointers would
    // keep both alive.
    b->app = weak_from_this();
    b->name = name;
    m_books.push_back(b);
    m_active = b;
    return b;
}

// ---- opener and output folder ---------------------------------------------------------------

void setOutputFolder(const QString& folder)
{
    g_outputFolder = folder;
}

QString outputFolder()
{
    // The folder is only named here; setVisible creates it when it has something to write.
    if (!g_outputFolder.isEmpty())
        return g_outputFolder;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return docs + QStringLiteral("/Сметрия");
}

QString safeFileName(const QString& name)
{
    QString s = withoutWorkbookSuffix(name);
    for (QChar& c : s)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c == u':')
            c = u'_';
    // Leading dots would hide the file on Unix-like systems. This runs before the test for an
    // empty name, so "..." ends up as "Книга".
    while (s.startsWith(u'.') || s.startsWith(u' '))
        s.remove(0, 1);
    s = s.trimmed();
    if (s.isEmpty())
        s = QStringLiteral("Книга");
    return s.left(200);
}

} // namespace ym::excel
