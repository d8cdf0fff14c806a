/*
 * Turns cell addresses between text and numbers and edits the references inside formula text
 * without ever building a syntax tree. scanFormula cuts a formula into adjoining spans,
 * rewriteFormula copies those spans back and passes each reference to a callback, and
 * translateFormula and shiftFormulaRows are such callbacks with different rules for what moves.
 * parseEnd and endText are the shared reader and writer of one end of a reference, so plain
 * addresses and formula references obey the same limits. r1c1ToA1 makes its own pass over the
 * text, because R1C1 input has to become A1 before the scanner can recognise its references. No
 * state outlives a call.
 */
#include "platform/excel/formula.h"

#include "platform/values/values.h"

namespace ym::excel {

namespace {

// Being noreturn lets the scanning loops call this in the middle of a branch and rely on nothing
// after it running. The reason is a UTF-8 literal. Both texts go into one arg call, so a "%2" that
// happens to stand in the formula is not itself replaced.
[[noreturn]] void unreadable(const QString& formula, const char* why)
{
    raise(1004, QStringLiteral("Формула не читается (%1): %2").arg(QString::fromUtf8(why), formula));
}

// The "$" belongs to a word so that "$K$12" is read in one piece, and the "." so that "1.5" is. A
// ":" does not, so the two ends of "B7:J7" arrive as separate words. Letters of every script
// count, which lets sheet names such as "Лист1" go unquoted.
bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'$' || ch == u'\\';
}

// "$K$12" -> end with row and col; "$12" -> row only; "K" -> col only.
enum class Part { None, Cell, Row, Col };

// Reads optional "$", up to three ASCII letters, optional "$" and ASCII digits, and must use up
// the whole text; anything left over gives None. On None the fields of e may be partly filled, so
// callers look at the result first. A lone "5" is a Row and a lone "ABC" a Col here; whether that
// makes a reference is for the caller to decide.
Part parseEnd(QStringView w, RefEnd& e)
{
    e = RefEnd{};
    int i = 0;
    const int n = w.size();
    if (i < n && w[i] == u'$') {
        e.absCol = true;
        ++i;
    }
    const int ls = i;
    while (i < n && w[i].unicode() < 128 && w[i].isLetter())
        ++i;
    const int letters = i - ls;
    if (letters > 3)
        return Part::None;
    bool dollarRow = false;
    if (i < n && w[i] == u'$') {
        dollarRow = true;
        ++i;
    }
    const int ds = i;
    while (i < n && w[i].unicode() < 128 && w[i].isDigit())
        ++i;
    const int digits = i - ds;
    if (i != n)
        return Part::None;
    if (letters > 0) {
        e.col = columnNumber(w.mid(ls, letters));
        if (e.col == 0)
            return Part::None;
    }
    if (digits > 0) {
        bool ok = false;
        // toInt reports overflow through ok, so a very long run of digits is refused just as row 0
        // or a row past kMaxRow is.
        e.row = w.mid(ds, digits).toInt(&ok);
        if (!ok || e.row < 1 || e.row > kMaxRow)
            return Part::None;
    }
    if (letters > 0 && digits > 0) {
        e.absRow = dollarRow;
        return Part::Cell;
    }
    if (letters > 0 && digits == 0 && !dollarRow)
        return Part::Col;
    if (letters == 0 && digits > 0) {
        // "$12": the leading "$" was taken as the column's
        e.absRow = e.absCol || dollarRow;
        e.absCol = false;
        // Refuses "$$12", where both dollar signs were consumed with no letters between them.
        if (e.absRow && dollarRow && w.startsWith(u'$') && w.size() > 1 && w[1] == u'$')
            return Part::None;
        return Part::Row;
    }
    return Part::None;
}

// The side a reference lacks is 0 in RefEnd, so the kind decides what is written: whole rows get
// no letters and whole columns no number.
QString endText(const RefEnd& e, Ref::Kind kind)
{
    QString s;
    if (kind != Ref::Rows) {
        if (e.absCol)
            s += u'$';
        s += columnLetters(e.col);
    }
    if (kind != Ref::Cols) {
        if (e.absRow)
            s += u'$';
        s += QString::number(e.row);
    }
    return s;
}

QString refText(const Ref& r)
{
    if (r.kind == Ref::Cell)
        return endText(r.a, r.kind);
    return endText(r.a, r.kind) + u':' + endText(r.b, r.kind);
}

int readWord(const QString& f, int i)
{
    while (i < f.size() && isWordChar(f[i]))
        ++i;
    return i;
}

} // namespace

// Letters are digits 1 to 26 with no zero, hence the "- 1" before each division. For 28: 27 % 26 =
// 1 gives "B", 27 / 26 = 1 gives "A" in the next round, so "AB". A column of 0 or less gives an
// empty text.
QString columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int m = (col - 1) % 26;
        s.prepend(QChar(u'A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

// The reverse of columnLetters, in either letter case: "AB" is 1 * 26 + 2 = 28. The limit of three
// letters also keeps n far from overflowing.
int columnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n <= kMaxCol ? n : 0;
}

QString cellAddress(int row, int col, bool absRow, bool absCol)
{
    return endText(RefEnd{row, col, absRow, absCol}, Ref::Cell);
}

QString absoluteAddress(const Rect& r)
{
    const QString a = cellAddress(r.r1, r.c1, true, true);
    if (r.r1 == r.r2 && r.c1 == r.c2)
        return a;
    return a + u':' + cellAddress(r.r2, r.c2, true, true);
}

// Without a colon only a full cell is accepted, so "12" or "K" alone is no address while "12:12"
// and "K:K" are. Both ends must be of the same kind. Corners may come in any order: "J7:B7" gives
// row 7, columns 2 to 10. Whole rows and columns are widened to the sheet's limits, so callers
// always get a complete rectangle.
std::optional<Rect> parseAddress(const QString& text)
{
    const QString t = text.trimmed();
    const int colon = t.indexOf(u':');
    RefEnd a, b;
    const Part pa = parseEnd(colon < 0 ? QStringView(t) : QStringView(t).left(colon), a);
    if (colon < 0) {
        if (pa != Part::Cell)
            return std::nullopt;
        return Rect{a.row, a.col, a.row, a.col};
    }
    const Part pb = parseEnd(QStringView(t).mid(colon + 1), b);
    if (pa != pb || pa == Part::None)
        return std::nullopt;
    Rect r;
    if (pa == Part::Cell)
        r = {std::min(a.row, b.row), std::min(a.col, b.col), std::max(a.row, b.row), std::max(a.col, b.col)};
    else if (pa == Part::Row)
        r = {std::min(a.row, b.row), 1, std::max(a.row, b.row), kMaxCol};
    else
        r = {1, std::min(a.col, b.col), kMaxRow, std::max(a.col, b.col)};
    return r;
}

// Each pass of the loop emits one token that starts where the last one ended, so the spans cover
// the text with no gaps, blanks included. rewriteFormula depends on this to reproduce everything
// it does not change. A new branch must keep it up and must advance i.
std::vector<FormulaToken> scanFormula(const QString& f)
{
    std::vector<FormulaToken> tokens;
    tokens.reserve(f.size() / 2 + 2); // enough for most formulas without regrowth
    // Braces are counted apart from parentheses because being inside an array constant is what
    // makes ";" legal further down.
    int depth = 0, braces = 0;
    int i = 0;
    const int n = f.size();
    auto token = [&](FormulaToken::Kind kind, int from, int to) { tokens.push_back({kind, from, to, to, {}}); };
    while (i < n) {
        const QChar ch = f[i];
        // Texts are taken first, so brackets, semicolons and addresses inside quotes are neither
        // counted nor rewritten. A doubled quote stands for one quote and does not end the text.
        if (ch == u'"') {
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    unreadable(f, "незакрытый текст");
                if (f[j] == u'"') {
                    if (j + 1 < n && f[j + 1] == u'"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            token(FormulaToken::String, i, j + 1);
            i = j + 1;
            continue;
        }
        // Covers forms such as "#N/A", "#DIV/0!" and "#NAME?". Without this branch the "REF!" of
        // "#REF!" would be taken for a sheet prefix.
        if (ch == u'#') {
            int j = i + 1;
            while (j < n && (f[j].isLetterOrNumber() || f[j] == u'/'))
                ++j;
            if (j < n && (f[j] == u'!' || f[j] == u'?'))
                ++j;
            token(FormulaToken::Error, i, j);
            i = j;
            continue;
        }
        if (ch == u'(' || ch == u')' || ch == u'{' || ch == u'}') {
            if (ch == u'(')
                ++depth;
            else if (ch == u')' && --depth < 0)
                unreadable(f, "непарные скобки");
            else if (ch == u'{')
                ++braces;
            else if (ch == u'}' && --braces < 0)
                unreadable(f, "непарные скобки");
            token(FormulaToken::Punct, i, i + 1);
            ++i;
            continue;
        }
        // A sheet prefix: 'quoted name'!, [book]name! or name!
        QString sheet;
        bool external = false;
        bool prefixed = false;
        int start = i;
        int j = i;
        // The name is collected with its doubled apostrophes undone, so it can be compared with
        // real sheet names; the token's span still covers the quoted form.
        if (ch == u'\'') {
            int k = i + 1;
            for (;;) {
                if (k >= n)
                    unreadable(f, "незакрытое имя листа");
                if (f[k] == u'\'') {
                    if (k + 1 < n && f[k + 1] == u'\'') {
                        sheet += u'\'';
                        k += 2;
                        continue;
                    }
                    break;
                }
                sheet += f[k];
                ++k;
            }
            if (k + 1 >= n || f[k + 1] != u'!')
                unreadable(f, "имя листа без ссылки");
            j = k + 2;
            prefixed = true;
            external = sheet.startsWith(u'[');
        } else if (ch == u'[') {
            int k = f.indexOf(u']', i);
            if (k < 0)
                unreadable(f, "незакрытая квадратная скобка");
            const int w = readWord(f, k + 1);
            if (w < n && f[w] == u'!') {
                sheet = f.mid(i, w - i);
                j = w + 1;
                prefixed = true;
                external = true;
            } else {
                // a structured reference: left as written
                token(FormulaToken::Word, i, k + 1);
                i = k + 1;
                continue;
            }
        } else if (isWordChar(ch)) {
            const int w = readWord(f, i);
            if (w < n && f[w] == u'!') {
                sheet = f.mid(i, w - i);
                j = w + 1;
                prefixed = true;
            }
        } else {
            // Array constants separate their rows with ";"; anywhere else it is a separator of
            // arguments that the format does not know (arguments are separated by ",").
            if (ch == u';' && braces == 0)
                unreadable(f, "аргументы разделены точкой с запятой, а нужна запятая");
            token(FormulaToken::Punct, i, i + 1);
            ++i;
            continue;
        }
        // The reference itself.
        const int w1 = readWord(f, j);
        if (w1 == j) {
            // rewriteFormula writes this form itself when a reference with a prefix is lost, so
            // its output must be readable again. Only the prefix is taken here; the next pass
            // reads the error literal.
            if (prefixed && j < n && f[j] == u'#') { // Sheet!#REF!
                token(FormulaToken::Word, start, j);
                i = j;
                continue;
            }
            unreadable(f, "имя листа без ссылки");
        }
        const QStringView word1 = QStringView(f).mid(j, w1 - j);
        FormulaToken t{FormulaToken::Ref, start, w1, j, {}};
        Ref& ref = t.ref;
        RefEnd e1, e2;
        Part p1 = Part::None;
        // A word followed by "(" is a function even if it looks like a cell: "LOG10(" would
        // otherwise be column LOG, row 10, and move when the formula is copied.
        if (!(w1 < n && f[w1] == u'('))
            p1 = parseEnd(word1, e1);
        bool isRef = false;
        if (w1 < n && f[w1] == u':' && p1 != Part::None) {
            const int w2 = readWord(f, w1 + 1);
            const Part p2 = parseEnd(QStringView(f).mid(w1 + 1, w2 - w1 - 1), e2);
            // Ends of different kinds do not make a range. In "A1:OFFSET(...)" the scan falls back
            // to the single cell A1, and the ":" and the function become tokens of their own.
            if (p2 == p1) {
                ref.kind = p1 == Part::Cell ? Ref::Area : p1 == Part::Row ? Ref::Rows : Ref::Cols;
                ref.a = e1;
                ref.b = e2;
                t.end = w2;
                isRef = true;
            }
        }
        if (!isRef && p1 == Part::Cell) {
            ref.kind = Ref::Cell;
            ref.a = ref.b = e1;
            isRef = true;
        }
        if (!isRef) { // a number, a function, a defined name, TRUE
            token(FormulaToken::Word, start, w1);
            i = w1;
            continue;
        }
        ref.sheet = sheet;
        ref.external = external;
        tokens.push_back(std::move(t));
        i = tokens.back().end;
    }
    if (depth != 0 || braces != 0)
        unreadable(f, "непарные скобки");
    return tokens;
}

// Text outside references is copied character for character, while references are written anew, so
// "k12" comes back as "K12". A refused reference keeps its prefix, giving for instance
// "Лист1!#REF!".
QString rewriteFormula(const QString& f, const std::function<bool(Ref&)>& fn)
{
    const std::vector<FormulaToken> tokens = scanFormula(f);
    QString out;
    out.reserve(f.size() + 8);
    for (const FormulaToken& t : tokens) {
        if (t.kind != FormulaToken::Ref) {
            out += QStringView(f).mid(t.start, t.end - t.start);
            continue;
        }
        Ref ref = t.ref;
        // The order matters: an external reference never reaches the callback, so callbacks need
        // not test for other workbooks.
        const bool keep = ref.external || fn(ref);
        // the prefix as written, unless the callback named another sheet
        if (ref.sheet == t.ref.sheet)
            out += QStringView(f).mid(t.start, t.refStart - t.start);
        else if (!ref.sheet.isEmpty())
            out += sheetPrefix(ref.sheet);
        out += keep ? refText(ref) : QStringLiteral("#REF!");
    }
    return out;
}

void checkFormula(const QString& formula)
{
    scanFormula(formula); // what cannot be read throws there
}

// Copying "=A1+$B$2" two rows down and one column right gives "=B3+$B$2". A relative end pushed
// off the sheet turns the whole reference into #REF!, as A1 does when moved up one row. With no
// move at all the text is returned without being scanned, so nothing is thrown for it.
QString translateFormula(const QString& formula, int dr, int dc)
{
    if (dr == 0 && dc == 0)
        return formula;
    return rewriteFormula(formula, [&](Ref& r) {
        for (RefEnd* e : {&r.a, &r.b}) {
            if (r.kind != Ref::Cols && !e->absRow) {
                e->row += dr;
                if (e->row < 1 || e->row > kMaxRow)
                    return false;
            }
            if (r.kind != Ref::Rows && !e->absCol) {
                e->col += dc;
                if (e->col < 1 || e->col > kMaxCol)
                    return false;
            }
        }
        return true;
    });
}

// Unlike copying, insertion moves absolute ends too, since the cells themselves have moved. Each
// end is judged alone, so a range grows when rows go in between its ends: one row at 13 turns
// K12:K13 into K12:K14, while one at 14 leaves it as it is.
QString shiftFormulaRows(const QString& formula, const QString& home, const QString& sheet, int at, int n)
{
    return rewriteFormula(formula, [&](Ref& r) {
        const QString& target = r.sheet.isEmpty() ? home : r.sheet;
        if (r.kind == Ref::Cols || target.isEmpty() || target.compare(sheet, Qt::CaseInsensitive) != 0)
            return true;
        for (RefEnd* e : {&r.a, &r.b}) {
            if (e->row >= at) {
                e->row += n;
                if (e->row > kMaxRow)
                    return false;
            }
        }
        return true;
    });
}

// Follows the same rule as shiftFormulaRows for each edge: rows 5 to 8 with two rows inserted at 6
// become 5 to 10, at 5 they become 7 to 10, at 9 they stay. The result is not checked against
// kMaxRow.
Rect shiftRect(const Rect& r, int at, int n)
{
    Rect s = r;
    if (s.r1 >= at)
        s.r1 += n;
    if (s.r2 >= at)
        s.r2 += n;
    return s;
}

// In row 12, column 11, "=RC[-5]*(100+RC[-1])/100" becomes "=F12*(100+J12)/100". Addresses are
// replaced as they are met and the rest is copied through; brackets are not balanced here.
QString r1c1ToA1(const QString& f, int row, int col)
{
    QString out;
    const int n = f.size();
    out.reserve(n + 8); // an address is rarely much longer than its R1C1 form
    int i = 0;
    // Reads what follows "R" or "C" and moves k past it: "[n]" is an offset from base, bare digits
    // are an absolute index, and nothing at all means the base itself, relative. So "R5C[-1]" in
    // column 3 gives "B$5".
    auto readIndex = [&](int& k, int base, int& value, bool& abs) {
        abs = false;
        value = base;
        if (k < n && f[k] == u'[') {
            const int close = f.indexOf(u']', k);
            if (close < 0)
                unreadable(f, "незакрытая квадратная скобка");
            bool ok = false;
            const int off = QStringView(f).mid(k + 1, close - k - 1).toInt(&ok);
            if (!ok)
                unreadable(f, "неверное смещение R1C1");
            value = base + off;
            k = close + 1;
        } else if (k < n && f[k].isDigit()) {
            int e = k;
            while (e < n && f[e].isDigit())
                ++e;
            value = QStringView(f).mid(k, e - k).toInt();
            abs = true;
            k = e;
        }
    };
    while (i < n) {
        const QChar ch = f[i];
        if (ch == u'"') {
            const int j = f.indexOf(u'"', i + 1);
            if (j < 0)
                unreadable(f, "незакрытый текст");
            out += QStringView(f).mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        const bool boundary = i == 0 || !isWordChar(f[i - 1]);
        if (boundary && (ch == u'R' || ch == u'r')) {
            // The attempt advances its own k, so when the word turns out not to be an address, as
            // with "ROUND", i still stands at its start and the whole word is copied below.
            int k = i + 1;
            int r = 0, c = 0;
            bool absR = false, absC = false;
            readIndex(k, row, r, absR);
            if (k < n && (f[k] == u'C' || f[k] == u'c')) {
                ++k;
                readIndex(k, col, c, absC);
                // The address must end here: a further word character or a "(" means that this was
                // only the beginning of a longer name or a function call.
                if ((k >= n || !isWordChar(f[k])) && (k >= n || f[k] != u'(')) {
                    if (r < 1 || r > kMaxRow || c < 1 || c > kMaxCol)
                        out += QStringLiteral("#REF!");
                    else
                        out += cellAddress(r, c, absR, absC);
                    i = k;
                    continue;
                }
            }
        }
        if (isWordChar(ch)) {
            const int w = readWord(f, i);
            out += QStringView(f).mid(i, w - i);
            i = w;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

// Apostrophes inside a quoted name are doubled, which scanFormula undoes: "Q1's" is written as
// 'Q1''s'!. An empty name would come out as a pair of empty quotes, so rewriteFormula tests for it
// before calling.
QString sheetPrefix(const QString& sheet)
{
    bool plain = !sheet.isEmpty() && !sheet[0].isDigit();
    for (QChar ch : sheet)
        if (!(ch.isLetterOrNumber() || ch == u'_' || ch == u'.'))
            plain = false;
    // a name that reads as a cell ("A1") or a column needs quotes too
    RefEnd e;
    if (plain && parseEnd(sheet, e) != Part::None)
        plain = false;
    if (plain)
        return sheet + u'!';
    QString q = sheet;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + QStringLiteral("'!");
}

} // namespace ym::excel
