/*
 * Runs a query or opens a table, holds the rows in memory, and lets the caller walk, search and
 * change them one record at a time. Loading decides whether the result can be updated: a scan of
 * the SQL finds where a rowid column fits, and what SQLite reports about that column's source
 * settles it, the answer staying with the cached statement. A change goes through edit or addNew,
 * then setValue into buffers, then update, which writes to the base and refreshes the held row.
 * Position, deletion gap and edit mode together decide what a read returns, so settle follows when
 * one of them changes.
 */
#include "platform/db/recordset.h"

#include "platform/db/sqlite_util.h"
#include "platform/values/values.h"

#include <QRegularExpression>
#include <optional>

namespace ym::db {

// ---- Field

Field Field::missing(const QString& name, int errNumber, const QString& description)
{
    // The failure is stored in the field and not raised here, so asking for a field that does not
    // exist costs nothing until fail is called.
    Field f;
    f.m_failure = std::make_shared<const Failure>(Failure{name, errNumber, description});
    return f;
}

QString Field::name() const
{
    // m_name points at the name held by the result's columns. A missing field answers with the
    // name it was asked by, a field with neither with an empty string.
    if (m_name)
        return *m_name;
    return m_failure ? m_failure->name : QString();
}

void Field::fail() const
{
    // A field without a stored failure still raises errNotFound, with an empty description.
    if (!m_failure)
        raise(errNotFound, QString());
    raise(m_failure->err, m_failure->text);
}

bool Field::isNull() const
{
    return ym::isNull(value());
}

QString Field::text() const
{
    return cstr(value());
}

namespace {

// Used on both sides when column names are matched in readBack, so that a difference of case
// between them does not matter.
QString fold(const QString& s)
{
    return s.toCaseFolded();
}

[[noreturn]] void noCurrent()
{
    raise(errNoCurrent, QStringLiteral("Нет текущей записи."));
}

// ---- A light scan of the top level of a SELECT, to tell whether a result can be updated.

struct Word {
    // Quoted text is reduced to "'" and a quoted name to "ID", so a column written as [count] or
    // "from" cannot be taken for a keyword.
    QString text; // upper case for words, the character for punctuation
    // Both parentheses of a pair carry the depth outside them, so the words between them are one
    // deeper than either.
    int depth;
    qsizetype pos;
    qsizetype end;
};

QList<Word> scan(const QString& sql)
{
    QList<Word> out;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            // Square brackets close with a different character and have no doubled form; the other
            // quotes close with themselves.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == close) {
                    // A doubled quote belongs to the quoted text: 'it''s' is one word, not two.
                    // Without this step the scan would go on inside out after it, reading quoted
                    // text as SQL.
                    if (close != QLatin1Char(']') && j + 1 < sql.size() && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.append({c == QLatin1Char('\'') ? QStringLiteral("'") : QStringLiteral("ID"), depth, i, j + 1});
            // An unclosed quote leaves j at the end of the text, so this steps past it and the
            // loop ends.
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            out.append({sql.mid(i, j - i).toUpper(), depth, i, j});
            i = j;
        } else {
            // The depth falls before the closing parenthesis is recorded and rises after the
            // opening one is, which gives both the outer depth.
            if (c == QLatin1Char(')'))
                --depth;
            out.append({QString(c), depth, i, i + 1});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return out;
}

// Position of the top-level FROM, before which the rowid is put as the last column (so that
// ORDER BY 1 keeps its meaning), or -1 for a result that the old engine would not update
// (DISTINCT, aggregates, GROUP BY, joins, compound queries) or that has no FROM.
qsizetype rowidSlot(const QString& sql)
{
    const QList<Word> w = scan(sql);
    if (w.isEmpty() || w[0].text != QLatin1String("SELECT"))
        return -1;
    static const QStringList aggregates{QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("TOTAL"),
                                        QStringLiteral("GROUP_CONCAT")};
    qsizetype from = -1;
    for (qsizetype i = 1; i < w.size(); ++i) {
        const QString& t = w[i].text;
        // Taken before FROM is noted below. A FROM inside a sub-query is deeper than 0 and does
        // not end the field list.
        const bool inList = from < 0;
        if (w[i].depth == 0) {
            if (i == 1 && t == QLatin1String("DISTINCT"))
                return -1;
            if (t == QLatin1String("FROM") && from < 0)
                from = w[i].pos;
            // A join written with commas passes this test; load finds it out when the statement
            // with the added rowid fails to prepare.
            if (t == QLatin1String("GROUP") || t == QLatin1String("HAVING") || t == QLatin1String("UNION") ||
                t == QLatin1String("INTERSECT") || t == QLatin1String("EXCEPT") || t == QLatin1String("JOIN"))
                return -1;
        }
        // The parenthesis must follow, so a column merely named count does no harm. The depth is
        // not looked at: an aggregate in a sub-query of the field list also makes the result
        // read-only.
        if (inList && i + 1 < w.size() && w[i + 1].text == QLatin1String("(") && aggregates.contains(t))
            return -1;
    }
    return from;
}

// ---- Criteria of find first: comparisons of fields with values, AND, OR, NOT, parentheses.

class Criteria {
public:
    Criteria(const QString& text, const QVariantList& params, const Recordset& rs) : m_rs(rs), m_params(params)
    {
        // The text is cut into tokens once, while test parses them again for each record. Errors
        // found here are therefore raised even for an empty result, errors of grammar only when a
        // record is tested.
        tokenize(text);
    }
    // The condition as a test of one record (by the value getter).
    bool test(const std::function<QVariant(int)>& get)
    {
        // The same tokens and bound values are read again for each record, so both counters start
        // from zero.
        m_get = &get;
        m_i = 0;
        m_param = 0;
        const bool r = orExpr();
        // Tokens left over mean a malformed condition, such as "a = 1 b", where the parser stops
        // before b.
        if (m_i != m_tok.size())
            bad();
        return r;
    }

private:
    struct Tok {
        // Name, Op and Word keep their content in text, Value keeps it in value. The "?" of a
        // bound value is an Op.
        enum Kind { Name, Value, Op, Word } kind;
        QString text;
        QVariant value;
    };

    [[noreturn]] void bad() const
    {
        raise(3077, QStringLiteral("Синтаксическая ошибка в условии отбора."));
    }

    void tokenize(const QString& s)
    {
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                // The text is collected without its outer quotes, and a doubled quote becomes one:
                // 'it''s' gives it's. Reaching the end without a closing quote is a syntax error.
                QString v;
                qsizetype j = i + 1;
                for (; j < s.size(); ++j) {
                    if (s[j] == c) {
                        if (j + 1 < s.size() && s[j + 1] == c) {
                            v += c;
                            ++j;
                            continue;
                        }
                        break;
                    }
                    v += s[j];
                }
                if (j >= s.size())
                    bad();
                m_tok.append({Tok::Value, QString(), v});
                i = j + 1;
            } else if (c == QLatin1Char('#')) {
                const qsizetype j = s.indexOf(QLatin1Char('#'), i + 1);
                if (j < 0)
                    bad();
                // The month comes first, so #3/4/2020# is the 4th of March; text that neither of
                // the two formats fits goes to cdate.
                const QString t = s.mid(i + 1, j - i - 1);
                // #mm/dd/yyyy# as the old criteria wrote dates; "dd.mm.yyyy" is taken too.
                QDateTime d = QDateTime::fromString(t, QStringLiteral("M/d/yyyy"));
                if (!d.isValid())
                    d = QDateTime::fromString(t, QStringLiteral("M/d/yyyy H:mm:ss"));
                if (!d.isValid())
                    d = cdate(t);
                m_tok.append({Tok::Value, QString(), d});
                i = j + 1;
            } else if (c == QLatin1Char('[')) {
                const qsizetype j = s.indexOf(QLatin1Char(']'), i + 1);
                if (j < 0)
                    bad();
                m_tok.append({Tok::Name, s.mid(i + 1, j - i - 1), {}});
                i = j + 1;
            } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < s.size() &&
                                       s[i + 1].isDigit() && lastIsOperator())) {
                // A leading minus or point starts a number only at the beginning or after an
                // operator or word, where a value can stand. There is no arithmetic here: in "a
                // -1" the minus follows a name, matches no operator and is a syntax error.
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.') || s[j] == QLatin1Char(',') ||
                                        s[j] == QLatin1Char('E') || s[j] == QLatin1Char('e')))
                    ++j;
                QString t = s.mid(i, j - i);
                // parseNumber is given the decimal comma, so 1.5 in the condition is passed on as
                // 1,5.
                t.replace(QLatin1Char('.'), QLatin1Char(','));
                double x = 0;
                if (!parseNumber(t, x))
                    bad();
                m_tok.append({Tok::Value, QString(), x});
                i = j;
            } else if (c == QLatin1Char('?')) {
                // Kept as an operator token; operand puts the next bound value in its place.
                m_tok.append({Tok::Op, QStringLiteral("?"), {}});
                ++i;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                qsizetype j = i;
                // Points are part of a name, so "t.a" is looked up whole by fieldIndex.
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                    ++j;
                const QString t = s.mid(i, j - i);
                const QString u = t.toUpper();
                // Keywords are recognised in whatever case they are written. A field named like
                // one of them has to be in square brackets, which make it a Name above.
                if (u == QLatin1String("AND") || u == QLatin1String("OR") || u == QLatin1String("NOT") ||
                    u == QLatin1String("IS") || u == QLatin1String("NULL") || u == QLatin1String("LIKE"))
                    m_tok.append({Tok::Word, u, {}});
                else if (u == QLatin1String("TRUE") || u == QLatin1String("FALSE"))
                    m_tok.append({Tok::Value, QString(), QVariant(u == QLatin1String("TRUE"))});
                else
                    m_tok.append({Tok::Name, t, {}});
                i = j;
            } else {
                // The two-character operators come first because the first match wins: otherwise
                // "<=" would be read as "<" and then "=".
                static const QStringList ops{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                             QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                             QStringLiteral("("),  QStringLiteral(")")};
                bool found = false;
                for (const QString& op : ops) {
                    if (s.mid(i, op.size()) == op) {
                        m_tok.append({Tok::Op, op, {}});
                        i += op.size();
                        found = true;
                        break;
                    }
                }
                if (!found)
                    bad();
            }
        }
    }

    bool lastIsOperator() const
    {
        return m_tok.isEmpty() || m_tok.last().kind == Tok::Op || m_tok.last().kind == Tok::Word;
    }

    bool peekWord(const char* w) const
    {
        return m_i < m_tok.size() && m_tok[m_i].kind == Tok::Word && m_tok[m_i].text == QLatin1String(w);
    }
    bool peekOp(const char* op) const
    {
        return m_i < m_tok.size() && m_tok[m_i].kind == Tok::Op && m_tok[m_i].text == QLatin1String(op);
    }

    bool orExpr()
    {
        bool r = andExpr();
        while (peekWord("OR")) {
            ++m_i;
            // The right side is parsed before the results are joined, even when the left one is
            // already true. Writing r || andExpr() would leave its tokens unread, and test would
            // raise a syntax error. A missing field or bound value on the right is thus raised
            // whatever the left side gives.
            const bool b = andExpr();
            r = r || b;
        }
        return r;
    }
    bool andExpr()
    {
        bool r = notExpr();
        while (peekWord("AND")) {
            ++m_i;
            // Parsed even when the left side is false, for the same reason as in orExpr.
            const bool b = notExpr();
            r = r && b;
        }
        return r;
    }
    bool notExpr()
    {
        // NOT binds tighter than AND: "NOT a = 1 AND b = 2" is "(NOT a = 1) AND b = 2". There is
        // no third, unknown result: a comparison with null is false, so "NOT a = 1" is true for a
        // record whose a is null.
        if (peekWord("NOT")) {
            ++m_i;
            return !notExpr();
        }
        // Parentheses group whole conditions, not single operands: "(a) = 1" is a syntax error.
        if (peekOp("(")) {
            ++m_i;
            const bool r = orExpr();
            if (!peekOp(")"))
                bad();
            ++m_i;
            return r;
        }
        return comparison();
    }

    QVariant operand()
    {
        if (m_i >= m_tok.size())
            bad();
        // Takes exactly one token: a literal, the next bound value, or a field of the record under
        // test.
        const Tok& t = m_tok[m_i++];
        if (t.kind == Tok::Value)
            return t.value;
        if (t.kind == Tok::Op && t.text == QLatin1String("?")) {
            if (m_param >= m_params.size())
                bad();
            // Bound values are used up from left to right in the order of the "?" signs; too few
            // of them is a syntax error, while spare ones are ignored.
            return m_params[m_param++];
        }
        if (t.kind == Tok::Name) {
            const int f = m_rs.fieldIndex(t.text);
            if (f < 0)
                raise(errNotFound, QStringLiteral("Поле \"%1\" не найдено.").arg(t.text));
            return (*m_get)(f);
        }
        bad();
    }

    bool comparison()
    {
        const QVariant left = operand();
        if (peekWord("IS")) {
            ++m_i;
            bool negate = false;
            if (peekWord("NOT")) {
                negate = true;
                ++m_i;
            }
            if (!peekWord("NULL"))
                bad();
            ++m_i;
            // With a null field, IS NULL gives true != false, which is true, and IS NOT NULL gives
            // true != true, which is false.
            return isNull(left) != negate;
        }
        bool negate = false;
        // After an operand NOT can only introduce LIKE; the check further down rejects "a NOT =
        // 1".
        if (peekWord("NOT")) {
            negate = true;
            ++m_i;
        }
        if (peekWord("LIKE")) {
            ++m_i;
            const QVariant pattern = operand();
            // A null on either side matches neither LIKE nor NOT LIKE.
            if (isNull(left) || isNull(pattern))
                return false;
            return likeMatch(cstr(left), cstr(pattern)) != negate;
        }
        if (negate || m_i >= m_tok.size() || m_tok[m_i].kind != Tok::Op)
            bad();
        const QString op = m_tok[m_i++].text;
        const QVariant right = operand();
        const std::optional<int> c = compare(left, right);
        // No order between the two, because of a null or a value that is no date, makes each
        // operator false, "<>" included.
        if (!c)
            return false;
        if (op == QLatin1String("="))
            return *c == 0;
        if (op == QLatin1String("<>"))
            return *c != 0;
        if (op == QLatin1String("<"))
            return *c < 0;
        if (op == QLatin1String(">"))
            return *c > 0;
        if (op == QLatin1String("<="))
            return *c <= 0;
        if (op == QLatin1String(">="))
            return *c >= 0;
        // Reached when the operator token is a parenthesis or "?", which are no comparisons.
        bad();
    }

    // Gives -1, 0 or 1, or nothing when the values cannot be ordered. Dates are tried first, then
    // two texts, then numbers, with text as the last resort.
    static std::optional<int> compare(const QVariant& a, const QVariant& b)
    {
        if (isNull(a) || isNull(b))
            return std::nullopt;
        const auto isDate = [](const QVariant& v) {
            return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
        };
        // One date is enough: the other side is converted with cdate, and if that fails the values
        // have no order and the search goes on without an error.
        if (isDate(a) || isDate(b)) {
            try {
                const QDateTime x = cdate(a), y = cdate(b);
                return x < y ? -1 : (y < x ? 1 : 0);
            } catch (const VbError&) {
                return std::nullopt;
            }
        }
        const bool ta = a.typeId() == QMetaType::QString, tb = b.typeId() == QMetaType::QString;
        // Two texts are compared as text even when both look like numbers; the numeric comparison
        // below needs at least one side that is not a string.
        if (ta && tb)
            return compareText(a.toString(), b.toString());
        double x = 0, y = 0;
        if (!isNumeric(a) || !isNumeric(b))
            return compareText(cstr(a), cstr(b));
        x = cdbl(a);
        y = cdbl(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }

    // A reference, used to look up field numbers: the recordset has to outlive the criteria.
    const Recordset& m_rs;
    QVariantList m_params;
    QList<Tok> m_tok;
    qsizetype m_i = 0;
    qsizetype m_param = 0;
    // Borrowed from the caller of test and valid only during that call; the next call sets it
    // again.
    const std::function<QVariant(int)>* m_get = nullptr;
};

bool looksLikeSql(const QString& source)
{
    // The keyword must end at a word boundary, so a table named Selected is still taken for a
    // table name.
    static const QRegularExpression sql(QStringLiteral("^\\s*(SELECT|WITH|VALUES|PRAGMA)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return sql.match(source).hasMatch();
}

} // namespace

// ---- Recordset

std::shared_ptr<Recordset> Recordset::open(std::shared_ptr<Database> db, const QString& source,
                                           const QVariantList& params)
{
    std::shared_ptr<Recordset> rs(new Recordset);
    rs->m_db = std::move(db);
    // A table name is checked against the base, which raises 3078 when there is none, and its
    // records are opened in rowid order. Only real SQL has its "[path]." references replaced.
    if (looksLikeSql(source))
        rs->load(rs->m_db->resolveReferences(source), params);
    else
        rs->load(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(rs->m_db->checkedTable(source))),
                 params);
    // An empty result starts at -1, before the first record; otherwise the first record is current
    // at once.
    rs->m_pos = rs->recordCount() == 0 ? -1 : 0;
    rs->settle();
    return rs;
}

void Recordset::load(const QString& sql, const QVariantList& params)
{
    StatementCache* cache = m_db->statements();
    Statement plain(m_db->handle(), sql, params, cache);
    // Known from an earlier open of the same text: read-only, or updatable with the rowid in a
    // field (the key, so that no rowid column is added) or in a column of its own.
    std::shared_ptr<Columns> known = plain.columns();
    if (known && (known->access == Columns::ReadOnly || known->access == Columns::Keyed)) {
        // The step has to come before the comparison, since it is stepping that can prepare the
        // statement anew and drop the columns learnt earlier.
        const bool more = plain.step();
        if (plain.columns() == known) { // not prepared anew for a schema change
            read(plain, more, known);
            return;
        }
        // The schema has changed: the statement is rewound, and the columns are learnt again below
        // as for a new text.
        plain.reset();
        known.reset();
    }
    QString withRowid;
    if (known && known->access == Columns::RowidColumn) {
        withRowid = known->rowidSql;
    } else {
        const qsizetype slot = rowidSlot(sql);
        // For "SELECT a, b FROM t" the slot is 12, the position of FROM, and the text becomes
        // "SELECT a, b , rowid AS ym_rowid_ FROM t".
        if (slot >= 0)
            withRowid = sql.left(slot) + QStringLiteral(", rowid AS ym_rowid_ ") + sql.mid(slot);
    }
    if (!withRowid.isEmpty()) {
        std::optional<Statement> st;
        try {
            st.emplace(m_db->handle(), withRowid, params, cache);
        } catch (const VbError&) {
            // Not a single table after all (a join): read-only.
        }
        if (st) {
            const bool more = st->step();
            std::shared_ptr<Columns> c = st->columns();
            if (!c) {
                c = learn(*st, withRowid);
                st->setColumns(c);
            }
            // A read-only answer falls through to the plain statement, so the added column never
            // reaches the caller.
            if (c->access != Columns::ReadOnly) {
                // The plain statement gets the same columns, because the next open of this text
                // looks there first and can then skip the scan and the learning.
                plain.setColumns(c);
                read(*st, more, std::move(c));
                return;
            }
        }
    }
    const bool more = plain.step();
    auto c = Columns::of(plain.get(), sqlite3_column_count(plain.get()), sql);
    // Recorded with the statement so that the next open goes straight to reading, without trying
    // the rowid again.
    c->access = Columns::ReadOnly;
    plain.setColumns(c);
    read(plain, more, std::move(c));
}

std::shared_ptr<Columns> Recordset::learn(Statement& st, const QString& sql)
{
    // The rowid after the caller's columns tells whether the result is of a single table, and
    // its own column, when it has one (INTEGER PRIMARY KEY), is the key known before a new
    // record is stored.
    sqlite3_stmt* s = st.get();
    // The added rowid is the last column, so n is both the number of the caller's columns and the
    // index of the rowid.
    const int n = sqlite3_column_count(s) - 1;
    std::shared_ptr<Columns> c = Columns::of(s, n, sql);
    c->rowidSql = sql;
    const char* t = sqlite3_column_table_name(s, n);
    const char* d = sqlite3_column_database_name(s, n);
    if (!t || !d) { // a view, a sub-query
        c->access = Columns::ReadOnly;
        return c;
    }
    c->table = QString::fromUtf8(t);
    c->schema = QString::fromUtf8(d);
    for (int i = 0; i < n; ++i) {
        // Only a column of the source table itself can be written.
        const char* origin = sqlite3_column_origin_name(s, i);
        const char* table = sqlite3_column_table_name(s, i);
        const char* base = sqlite3_column_database_name(s, i);
        const bool own = origin && table && base && c->table == QString::fromUtf8(table) &&
                         c->schema == QString::fromUtf8(base);
        // An empty origin marks a field that is not a plain column of the table: for "SELECT a, b
        // + 1 FROM t" the origins are "a" and "". setValue refuses such a field and readBack
        // leaves it alone.
        c->origins.append(own ? QString::fromUtf8(origin) : QString());
    }
    const char* key = sqlite3_column_origin_name(s, n);
    // SQLite names an INTEGER PRIMARY KEY column as the origin of the rowid. With such a column
    // id, "SELECT name, id" finds it at index 1 and the result is keyed; "SELECT name" does not
    // hold it, gets -1, and needs the rowid column.
    c->key = key ? int(c->origins.indexOf(QString::fromUtf8(key))) : -1;
    c->access = c->key >= 0 ? Columns::Keyed : Columns::RowidColumn;
    return c;
}

void Recordset::read(Statement& st, bool more, std::shared_ptr<Columns> c)
{
    // A keyed result reads no rowids: its key field holds them until the held rows change.
    m_rowids.clear();
    m_rowidsInKey = c->access == Columns::Keyed;
    // The rowid stands right after the caller's columns: with two names its index is 2. On the
    // first open of a keyed result the statement still carries that column, but it is not read.
    const int rowidColumn = c->access == Columns::RowidColumn ? int(c->names.size()) : -1;
    m_rows.read(st, more, std::move(c), rowidColumn, rowidColumn >= 0 ? &m_rowids : nullptr);
}

void Recordset::takeRowids()
{
    // Called before the first edit, addition or removal. From then on m_rowids[r] belongs to held
    // row r, and each later addition or removal must change both lists together.
    if (!m_rowidsInKey)
        return;
    m_rowidsInKey = false;
    m_rowids.reserve(size_t(recordCount()));
    for (int r = 0; r < recordCount(); ++r)
        m_rowids.push_back(m_rows.cell(r, columns().key).whole);
}

QString Recordset::target() const
{
    // The schema is part of the name because an attached base may have a table of the same name.
    return quoteIdentifier(columns().schema) + QLatin1Char('.') + quoteIdentifier(columns().table);
}

int Recordset::fieldIndex(const QString& name) const
{
    return columns().fieldIndex(name);
}

int Recordset::fieldIndex(const char* name) const
{
    return columns().fieldIndex(name);
}

Field Recordset::otherField(int i, const QString& name) const
{
    // An index of 0 or more is taken as already found; a negative one asks for a look-up by name.
    return fieldAt(i >= 0 ? i : fieldIndex(name), name);
}

Field Recordset::otherField(int i, const char* name) const
{
    const int found = i >= 0 ? i : fieldIndex(name);
    return fieldAt(found, found < 0 ? QString::fromUtf8(name) : columns().names[found]);
}

Field Recordset::fieldAt(int i, const QString& name) const
{
    // Both failures here are handed back inside the field instead of being raised, unlike in
    // value, which raises at once.
    if (i < 0)
        return Field::missing(name, errNotFound, QStringLiteral("Элемент \"%1\" не найден в этом наборе.").arg(name));
    // While a record is edited or added the buffer is read, whether or not there is a current
    // record; this is what lets a new record be filled in an empty result.
    if (m_mode != EditNone) {
        pendingKey(i);
        return Field(&columns().names[i], [&] { return m_buffer[i]; });
    }
    if (!current())
        return Field::missing(name, errNoCurrent, QStringLiteral("Нет текущей записи."));
    return Field(&columns().names[i], [&] { return m_rows.at(m_pos, i); });
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || index >= fieldCount())
        raise(errNotFound, QStringLiteral("Элемент не найден в этом наборе."));
    if (m_mode != EditNone) {
        pendingKey(index);
        return m_buffer[index];
    }
    if (!current())
        noCurrent();
    return m_rows.at(m_pos, index);
}

void Recordset::setAbsolutePosition(int pos)
{
    if (pos < 0 || pos >= recordCount())
        noCurrent();
    m_pos = pos;
    m_gap = false;
    settle();
}

void Recordset::moveFirst()
{
    if (recordCount() == 0)
        noCurrent();
    m_pos = 0;
    m_gap = false;
    settle();
}

void Recordset::moveLast()
{
    if (recordCount() == 0)
        noCurrent();
    m_pos = recordCount() - 1;
    m_gap = false;
    settle();
}

void Recordset::moveNext()
{
    // The common move: to the next record of the result, whose cells follow in the same block.
    const qsizetype n = fieldCount();
    // At least two whole rows must be left in the block, this one and the next: with 5 fields, 10
    // cells. Otherwise the slower way below is taken.
    if (m_row && m_pos + 1 < recordCount() && m_rowEnd - m_row >= 2 * n) {
        ++m_pos;
        m_row += n;
        Q_ASSERT(m_row == rowRead());
        return;
    }
    if (m_gap) { // the record after the deleted one has moved into its place
        m_gap = false;
    } else {
        if (eof())
            noCurrent();
        // Positions run from -1, before the first record, to recordCount(), behind the last; a
        // further step beyond either end raises errNoCurrent.
        ++m_pos;
    }
    settle();
}

void Recordset::movePrevious()
{
    // After a removal m_pos holds the index of the record that followed. With A, B, C and B
    // removed at 1, C is now at 1: moveNext stays at 1 and gives C, movePrevious goes to 0 and
    // gives A.
    if (m_gap) {
        m_gap = false;
        --m_pos;
    } else {
        if (bof())
            noCurrent();
        --m_pos;
    }
    settle();
}

void Recordset::move(int n)
{
    // From a deletion gap a move is allowed, but not by 0, as there is no record to stay on.
    if (!current() && !(m_gap && n != 0))
        noCurrent();
    // In a gap the next record already sits at m_pos, so a forward move counts one less: from a
    // gap at 1, move(1) gives 1, move(2) gives 2 and move(-1) gives 0. The 64-bit sum keeps a
    // large n from overflowing.
    qint64 target = qint64(m_pos) + n - (m_gap && n > 0 ? 1 : 0);
    m_gap = false;
    // A move too far does not raise; it stops before the first record or behind the last.
    m_pos = int(qBound<qint64>(-1, target, qint64(recordCount())));
    settle();
}

bool Recordset::findFirst(const QString& criteria, const QVariantList& params)
{
    Criteria c(criteria, params, *this);
    // The search starts from the first record whatever the current one is. It reads the held rows,
    // so values waiting in the edit buffer are not seen.
    for (int r = 0; r < recordCount(); ++r) {
        const std::function<QVariant(int)> get = [&](int f) { return m_rows.at(r, f); };
        if (c.test(get)) {
            m_pos = r;
            m_gap = false;
            settle();
            return true;
        }
    }
    // Nothing found leaves the position, and a deletion gap, as they were.
    return false;
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    if (m_mode == EditNone)
        raise(errNoUpdate, QStringLiteral("Изменение без начала правки или добавления записи."));
    const int i = fieldIndex(name);
    if (i < 0)
        raise(errNotFound, QStringLiteral("Элемент \"%1\" не найден в этом наборе.").arg(name));
    if (columns().origins[i].isEmpty())
        raise(errReadOnly, QStringLiteral("Поле \"%1\" нельзя изменить.").arg(columns().names[i]));
    const ColumnKind kind = m_rows.kind(i);
    // Two forms are kept: the stored one is what update writes, and the buffer gets what reading
    // that back would give, so the caller sees the converted value before it is saved.
    QVariant stored = toStored(value, kind);
    // A date given as one (whole seconds) is what reading its text back would give.
    const bool asIs = kind == ColumnKind::Date && value.typeId() == QMetaType::QDateTime &&
                      value.toDateTime().time().msec() == 0;
    m_buffer[i] = asIs ? value : fromStored(stored, kind);
    m_storedBuffer[i] = std::move(stored);
    m_dirty[i] = true;
    // A key given by the caller replaces the one to be worked out; otherwise the next read of the
    // field would overwrite it in pendingKey.
    if (i == autoField())
        m_keyPending = false;
}

void Recordset::edit()
{
    if (!updatable())
        raise(errReadOnly, QStringLiteral("Результат запроса нельзя изменить."));
    if (!current())
        noCurrent();
    takeRowids();
    // The buffer is a copy, so the held row keeps its old values until update has succeeded.
    m_buffer = m_rows.rowAt(m_pos);
    m_storedBuffer = QVector<QVariant>(fieldCount());
    // Marks the fields set since the edit began; update writes these alone.
    m_dirty = QVector<bool>(fieldCount(), false);
    m_mode = EditInProgress;
    settle();
}

void Recordset::addNew()
{
    if (!updatable())
        raise(errReadOnly, QStringLiteral("Результат запроса нельзя изменить."));
    takeRowids();
    m_buffer = QVector<QVariant>(fieldCount());
    m_storedBuffer = QVector<QVariant>(fieldCount());
    m_dirty = QVector<bool>(fieldCount(), false);
    // The key the new record will get is read when it is first asked for, before it is stored.
    m_keyPending = autoField() >= 0;
    m_mode = EditAdd;
    settle();
}

void Recordset::pendingKey(int field) const
{
    if (!m_keyPending || field != autoField())
        return;
    // Cleared before the queries, so the key is worked out once for the record and later reads
    // return the same number.
    m_keyPending = false;
    QVariant seq;
    // The sqlite_sequence table exists only in a base where a table with AUTOINCREMENT has been
    // created, and selecting from it elsewhere would fail.
    if (m_db->scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'")
                         .arg(quoteIdentifier(columns().schema)))
            .toInt() > 0)
        seq = m_db->scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(quoteIdentifier(columns().schema)),
                           {columns().table});
    // The larger of the two counts: with a highest rowid of 7 and a sequence of 9, as after
    // records 8 and 9 were deleted, the key is 10. In an empty table without a sequence both are 0
    // and it is 1.
    const qlonglong top = m_db->scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(target())).toLongLong();
    // The field is not marked as set, so update does not write this number; the record gets its
    // key from SQLite on insertion.
    m_buffer[autoField()] = fromStored(QVariant(qMax(top, seq.toLongLong()) + 1), m_rows.kind(autoField()));
}

void Recordset::readBack(qint64 rowid, QVector<QVariant>& row, const QVector<bool>* skip) const
{
    Statement st(m_db->handle(), QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(target()), {rowid},
                 m_db->statements());
    // If the row is no longer there, the caller's values stay as passed in.
    if (!st.step())
        return;
    sqlite3_stmt* s = st.get();
    QHash<QString, int> stored;
    // The fields of the result may be fewer than the table's columns, in another order or under
    // other names, so they are matched by origin name, not by position.
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        stored.insert(fold(QString::fromUtf8(sqlite3_column_name(s, c))), c);
    for (int i = 0; i < fieldCount(); ++i) {
        // Calculated fields have no column to read from, and those in skip already hold what was
        // written.
        if (columns().origins[i].isEmpty() || (skip && (*skip)[i]))
            continue;
        const auto c = stored.constFind(fold(columns().origins[i]));
        if (c != stored.constEnd())
            row[i] = fromStored(st.raw(c.value()), m_rows.kind(i));
    }
}

void Recordset::update()
{
    if (m_mode == EditNone)
        raise(errNoUpdate, QStringLiteral("Сохранение без начала правки или добавления записи."));
    // The quoted names are made at the first update and reused, as the columns do not change after
    // loading.
    if (m_quotedOrigins.size() != columns().origins.size()) {
        m_quotedOrigins.clear();
        for (const QString& o : columns().origins)
            m_quotedOrigins.append(quoteIdentifier(o));
    }
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_dirty[i])
            continue;
        cols.append(m_quotedOrigins[i]);
        values.append(m_storedBuffer[i]);
    }
    if (m_mode == EditInProgress) {
        if (!cols.isEmpty()) {
            // The rowid goes last, to meet the final "?". With a and b set, the text after SET is
            // "a" = ?, "b" = ? and then WHERE rowid = ?.
            values.append(m_rowids[m_pos]);
            m_db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                              .arg(target(), cols.join(QStringLiteral(" = ?, "))),
                          values);
            // A changed integer key is the row's new rowid: later edits must reach the same row.
            if (autoField() >= 0 && m_dirty[autoField()])
                m_rowids[m_pos] = toStored(m_buffer[autoField()], m_rows.kind(autoField())).toLongLong();
        }
        // Starts from the buffer so that calculated fields keep their values; the table's own
        // columns are then read again, which picks up what a trigger may have changed. This
        // happens even when no field was set.
        QVector<QVariant> row = m_buffer;
        readBack(m_rowids[m_pos], row);
        m_rows.setRow(m_pos, row);
    } else {
        // SQLite does not accept an empty column list, so a record with no field set needs its own
        // form of INSERT.
        if (cols.isEmpty()) {
            m_db->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target()));
        } else {
            // Rows added one after another write the same fields: the statement is made once.
            if (m_insertFields != m_dirty) {
                QStringList marks;
                for (qsizetype i = 0; i < cols.size(); ++i)
                    marks.append(QStringLiteral("?"));
                m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(target(), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
                m_insertFields = m_dirty;
            }
            m_db->execute(m_insertSql, values);
        }
        // Both are taken before anything else changes: the count before the row is appended, and
        // the rowid before another insert on this connection can replace it.
        const bool wasEmpty = recordCount() == 0;
        const qint64 rowid = sqlite3_last_insert_rowid(m_db->handle());
        // What was written is what the row holds; the rest (defaults) is read back, but for a
        // key of the rowid when nothing else is left.
        QVector<QVariant> row(fieldCount());
        bool rest = false;
        for (int i = 0; i < fieldCount(); ++i) {
            if (columns().origins[i].isEmpty() || m_dirty[i])
                row[i] = m_buffer[i];
            else if (i != autoField())
                rest = true;
        }
        // The read-back also fills in the key. When the key is the only field not set, the rowid
        // just given is its value and the query is saved.
        if (rest)
            readBack(rowid, row, &m_dirty);
        else if (autoField() >= 0 && !m_dirty[autoField()])
            row[autoField()] = fromStored(QVariant(qlonglong(rowid)), m_rows.kind(autoField()));
        // The new row goes to the end of the result whatever its order, and the rowid with it, to
        // keep the two lists in step. It does not become current.
        m_rows.appendRow(row);
        m_rowids.push_back(rowid);
        // An empty result stays without a current record (now behind the new one) until a move.
        if (wasEmpty)
            m_pos = recordCount();
    }
    // Reached only when the statements succeeded. If one raises, the mode and the buffers stay, so
    // the caller can correct a value and call update again, or call cancelUpdate.
    m_mode = EditNone;
    m_buffer.clear();
    m_storedBuffer.clear();
    m_dirty.clear();
    settle();
}

void Recordset::cancelUpdate()
{
    // The changes live only in the buffers until update, so no statement is run, and the position
    // is not touched.
    m_mode = EditNone;
    m_buffer.clear();
    m_storedBuffer.clear();
    m_dirty.clear();
    settle();
}

void Recordset::remove()
{
    if (!updatable())
        raise(errReadOnly, QStringLiteral("Результат запроса нельзя изменить."));
    // A removal in the middle of an edit or addition is refused with the same error as a missing
    // current record.
    if (!current() || m_mode != EditNone)
        noCurrent();
    takeRowids();
    // The base comes first: if the deletion raises, the held rows and rowids are still complete.
    m_db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(target()), {m_rowids[m_pos]});
    m_rows.removeRow(m_pos);
    m_rowids.erase(m_rowids.begin() + m_pos);
    // The position stays, now on the following record or, after the last one was removed, at
    // recordCount(). The gap means that no record is current until the next move.
    m_gap = true;
    settle();
}

} // namespace ym::db
