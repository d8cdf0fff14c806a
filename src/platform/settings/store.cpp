#include "platform/settings/store.h"

#include "platform/values/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <time.h>

// File format, plain UTF-8 text meant to be edited by hand:
//   [[Application]]   starts the sections of an application
//   [Section]         starts a section ("Documents\TTK" for a nested one)
//   key=value         the value is everything after the first "=", exactly as written
//   "key"="value"     the escaped form, written for a value with a line break or a key that
//                     could not stand bare; inside the quotes \\ \" \r \n \0
//   ; comment, # comment, blank lines
// Any other line is skipped on reading and kept as it stands on writing. Sections before any
// application line belong to the first application the file names, or else to the first
// application that uses the store.

namespace ym::settings {
namespace {

using Pairs = QList<QPair<QString, QString>>;

const QString kNewFileHeader = QStringLiteral("; Настройки Сметрии. Значение — всё, что после первого «=», как написано.");
// A file changed this close to the time it was read may change again without a new time stamp.
constexpr qint64 kStampMarginNs = 2'000'000'000;

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasBreak(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
}

bool bareKey(const QString& k)
{
    static const QString leads = QStringLiteral("[;#\"");
    return !k.isEmpty() && k.trimmed() == k && !k.contains(QLatin1Char('=')) && !hasBreak(k)
        && !leads.contains(k[0]);
}

QString quoted(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case 0: out += QLatin1String("\\0"); break;
        default: out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool unquote(const QString& s, qsizetype& pos, QString& out)
{
    out.clear();
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) {
            pos = i + 1;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case '0': out += QChar(0); break;
        default: return false;
        }
    }
    return false;
}

qsizetype skipSpaces(const QString& s, qsizetype pos)
{
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
    return pos;
}

QString entryText(const QString& key, const QString& value)
{
    if (bareKey(key) && !hasBreak(value))
        return key + QLatin1Char('=') + value;
    return quoted(key) + QLatin1Char('=') + quoted(value);
}

enum class Kind { Other, App, Section, Entry };

struct Line {
    QString raw; // as in the file, without the "\n"
    Kind kind = Kind::Other;
    QString name; // of the application, the section or the key
    QString value;
};

Line classify(const QString& raw)
{
    Line l;
    l.raw = raw;
    QString line = raw;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return l;
    if (t.startsWith(QLatin1String("[[")) && t.endsWith(QLatin1String("]]"))) {
        l.kind = Kind::App;
        l.name = t.mid(2, t.size() - 4).trimmed();
        return l;
    }
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        l.name = t.mid(1, t.size() - 2).trimmed();
        if (!l.name.isEmpty())
            l.kind = Kind::Section;
        return l;
    }
    if (t.startsWith(QLatin1Char('"'))) {
        qsizetype pos = skipSpaces(line, 0);
        if (!unquote(line, pos, l.name))
            return l;
        pos = skipSpaces(line, pos);
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            return l;
        l.value = line.mid(pos + 1);
        qsizetype v = skipSpaces(l.value, 0);
        QString inner;
        if (v < l.value.size() && l.value[v] == QLatin1Char('"') && unquote(l.value, v, inner)
            && skipSpaces(l.value, v) == l.value.size())
            l.value = inner;
    } else {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return l;
        l.name = line.left(eq).trimmed();
        if (l.name.isEmpty())
            return l;
        l.value = line.mid(eq + 1);
    }
    l.kind = Kind::Entry;
    return l;
}

struct Doc {
    QList<Line> lines;
    QString eol; // "\r" when the file's lines end in CR LF
};

Doc parseDoc(const QString& text)
{
    Doc d;
    QStringList parts = text.split(QLatin1Char('\n'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (!parts.isEmpty() && parts.first().endsWith(QLatin1Char('\r')))
        d.eol = QStringLiteral("\r");
    d.lines.reserve(parts.size());
    for (const QString& p : parts)
        d.lines.append(classify(p));
    return d;
}

QString docText(const Doc& d)
{
    QString out;
    for (const Line& l : d.lines)
        out += l.raw + QLatin1Char('\n');
    return out;
}

bool namesApp(const Doc& d)
{
    for (const Line& l : d.lines)
        if (l.kind == Kind::App)
            return true;
    return false;
}

// Calls f(index, line, application, section) for every line, with the application and the
// section the line stands under; `adopter` owns the sections before any application line when
// the file names none.
template <class F>
void walk(const Doc& d, const QString& adopter, F f)
{
    QString app = adopter;
    for (const Line& l : d.lines)
        if (l.kind == Kind::App) {
            app = l.name;
            break;
        }
    QString section;
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const Line& l = d.lines[i];
        if (l.kind == Kind::App) {
            app = l.name;
            section.clear();
        } else if (l.kind == Kind::Section) {
            section = l.name;
        }
        f(i, l, app, section);
    }
}

struct Section {
    QString name;
    Pairs values;
};

struct App {
    QString name;
    QList<Section> sections;
};

template <class T>
T* byName(QList<T>& list, const QString& name)
{
    for (T& x : list)
        if (same(x.name, name))
            return &x;
    return nullptr;
}

QList<App> indexOf(const Doc& d, const QString& adopter)
{
    QList<App> apps;
    walk(d, adopter, [&](qsizetype, const Line& l, const QString& app, const QString& section) {
        if (l.kind != Kind::Entry || app.isEmpty() || section.isEmpty())
            return;
        App* a = byName(apps, app);
        if (!a)
            a = &apps.emplaceBack(App{app, {}});
        Section* s = byName(a->sections, section);
        if (!s)
            s = &a->sections.emplaceBack(Section{section, {}});
        s->values.append({l.name, l.value});
    });
    return apps;
}

bool nestedIn(const QString& name, const QString& parent)
{
    return name.size() > parent.size() && name[parent.size()] == QLatin1Char('\\')
        && same(name.left(parent.size()), parent);
}

// The file's identity and time stamps, enough to tell that another writer replaced or changed it.
struct Stamp {
    bool valid = false;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    bool operator==(const Stamp&) const = default;
};

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Stamp stampOf(int rc, const struct stat& st)
{
    Stamp s;
    s.valid = true;
    if (rc != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = nanoseconds(st.st_mtim);
    s.ctimeNs = nanoseconds(st.st_ctim);
    return s;
}

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

void checkName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        raise(errInvalidCall);
}

} // namespace

struct Store::Impl {
    QString path;
    QByteArray encodedPath;
    int lockWaitMs;

    bool loaded = false;
    Stamp stamp;
    qint64 readAtNs = 0;
    bool trusted = false;  // the stamp alone tells a change (set after our own write)
    bool readable = true;  // false: the file is there but cannot be opened
    bool foreign = false;  // the file is not UTF-8 text
    QByteArray bytes;
    Doc doc;
    QString adopter;
    QList<App> apps;

    Stamp currentStamp() const
    {
        struct stat st;
        const int rc = ::stat(encodedPath.constData(), &st);
        return stampOf(rc, st);
    }

    bool racy() const
    {
        return !trusted && stamp.exists && stamp.mtimeNs + kStampMarginNs >= readAtNs;
    }

    // Reads the file; the parsed copy is kept when the bytes did not change.
    void read()
    {
        const qint64 now = nowNs();
        QFile f(path);
        QByteArray b;
        Stamp s;
        bool canRead = true;
        if (f.open(QIODevice::ReadOnly)) {
            struct stat st;
            const int rc = ::fstat(f.handle(), &st);
            s = stampOf(rc, st);
            b = f.readAll();
        } else {
            s = currentStamp();
            canRead = !s.exists;
        }
        stamp = s;
        readAtNs = now;
        trusted = false;
        if (loaded && canRead == readable && b == bytes)
            return;
        loaded = true;
        readable = canRead;
        bytes = b;
        foreign = false;
        doc = Doc();
        if (!b.isEmpty()) {
            auto decode = QStringDecoder(QStringDecoder::Utf8);
            const QString text = decode(b);
            if (decode.hasError() || text.contains(QChar(0)))
                foreign = true;
            else
                doc = parseDoc(text);
        }
        apps = indexOf(doc, adopter);
    }

    // The hold this copy was last checked in; a hold's first read checks the file.
    quint64 checkedInHold = 0;

    void refresh()
    {
        if (holdDepth > 0 && loaded && checkedInHold == holdNumber)
            return;
        checkedInHold = holdDepth > 0 ? holdNumber : 0;
        if (loaded && !racy() && currentStamp() == stamp)
            return;
        read();
    }

    static inline int holdDepth = 0;
    static inline quint64 holdNumber = 0;

    // The first application that uses the store owns the sections of a file that names none.
    void use(const QString& app)
    {
        if (!adopter.isEmpty() || app.isEmpty())
            return;
        adopter = app;
        if (!namesApp(doc))
            apps = indexOf(doc, adopter);
    }

    Section* find(const QString& app, const QString& section)
    {
        refresh();
        use(app);
        if (app.isEmpty())
            return nullptr;
        App* a = byName(apps, app);
        return a ? byName(a->sections, section) : nullptr;
    }

    [[noreturn]] void fail(const QString& what) const
    {
        raise(errPathAccess, what + path);
    }

    // Applies change (true when it changed the lines) to the file's current content under the
    // lock file and writes the result atomically.
    template <class F>
    void edit(F change)
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            fail(QStringLiteral("Не удалось записать файл настроек: "));
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(lockWaitMs))
            fail(lock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("Файл настроек занят другой копией программы: ")
                     : QStringLiteral("Не удалось записать файл настроек: "));
        read();
        if (!readable)
            fail(QStringLiteral("Не удалось прочитать файл настроек: "));
        Doc d = foreign ? Doc() : doc;
        labelOrphans(d);
        if (!change(d))
            return;
        const QByteArray out = docText(d).toUtf8();
        if (foreign) { // keep the file we could not read beside the new one
            const QString keep = path + QStringLiteral(".bad");
            QFile::remove(keep);
            QFile::copy(path, keep);
        }
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
            fail(QStringLiteral("Не удалось записать файл настроек: "));
        foreign = false;
        bytes = out;
        doc = std::move(d);
        apps = indexOf(doc, adopter);
        // Other copies write under the lock and replace the file, so its stamp tells their
        // changes from now on.
        stamp = currentStamp();
        trusted = true;
    }

    // Sections before any application line get the line of their owner before a write, so
    // that they stay with it when other applications' sections follow.
    void labelOrphans(Doc& d) const
    {
        if (adopter.isEmpty() || namesApp(d))
            return;
        for (qsizetype i = 0; i < d.lines.size(); ++i)
            if (d.lines[i].kind == Kind::Section) {
                d.lines.insert(i, classify(QStringLiteral("[[") + adopter + QStringLiteral("]]") + d.eol));
                return;
            }
    }

    // Removes the lines for which drop(line, application, section) holds; true when any went.
    template <class P>
    static bool dropLines(Doc& d, const QString& adopter, P drop)
    {
        QList<qsizetype> gone;
        walk(d, adopter, [&](qsizetype i, const Line& l, const QString& a, const QString& s) {
            if (drop(l, a, s))
                gone.append(i);
        });
        for (qsizetype k = gone.size() - 1; k >= 0; --k)
            d.lines.removeAt(gone[k]);
        return !gone.isEmpty();
    }
};

Store::Store(const QString& path, int lockWaitMs) : d(new Impl)
{
    d->path = path;
    d->encodedPath = QFile::encodeName(path);
    d->lockWaitMs = lockWaitMs;
}

Store::~Store() = default;

const QString& Store::path() const
{
    return d->path;
}

QString Store::get(const QString& app, const QString& section, const QString& key, const QString& def)
{
    if (Section* s = d->find(app, section))
        for (const auto& [k, v] : s->values)
            if (same(k, key))
                return v;
    return def;
}

QList<QPair<QString, QString>> Store::all(const QString& app, const QString& section)
{
    Section* s = d->find(app, section);
    return s ? s->values : Pairs();
}

void Store::save(const QString& app, const QString& section, const QString& key, const QString& value)
{
    checkName(app);
    checkName(section);
    if (key.isEmpty())
        raise(errInvalidCall);
    d->use(app);
    d->edit([&](Doc& doc) {
        qsizetype match = -1, lastInSection = -1, lastInApp = -1;
        walk(doc, d->adopter, [&](qsizetype i, const Line& l, const QString& a, const QString& s) {
            if (l.kind == Kind::Other || !same(a, app))
                return;
            lastInApp = i;
            if (s.isEmpty() || !same(s, section))
                return;
            lastInSection = i;
            if (match < 0 && l.kind == Kind::Entry && same(l.name, key))
                match = i;
        });
        const QString& eol = doc.eol;
        if (match >= 0) {
            const Line& old = doc.lines[match];
            const QString raw = entryText(old.name, value) + (old.raw.endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString());
            if (raw == old.raw)
                return false;
            doc.lines[match] = classify(raw);
            return true;
        }
        QStringList add;
        qsizetype at = lastInSection + 1;
        if (lastInSection < 0) {
            at = lastInApp + 1;
            if (lastInApp < 0) {
                at = doc.lines.size();
                if (doc.lines.isEmpty())
                    add << kNewFileHeader;
                add << QString() << QStringLiteral("[[") + app + QStringLiteral("]]");
            }
            add << QString() << QLatin1Char('[') + section + QLatin1Char(']');
        }
        add << entryText(key, value);
        for (const QString& raw : add)
            doc.lines.insert(at++, classify(raw + eol));
        return true;
    });
}

std::optional<QString> Store::setAsideForeign()
{
    d->refresh();
    if (!d->foreign)
        return std::nullopt;
    QLockFile lock(d->path + QStringLiteral(".lock"));
    if (!lock.tryLock(d->lockWaitMs))
        return QString();
    d->read();
    if (!d->foreign)
        return std::nullopt; // another copy wrote the file meanwhile
    const QString keep = d->path + QStringLiteral(".bad");
    QFile::remove(keep);
    if (!QFile::rename(d->path, keep))
        return QString();
    d->read();
    return keep;
}

void Store::holdReads(bool on)
{
    if (on && Impl::holdDepth++ == 0)
        ++Impl::holdNumber;
    else if (!on && Impl::holdDepth > 0)
        --Impl::holdDepth;
}

void Store::remove(const QString& app, const QString& section, const QString& key)
{
    if (app.isEmpty() || section.isEmpty())
        return;
    auto drop = [&](Doc& doc) {
        if (!key.isEmpty())
            return Impl::dropLines(doc, d->adopter, [&](const Line& l, const QString& a, const QString& s) {
                return l.kind == Kind::Entry && same(a, app) && same(s, section) && same(l.name, key);
            });
        // A whole section goes with its nested sections, each up to the next section line.
        return Impl::dropLines(doc, d->adopter, [&](const Line& l, const QString& a, const QString& s) {
            return l.kind != Kind::App && same(a, app) && !s.isEmpty() && (same(s, section) || nestedIn(s, section));
        });
    };
    d->refresh();
    d->use(app);
    Doc probe = d->doc;
    if (d->foreign || !drop(probe))
        return;
    d->edit(drop);
}

} // namespace ym::settings
