#include "platform/db/sqlite_util.h"

#include "platform/db/database.h"
#include "platform/values/values.h"

#include <QDateTime>
#include <QtEndian>

namespace ym::db {

namespace {
constexpr size_t kCachedStatements = 32;
}

sqlite3_stmt* StatementCache::take(const QString& sql, std::shared_ptr<Columns>& columns)
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->sql == sql) {
            sqlite3_stmt* stmt = it->stmt;
            columns = std::move(it->columns);
            m_entries.erase(std::next(it).base());
            return stmt;
        }
    }
    return nullptr;
}

void StatementCache::give(const QString& sql, sqlite3_stmt* stmt, std::shared_ptr<Columns> columns)
{
    // A second statement of one text (both were in use at once) is not kept twice.
    for (const Entry& e : m_entries) {
        if (e.sql == sql) {
            sqlite3_finalize(stmt);
            return;
        }
    }
    if (m_entries.size() >= kCachedStatements) {
        sqlite3_finalize(m_entries.front().stmt);
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back({sql, stmt, std::move(columns)});
}

void StatementCache::clear()
{
    for (const Entry& e : m_entries)
        sqlite3_finalize(e.stmt);
    m_entries.clear();
}

Statement::Statement(sqlite3* db, const QString& sql, const QVariantList& params, StatementCache* cache)
    : m_db(db), m_cache(cache)
{
    if (cache) {
        m_stmt = cache->take(sql, m_columns);
        m_sql = sql;
    }
    if (!m_stmt) {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            throwSqlite(db, rc);
    }
    if (params.size() > sqlite3_bind_parameter_count(m_stmt)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        raise(3000, QStringLiteral("Лишние значения параметров запроса"));
    }
    for (int i = 0; i < int(params.size()); ++i)
        bindValue(m_stmt, i + 1, params[i]);
}

namespace {
// Whether a statement is kept for its next run: reads, and the row writes that loops repeat
// (the rows of a stored menu, say); a schema change or a transaction's control is seldom repeated.
bool keptForReuse(sqlite3_stmt* stmt, const QString& sql)
{
    if (sqlite3_stmt_readonly(stmt))
        return true;
    const QStringView s = QStringView(sql).trimmed();
    for (const char* verb : {"INSERT", "UPDATE", "DELETE", "REPLACE"})
        if (s.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

Statement::~Statement()
{
    if (m_cache && m_stmt && keptForReuse(m_stmt, m_sql)) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_cache->give(m_sql, m_stmt, std::move(m_columns));
        return;
    }
    sqlite3_finalize(m_stmt);
}

const std::shared_ptr<Columns>& Statement::columns() const
{
    // What was learnt holds for the statement as it was then: SQLite counts how often it
    // prepared the statement anew, and the count started again when the columns were set.
    static const std::shared_ptr<Columns> none;
    return sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == 0 ? m_columns : none;
}

void Statement::setColumns(std::shared_ptr<Columns> columns)
{
    m_columns = std::move(columns);
    sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 1);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwSqlite(m_db, rc);
}

QVariant Statement::raw(int column) const
{
    return rawValue(m_stmt, column);
}

QVariant rawValue(sqlite3_stmt* m_stmt, int column)
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(textFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                     sqlite3_column_bytes(m_stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default:
        return QVariant();
    }
}

QString textFromUtf8(const char* utf8, qsizetype size)
{
    QString out;
    textFromUtf8(utf8, size, out);
    return out;
}

void textFromUtf8(const char* utf8, qsizetype size, QString& out)
{
    // Decoded straight into a text of the byte count (never fewer units than bytes) and cut to
    // length: one allocation, no copy. Eight, then four bytes at a time while they are ASCII or
    // two-byte sequences (Cyrillic); any but one- and two-byte sequences go to Qt.
    if (size == 0) {
        out = QString::fromUtf8(utf8, size);
        return;
    }
    out = QString(size, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* o = begin;
    const auto* p = reinterpret_cast<const uchar*>(utf8);
    const auto* const end = p + size;
    while (p != end) {
        if (end - p >= 8) {
            const quint64 w = qFromLittleEndian<quint64>(p); // p[0] in the low byte
            if ((w & 0x8080808080808080u) == 0) {
                for (int k = 0; k < 8; ++k)
                    o[k] = char16_t(p[k]);
                o += 8;
                p += 8;
                continue;
            }
            // Four sequences, each a 16-bit lane with the lead byte low: 110xxxxx 10xxxxxx,
            // and the lead not C0 or C1 (its bits 1-4 not all zero: adding 7FFF to them carries
            // into the lane's top bit).
            constexpr quint64 lead = 0x001E001E001E001Eu, top = 0x8000800080008000u;
            if ((w & 0xC0E0C0E0C0E0C0E0u) == 0x80C080C080C080C0u && (((w & lead) + 0x7FFF7FFF7FFF7FFFu) & top) == top) {
                const quint64 units = (w & 0x001F001F001F001Fu) << 6 | (w >> 8 & 0x003F003F003F003Fu);
                for (int k = 0; k < 4; ++k)
                    o[k] = char16_t(units >> (16 * k));
                o += 4;
                p += 8;
                continue;
            }
        }
        if (end - p >= 4) {
            const quint32 w = qFromLittleEndian<quint32>(p); // p[0] in the low byte
            if ((w & 0x80808080u) == 0) {
                o[0] = char16_t(p[0]);
                o[1] = char16_t(p[1]);
                o[2] = char16_t(p[2]);
                o[3] = char16_t(p[3]);
                o += 4;
                p += 4;
                continue;
            }
            // Lead bytes 110xxxxx but C0 and C1 (overlong), each followed by 10xxxxxx.
            if ((w & 0xC0E0C0E0u) == 0x80C080C0u && (w & 0x1Eu) != 0 && (w & 0x1E0000u) != 0) {
                o[0] = char16_t((w & 0x1F) << 6 | (w >> 8 & 0x3F));
                o[1] = char16_t((w >> 10 & 0x7C0) | (w >> 24 & 0x3F));
                o += 2;
                p += 4;
                continue;
            }
        }
        // One character, then four bytes again.
        const uint lead = *p++;
        if (lead < 0x80) {
            *o++ = char16_t(lead);
            continue;
        }
        const uint next = p != end ? uint(*p) ^ 0x80 : 0xFF;
        if (lead < 0xC2 || lead > 0xDF || next > 0x3F) { // longer sequences, malformed bytes
            out = QString::fromUtf8(utf8, size);
            return;
        }
        *o++ = char16_t((lead & 0x1F) << 6 | next);
        ++p;
    }
    // Cut in place: the text is not shared and only gets shorter, which is all resize() would
    // find out before doing the same.
    out.data_ptr().size = o - begin;
    *o = u'\0';
}

QString storedDate(const QDateTime& d)
{
    if (!d.isValid())
        return QString();
    // Written digit by digit: rows by the thousand carry dates.
    const QDate day = d.date();
    const QTime t = d.time();
    if (day.year() < 0 || day.year() > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    char buf[20];
    const auto two = [&buf](int at, int v) {
        buf[at] = char('0' + v / 10);
        buf[at + 1] = char('0' + v % 10);
    };
    two(0, day.year() / 100);
    two(2, day.year() % 100);
    buf[4] = '-';
    two(5, day.month());
    buf[7] = '-';
    two(8, day.day());
    buf[10] = ' ';
    two(11, t.hour());
    buf[13] = ':';
    two(14, t.minute());
    buf[16] = ':';
    two(17, t.second());
    return QString::fromLatin1(buf, 19);
}

namespace {
// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" from UTF-8 or UTF-16 units.
template <typename Ch>
QDateTime parseDate(const Ch* p, qsizetype n)
{
    if (n != 10 && n != 19)
        return QDateTime();
    auto num = [&](int from, int len, int& out) {
        out = 0;
        for (int i = from; i < from + len; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return false;
            out = out * 10 + (p[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!num(0, 4, y) || p[4] != '-' || !num(5, 2, mo) || p[7] != '-' || !num(8, 2, d))
        return QDateTime();
    if (n == 19 && (p[10] != ' ' || !num(11, 2, h) || p[13] != ':' || !num(14, 2, mi) || p[16] != ':' ||
                    !num(17, 2, s)))
        return QDateTime();
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // A local date and time costs a look at the time zone each time it is made, and the rows
    // of a result repeat the same few dates: the last ones made are kept.
    struct Made {
        qint64 key = -1;
        QDateTime value;
    };
    static Made made[8];
    static int next = 0;
    const qint64 key = ((((qint64(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
    for (const Made& m : made)
        if (m.key == key)
            return m.value;
    Made& slot = made[next];
    next = (next + 1) % 8;
    slot = {key, QDateTime(date, time)};
    return slot.value;
}
} // namespace

QDateTime parseStoredDate(const QString& text)
{
    return parseDate(text.utf16(), text.size());
}

QDateTime parseStoredDate(const char* utf8, qsizetype size)
{
    return parseDate(utf8, size);
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (isNull(value)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QByteArray t = storedDate(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

namespace {

using Kind = ColumnKind;

} // namespace

ColumnKind columnKind(const QString& decl)
{
    const QString d = decl.toUpper();
    if (d.isEmpty())
        return Kind::Any;
    if (d.contains(QLatin1String("BOOL")) || d.contains(QLatin1String("YESNO")) || d.contains(QLatin1String("BIT")))
        return Kind::Boolean;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return Kind::Date;
    if (d.contains(QLatin1String("INT")))
        return Kind::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("MEMO")))
        return Kind::Text;
    return Kind::Real;
}

namespace {

[[noreturn]] void conversionError()
{
    raise(errConvert, QStringLiteral("Ошибка преобразования типа данных."));
}

double numberOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        double x = 0;
        if (parseNumber(s, x))
            return x;
        QString comma = s;
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        if (comma.count(QLatin1Char(',')) == 1 && parseNumber(comma, x))
            return x;
        conversionError();
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    try {
        return cdbl(v);
    } catch (const VbError&) {
        conversionError();
    }
}

} // namespace

QVariant fromStored(const QVariant& raw, ColumnKind kind)
{
    if (isNull(raw))
        return QVariant();
    const bool whole = raw.typeId() == QMetaType::LongLong;
    switch (kind) {
    case Kind::Boolean:
        if (whole || raw.typeId() == QMetaType::Double)
            return QVariant(raw.toDouble() != 0);
        return raw;
    case Kind::Date:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime d = parseStoredDate(raw.toString());
            if (d.isValid())
                return d;
        }
        return raw;
    case Kind::Integer:
        return raw; // whole numbers stay qlonglong: toLongLong needs no conversion
    case Kind::Real:
        return whole ? QVariant(raw.toDouble()) : raw;
    case Kind::Text:
        return raw;
    case Kind::Any:
        if (whole)
            return raw;
        if (raw.typeId() == QMetaType::QString) {
            // An expression over a date column (MAX(Дата)) keeps the date.
            const QString s = raw.toString();
            if (s.size() == 19 && s[4] == QLatin1Char('-') && s[13] == QLatin1Char(':')) {
                const QDateTime d = parseStoredDate(s);
                if (d.isValid())
                    return d;
            }
        }
        return raw;
    }
    return raw;
}

QVariant toStored(const QVariant& value, ColumnKind kind)
{
    if (isNull(value))
        return QVariant();
    switch (kind) {
    case Kind::Any:
        return value;
    case Kind::Text:
        return value.typeId() == QMetaType::QString ? value : QVariant(cstr(value));
    case Kind::Integer: {
        const double x = numberOf(value);
        if (!(x >= -9.2e18 && x <= 9.2e18))
            conversionError();
        return QVariant(qlonglong(roundEven(x)));
    }
    case Kind::Real:
        return QVariant(numberOf(value));
    case Kind::Boolean:
        if (value.typeId() == QMetaType::QString) {
            try {
                return QVariant(qlonglong(cbool(value) ? 1 : 0));
            } catch (const VbError&) {
                conversionError();
            }
        }
        return QVariant(qlonglong(numberOf(value) != 0 ? 1 : 0));
    case Kind::Date: {
        QDateTime d;
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            d = value.toDateTime();
        } else if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            d = parseStoredDate(s);
            if (!d.isValid()) {
                try {
                    d = cdate(s);
                } catch (const VbError&) {
                    conversionError();
                }
            }
        } else {
            // A number is a day count from the zero date, as the old dates were.
            const double days = numberOf(value);
            d = zeroDate().addMSecs(qint64(roundEven(days * 86400000.0)));
        }
        if (!d.isValid())
            conversionError();
        return QVariant(storedDate(d));
    }
    }
    return value;
}

} // namespace ym::db
