#include "platform/db/recordset.h"

#include "platform/db/sqlite_util.h"
#include "platform/values/values.h"

#include <QRegularExpression>
#include <optional>

namespace ym::db {

// ---- Field

Field Field::missing(const QString& name, int errNumber, const QString& description)
{
    Field f;
    f.m_failure = std::make_shared<const Failure>(Failure{name, errNumber, description});
    return f;
}

QString Field::name() const
{
    if (m_name)
        return *m_name;
    return m_failure ? m_failure->name : QString();
}

const QVariant& Field::value() const
{
    if (!m_exists) {
        if (!m_failure)
            raise(errNotFound, QString());
        raise(m_failure->err, m_failure->text);
    }
    return m_value;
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
    QString text; // upper case for words, the character for punctuation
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
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < sql.size() && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.append({c == QLatin1Char('\'') ? QStringLiteral("'") : QStringLiteral("ID"), depth, i, j + 1});
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            out.append({sql.mid(i, j - i).toUpper(), depth, i, j});
            i = j;
        } else {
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
        const bool inList = from < 0;
        if (w[i].depth == 0) {
            if (i == 1 && t == QLatin1String("DISTINCT"))
                return -1;
            if (t == QLatin1String("FROM") && from < 0)
                from = w[i].pos;
            if (t == QLatin1String("GROUP") || t == QLatin1String("HAVING") || t == QLatin1String("UNION") ||
                t == QLatin1String("INTERSECT") || t == QLatin1String("EXCEPT") || t == QLatin1String("JOIN"))
                return -1;
        }
        if (inList && i + 1 < w.size() && w[i + 1].text == QLatin1String("(") && aggregates.contains(t))
            return -1;
    }
    return from;
}

// The name SQLite gives an unnamed expression is its text; the old engine named it ExprNNNN.
bool namedExpression(const QString& name, const QString& sql)
{
    static const QRegularExpression ident(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    if (ident.match(name).hasMatch())
        return true;
    static const QRegularExpression asWord(QStringLiteral("\\bAS\\s*[\"\\[`]?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (qsizetype at = sql.indexOf(name); at >= 0; at = sql.indexOf(name, at + 1))
        if (asWord.match(sql.left(at)).hasMatch())
            return true;
    return false;
}

// ---- Criteria of find first: comparisons of fields with values, AND, OR, NOT, parentheses.

class Criteria {
public:
    Criteria(const QString& text, const QVariantList& params, const Recordset& rs) : m_rs(rs), m_params(params)
    {
        tokenize(text);
    }
    // The condition as a test of one record (by the value getter).
    bool test(const std::function<QVariant(int)>& get)
    {
        m_get = &get;
        m_i = 0;
        m_param = 0;
        const bool r = orExpr();
        if (m_i != m_tok.size())
            bad();
        return r;
    }

private:
    struct Tok {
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
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.') || s[j] == QLatin1Char(',') ||
                                        s[j] == QLatin1Char('E') || s[j] == QLatin1Char('e')))
                    ++j;
                QString t = s.mid(i, j - i);
                t.replace(QLatin1Char('.'), QLatin1Char(','));
                double x = 0;
                if (!parseNumber(t, x))
                    bad();
                m_tok.append({Tok::Value, QString(), x});
                i = j;
            } else if (c == QLatin1Char('?')) {
                m_tok.append({Tok::Op, QStringLiteral("?"), {}});
                ++i;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                qsizetype j = i;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                    ++j;
                const QString t = s.mid(i, j - i);
                const QString u = t.toUpper();
                if (u == QLatin1String("AND") || u == QLatin1String("OR") || u == QLatin1String("NOT") ||
                    u == QLatin1String("IS") || u == QLatin1String("NULL") || u == QLatin1String("LIKE"))
                    m_tok.append({Tok::Word, u, {}});
                else if (u == QLatin1String("TRUE") || u == QLatin1String("FALSE"))
                    m_tok.append({Tok::Value, QString(), QVariant(u == QLatin1String("TRUE"))});
                else
                    m_tok.append({Tok::Name, t, {}});
                i = j;
            } else {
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
            const bool b = notExpr();
            r = r && b;
        }
        return r;
    }
    bool notExpr()
    {
        if (peekWord("NOT")) {
            ++m_i;
            return !notExpr();
        }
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
        const Tok& t = m_tok[m_i++];
        if (t.kind == Tok::Value)
            return t.value;
        if (t.kind == Tok::Op && t.text == QLatin1String("?")) {
            if (m_param >= m_params.size())
                bad();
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
            return isNull(left) != negate;
        }
        bool negate = false;
        if (peekWord("NOT")) {
            negate = true;
            ++m_i;
        }
        if (peekWord("LIKE")) {
            ++m_i;
            const QVariant pattern = operand();
            if (isNull(left) || isNull(pattern))
                return false;
            return likeMatch(cstr(left), cstr(pattern)) != negate;
        }
        if (negate || m_i >= m_tok.size() || m_tok[m_i].kind != Tok::Op)
            bad();
        const QString op = m_tok[m_i++].text;
        const QVariant right = operand();
        const std::optional<int> c = compare(left, right);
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
        bad();
    }

    static std::optional<int> compare(const QVariant& a, const QVariant& b)
    {
        if (isNull(a) || isNull(b))
            return std::nullopt;
        const auto isDate = [](const QVariant& v) {
            return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
        };
        if (isDate(a) || isDate(b)) {
            try {
                const QDateTime x = cdate(a), y = cdate(b);
                return x < y ? -1 : (y < x ? 1 : 0);
            } catch (const VbError&) {
                return std::nullopt;
            }
        }
        const bool ta = a.typeId() == QMetaType::QString, tb = b.typeId() == QMetaType::QString;
        if (ta && tb)
            return compareText(a.toString(), b.toString());
        double x = 0, y = 0;
        if (!isNumeric(a) || !isNumeric(b))
            return compareText(cstr(a), cstr(b));
        x = cdbl(a);
        y = cdbl(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }

    const Recordset& m_rs;
    QVariantList m_params;
    QList<Tok> m_tok;
    qsizetype m_i = 0;
    qsizetype m_param = 0;
    const std::function<QVariant(int)>* m_get = nullptr;
};

bool looksLikeSql(const QString& source)
{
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
    if (!looksLikeSql(source)) {
        const QString table = rs->m_db->checkedTable(source);
        rs->load(QStringLiteral("SELECT *, rowid AS ym_rowid_ FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)),
                 params, true);
        return rs;
    }
    const QString sql = rs->m_db->resolveReferences(source);
    const qsizetype slot = rowidSlot(sql);
    if (slot >= 0) {
        try {
            rs->load(sql.left(slot) + QStringLiteral(", rowid AS ym_rowid_ ") + sql.mid(slot), params, true);
            return rs;
        } catch (const VbError&) {
            // Not a single table after all (a view, a sub-query, a join): read-only.
        }
    }
    rs->load(sql, params, false);
    return rs;
}

// Inline: it runs for every cell of the result.
inline Recordset::Cell Recordset::readCell(sqlite3_stmt* s, int column)
{
    // One look-up of the column instead of one per sqlite3_column_* call.
    sqlite3_value* v = sqlite3_column_value(s, column);
    Cell c;
    c.type = quint8(sqlite3_value_type(v));
    switch (c.type) {
    case SQLITE_INTEGER:
        c.whole = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        c.real = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                              : static_cast<const char*>(sqlite3_value_blob(v));
        c.bytes = {qint32(m_text.size()), qint32(sqlite3_value_bytes(v))};
        if (c.bytes.size > 0) // an empty blob has no pointer
            m_text.append(p, c.bytes.size);
        break;
    }
    default:
        c.whole = 0;
    }
    return c;
}

void Recordset::load(const QString& sql, const QVariantList& params, bool withRowid)
{
    Statement st(m_db->handle(), sql, params);
    sqlite3_stmt* s = st.get();
    const int all = sqlite3_column_count(s);
    const int n = withRowid ? all - 1 : all; // the rowid is the last column
    if (withRowid) {
        const char* t = sqlite3_column_table_name(s, n);
        const char* d = sqlite3_column_database_name(s, n);
        if (!t || !d)
            raise(errReadOnly, QStringLiteral("Результат нельзя изменить."));
        m_table = QString::fromUtf8(t);
        m_schema = QString::fromUtf8(d);
    }
    m_names.clear();
    m_origins.clear();
    m_kinds.clear();
    m_seen.clear();
    m_seenUtf8.clear();
    m_tables.clear();
    m_index.clear();
    int expr = 1000;
    for (int i = 0; i < n; ++i) {
        const char* origin = sqlite3_column_origin_name(s, i);
        const char* table = sqlite3_column_table_name(s, i);
        const char* decl = sqlite3_column_decltype(s, i);
        QString name = QString::fromUtf8(sqlite3_column_name(s, i));
        // Only a column of the source table itself can be written.
        const bool own = origin && table && QString::fromUtf8(table) == m_table &&
                         QString::fromUtf8(sqlite3_column_database_name(s, i)) == m_schema;
        if (!origin && !namedExpression(name, sql))
            name = QStringLiteral("Expr%1").arg(expr++);
        m_names.append(name);
        m_origins.append(own ? QString::fromUtf8(origin) : QString());
        m_kinds.append(int(columnKind(QString::fromUtf8(decl))));
        m_tables.append(table ? QString::fromUtf8(table) : QString());
        const QString key = fold(name);
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
    m_cells.clear();
    m_text.clear();
    m_rowids.clear();
    m_count = 0;
    while (st.step()) {
        for (int i = 0; i < n; ++i)
            m_cells.push_back(readCell(s, i));
        if (withRowid)
            m_rowids.push_back(sqlite3_column_int64(s, n));
        ++m_count;
    }
    m_pos = m_count == 0 ? -1 : 0;
    m_gap = false;
    if (withRowid)
        findKey();
}

void Recordset::findKey()
{
    m_autoField = -1;
    Statement st(m_db->handle(),
                 QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?) WHERE pk > 0"), {m_table, m_schema});
    QStringList keys;
    QString type;
    while (st.step()) {
        keys.append(st.raw(0).toString());
        type = st.raw(1).toString();
    }
    if (keys.size() != 1 || type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
        return;
    for (int i = 0; i < int(m_origins.size()); ++i)
        if (m_origins[i].compare(keys[0], Qt::CaseInsensitive) == 0)
            m_autoField = i;
}


QVariant Recordset::at(int row, int field) const
{
    const Cell& c = cell(row, field);
    const auto kind = ColumnKind(m_kinds[field]);
    switch (c.type) {
    case SQLITE_INTEGER:
        if (kind == ColumnKind::Integer || kind == ColumnKind::Any)
            return QVariant(qlonglong(c.whole));
        return fromStored(QVariant(qlonglong(c.whole)), kind);
    case SQLITE_FLOAT:
        return kind == ColumnKind::Real || kind == ColumnKind::Any ? QVariant(c.real) : fromStored(QVariant(c.real), kind);
    case SQLITE_TEXT: {
        const char* p = m_text.data() + c.bytes.offset;
        if (kind == ColumnKind::Date) {
            const QDateTime d = parseStoredDate(p, c.bytes.size);
            if (d.isValid())
                return d;
        }
        const QString text = textFromUtf8(p, c.bytes.size);
        return kind == ColumnKind::Text ? QVariant(text) : fromStored(QVariant(text), kind);
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(m_text.data() + c.bytes.offset, c.bytes.size));
    default:
        return QVariant();
    }
}

QVector<QVariant> Recordset::rowAt(int row) const
{
    QVector<QVariant> out;
    out.reserve(fieldCount());
    for (int f = 0; f < fieldCount(); ++f)
        out.append(at(row, f));
    return out;
}

Recordset::Cell Recordset::toCell(const QVariant& value)
{
    Cell c;
    c.whole = 0;
    c.type = SQLITE_NULL;
    if (isNull(value))
        return c;
    auto bytes = [&](const QByteArray& b, int type) {
        c.type = quint8(type);
        c.bytes = {qint32(m_text.size()), qint32(b.size())};
        m_text.append(b.constData(), b.size());
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
        c.type = SQLITE_INTEGER;
        c.whole = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        c.type = SQLITE_INTEGER;
        c.whole = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.type = SQLITE_FLOAT;
        c.real = value.toDouble();
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        bytes(storedDate(value.toDateTime()).toUtf8(), SQLITE_TEXT);
        break;
    case QMetaType::QByteArray:
        bytes(value.toByteArray(), SQLITE_BLOB);
        break;
    default:
        bytes(value.toString().toUtf8(), SQLITE_TEXT);
    }
    return c;
}

void Recordset::setRow(int row, const QVector<QVariant>& values)
{
    for (int f = 0; f < fieldCount(); ++f)
        m_cells[qsizetype(row) * m_names.size() + f] = toCell(values[f]);
}

QString Recordset::target() const
{
    return quoteIdentifier(m_schema) + QLatin1Char('.') + quoteIdentifier(m_table);
}

int Recordset::fieldIndex(const QString& name) const
{
    const int seen = m_seen.find(name);
    if (seen >= 0)
        return seen;
    const int i = lookUp(name);
    if (i >= 0)
        m_seen.add(name, i);
    return i;
}

int Recordset::lookUp(const QString& name) const
{
    const auto it = m_index.constFind(fold(name));
    if (it != m_index.constEnd())
        return it.value();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        auto strip = [](QString s) {
            s = s.trimmed();
            if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
                s = s.mid(1, s.size() - 2);
            return fold(s);
        };
        const QString table = strip(name.left(dot)), field = strip(name.mid(dot + 1));
        for (int i = 0; i < int(m_names.size()); ++i)
            if (fold(m_tables[i]) == table && fold(m_names[i]) == field)
                return i;
        const auto bare = m_index.constFind(field);
        if (bare != m_index.constEnd())
            return bare.value();
    }
    return -1;
}

int Recordset::fieldIndex(const char* name) const
{
    const int seen = m_seenUtf8.find(name);
    if (seen >= 0)
        return seen;
    const int i = fieldIndex(QString::fromUtf8(name));
    if (i >= 0)
        m_seenUtf8.add(QByteArray(name), i);
    return i;
}

Field Recordset::field(const QString& name) const
{
    return fieldAt(fieldIndex(name), name);
}

Field Recordset::field(const char* name) const
{
    const int i = fieldIndex(name);
    if (i >= 0 && m_mode == EditNone && current()) // the common read, past the failure paths
        return currentField(i);
    return fieldAt(i, i < 0 ? QString::fromUtf8(name) : m_names[i]);
}

Field Recordset::currentField(int i) const
{
    return Field(&m_names[i], [&] { return at(m_pos, i); });
}

Field Recordset::fieldAt(int i, const QString& name) const
{
    if (i < 0)
        return Field::missing(name, errNotFound, QStringLiteral("Элемент \"%1\" не найден в этом наборе.").arg(name));
    if (m_mode != EditNone) {
        pendingKey(i);
        return Field(&m_names[i], [&] { return m_buffer[i]; });
    }
    if (!current())
        return Field::missing(name, errNoCurrent, QStringLiteral("Нет текущей записи."));
    return currentField(i);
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
    return at(m_pos, index);
}

void Recordset::setAbsolutePosition(int pos)
{
    if (pos < 0 || pos >= recordCount())
        noCurrent();
    m_pos = pos;
    m_gap = false;
}

void Recordset::moveFirst()
{
    if (m_count == 0)
        noCurrent();
    m_pos = 0;
    m_gap = false;
}

void Recordset::moveLast()
{
    if (m_count == 0)
        noCurrent();
    m_pos = recordCount() - 1;
    m_gap = false;
}

void Recordset::moveNext()
{
    if (m_gap) { // the record after the deleted one has moved into its place
        m_gap = false;
        return;
    }
    if (eof())
        noCurrent();
    ++m_pos;
}

void Recordset::movePrevious()
{
    if (m_gap) {
        m_gap = false;
        --m_pos;
        return;
    }
    if (bof())
        noCurrent();
    --m_pos;
}

void Recordset::move(int n)
{
    if (!current() && !(m_gap && n != 0))
        noCurrent();
    qint64 target = qint64(m_pos) + n - (m_gap && n > 0 ? 1 : 0);
    m_gap = false;
    m_pos = int(qBound<qint64>(-1, target, qint64(recordCount())));
}

bool Recordset::findFirst(const QString& criteria, const QVariantList& params)
{
    Criteria c(criteria, params, *this);
    for (int r = 0; r < recordCount(); ++r) {
        const std::function<QVariant(int)> get = [&](int f) { return at(r, f); };
        if (c.test(get)) {
            m_pos = r;
            m_gap = false;
            return true;
        }
    }
    return false;
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    if (m_mode == EditNone)
        raise(errNoUpdate, QStringLiteral("Изменение без начала правки или добавления записи."));
    const int i = fieldIndex(name);
    if (i < 0)
        raise(errNotFound, QStringLiteral("Элемент \"%1\" не найден в этом наборе.").arg(name));
    if (m_origins[i].isEmpty())
        raise(errReadOnly, QStringLiteral("Поле \"%1\" нельзя изменить.").arg(m_names[i]));
    const ColumnKind kind = ColumnKind(m_kinds[i]);
    QVariant stored = toStored(value, kind);
    // A date given as one (whole seconds) is what reading its text back would give.
    const bool asIs = kind == ColumnKind::Date && value.typeId() == QMetaType::QDateTime &&
                      value.toDateTime().time().msec() == 0;
    m_buffer[i] = asIs ? value : fromStored(stored, kind);
    m_storedBuffer[i] = std::move(stored);
    m_dirty[i] = true;
    if (i == m_autoField)
        m_keyPending = false;
}

void Recordset::edit()
{
    if (!updatable())
        raise(errReadOnly, QStringLiteral("Результат запроса нельзя изменить."));
    if (!current())
        noCurrent();
    m_buffer = rowAt(m_pos);
    m_storedBuffer = QVector<QVariant>(fieldCount());
    m_dirty = QVector<bool>(fieldCount(), false);
    m_mode = EditInProgress;
}

void Recordset::addNew()
{
    if (!updatable())
        raise(errReadOnly, QStringLiteral("Результат запроса нельзя изменить."));
    m_buffer = QVector<QVariant>(fieldCount());
    m_storedBuffer = QVector<QVariant>(fieldCount());
    m_dirty = QVector<bool>(fieldCount(), false);
    // The key the new record will get is read when it is first asked for, before it is stored.
    m_keyPending = m_autoField >= 0;
    m_mode = EditAdd;
}

void Recordset::pendingKey(int field) const
{
    if (!m_keyPending || field != m_autoField)
        return;
    m_keyPending = false;
    QVariant seq;
    if (m_db->scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'")
                         .arg(quoteIdentifier(m_schema)))
            .toInt() > 0)
        seq = m_db->scalar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(quoteIdentifier(m_schema)),
                           {m_table});
    const qlonglong top = m_db->scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(target())).toLongLong();
    m_buffer[m_autoField] = fromStored(QVariant(qMax(top, seq.toLongLong()) + 1), ColumnKind(m_kinds[m_autoField]));
}

void Recordset::readBack(qint64 rowid, QVector<QVariant>& row, const QVector<bool>* skip) const
{
    Database::Prepared st(*m_db, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(target()), {rowid});
    if (!st.step())
        return;
    sqlite3_stmt* s = st.get();
    // Which column of the table each field reads, found once while the table keeps its columns.
    const int count = sqlite3_column_count(s);
    if (m_backColumns.size() != fieldCount() || m_backColumnCount != count) {
        QHash<QString, int> columns;
        for (int c = 0; c < count; ++c)
            columns.insert(fold(QString::fromUtf8(sqlite3_column_name(s, c))), c);
        m_backColumns.assign(size_t(fieldCount()), -1);
        for (int i = 0; i < fieldCount(); ++i)
            if (!m_origins[i].isEmpty())
                m_backColumns[size_t(i)] = columns.value(fold(m_origins[i]), -1);
        m_backColumnCount = count;
    }
    for (int i = 0; i < fieldCount(); ++i)
        if (const int c = m_backColumns[size_t(i)]; c >= 0 && !(skip && (*skip)[i]))
            row[i] = fromStored(rawValue(s, c), ColumnKind(m_kinds[i]));
}

void Recordset::update()
{
    if (m_mode == EditNone)
        raise(errNoUpdate, QStringLiteral("Сохранение без начала правки или добавления записи."));
    if (m_quotedOrigins.size() != m_origins.size()) {
        m_quotedOrigins.clear();
        for (const QString& o : std::as_const(m_origins))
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
            values.append(m_rowids[m_pos]);
            m_db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                              .arg(target(), cols.join(QStringLiteral(" = ?, "))),
                          values);
            // A changed integer key is the row's new rowid: later edits must reach the same row.
            if (m_autoField >= 0 && m_dirty[m_autoField])
                m_rowids[m_pos] = toStored(m_buffer[m_autoField], ColumnKind(m_kinds[m_autoField])).toLongLong();
        }
        QVector<QVariant> row = m_buffer;
        readBack(m_rowids[m_pos], row);
        setRow(m_pos, row);
    } else {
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
        const bool wasEmpty = m_count == 0;
        const qint64 rowid = sqlite3_last_insert_rowid(m_db->handle());
        // What was written is what the row holds; the rest (defaults) is read back, but for a
        // key of the rowid when nothing else is left.
        QVector<QVariant> row(fieldCount());
        bool rest = false;
        for (int i = 0; i < fieldCount(); ++i) {
            if (m_origins[i].isEmpty() || m_dirty[i])
                row[i] = m_buffer[i];
            else if (i != m_autoField)
                rest = true;
        }
        if (rest)
            readBack(rowid, row, &m_dirty);
        else if (m_autoField >= 0 && !m_dirty[m_autoField])
            row[m_autoField] = fromStored(QVariant(qlonglong(rowid)), ColumnKind(m_kinds[m_autoField]));
        m_cells.resize(m_cells.size() + fieldCount());
        setRow(m_count++, row);
        m_rowids.push_back(rowid);
        // An empty result stays without a current record (now behind the new one) until a move.
        if (wasEmpty)
            m_pos = m_count;
    }
    m_mode = EditNone;
    m_buffer.clear();
    m_storedBuffer.clear();
    m_dirty.clear();
}

void Recordset::cancelUpdate()
{
    m_mode = EditNone;
    m_buffer.clear();
    m_storedBuffer.clear();
    m_dirty.clear();
}

void Recordset::remove()
{
    if (!updatable())
        raise(errReadOnly, QStringLiteral("Результат запроса нельзя изменить."));
    if (!current() || m_mode != EditNone)
        noCurrent();
    m_db->execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(target()), {m_rowids[m_pos]});
    const auto first = m_cells.begin() + qsizetype(m_pos) * m_names.size();
    m_cells.erase(first, first + m_names.size());
    --m_count;
    m_rowids.erase(m_rowids.begin() + m_pos);
    m_gap = true;
}

} // namespace ym::db
