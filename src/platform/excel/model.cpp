/*
 * Holds a workbook's cells, merged regions, styles and defined names in memory and carries out the
 * edits that reach across them. A Formula enters itself in its book's FormulaIndex under the last
 * row it refers to on a sheet, and insertRows asks that index which formulas to rewrite. Fonts,
 * fills, borders and formats are interned: equal entries share one position, and rows, columns and
 * cells carry that position as their style. Style vectors filled directly need reindex before
 * anything is interned. Sheets enter through addSheet, which keeps the name counts that
 * uniqueSheetName relies on and moves the sheet positions of names.
 */
#include "platform/excel/model.h"

#include "platform/values/values.h"

#include <QSet>
#include <algorithm>

namespace ym::excel::detail {

namespace {

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3, and 10 as
// plain 10.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

// A side without a line style becomes an empty element and its colour is dropped. The colour is
// inserted as raw XML, so it must already be well formed.
QString sideXml(const char* tag, const Side& s)
{
    const QString t = QString::fromLatin1(tag);
    if (s.style.isEmpty())
        return u'<' + t + QStringLiteral("/>");
    return u'<' + t + QStringLiteral(" style=\"") + s.style + QStringLiteral("\">") + s.color + QStringLiteral("</") +
           t + u'>';
}

// Returns the position of an equal item, or appends the item and returns its new position. It
// trusts the hash alone, so an entry put into the vector without going through here or reindex
// would be added a second time. Items are never moved or removed here, which keeps the positions
// handed out earlier valid.
template <class T>
int intern(std::vector<T>& items, QHash<T, int>& index, const T& item)
{
    auto it = index.constFind(item);
    if (it != index.constEnd())
        return it.value();
    items.push_back(item);
    const int id = int(items.size()) - 1;
    index.insert(item, id);
    return id;
}

struct Builtin {
    int id;
    const char* code;
};
// The codes are compared literally, so a code differing by a single space counts as a custom one.
// The backslashes in the fraction format keep two question marks from starting a trigraph; the
// string itself holds plain question marks.
constexpr Builtin kBuiltins[] = {
    {0, "General"}, {1, "0"},       {2, "0.00"},   {3, "#,##0"},   {4, "#,##0.00"}, {9, "0%"},
    {10, "0.00%"},  {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"}, {14, "mm-dd-yy"}, {15, "d-mmm-yy"},
    {16, "d-mmm"},  {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"},
    {49, "@"},
};

} // namespace

// These hashes must agree with the defaulted comparisons of the structs: equal values need equal
// hashes. A new field left out of a hash would merely cost collisions, but hashing something the
// comparison ignores would make equal entries miss each other.
size_t qHash(const Side& s, size_t seed)
{
    return qHashMulti(seed, s.style, s.color);
}

size_t qHash(const Font& f, size_t seed)
{
    return qHashMulti(seed, f.b, f.i, f.u, f.sz, f.rest);
}

size_t qHash(const Border& b, size_t seed)
{
    return qHashMulti(seed, b.left, b.right, b.top, b.bottom, b.attrs, b.tail);
}

size_t qHash(const Xf& x, size_t seed)
{
    return qHashMulti(seed, x.numFmt, x.font, x.fill, x.border, x.xfId, x.horizontal, x.vertical, x.wrap, x.alignRest,
                      x.protection, x.quotePrefix);
}

QString Font::xml() const
{
    QString s = QStringLiteral("<font>");
    if (b)
        s += QStringLiteral("<b/>");
    if (i)
        s += QStringLiteral("<i/>");
    if (u == QLatin1String("single"))
        s += QStringLiteral("<u/>");
    else if (!u.isEmpty())
        s += QStringLiteral("<u val=\"") + u + QStringLiteral("\"/>");
    // The remaining child elements go in raw after the size, so rest must not hold another b, i, u
    // or sz element.
    s += QStringLiteral("<sz val=\"") + num(sz) + QStringLiteral("\"/>") + rest + QStringLiteral("</font>");
    return s;
}

QString Border::xml() const
{
    // The attributes follow the tag name directly, so a non-empty attrs has to bring its own
    // leading space.
    return QStringLiteral("<border") + attrs + u'>' + sideXml("left", left) + sideXml("right", right) +
           sideXml("top", top) + sideXml("bottom", bottom) + tail + QStringLiteral("</border>");
}

QString Xf::xml() const
{
    QString s = QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%3\" borderId=\"%4\" xfId=\"%5\"")
                    .arg(numFmt)
                    .arg(font)
                    .arg(fill)
                    .arg(border)
                    .arg(xfId);
    // The apply flags are derived from the ids: position 0 is the default entry and gets no flag,
    // while font 3 gives applyFont="1".
    if (numFmt)
        s += QStringLiteral(" applyNumberFormat=\"1\"");
    if (font)
        s += QStringLiteral(" applyFont=\"1\"");
    if (fill)
        s += QStringLiteral(" applyFill=\"1\"");
    if (border)
        s += QStringLiteral(" applyBorder=\"1\"");
    // Decides both the applyAlignment flag and the alignment child element, so the two cannot
    // disagree.
    const bool align = !horizontal.isEmpty() || !vertical.isEmpty() || wrap || !alignRest.isEmpty();
    if (align)
        s += QStringLiteral(" applyAlignment=\"1\"");
    if (!protection.isEmpty())
        s += QStringLiteral(" applyProtection=\"1\"");
    if (quotePrefix)
        s += QStringLiteral(" quotePrefix=\"1\"");
    // With neither alignment nor protection there is no child element, and the tag closes itself.
    if (!align && protection.isEmpty())
        return s + QStringLiteral("/>");
    s += u'>';
    if (align) {
        s += QStringLiteral("<alignment");
        if (!horizontal.isEmpty())
            s += QStringLiteral(" horizontal=\"") + horizontal + u'"';
        if (!vertical.isEmpty())
            s += QStringLiteral(" vertical=\"") + vertical + u'"';
        if (wrap)
            s += QStringLiteral(" wrapText=\"1\"");
        // As with the border attributes, alignRest is glued on as it is and needs its own leading
        // space.
        s += alignRest + QStringLiteral("/>");
    }
    s += protection + QStringLiteral("</xf>");
    return s;
}

// Rebuilds the four lookups from the vectors. An insert replaces the value of an equal key, so
// walking backwards leaves the lowest position: with equal fonts at 0 and 3, position 3 goes in
// first and 0 then overwrites it.
void Styles::reindex()
{
    fontIndex.clear();
    borderIndex.clear();
    xfIndex.clear();
    fillIndex.clear();
    // The first of equal entries is the one reused.
    for (int i = int(fonts.size()) - 1; i >= 0; --i)
        fontIndex.insert(fonts[i], i);
    for (int i = int(borders.size()) - 1; i >= 0; --i)
        borderIndex.insert(borders[i], i);
    for (int i = int(xfs.size()) - 1; i >= 0; --i)
        xfIndex.insert(xfs[i], i);
    for (int i = int(fills.size()) - 1; i >= 0; --i)
        fillIndex.insert(fills[i], i);
}

int Styles::internFont(const Font& f)
{
    return intern(fonts, fontIndex, f);
}

int Styles::internBorder(const Border& b)
{
    return intern(borders, borderIndex, b);
}

int Styles::internFill(const QString& f)
{
    return intern(fills, fillIndex, f);
}

int Styles::internXf(const Xf& x)
{
    return intern(xfs, xfIndex, x);
}

// Built-in codes are tried first, so "0.00" gives 2 and adds nothing. Otherwise an equal custom
// code is reused, or the code gets one more than the highest custom id, starting at 164: with 164
// and 170 taken, the new id is 171.
int Styles::numFmtId(const QString& code)
{
    for (const Builtin& b : kBuiltins)
        if (code == QLatin1String(b.code))
            return b.id;
    int next = 164;
    for (const auto& [id, c] : numFmts) {
        if (c == code)
            return id;
        next = std::max(next, id + 1);
    }
    numFmts[next] = code;
    return next;
}

// Custom entries are looked up before the built-in ones, so a book that stores its own code under
// a built-in id gets that code back. An unknown id reads as General.
QString Styles::numFmtCode(int id) const
{
    auto it = numFmts.find(id);
    if (it != numFmts.end())
        return it->second;
    for (const Builtin& b : kBuiltins)
        if (b.id == id)
            return QString::fromLatin1(b.code);
    return QStringLiteral("General");
}

Styles Styles::defaults()
{
    Styles s;
    Font f;
    f.sz = 10;
    f.rest = QStringLiteral("<name val=\"Arial\"/><family val=\"2\"/><charset val=\"204\"/>");
    s.fonts.push_back(f);
    // The spreadsheet format reserves the first two fills for none and gray125, so both must stay
    // at positions 0 and 1 and in this order.
    s.fills = {QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>"),
               QStringLiteral("<fill><patternFill patternType=\"gray125\"/></fill>")};
    // Position 0 of borders and formats is the fallback: a cell without a style uses format 0,
    // which points at font, fill and border 0.
    s.borders.push_back(Border{});
    s.xfs.push_back(Xf{});
    s.cellStyleXfs =
        QStringLiteral("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
    s.cellStyles = QStringLiteral("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
    // The vectors were filled directly, so the lookups are still empty here; without this the
    // first interned default font would be added again.
    s.reindex();
    return s;
}

// Keys are last rows, so a reference to A1:A10 is found for row 5 because 10 is not below 5. The
// result is a separate list, which lets the caller reassign formulas, and so change the bucket,
// while walking it. A formula has at most one entry per sheet and appears once.
std::vector<Formula*> FormulaIndex::pointingAt(const QString& sheet, int row) const
{
    std::vector<Formula*> found;
    auto b = sheets.find(sheet.toCaseFolded());
    if (b != sheets.end())
        for (auto it = b->second.lower_bound(row); it != b->second.end(); ++it)
            found.push_back(it->second);
    return found;
}

// Formulas are mostly made sheet by sheet, so the last home is tried before the hash. Homes are
// told apart by exact spelling, though spellings differing in case get the same key. The deque
// matters: appending to it leaves the pointers already given out valid.
const FormulaIndex::Home* FormulaIndex::home(const QString& sheet)
{
    if (m_last && m_last->name == sheet)
        return m_last;
    const Home*& h = m_homeOf[sheet];
    if (!h)
        h = &m_homes.emplace_back(Home{sheet, sheet.toCaseFolded()});
    return m_last = h;
}

// The index parameter is moved from first, so the home is taken through m_index; this relies on
// m_index being declared before m_home.
Formula::Formula(std::shared_ptr<FormulaIndex> index, const QString& home, const QString& text,
                 const std::vector<FormulaToken>* tokens)
    : m_index(std::move(index)), m_home(m_index->home(home)), m_text(text)
{
    enter(tokens);
}

Formula::~Formula()
{
    leave();
}

void Formula::assign(std::shared_ptr<FormulaIndex> index, const QString& home, const QString& text,
                     const std::vector<FormulaToken>* tokens)
{
    // The old entries must go while m_index still holds the old index: they point into its
    // buckets, and replacing the pointer may destroy them.
    leave();
    // A home belongs to one index, so a change of index needs a new home even when the sheet's
    // name is the same.
    if (index != m_index || home != m_home->name)
        m_home = index->home(home);
    m_index = std::move(index);
    m_text = text;
    enter(tokens);
}

// Collects one last row per sheet, then adds the entries. On a sheet "Data", A1+B7+Other!C3:C9
// gives row 7 for "data" and row 9 for "other". Scanning comes before any entry is added, so a
// text that throws leaves nothing in the index.
void Formula::enter(const std::vector<FormulaToken>* tokens)
{
    std::vector<FormulaToken> scanned;
    if (!tokens) {
        scanned = scanFormula(m_text);
        tokens = &scanned;
    }
    // The last row of every sheet the formula refers to; the first sheet without a list.
    std::pair<QString, int> first{QString(), 0};
    bool any = false;
    std::vector<std::pair<QString, int>> others;
    for (const FormulaToken& t : *tokens) {
        // References to other workbooks and to whole columns are left out, as inserting rows here
        // does not change them.
        if (t.kind != FormulaToken::Ref || t.ref.external || t.ref.kind == Ref::Cols)
            continue;
        // A reference without a sheet name means the sheet the formula lives on.
        const QString sheet = t.ref.sheet.isEmpty() ? m_home->key : t.ref.sheet.toCaseFolded();
        const int row = std::max(t.ref.a.row, t.ref.b.row);
        if (!any) {
            first = {sheet, row};
            any = true;
            continue;
        }
        if (first.first == sheet) {
            first.second = std::max(first.second, row);
            continue;
        }
        auto it = std::find_if(others.begin(), others.end(), [&](const auto& p) { return p.first == sheet; });
        if (it == others.end())
            others.emplace_back(sheet, row);
        else
            it->second = std::max(it->second, row);
    }
    if (!any)
        return;
    auto add = [&](const std::pair<QString, int>& last) {
        // Map nodes do not move, so the bucket's address and the multimap iterator stay good while
        // other entries come and go. That lets leave erase exactly its own entries without a
        // search.
        FormulaIndex::Bucket& b = m_index->sheets[last.first];
        return Entry{&b, b.emplace(last.second, this)};
    };
    m_entry = add(first);
    if (others.empty())
        return;
    m_more = std::make_unique<std::vector<Entry>>();
    m_more->reserve(others.size());
    for (const auto& last : others)
        m_more->push_back(add(last));
}

// Can be called repeatedly: the cleared pointer and the emptied list make a second call do
// nothing. The buckets stay in the index even when they become empty.
void Formula::leave()
{
    if (m_entry.first)
        m_entry.first->erase(m_entry.second);
    m_entry.first = nullptr;
    if (m_more)
        for (auto& [bucket, it] : *m_more)
            bucket->erase(it);
    m_more.reset();
}

const QString& Cell::text() const
{
    // The result is a reference, so the empty text needs an object that outlives the call.
    static const QString none;
    return m_type == Text || m_type == Error ? *m_v.text : none;
}

void Cell::setFormula(const std::shared_ptr<FormulaIndex>& index, const QString& home, const QString& text,
                      const std::vector<FormulaToken>* tokens)
{
    // A cell that already holds a formula keeps its Formula object and just moves the index
    // entries.
    if (m_type == Formula) {
        m_v.formula->assign(index, home, text, tokens);
        return;
    }
    // Built before the old value is released: if the text cannot be read and this throws, the cell
    // keeps what it had. It also keeps a text argument that refers to the cell's own old text
    // valid until it has been copied.
    auto* f = new detail::Formula(index, home, text, tokens);
    release();
    m_type = Formula;
    m_v.formula = f;
}

RowCells::iterator RowCells::lower_bound(int c)
{
    // Mostly asked for the last column or one beyond it.
    if (m_cells.empty() || m_cells.back().first < c)
        return m_cells.end();
    return std::partition_point(m_cells.begin(), m_cells.end(), [c](const value_type& v) { return v.first < c; });
}

RowCells::iterator RowCells::find(int c)
{
    auto it = lower_bound(c);
    return it != m_cells.end() && it->first == c ? it : m_cells.end();
}

// The position must be the column's lower bound, or the column order that the searches depend on
// is lost. Adding a cell may move the others, so iterators, pointers and references to cells of
// this row do not survive it.
RowCells::iterator RowCells::emplace_at(iterator at, int c)
{
    if (at != m_cells.end() && at->first == c)
        return at;
    if (m_cells.size() == m_cells.capacity()) {
        // Grown by half: a row's cells are few, and doubling would leave much of it unused.
        const auto k = at - m_cells.begin();
        // Capacities run 4, 10, 19 and so on. Reserving invalidates the position, so its offset is
        // saved before and turned back into an iterator after.
        m_cells.reserve(m_cells.size() + m_cells.size() / 2 + 4);
        at = m_cells.begin() + k;
    }
    return m_cells.emplace(at, c, Cell{});
}

RowCells::iterator RowCells::emplace_hint(iterator hint, int c, Cell&& cell)
{
    // The hint is used if it is exactly the lower bound: the cell before it lies left of the
    // column and the one at it does not. A wrong hint costs a search but gives the same result.
    const bool fits = (hint == m_cells.begin() || std::prev(hint)->first < c) && (hint == m_cells.end() || hint->first >= c);
    auto it = fits ? hint : lower_bound(c);
    // An existing cell wins, and the one passed in is not moved from.
    if (it != m_cells.end() && it->first == c)
        return it;
    it = emplace_at(it, c);
    it->second = std::move(cell);
    return it;
}

// Never creates anything; a missing row or cell gives null. The pointer holds until a cell is
// added to the same row.
Cell* Sheet::find(int r, int c)
{
    auto rit = rows.find(r);
    if (rit == rows.end())
        return nullptr;
    auto cit = rit->second.cells.find(c);
    return cit == rit->second.cells.end() ? nullptr : &cit->second;
}

const Cell* Sheet::find(int r, int c) const
{
    return const_cast<Sheet*>(this)->find(r, c);
}

// Columns count from 1, so column 3 is at index 2. Columns outside the list get the defaults,
// without growing it.
ColAttr Sheet::col(int c) const
{
    return c >= 1 && c <= int(cols.size()) ? cols[c - 1] : ColAttr{};
}

// Grows the list up to the column, the gap filled with defaults. The column must be at least 1,
// and the reference is good until the list grows again.
ColAttr& Sheet::colRef(int c)
{
    if (int(cols.size()) < c)
        cols.resize(c);
    return cols[c - 1];
}

Cell& Sheet::cell(int r, int c)
{
    // A sheet is mostly written row after row: the last row and a new one below it are found
    // without a search.
    const auto last = rows.empty() ? rows.end() : std::prev(rows.end());
    // With rows up to 5 stored, row 6 is appended, row 5 is the last one itself, and row 3 goes
    // through the map.
    Row& row = last == rows.end() || last->first < r ? rows.emplace_hint(rows.end(), r, Row{})->second
               : last->first == r                    ? last->second
                                                     : rows[r];
    auto it = row.cells.lower_bound(c);
    if (it != row.cells.end() && it->first == c)
        return it->second;
    Cell& cell = row.cells.emplace_at(it, c)->second;
    // The row's format wins over the column's, and 0 counts as a format; a negative value means
    // none. A later change of the row's or column's style does not reach cells already created.
    if (row.style >= 0)
        cell.style = row.style;
    else if (const int cs = col(c).style; cs >= 0)
        cell.style = cs;
    return cell;
}

// The style a cell has or would be created with, in the order cell, row, column, then 0, without
// creating it.
int Sheet::effectiveStyle(int r, int c) const
{
    auto rit = rows.find(r);
    if (rit != rows.end()) {
        auto cit = rit->second.cells.find(c);
        if (cit != rit->second.cells.end())
            return cit->second.style;
        if (rit->second.style >= 0)
            return rit->second.style;
    }
    const int cs = col(c).style;
    return cs >= 0 ? cs : 0;
}

// A binary search that works because merges are ordered by last row; whatever lies before the
// result ends above the row.
std::vector<Rect>::iterator Sheet::mergesFrom(int row)
{
    return std::partition_point(merges.begin(), merges.end(), [&](const Rect& m) { return m.r2 < row; });
}

std::vector<Rect>::const_iterator Sheet::mergesFrom(int row) const
{
    return const_cast<Sheet*>(this)->mergesFrom(row);
}

// Goes after the regions with the same last row, which keeps the order mergesFrom needs.
void Sheet::insertMerge(const Rect& m)
{
    merges.insert(std::partition_point(merges.begin(), merges.end(), [&](const Rect& x) { return x.r2 <= m.r2; }), m);
}

// Merging over existing regions swallows them. The union may touch regions the original did not:
// adding B2:C3 to an existing A1:B2 gives A1:C3, which now also meets a region at A3. The search
// therefore starts again after each growth, until nothing intersects.
void Sheet::addMerge(const Rect& m)
{
    Rect u = m;
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = mergesFrom(u.r1); it != merges.end(); ++it) {
            if (it->intersects(u)) {
                u = {std::min(u.r1, it->r1), std::min(u.c1, it->c1), std::max(u.r2, it->r2), std::max(u.c2, it->c2)};
                merges.erase(it);
                grown = true;
                // The erase invalidated the iterator, and the union may now begin higher up, so
                // the scan restarts from its new first row.
                break;
            }
        }
    }
    // Only the top-left value stays.
    for (auto rit = rows.lower_bound(u.r1); rit != rows.end() && rit->first <= u.r2; ++rit)
        for (auto& [c, cell] : rit->second.cells)
            if (c >= u.c1 && c <= u.c2 && !(rit->first == u.r1 && c == u.c1))
                cell.clear();
    insertMerge(u);
}

int Book::sheetIndex(const Sheet* s) const
{
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].get() == s)
            return int(i);
    return -1;
}

int Book::sheetNameUses(const QString& name) const
{
    return m_sheetNames.value(name.toCaseFolded());
}

QString Book::uniqueSheetName(const QString& base) const
{
    if (sheetNameUses(base) == 0)
        return base;
    // "base (2)", "base (3)", ...: the first free one; a long name is cut to leave room for its
    // number. The numbers found taken are remembered for the next copy of the same base.
    const QString key = base.toCaseFolded();
    // The limit is 31 characters: a base of 30 is cut to 27 to make room for " (2)".
    for (int k = std::max(2, m_nextNumber.value(key));; ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        const QString n = base.size() + suffix.size() <= 31 ? base + suffix : base.left(31 - suffix.size()) + suffix;
        if (sheetNameUses(n) == 0) {
            // The number itself is remembered, not the next one, because the name is merely
            // proposed: until a sheet takes it, it stays free.
            m_nextNumber.insert(key, k);
            return n;
        }
    }
}

void Book::renameSheet(Sheet& s, const QString& name)
{
    const QString old = s.name.toCaseFolded();
    // Names are counted rather than just listed, so that when two sheets bear the same name,
    // renaming one leaves the other's name marked as taken.
    if (--m_sheetNames[old] <= 0)
        m_sheetNames.remove(old);
    ++m_sheetNames[name.toCaseFolded()];
    m_nextNumber.clear(); // a number may have come free
    s.name = name;
}

// The book must already be held by a shared_ptr, or the sheet's link back to it stays empty. The
// name is taken as given; callers wanting a free one ask uniqueSheetName first.
std::shared_ptr<Sheet> Book::addSheet(const QString& sheetName, int pos)
{
    auto s = std::make_shared<Sheet>();
    s->book = weak_from_this();
    s->name = sheetName;
    ++m_sheetNames[sheetName.toCaseFolded()];
    // A position out of range is moved to the nearest end. It is thus never negative, so
    // workbook-level names, with localSheet -1, are not shifted below.
    pos = std::clamp(pos, 0, int(sheets.size()));
    sheets.insert(sheets.begin() + pos, s);
    for (DefinedName& n : names)
        if (n.localSheet >= pos)
            ++n.localSheet;
    // Keeps the same sheet active when one is put before it. The very first sheet is the
    // exception: activeSheet stays 0 and points at it.
    if (activeSheet >= pos && sheets.size() > 1)
        ++activeSheet;
    touch();
    return s;
}

std::shared_ptr<Book> cloneBook(const Book& src)
{
    auto b = std::make_shared<Book>();
    // The styles are copied whole, positions included, so the style numbers in rows, columns and
    // cells need no remapping.
    b->styles = src.styles;
    b->theme = src.theme;
    b->bookViews = src.bookViews;
    for (const auto& from : src.sheets) {
        auto to = b->addSheet(from->name, int(b->sheets.size()));
        // Formulas are made anew with unchanged text, because they must be entered in the new
        // book's index and not the source's.
        for (const auto& [r, row] : from->rows)
            to->rows.emplace_hint(to->rows.end(), r, row.copyWith(b->formulas, from->name, [](const QString& f) { return f; }));
        to->cols = from->cols;
        to->merges = from->merges;
        to->selection = from->selection;
        to->defaultRowHeight = from->defaultRowHeight;
        to->defaultColWidth = from->defaultColWidth;
        to->sheetPr = from->sheetPr;
        to->sheetViews = from->sheetViews;
        to->sheetFormatPr = from->sheetFormatPr;
        to->rootNs = from->rootNs;
        to->tail = from->tail;
    }
    // After the sheets, whose adding would move the names' sheet positions.
    b->names = src.names;
    b->activeSheet = src.activeSheet;
    // Set last, since each addSheet raised the version.
    b->version = src.version;
    return b;
}

void Book::checkNames() const
{
    for (const DefinedName& n : names) {
        // Stops at the first name whose formula fails and raises the error again with that name in
        // front.
        try {
            checkFormula(n.refersTo);
        } catch (const VbError& e) {
            raise(1004, QStringLiteral("Имя \"%1\": %2").arg(n.name, e.description()));
        }
    }
}

void insertRows(Book& book, Sheet& sheet, int at, int n)
{
    if (n <= 0)
        return;
    // Checked before anything is changed, so the error leaves the book as it was.
    if (!sheet.rows.empty() && sheet.rows.rbegin()->first >= at && sheet.rows.rbegin()->first + n > kMaxRow)
        raise(1004, QStringLiteral("Вставка невозможна: строки вышли бы за конец листа"));
    // From the bottom up, so a moved row never lands on one not yet moved.
    std::vector<int> keys;
    for (auto it = sheet.rows.lower_bound(at); it != sheet.rows.end(); ++it)
        keys.push_back(it->first);
    // With rows 5 and 7 moving down by 2, row 7 goes to 9 first, which frees 7 for row 5. In the
    // other order the insert of row 5 would find its key taken.
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        // Taking the node out and changing its key moves the row without copying its cells, so the
        // index entries of its formulas keep pointing at live objects.
        auto node = sheet.rows.extract(*k);
        node.key() += n;
        sheet.rows.insert(std::move(node));
    }
    // Every region from the row down moves or grows; their order stays.
    for (auto it = sheet.mergesFrom(at); it != sheet.merges.end(); ++it)
        *it = shiftRect(*it, at, n);
    // Only the formulas that point at the moved rows change; the cells themselves moved above.
    for (Formula* f : book.formulas->pointingAt(sheet.name, at))
        f->assign(f->index(), f->home(), shiftFormulaRows(f->text(), f->home(), sheet.name, at, n));
    for (DefinedName& dn : book.names) {
        // A sheet-level name resolves references without a sheet name against its own sheet; a
        // workbook-level one has no such sheet and passes an empty name.
        const QString home = dn.localSheet >= 0 && dn.localSheet < int(book.sheets.size())
                                 ? book.sheets[dn.localSheet]->name
                                 : QString();
        dn.refersTo = shiftFormulaRows(dn.refersTo, home, sheet.name, at, n);
    }
    book.touch();
}

void copyRows(Sheet& sheet, int src, int n, int dst)
{
    if (src == dst || n <= 0)
        return;
    if (dst + n - 1 > kMaxRow)
        raise(1004, QStringLiteral("Вставка невозможна: строки вышли бы за конец листа"));
    const int dr = dst - src;
    const auto book = sheet.book.lock();
    // All copies are made before a target row is written, as the ranges may overlap: copying rows
    // 1 to 3 onto 2 overwrites rows 2 and 3, which are sources too. The flag marks source rows
    // that do not exist.
    std::vector<std::pair<bool, Row>> copies;
    for (int k = 0; k < n; ++k) {
        auto it = sheet.rows.find(src + k);
        if (it == sheet.rows.end()) {
            copies.emplace_back(false, Row{});
            continue;
        }
        copies.emplace_back(true, it->second.copyWith(book->formulas, sheet.name,
                                                      [&](const QString& f) { return translateFormula(f, dr, 0); }));
    }
    for (int k = 0; k < n; ++k) {
        if (copies[k].first)
            sheet.rows[dst + k] = std::move(copies[k].second);
        else
            sheet.rows.erase(dst + k);
    }
    const int last = src + n - 1;
    // Gathered before the target's regions are removed, since with overlapping ranges a source
    // region may be among them. Regions that reach outside the source rows are not copied.
    std::vector<Rect> inside;
    for (auto it = sheet.mergesFrom(src); it != sheet.merges.end() && it->r2 <= last; ++it)
        if (it->r1 >= src)
            inside.push_back({it->r1 + dr, it->c1, it->r2 + dr, it->c2});
    const auto from = sheet.mergesFrom(dst);
    auto to = from;
    while (to != sheet.merges.end() && to->r2 <= dst + n - 1)
        ++to;
    // Removes the regions lying wholly within the target rows; those starting above or ending
    // below them stay. remove_if keeps the others in order, as mergesFrom requires.
    sheet.merges.erase(std::remove_if(from, to, [&](const Rect& m) { return m.r1 >= dst; }), to);
    for (const Rect& m : inside)
        sheet.insertMerge(m);
}

std::shared_ptr<Sheet> copySheet(const Sheet& src, Book& target, int pos)
{
    auto srcBook = src.book.lock();
    if (!srcBook)
        raise(1004, QStringLiteral("Книга листа \"%1\" закрыта").arg(src.name));
    // Must come before addSheet: the copy's name is chosen against the sheets already in the
    // target.
    const QString newName = target.uniqueSheetName(src.name);
    auto copy = target.addSheet(newName, pos);
    copy->cols = src.cols;
    copy->merges = src.merges;
    copy->defaultRowHeight = src.defaultRowHeight;
    copy->defaultColWidth = src.defaultColWidth;
    copy->sheetPr = src.sheetPr;
    copy->sheetViews = src.sheetViews;
    copy->sheetFormatPr = src.sheetFormatPr;
    copy->rootNs = src.rootNs;
    copy->tail = src.tail;

    std::map<int, int> styleMap;
    const Styles& from = srcBook->styles;
    Styles& to = target.styles;
    // Translates a format position from the source book to the target. Negative values mean no
    // format and pass through, and within one book the positions already fit. Results are kept in
    // styleMap, so a format used by thousands of cells is translated once.
    auto remap = [&](int s) -> int {
        if (s < 0)
            return s;
        if (&from == &to)
            return s;
        auto it = styleMap.find(s);
        if (it != styleMap.end())
            return it->second;
        Xf x = s < int(from.xfs.size()) ? from.xfs[s] : Xf{};
        // The parts are interned before the format itself, because formats are compared by the
        // positions of their parts, which must be the target's by then.
        x.font = to.internFont(x.font < int(from.fonts.size()) ? from.fonts[x.font] : Font{});
        x.fill = to.internFill(x.fill < int(from.fills.size()) ? from.fills[x.fill] : from.fills.front());
        x.border = to.internBorder(x.border < int(from.borders.size()) ? from.borders[x.border] : Border{});
        // Built-in ids mean the same in both books. A custom id such as 165 may stand for another
        // code in the target, so it is looked up by its code.
        if (x.numFmt >= 164)
            x.numFmt = to.numFmtId(from.numFmtCode(x.numFmt));
        // The source's cell style formats are not brought along, so the copy refers to the
        // target's first one.
        x.xfId = 0;
        const int id = to.internXf(x);
        styleMap[s] = id;
        return id;
    };
    // References that name the source sheet are pointed at the copy. Those without a sheet name
    // already follow the formula's home, and those to other sheets keep their names.
    auto rename = [&](const QString& f) {
        return rewriteFormula(f, [&](Ref& r) {
            if (!r.sheet.isEmpty() && r.sheet.compare(src.name, Qt::CaseInsensitive) == 0)
                r.sheet = newName;
            return true;
        });
    };
    for (ColAttr& c : copy->cols)
        c.style = remap(c.style);
    for (const auto& [r, row] : src.rows) {
        Row nr = row.copyWith(target.formulas, newName, rename);
        nr.style = remap(row.style);
        for (auto& [c, cell] : nr.cells)
            cell.style = remap(cell.style);
        copy->rows.emplace(r, std::move(nr));
    }
    // Sheet-level names (print area, titles) go with the sheet.
    const int srcIndex = srcBook->sheetIndex(&src);
    const int newIndex = target.sheetIndex(copy.get());
    // Collected first and appended later: within one book, adding to the list while walking it
    // would invalidate the loop.
    std::vector<DefinedName> added;
    for (const DefinedName& n : srcBook->names)
        if (n.localSheet == srcIndex && srcIndex >= 0) {
            DefinedName d = n;
            d.localSheet = newIndex;
            d.refersTo = rename(n.refersTo);
            added.push_back(d);
        }
    for (DefinedName& d : added)
        target.names.push_back(d);
    target.touch();
    return copy;
}

} // namespace ym::excel::detail
