#include "platform/settings/settings.h"

#include "platform/values/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

// File format, plain UTF-8 text meant to be edited by hand:
//   [[Application]]     starts the sections of an application
//   [Section]           starts a section ("Documents\TTK" for a nested one)
//   key=value           the value is everything after the first "=", exactly as stored
//   ; comment, # comment, blank lines
// A key or value that could not be read back raw (line breaks, a leading quote, a key with "=")
// is written quoted with the escapes \\ \" \r \n.

namespace ym::settings {
namespace {

using Pairs = QList<QPair<QString, QString>>;

struct Section {
    QString name;
    Pairs values;
};

struct App {
    QString name;
    QList<Section> sections;
};

struct Store {
    QString path;         // empty: the default file
    bool loaded = false;
    bool foreign = false; // the file was there but not of our format
    QList<App> apps;
};

Store& store()
{
    static Store s;
    return s;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool needsQuotes(const QString& s, bool isKey)
{
    if (s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.startsWith(QLatin1Char('"')))
        return true;
    if (!isKey)
        return false;
    const QString t = s.trimmed();
    return t != s || s.isEmpty() || s.contains(QLatin1Char('=')) || s.startsWith(QLatin1Char('['))
        || s.startsWith(QLatin1Char(';')) || s.startsWith(QLatin1Char('#'));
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
        default: out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString written(const QString& s, bool isKey)
{
    return needsQuotes(s, isKey) ? quoted(s) : s;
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
        default: return false;
        }
    }
    return false;
}

App* findApp(QList<App>& apps, const QString& name)
{
    for (App& a : apps)
        if (same(a.name, name))
            return &a;
    return nullptr;
}

Section* findSection(App* app, const QString& name)
{
    if (!app)
        return nullptr;
    for (Section& s : app->sections)
        if (same(s.name, name))
            return &s;
    return nullptr;
}

void mergeInto(App& to, const App& from)
{
    for (const Section& s : from.sections) {
        if (Section* d = findSection(&to, s.name))
            d->values += s.values;
        else
            to.sections.append(s);
    }
}

// Sections written before any application line (a file made by hand) belong to the first
// application the file names, or else to the first application that uses the store.
void adoptUnlabelled(QList<App>& apps, const QString& name)
{
    qsizetype orphan = 0;
    while (orphan < apps.size() && !apps[orphan].name.isEmpty())
        ++orphan;
    if (orphan == apps.size() || name.isEmpty())
        return;
    if (App* a = findApp(apps, name)) {
        mergeInto(*a, apps[orphan]);
        apps.removeAt(orphan);
    } else {
        apps[orphan].name = name;
    }
}

App* appOf(QList<App>& apps, const QString& name, bool create)
{
    adoptUnlabelled(apps, name);
    App* a = findApp(apps, name);
    if (!a && create) {
        apps.append(App{name, {}});
        a = &apps.last();
    }
    return a;
}

// Parses the text of a store file; false when it is not of our format.
bool parse(const QString& text, QList<App>& apps)
{
    App* app = nullptr;
    Section* section = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1String("[[")) && t.endsWith(QLatin1String("]]"))) {
            const QString name = t.mid(2, t.size() - 4).trimmed();
            app = findApp(apps, name);
            if (!app) {
                apps.append(App{name, {}});
                app = &apps.last();
            }
            section = nullptr;
            continue;
        }
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            if (name.isEmpty())
                return false;
            if (!app) {
                apps.append(App{QString(), {}});
                app = &apps.last();
            }
            section = findSection(app, name);
            if (!section) {
                app->sections.append(Section{name, {}});
                section = &app->sections.last();
            }
            continue;
        }
        if (!section)
            return false;
        QString key;
        qsizetype eq;
        qsizetype start = 0;
        while (line[start].isSpace())
            ++start;
        if (t.startsWith(QLatin1Char('"'))) {
            qsizetype pos = start;
            if (!unquote(line, pos, key))
                return false;
            while (pos < line.size() && line[pos].isSpace())
                ++pos;
            if (pos >= line.size() || line[pos] != QLatin1Char('='))
                return false;
            eq = pos;
        } else {
            eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                return false;
            key = line.left(eq).trimmed();
            if (key.isEmpty())
                return false;
        }
        QString value = line.mid(eq + 1);
        if (value.startsWith(QLatin1Char('"'))) {
            QString inner;
            qsizetype pos = 0;
            if (unquote(value, pos, inner) && pos == value.size())
                value = inner;
        }
        section->values.append({key, value});
    }
    for (const App& a : apps)
        if (!a.name.isEmpty()) {
            adoptUnlabelled(apps, a.name);
            break;
        }
    return true;
}

QString serialize(const QList<App>& apps)
{
    QString out = QStringLiteral("; Сметрия settings. Values stand raw after the first \"=\".\n");
    for (const App& a : apps) {
        if (!a.name.isEmpty())
            out += QLatin1String("\n[[") + a.name + QLatin1String("]]\n");
        for (const Section& s : a.sections) {
            out += QLatin1String("\n[") + s.name + QLatin1String("]\n");
            for (const auto& [k, v] : s.values)
                out += written(k, true) + QLatin1Char('=') + written(v, false) + QLatin1Char('\n');
        }
    }
    return out;
}

Store& loaded()
{
    Store& s = store();
    if (s.loaded)
        return s;
    s.loaded = true;
    s.foreign = false;
    s.apps.clear();
    QFile f(storeFile());
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return s;
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return s;
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    QList<App> apps;
    if (decode.hasError() || text.contains(QChar(0)) || !parse(text, apps)) {
        s.foreign = true;
        return s;
    }
    s.apps = std::move(apps);
    return s;
}

void flush(Store& s)
{
    const QString path = storeFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (s.foreign) { // keep the file we could not read beside the new one
        const QString keep = path + QStringLiteral(".bad");
        QFile::remove(keep);
        QFile::copy(path, keep);
        s.foreign = false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(serialize(s.apps).toUtf8()) < 0 || !f.commit())
        raise(75, QStringLiteral("Не удалось записать файл настроек: ") + path);
}

void checkName(const QString& name)
{
    if (name.isEmpty())
        raise(5, QStringLiteral("Invalid procedure call or argument"));
}

bool nestedIn(const QString& name, const QString& parent)
{
    return name.size() > parent.size() && name[parent.size()] == QLatin1Char('\\')
        && same(name.left(parent.size()), parent);
}

} // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def)
{
    Section* s = findSection(appOf(loaded().apps, app, false), section);
    if (s)
        for (const auto& [k, v] : s->values)
            if (same(k, key))
                return v;
    return def;
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    checkName(app);
    checkName(section);
    checkName(key);
    Store& st = loaded();
    App* a = appOf(st.apps, app, true);
    Section* s = findSection(a, section);
    if (!s) {
        a->sections.append(Section{section, {}});
        s = &a->sections.last();
    }
    bool found = false;
    for (auto& kv : s->values)
        if (same(kv.first, key)) {
            kv.second = value;
            found = true;
            break;
        }
    if (!found)
        s->values.append({key, value});
    flush(st);
}

void DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    Store& st = loaded();
    App* a = appOf(st.apps, app, false);
    if (!a || section.isEmpty())
        return;
    bool changed = false;
    if (key.isEmpty()) {
        changed = a->sections.removeIf([&](const Section& s) {
            return same(s.name, section) || nestedIn(s.name, section);
        }) > 0;
    } else if (Section* s = findSection(a, section)) {
        changed = s->values.removeIf([&](const QPair<QString, QString>& kv) { return same(kv.first, key); }) > 0;
    }
    if (changed)
        flush(st);
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section)
{
    Section* s = findSection(appOf(loaded().apps, app, false), section);
    return s ? s->values : Pairs();
}

void setStoreFile(const QString& path)
{
    Store& s = store();
    s.path = path;
    s.loaded = false;
    s.foreign = false;
    s.apps.clear();
}

QString storeFile()
{
    const QString& p = store().path;
    return p.isEmpty() ? defaultStoreFile() : p;
}

QString defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/smetria/settings.conf");
}

} // namespace ym::settings
