// Working out the simple formulas the documents build, so that a written workbook carries their
// values: a recursive descent over the formula's tokens, with the operators' order and the
// conversions of a spreadsheet program. Anything it does not know gives up: the cell is then
// written without a value and the spreadsheet program works it out on opening.
#include "platform/excel/formula.h"

#include "platform/values/values.h"

#include <algorithm>
#include <cmath>

namespace ym::excel {

namespace {

struct GiveUp {};

// A value on the way: a formula value, or a rectangle that only a function takes.
struct Val {
    FormulaValue v;
    bool range = false;
    bool cell = false; // the value of a reference to one cell
    QString sheet;
    Rect rect;
};

Val number(double n)
{
    Val r;
    r.v.kind = FormulaValue::Number;
    r.v.num = n;
    return r;
}

Val boolean(bool b)
{
    Val r;
    r.v.kind = FormulaValue::Bool;
    r.v.num = b ? 1 : 0;
    return r;
}

Val text(QString s)
{
    Val r;
    r.v.kind = FormulaValue::Text;
    r.v.text = std::move(s);
    return r;
}

class Evaluator {
public:
    Evaluator(const QString& f, FormulaCells& cells) : m_f(f), m_tokens(scanFormula(f)), m_cells(cells) {}

    std::optional<FormulaValue> run()
    {
        try {
            Val r = compare();
            skipSpace();
            need(m_pos == m_tokens.size());
            scalar(r);
            if (r.v.kind == FormulaValue::Empty) // a formula giving an empty cell shows 0
                return number(0).v;
            return r.v;
        } catch (const GiveUp&) {
            return std::nullopt;
        }
    }

private:
    // A failure while the value counts; inside the branch of IF not taken, none does.
    void need(bool ok) const
    {
        if (!ok && m_live)
            throw GiveUp{};
    }
    // A token that cannot be read at all.
    void syntax(bool ok) const
    {
        if (!ok)
            throw GiveUp{};
    }

    void skipSpace()
    {
        while (m_pos < m_tokens.size() && m_tokens[m_pos].kind == FormulaToken::Punct && m_f[m_tokens[m_pos].start].isSpace())
            ++m_pos;
    }
    // The next token when it is the character ch.
    bool take(char16_t ch)
    {
        skipSpace();
        if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == FormulaToken::Punct && m_f[m_tokens[m_pos].start] == ch) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool nextIs(char16_t ch)
    {
        const size_t at = m_pos;
        const bool is = take(ch);
        m_pos = at;
        return is;
    }

    void scalar(const Val& v) const { need(!v.range); }

    double toNumber(const Val& v) const
    {
        scalar(v);
        switch (v.v.kind) {
        case FormulaValue::Empty: return 0;
        case FormulaValue::Number:
        case FormulaValue::Bool: return v.v.num;
        case FormulaValue::Text: {
            // "10" counts as 10; "12,5" depends on the locale and gives up.
            bool ok = false;
            const double d = v.v.text.trimmed().toDouble(&ok);
            need(ok && std::isfinite(d));
            return ok ? d : 0;
        }
        }
        return 0;
    }

    QString toText(const Val& v) const
    {
        scalar(v);
        switch (v.v.kind) {
        case FormulaValue::Empty: return {};
        case FormulaValue::Text: return v.v.text;
        case FormulaValue::Number:
            // A whole number reads alike everywhere; a fraction takes the locale's separator.
            need(v.v.num == std::trunc(v.v.num) && std::fabs(v.v.num) < 1e15);
            return QString::number(qint64(v.v.num));
        case FormulaValue::Bool: need(false); return {};
        }
        return {};
    }

    Val checked(double d) const
    {
        need(std::isfinite(d));
        return number(d);
    }

    Val compare()
    {
        Val a = concat();
        for (;;) {
            int op = 0; // 1 =, 2 <>, 3 <, 4 <=, 5 >, 6 >=
            if (take(u'='))
                op = 1;
            else if (take(u'<'))
                op = take(u'>') ? 2 : take(u'=') ? 4 : 3;
            else if (take(u'>'))
                op = take(u'=') ? 6 : 5;
            if (!op)
                return a;
            const Val b = concat();
            a = m_live ? boolean(compared(a, b, op)) : Val{};
        }
    }

    bool compared(Val a, Val b, int op) const
    {
        scalar(a);
        scalar(b);
        using K = FormulaValue;
        // An empty cell is 0 beside a number, "" beside a text, FALSE beside a Boolean.
        for (auto [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}})
            if (x->v.kind == K::Empty && y->v.kind != K::Empty)
                x->v.kind = y->v.kind;
        int order = 0;
        if (a.v.kind != b.v.kind) {
            need(op <= 2); // the order of mixed kinds is the program's own
            return op == 2;
        }
        if (a.v.kind == K::Text) {
            const int c = a.v.text.compare(b.v.text, Qt::CaseInsensitive);
            need(op <= 2 || c == 0); // the order of texts is the locale's
            order = c;
        } else {
            order = a.v.num < b.v.num ? -1 : a.v.num > b.v.num ? 1 : 0;
        }
        switch (op) {
        case 1: return order == 0;
        case 2: return order != 0;
        case 3: return order < 0;
        case 4: return order <= 0;
        case 5: return order > 0;
        default: return order >= 0;
        }
    }

    Val concat()
    {
        Val a = additive();
        while (take(u'&')) {
            const Val b = additive();
            if (!m_live) {
                a = Val{};
                continue;
            }
            a = text(toText(a) + toText(b));
            need(a.v.text.size() <= kMaxCellText);
        }
        return a;
    }

    Val additive()
    {
        Val a = multiplicative();
        for (;;) {
            const bool plus = take(u'+');
            if (!plus && !take(u'-'))
                return a;
            const Val b = multiplicative();
            a = m_live ? checked(plus ? toNumber(a) + toNumber(b) : toNumber(a) - toNumber(b)) : Val{};
        }
    }

    Val multiplicative()
    {
        Val a = power();
        for (;;) {
            const bool times = take(u'*');
            if (!times && !take(u'/'))
                return a;
            const Val b = power();
            if (!m_live) {
                a = Val{};
                continue;
            }
            const double y = toNumber(b);
            need(times || y != 0);
            a = checked(times ? toNumber(a) * y : y != 0 ? toNumber(a) / y : 0);
        }
    }

    Val power()
    {
        Val a = percent();
        while (take(u'^')) {
            const Val b = percent();
            if (!m_live) {
                a = Val{};
                continue;
            }
            const double x = toNumber(a), y = toNumber(b);
            need(!(x == 0 && y <= 0));
            a = checked(std::pow(x, y));
        }
        return a;
    }

    Val percent()
    {
        Val a = unary();
        while (take(u'%'))
            a = m_live ? checked(toNumber(a) / 100) : Val{};
        return a;
    }

    Val unary()
    {
        int minus = 0;
        for (;;) {
            if (take(u'-'))
                ++minus;
            else if (!take(u'+'))
                break;
        }
        const Val a = primary();
        if (minus == 0 || !m_live)
            return a;
        const double x = toNumber(a);
        return checked(minus % 2 ? -x : x);
    }

    Val primary()
    {
        // Brackets and calls nest as deep as a spreadsheet program allows, and no deeper.
        syntax(++m_depth <= kNesting);
        const Val v = primaryAt();
        --m_depth;
        return v;
    }

    Val primaryAt()
    {
        skipSpace();
        syntax(m_pos < m_tokens.size());
        const FormulaToken& t = m_tokens[m_pos];
        const QStringView word = QStringView(m_f).mid(t.start, t.end - t.start);
        switch (t.kind) {
        case FormulaToken::Punct: {
            syntax(take(u'('));
            Val v = compare();
            syntax(take(u')'));
            return v;
        }
        case FormulaToken::String: {
            ++m_pos;
            QString s = word.mid(1, word.size() - 2).toString();
            s.replace(QLatin1String("\"\""), QLatin1String("\""));
            return text(s);
        }
        case FormulaToken::Error: syntax(false); break;
        case FormulaToken::Ref: {
            ++m_pos;
            return reference(t.ref);
        }
        case FormulaToken::Word: {
            ++m_pos;
            if (nextIs(u'('))
                return call(word.toString().toUpper());
            if (word.compare(u"TRUE", Qt::CaseInsensitive) == 0)
                return boolean(true);
            if (word.compare(u"FALSE", Qt::CaseInsensitive) == 0)
                return boolean(false);
            return numberWord(word);
        }
        }
        return {};
    }

    // A number, the sign of its exponent read as the next token ("1.5E" "-" "3").
    Val numberWord(QStringView word)
    {
        // A short whole number, the usual literal, read without a text of its own.
        if (!word.isEmpty() && word.size() <= 9 && std::all_of(word.begin(), word.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            })) {
            int n = 0;
            for (QChar c : word)
                n = n * 10 + (c.unicode() - u'0');
            return checked(double(n));
        }
        QString s = word.toString();
        if ((s.endsWith(u'E') || s.endsWith(u'e')) && m_pos + 1 < m_tokens.size() &&
            m_tokens[m_pos].kind == FormulaToken::Punct &&
            (m_f[m_tokens[m_pos].start] == u'+' || m_f[m_tokens[m_pos].start] == u'-') &&
            m_tokens[m_pos + 1].kind == FormulaToken::Word) {
            s += m_f[m_tokens[m_pos].start];
            s += QStringView(m_f).mid(m_tokens[m_pos + 1].start, m_tokens[m_pos + 1].end - m_tokens[m_pos + 1].start);
            m_pos += 2;
        }
        bool ok = false;
        const double d = s.toDouble(&ok);
        syntax(ok && !s.isEmpty() && (s[0].isDigit() || s[0] == u'.')); // a defined name gives up
        return checked(d);
    }

    Val reference(const Ref& ref)
    {
        syntax(!ref.external);
        if (ref.kind == Ref::Cell) {
            if (!m_live)
                return {};
            const std::optional<FormulaValue> v = m_cells.value(ref.sheet, ref.a.row, ref.a.col);
            need(v.has_value());
            Val r;
            r.cell = true;
            if (v)
                r.v = *v;
            return r;
        }
        Val r;
        r.range = true;
        r.sheet = ref.sheet;
        const int rlo = std::min(ref.a.row, ref.b.row), rhi = std::max(ref.a.row, ref.b.row);
        const int clo = std::min(ref.a.col, ref.b.col), chi = std::max(ref.a.col, ref.b.col);
        if (ref.kind == Ref::Area)
            r.rect = {rlo, clo, rhi, chi};
        else if (ref.kind == Ref::Rows)
            r.rect = {rlo, 1, rhi, kMaxCol};
        else
            r.rect = {1, clo, kMaxRow, chi};
        return r;
    }

    // The values an argument gives to SUM, AND and OR: a range's cells, or the value itself.
    std::vector<FormulaValue> spread(const Val& v)
    {
        std::vector<FormulaValue> out;
        if (!v.range)
            out.push_back(v.v);
        else if (m_live)
            need(m_cells.values(v.sheet, v.rect, out));
        return out;
    }

    Val call(const QString& name)
    {
        syntax(take(u'('));
        if (name == QLatin1String("IF"))
            return conditional();
        const bool sum = name == QLatin1String("SUM");
        const bool all = name == QLatin1String("AND");
        need(sum || all || name == QLatin1String("OR"));
        double total = 0;
        int seen = 0;
        bool result = all;
        if (!take(u')')) {
            do {
                const Val arg = compare();
                for (const FormulaValue& x : spread(arg)) {
                    // A reference, also to one cell, gives its numbers alone; a value typed in counts.
                    const bool inRange = arg.range || arg.cell;
                    if (x.kind == FormulaValue::Empty || (inRange && x.kind != FormulaValue::Number &&
                                                          !(x.kind == FormulaValue::Bool && !sum)))
                        continue; // a range's texts count nothing, nor its Booleans in a sum
                    Val one;
                    one.v = x;
                    if (sum) {
                        total += toNumber(one);
                    } else {
                        need(x.kind != FormulaValue::Text);
                        const bool on = x.num != 0;
                        result = all ? result && on : result || on;
                        ++seen;
                    }
                }
            } while (take(u','));
            syntax(take(u')'));
        }
        if (!m_live)
            return {};
        if (sum)
            return checked(total);
        need(seen > 0);
        return boolean(result);
    }

    // IF(condition, then, else): only the branch taken counts.
    Val conditional()
    {
        const Val c = compare();
        bool on = false;
        if (m_live) {
            scalar(c);
            need(c.v.kind != FormulaValue::Text);
            on = c.v.num != 0;
        }
        syntax(take(u','));
        const bool live = m_live;
        m_live = live && on;
        Val yes = compare();
        m_live = live && !on;
        Val no = boolean(false);
        if (take(u','))
            no = compare();
        m_live = live;
        syntax(take(u')'));
        return on ? yes : no;
    }

    const QString& m_f;
    std::vector<FormulaToken> m_tokens;
    FormulaCells& m_cells;
    size_t m_pos = 0;
    bool m_live = true;
    int m_depth = 0;
    static constexpr int kNesting = 64;
};

} // namespace

std::optional<FormulaValue> evaluateFormula(const QString& formula, FormulaCells& cells)
{
    try {
        return Evaluator(formula, cells).run();
    } catch (const VbError&) { // not readable: no value
        return std::nullopt;
    }
}

} // namespace ym::excel
