// The program's text comparison and the old LIKE.
#include "platform/db/database.h"

#include <QChar>
#include <QVector>
#include <vector>

namespace ym::db {
namespace {

// Folded code point weighted so that "ё" sorts right after "е" (Russian order).
inline quint32 weight(char32_t c)
{
    c = QChar::toCaseFolded(c);
    if (c == 0x451)
        return 2u * 0x435u + 1u;
    return 2u * quint32(c);
}

inline char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = b & (0x3F >> extra);
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
        c = (c << 6) | (*p++ & 0x3F);
    return c;
}

} // namespace

// Compares UTF-8 texts; shared by the collation and compareText.
int compareUtf8(const void* a, int na, const void* b, int nb)
{
    auto pa = static_cast<const unsigned char*>(a), ea = pa + na;
    auto pb = static_cast<const unsigned char*>(b), eb = pb + nb;
    while (pa < ea && pb < eb) {
        if (*pa < 0x80 && *pb < 0x80) {
            unsigned char ca = *pa++, cb = *pb++;
            if (ca == cb)
                continue;
            if (ca >= 'A' && ca <= 'Z')
                ca += 32;
            if (cb >= 'A' && cb <= 'Z')
                cb += 32;
            if (ca != cb)
                return ca < cb ? -1 : 1;
            continue;
        }
        const quint32 wa = weight(nextCodePoint(pa, ea)), wb = weight(nextCodePoint(pb, eb));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

int compareText(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

namespace {

struct Token {
    enum Kind { Any, One, Digit, Set, Char };
    Token(Kind k, quint32 c = 0) : kind(k), ch(c) {}
    Kind kind;
    quint32 ch = 0;                          // Char
    bool negate = false;                     // Set
    QVector<QPair<quint32, quint32>> ranges; // Set
};

QVector<Token> parsePattern(const QString& pattern)
{
    const QVector<uint> p = pattern.toUcs4();
    QVector<Token> out;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const uint c = p[i];
        if (c == '*') {
            if (out.isEmpty() || out.last().kind != Token::Any)
                out.append(Token(Token::Any));
        } else if (c == '?') {
            out.append(Token(Token::One));
        } else if (c == '#') {
            out.append(Token(Token::Digit));
        } else if (c == '[') {
            qsizetype j = i + 1;
            while (j < p.size() && p[j] != ']')
                ++j;
            if (j >= p.size()) { // no closing bracket: a literal "["
                out.append(Token(Token::Char, weight(c)));
                continue;
            }
            Token t(Token::Set);
            qsizetype k = i + 1;
            if (k < j && p[k] == '!') {
                t.negate = true;
                ++k;
            }
            for (; k < j; ++k) {
                const quint32 lo = weight(p[k]);
                if (k + 2 < j && p[k + 1] == '-') {
                    t.ranges.append({lo, weight(p[k + 2])});
                    k += 2;
                } else {
                    t.ranges.append({lo, lo});
                }
            }
            out.append(t);
            i = j;
        } else {
            out.append(Token(Token::Char, weight(c)));
        }
    }
    return out;
}

bool matchOne(const Token& t, quint32 w)
{
    switch (t.kind) {
    case Token::One:
        return true;
    case Token::Digit:
        return w >= 2u * '0' && w <= 2u * '9';
    case Token::Char:
        return w == t.ch;
    case Token::Set: {
        bool in = false;
        for (const auto& r : t.ranges)
            in = in || (w >= r.first && w <= r.second);
        return in != t.negate;
    }
    case Token::Any:
        break;
    }
    return false;
}

} // namespace

namespace {

bool foldsIntoKey(char32_t c)
{
    const char32_t f = QChar::toCaseFolded(c);
    return f < 0x80 || (f >= 0x400 && f <= 0x45F);
}

// Whether another character compares equal to c (a letter with a case partner).
bool hasCase(char32_t c)
{
    static const std::vector<bool> cased = [] {
        std::vector<bool> v(0x110000);
        for (char32_t x = 0; x < 0x110000; ++x)
            if (const char32_t f = QChar::toCaseFolded(x); f != x)
                v[x] = v[f] = true;
        return v;
    }();
    return c < cased.size() && cased[c];
}

} // namespace

QString keySql(const QString& expr)
{
    // The few letters outside ASCII and Cyrillic that fold onto theirs become those letters.
    static const char32_t others[][2] = {{0x17F, 's'},    {0x212A, 'k'},   {0x1C80, 0x432}, {0x1C81, 0x434}, {0x1C82, 0x43E},
                                         {0x1C83, 0x441}, {0x1C84, 0x442}, {0x1C85, 0x442}, {0x1C86, 0x44A}};
    QString sql = expr;
    for (const auto& o : others)
        sql = QStringLiteral("replace(%1,'%2','%3')").arg(sql, QString::fromUcs4(&o[0], 1), QString::fromUcs4(&o[1], 1));
    // In the UTF-8 bytes, written as hexadecimal digits, a capital and its small letter differ in
    // these digits alone: 4/6 and 5/7 (ASCII), 0/1 and 8/9/A/B (Cyrillic). Made one digit each,
    // they leave every pair of letters that differ only in case alike (and a few other pairs,
    // which the comparison after the key tells apart). Twenty calls deep at most: the plain
    // parser refuses deeper nesting.
    sql = QStringLiteral("hex(%1)").arg(sql);
    static const char* const digits[][2] = {{"6", "4"}, {"7", "5"}, {"9", "8"}, {"A", "8"}, {"B", "8"}, {"1", "0"}};
    for (const auto& d : digits)
        sql = QStringLiteral("replace(%1,'%2','%3')").arg(sql, QLatin1String(d[0]), QLatin1String(d[1]));
    return sql;
}

bool keyServes(const QString& text)
{
    for (char32_t c : text.toUcs4())
        if (hasCase(c) && !foldsIntoKey(c))
            return false;
    return true;
}

KeyMatch keyMatch(const QString& column, const QString& value)
{
    const QString col = quoteIdentifier(column);
    if (!keyServes(value))
        return {col + QStringLiteral(" = ?"), {value}};
    return {keySql(col) + QStringLiteral(" = ") + keySql(QStringLiteral("?")) + QStringLiteral(" AND ") + col +
                QStringLiteral(" = ?"),
            {value, value}};
}

struct LikePattern::Tokens {
    QVector<Token> list;
};

LikePattern::LikePattern(const QString& pattern) : m(std::make_unique<Tokens>(Tokens{parsePattern(pattern)})) {}

LikePattern::~LikePattern() = default;

bool LikePattern::matches(const char* utf8, int size) const
{
    // The text's weights decoded once into a buffer kept between calls: a query tests every row.
    thread_local std::vector<quint32> s;
    s.clear();
    const auto* at = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = at + size;
    while (at < end) {
        const unsigned char b = *at;
        if (b < 0x80) {
            s.push_back(2u * quint32(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++at;
        } else {
            s.push_back(weight(nextCodePoint(at, end)));
        }
    }
    const QVector<Token>& p = m->list;
    // Wildcard matching with one back-track point per "*".
    size_t si = 0, starS = 0;
    qsizetype pi = 0, starP = -1;
    while (si < s.size()) {
        if (pi < p.size() && p[pi].kind == Token::Any) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && matchOne(p[pi], s[si])) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == Token::Any)
        ++pi;
    return pi == p.size();
}

bool likeMatch(const QString& text, const QString& pattern)
{
    const QByteArray u = text.toUtf8();
    return LikePattern(pattern).matches(u.constData(), int(u.size()));
}

} // namespace ym::db
