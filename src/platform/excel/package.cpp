// Reading and writing OOXML spreadsheet packages: libzip for the package, pugixml for reading.
// Sheets are written straight into a byte buffer, which keeps large sheets fast.
#include "platform/excel/model.h"

#include "platform/shell/shell.h"
#include "platform/values/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <functional>
#include <exception>
#include <ctime>
#include <pugixml.hpp>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <unistd.h>
#include <zip.h>

namespace ym::excel::detail {

namespace {

// Ends a failed read or write with an error that names the file without its folder. It does not
// return, so callers make their check and carry on below it as if it had passed. Whatever has no
// owning object, such as an open zip_file_t, must be closed before the call.
[[noreturn]] void fail(const QString& path, const QString& what)
{
    // Both strings go into one arg call, which fills the places in a single pass. With two chained
    // calls a "%2" inside the file name would be taken for the second place.
    raise(1004, QStringLiteral("Файл \"%1\": %2").arg(QFileInfo(path).fileName(), what));
}

// Why the archive could not be written, in Russian: the system's reason when there is one.
QString zipErrorText(zip_t* za)
{
    // The error object belongs to the archive, so this has to run before zip_discard(za).
    // writePackage takes the text first for that reason.
    zip_error_t* e = zip_get_error(za);
    // The second code is an errno value only for errors of the system type. For zlib errors it is
    // a zlib code, which systemErrorText would misname.
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        return ym::shell::systemErrorText(zip_error_code_system(e));
    return QStringLiteral("ошибка архива %1").arg(zip_error_code_zip(e));
}

// ---- reading ------------------------------------------------------------------------------

const char* localName(const char* n)
{
    // Drops a namespace prefix: "x:row" gives "row", and a name without a colon comes back whole.
    // The result points into the argument and lives no longer than it.
    const char* c = std::strchr(n, ':');
    return c ? c + 1 : n;
}

// Compares local names, so a file that writes its main elements with a prefix reads the same as
// one that does not. Text nodes have an empty name and so match no element name.
bool is(const pugi::xml_node& n, const char* name)
{
    return std::strcmp(localName(n.name()), name) == 0;
}

// The first child element with this local name, or a null node. pugixml lets a null node be asked
// for children, attributes and text and answers with nothing, so callers chain child(child(root,
// ...), ...) without checks between.
pugi::xml_node child(const pugi::xml_node& n, const char* name)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && is(c, name))
            return c;
    return {};
}

// Matches by local name too, which is how readPackage finds r:id by asking for "id". If two
// attributes share a local name, the first in the document wins. A null result reads as "" or 0,
// or as the default passed to as_int or as_double.
pugi::xml_attribute attr(const pugi::xml_node& n, const char* name)
{
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a;
    return {};
}

// pugixml holds parsed text as UTF-8, whatever encoding the part was written in.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Undoes the _xHHHH_ escapes of texts.
QString unescapeOoxml(const QString& s)
{
    // A text without "_x" can hold no escape and goes back unchanged, which spares the rebuilding
    // below.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // An escape takes seven characters, from the underscore at i to the one at i + 6. In
        // "a_x0041_b" it starts at i = 1, the digits "0041" give 'A', and the result is "aAb".
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                // An escape stands for one UTF-16 unit, so a character beyond U+FFFF arrives as
                // two escapes that together form its surrogate pair.
                out += QChar(char16_t(code));
                // Lands on the closing underscore, which the loop's own step then passes. The
                // decoded character is not looked at again, so "_x005F_x0041_" becomes the text
                // "_x0041_", undoing what putEscaped writes.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Collects what pugixml prints. The output may arrive in several calls, so write appends.
struct RawWriter : pugi::xml_writer {
    std::string s;
    void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
};

// Ids such as r:id point into the .rels part of the sheet that was read, which is not carried
// over, so fragments kept as text must lose them. They go from the node and its descendants, in
// the parsed document itself, and are recognised by the prefix "r:".
void dropRelationshipAttrs(pugi::xml_node n)
{
    for (pugi::xml_attribute a = n.first_attribute(); a;) {
        // Taken before the removal, which destroys the attribute and with it the link to the next
        // one.
        pugi::xml_attribute next = a.next_attribute();
        const char* nm = a.name();
        if (std::strncmp(nm, "r:", 2) == 0)
            n.remove_attribute(a);
        a = next;
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            dropRelationshipAttrs(c);
}

// Turns a node into compact XML text, the form in which content that the model does not interpret
// travels from reading to writing. A null node gives an empty string. The relationship ids are
// removed from the parsed document, so whoever needs one must read it before this call.
QString raw(pugi::xml_node n)
{
    if (!n)
        return {};
    dropRelationshipAttrs(n);
    RawWriter w;
    // format_raw adds no indentation or line breaks, so the fragment can be put back without new
    // white space between its elements.
    n.print(w, "", pugi::format_raw);
    return QString::fromStdString(w.s);
}

// xmlns declarations and mc:Ignorable of a root element.
QString namespaces(pugi::xml_node root)
{
    QString s;
    // Fragments kept by raw() may use prefixes declared on the root, and would be unreadable in
    // the written part without these declarations. The result starts with a space, ready to follow
    // the attributes the writer puts out itself.
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const QString nm = text(a.name());
        // The writers put out the default namespace themselves, and SheetXml::head writes xmlns:r
        // as well. Repeating an attribute would make the part malformed.
        if (nm == QLatin1String("xmlns") || nm == QLatin1String("xmlns:r"))
            continue;
        // An Ignorable list names prefixes that must be declared on the element, so the list and
        // the declarations travel together.
        if (nm.startsWith(QLatin1String("xmlns:")) || nm.endsWith(QLatin1String(":Ignorable")))
            s += u' ' + nm + QStringLiteral("=\"") + text(a.value()).toHtmlEscaped() + u'"';
    }
    return s;
}

// An archive opened for reading and closed by the destructor. An object exists only if opening
// succeeded, so the methods use m_zip without a check. It adds up the bytes of the parts it has
// read, which is what the limit for the whole package is held against. Copying is off because two
// owners would discard the same zip_t.
class Package {
public:
    explicit Package(const QString& path) : m_path(path)
    {
        const QFileInfo fi(path);
        // Checked first, so that a missing file or a folder gets its own message instead of an
        // archive error number.
        if (!fi.isFile())
            fail(path, QStringLiteral("файл не найден"));
        m_fileSize = zip_uint64_t(fi.size());
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!m_zip) {
            // These codes mean that the file could be opened but is not a usable zip archive.
            // Other causes, such as missing access rights, are reported by number.
            if (err == ZIP_ER_NOZIP || err == ZIP_ER_INCONS)
                fail(path, QStringLiteral("не является книгой OOXML"));
            fail(path, QStringLiteral("не удалось открыть (ошибка архива %1)").arg(err));
        }
    }
    ~Package()
    {
        // zip_discard closes the archive without writing, which is all that reading needs.
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // With no flags passed, the name has to match exactly, upper and lower case included.
    bool has(const QString& name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }

    // A part's bytes, read in chunks: the sizes the archive claims are checked, never trusted, so
    // that a damaged or malicious package fails instead of exhausting memory.
    std::string read(const QString& name) const
    {
        const QByteArray n = name.toUtf8();
        // st.valid tells which fields the archive supplied, so size and comp_size are looked at
        // only when their bit is set.
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0)
            fail(m_path, QStringLiteral("нет части %1").arg(name));
        const bool sized = st.valid & ZIP_STAT_SIZE;
        if (sized && st.size > kPartLimit)
            tooLarge(name);
        // The compressed bytes of a part lie inside the file, so a larger figure cannot be true.
        // It shows the damage before anything is unpacked.
        if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > m_fileSize)
            fail(m_path, QStringLiteral("часть %1 повреждена: она больше самого файла").arg(name));
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            fail(m_path, QStringLiteral("часть %1 не читается").arg(name));
        std::string data;
        // Reserves by the stated size, but at most 16 MiB (1 << 24), so that a false size costs
        // little. A larger part grows as its bytes really arrive.
        if (sized)
            data.reserve(size_t(std::min<zip_uint64_t>(st.size, 1u << 24)));
        char buf[1 << 16];
        for (;;) {
            const zip_int64_t got = zip_fread(f, buf, sizeof buf);
            if (got < 0) {
                // fail and tooLarge do not return and f has no owning object, so it is closed by
                // hand before either is called in this loop.
                zip_fclose(f);
                fail(m_path, QStringLiteral("часть %1 повреждена").arg(name));
            }
            if (got == 0)
                break;
            // Tested before the chunk is added, so data never passes the part limit. With 500 MiB
            // already read from the package, a part of 20 MiB is refused once 12 MiB of it are in
            // and more follows.
            if (data.size() + zip_uint64_t(got) > kPartLimit || m_read + data.size() + zip_uint64_t(got) > kPackageLimit) {
                zip_fclose(f);
                tooLarge(name);
            }
            data.append(buf, size_t(got));
        }
        zip_fclose(f);
        // A total that differs from the stated size means damage, even if zip_fread reported none.
        if (sized && data.size() != st.size)
            fail(m_path, QStringLiteral("часть %1 повреждена").arg(name));
        // Counts a part once it has been read whole. A part read twice counts twice towards the
        // package limit.
        m_read += data.size();
        return data;
    }

    void parse(const QString& name, pugi::xml_document& doc) const
    {
        const std::string data = read(name);
        // load_buffer copies the text, so doc stays usable after data goes out of scope here.
        const pugi::xml_parse_result r = doc.load_buffer(data.data(), data.size());
        if (!r)
            fail(m_path, QStringLiteral("часть %1 повреждена: %2").arg(name, QString::fromUtf8(r.description())));
        // Thanks to this check callers can take document_element() as present.
        if (!doc.document_element())
            fail(m_path, QStringLiteral("часть %1 пуста").arg(name));
    }

    const QString& path() const { return m_path; }

private:
    // What one part, and all parts together, may expand to: far beyond any workbook the program
    // makes, far below what would exhaust memory.
    static constexpr zip_uint64_t kPartLimit = 256u << 20;
    static constexpr zip_uint64_t kPackageLimit = 512u << 20;

    [[noreturn]] void tooLarge(const QString& name) const
    {
        fail(m_path, QStringLiteral("часть %1 при распаковке больше %2 МБ: файл повреждён или не является книгой")
                         .arg(name)
                         .arg(kPartLimit >> 20));
    }

    QString m_path;
    zip_t* m_zip = nullptr;
    zip_uint64_t m_fileSize = 0;
    mutable zip_uint64_t m_read = 0; // bytes of all parts read so far
};

// Turns a relationship target into a part name as the archive holds it, with no leading slash. A
// target that starts with a slash counts from the package root, others from the folder of base:
// "xl/workbook.xml" and "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml". cleanPath folds
// "../" steps.
QString resolve(const QString& base, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    const int slash = base.lastIndexOf(u'/');
    return QDir::cleanPath((slash >= 0 ? base.left(slash + 1) : QString()) + target);
}

// A part's relationships lie in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". An empty name gives "_rels/.rels", the relationships of the
// package itself, because slash is then -1 and both left and mid start from 0.
QString relsOf(const QString& part)
{
    const int slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// id -> (type, part)
std::map<QString, std::pair<QString, QString>> readRels(const Package& pkg, const QString& part)
{
    std::map<QString, std::pair<QString, QString>> rels;
    const QString name = relsOf(part);
    // A part that refers to nothing need not have a .rels part, so its absence gives an empty map
    // and no error.
    if (!pkg.has(name))
        return rels;
    pugi::xml_document doc;
    pkg.parse(name, doc);
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        // External targets are addresses outside the package, which resolve would turn into part
        // names that mean nothing.
        if (!is(r, "Relationship") || QLatin1String(r.attribute("TargetMode").value()) == QLatin1String("External"))
            continue;
        rels[text(r.attribute("Id").value())] = {text(r.attribute("Type").value()),
                                                 resolve(part, text(r.attribute("Target").value()))};
    }
    return rels;
}

// Matches the end of the type, since its beginning differs between the transitional and strict
// forms of the format. The map is searched in order of id and the first match is taken; with none
// the result is empty.
QString partOfType(const std::map<QString, std::pair<QString, QString>>& rels, const char* typeEnd)
{
    for (const auto& [id, tp] : rels)
        if (tp.first.endsWith(QLatin1String(typeEnd)))
            return tp.second;
    return {};
}

// A missing attribute gives def, which is how a bare <b/> comes to mean bold. A value other than
// "0" and "false" counts as true, an empty one included.
bool boolAttr(const pugi::xml_node& n, const char* name, bool def)
{
    const pugi::xml_attribute a = attr(n, name);
    if (!a)
        return def;
    const char* v = a.value();
    return !(std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0);
}

// A missing element, a missing style and the style "none" come out alike, as a side with an empty
// style. The colour is then not kept either.
Side readSide(const pugi::xml_node& n)
{
    Side s;
    if (!n)
        return s;
    s.style = text(attr(n, "style").value());
    if (s.style == QLatin1String("none"))
        s.style.clear();
    if (!s.style.isEmpty())
        s.color = raw(child(n, "color"));
    return s;
}

// Builds the style tables in file order, because cells and formats refer to fonts, fills, borders
// and formats by position. What the model interprets is split into fields; the rest is kept as XML
// text, which stylesXml writes back. Without a styles part the book gets the defaults.
Styles readStyles(const Package& pkg, const QString& part)
{
    if (part.isEmpty() || !pkg.has(part))
        return Styles::defaults();
    pugi::xml_document doc;
    pkg.parse(part, doc);
    const pugi::xml_node root = doc.document_element();
    Styles st;
    st.rootNs = namespaces(root);
    // Number formats are found by their own id, not by position. If an id is repeated, the last
    // code stands.
    for (pugi::xml_node f : child(root, "numFmts").children())
        if (is(f, "numFmt"))
            st.numFmts[attr(f, "numFmtId").as_int()] = text(attr(f, "formatCode").value());
    for (pugi::xml_node f : child(root, "fonts").children()) {
        if (!is(f, "font"))
            continue;
        Font font;
        for (pugi::xml_node c : f.children()) {
            if (c.type() != pugi::node_element)
                continue;
            if (is(c, "b"))
                font.b = boolAttr(c, "val", true);
            else if (is(c, "i"))
                font.i = boolAttr(c, "val", true);
            else if (is(c, "u")) {
                // A u element without val means a single underline. "none" is stored as an empty
                // string, the same as a font with no underline.
                const QString v = attr(c, "val") ? text(attr(c, "val").value()) : QStringLiteral("single");
                font.u = v == QLatin1String("none") ? QString() : v;
            } else if (is(c, "sz"))
                font.sz = attr(c, "val").as_double(11);
            else
                font.rest += raw(c);
        }
        st.fonts.push_back(font);
    }
    for (pugi::xml_node f : child(root, "fills").children())
        if (is(f, "fill"))
            st.fills.push_back(raw(f));
    for (pugi::xml_node b : child(root, "borders").children()) {
        if (!is(b, "border"))
            continue;
        Border br;
        for (pugi::xml_attribute a = b.first_attribute(); a; a = a.next_attribute())
            br.attrs += u' ' + text(a.name()) + QStringLiteral("=\"") + text(a.value()) + u'"';
        for (pugi::xml_node c : b.children()) {
            if (c.type() != pugi::node_element)
                continue;
            // "start" and "end" are the strict form's names for the left and right sides. Sides
            // without a field of their own, such as diagonals, go to br.tail as text.
            if (is(c, "left") || is(c, "start"))
                br.left = readSide(c);
            else if (is(c, "right") || is(c, "end"))
                br.right = readSide(c);
            else if (is(c, "top"))
                br.top = readSide(c);
            else if (is(c, "bottom"))
                br.bottom = readSide(c);
            else
                br.tail += raw(c);
        }
        st.borders.push_back(br);
    }
    // Entry 0 has to exist in these three tables before the formats below are read, because
    // clampId sends a bad index there.
    if (st.fonts.empty())
        st.fonts = Styles::defaults().fonts;
    if (st.fills.empty())
        st.fills = Styles::defaults().fills;
    if (st.borders.empty())
        st.borders.push_back(Border{});
    // An index outside its table becomes 0: with 5 fonts, 4 stays as it is, while 5 and -1 both
    // give 0.
    auto clampId = [](int id, size_t size) { return id >= 0 && size_t(id) < size ? id : 0; };
    for (pugi::xml_node x : child(root, "cellXfs").children()) {
        if (!is(x, "xf"))
            continue;
        Xf xf;
        // This id is not clamped, since it is no position: built-in number formats have ids that
        // the file does not list in numFmts.
        xf.numFmt = attr(x, "numFmtId").as_int();
        xf.font = clampId(attr(x, "fontId").as_int(), st.fonts.size());
        xf.fill = clampId(attr(x, "fillId").as_int(), st.fills.size());
        xf.border = clampId(attr(x, "borderId").as_int(), st.borders.size());
        xf.xfId = attr(x, "xfId").as_int();
        xf.quotePrefix = boolAttr(x, "quotePrefix", false);
        // Three alignment properties get fields of their own. The others are gathered as attribute
        // text, each with a leading space.
        if (pugi::xml_node a = child(x, "alignment")) {
            for (pugi::xml_attribute at = a.first_attribute(); at; at = at.next_attribute()) {
                const QString nm = text(at.name());
                if (nm == QLatin1String("horizontal"))
                    xf.horizontal = text(at.value());
                else if (nm == QLatin1String("vertical"))
                    xf.vertical = text(at.value());
                else if (nm == QLatin1String("wrapText"))
                    xf.wrap = boolAttr(a, "wrapText", false);
                else
                    xf.alignRest += u' ' + nm + QStringLiteral("=\"") + text(at.value()) + u'"';
            }
        }
        xf.protection = raw(child(x, "protection"));
        st.xfs.push_back(xf);
    }
    // A cell without a style attribute uses format 0, so that one has to exist even in a file that
    // lists none.
    if (st.xfs.empty())
        st.xfs.push_back(Xf{});
    st.cellStyleXfs = raw(child(root, "cellStyleXfs"));
    if (st.cellStyleXfs.isEmpty())
        st.cellStyleXfs = Styles::defaults().cellStyleXfs;
    st.cellStyles = raw(child(root, "cellStyles"));
    st.dxfs = raw(child(root, "dxfs"));
    st.tableStyles = raw(child(root, "tableStyles"));
    st.colors = raw(child(root, "colors"));
    st.extLst = raw(child(root, "extLst"));
    st.reindex();
    return st;
}

// Cells refer to these strings by position, so an si without text still takes its place, as an
// empty string. Formatted runs are joined into one plain text and lose their fonts.
std::vector<QString> readSharedStrings(const Package& pkg, const QString& part)
{
    std::vector<QString> sst;
    if (part.isEmpty() || !pkg.has(part))
        return sst;
    pugi::xml_document doc;
    pkg.parse(part, doc);
    for (pugi::xml_node si : doc.document_element().children()) {
        if (!is(si, "si"))
            continue;
        QString s;
        if (pugi::xml_node t = child(si, "t"))
            s = text(t.child_value());
        // Takes text from r elements alone, which leaves out phonetic readings: those sit in rPh
        // elements.
        for (pugi::xml_node r : si.children())
            if (is(r, "r"))
                s += text(child(r, "t").child_value());
        sst.push_back(unescapeOoxml(s));
    }
    return sst;
}

// Reads a plain address, capital letters followed by digits: "AB12" gives column 1 * 26 + 2 = 28
// and row 12. "$A$1", "a1", "A" and "1" are refused. On failure row and col keep the values they
// had.
bool parseCellRef(const char* s, int& row, int& col)
{
    int c = 0;
    const char* p = s;
    while (*p >= 'A' && *p <= 'Z') {
        c = c * 26 + (*p - 'A' + 1);
        ++p;
    }
    int r = 0;
    const char* q = p;
    while (*q >= '0' && *q <= '9') {
        r = r * 10 + (*q - '0');
        // Tested after each digit, so that a long run of digits is refused before r can overflow.
        if (r > kMaxRow)
            return false;
        ++q;
    }
    if (*q || p == s || q == p || c > kMaxCol || r < 1)
        return false;
    row = r;
    col = c;
    return true;
}

// Elements of a worksheet after sheetData, in the order the format prescribes.
constexpr const char* kTailOrder[] = {
    "sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
    "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
    "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
    "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing",
    "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems",
    "tableParts", "extLst"};
// Parts that point at other package parts: not carried over.
constexpr const char* kDropped[] = {"dimension", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF",
                                    "picture", "oleObjects", "controls", "tableParts", "hyperlinks"};

// The place of an element in kTailOrder, counted from 0: "mergeCells" is 8. An unknown name gets
// 33, the length of the list, and so ranks behind the known ones.
int tailRank(const QString& name)
{
    int i = 0;
    for (const char* n : kTailOrder) {
        if (name == QLatin1String(n))
            return i;
        ++i;
    }
    return i;
}

// Fills the sheet in one pass over the root's children. Elements the model works with go to
// fields, and others that follow sheetData go to sheet.tail as text. sst and styleCount must come
// from the same workbook and be ready beforehand, because cells refer to both by index.
void readSheet(const Package& pkg, const QString& part, Sheet& sheet, const std::vector<QString>& sst,
               size_t styleCount)
{
    pugi::xml_document doc;
    pkg.parse(part, doc);
    const pugi::xml_node root = doc.document_element();
    if (!is(root, "worksheet"))
        fail(pkg.path(), QStringLiteral("часть %1 не является листом").arg(part));
    sheet.rootNs = namespaces(root);
    // The sheet holds its book by a weak link, locked here because setFormula needs the book's
    // formulas. readPackage keeps the book alive meanwhile.
    const auto book = sheet.book.lock();
    // An index outside the format table becomes 0, the rule that clampId follows in readStyles.
    auto styleOf = [&](const pugi::xml_node& n) {
        const int s = attr(n, "s").as_int();
        return s >= 0 && size_t(s) < styleCount ? s : 0;
    };
    struct Shared {
        QString formula;
        int row, col;
    };
    // Model formulas by their shared index, with the cell each was written in. The map lasts for
    // one sheet, as the indexes of another sheet have nothing to do with these.
    std::map<int, Shared> shared;
    bool afterData = false;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        const QString name = text(localName(n.name()));
        // Tested ahead of the names below, so a dropped element reaches neither a field nor
        // sheet.tail. dimension is among them because SheetXml::head works it out afresh.
        if (std::any_of(std::begin(kDropped), std::end(kDropped), [&](const char* d) { return name == QLatin1String(d); }))
            continue;
        if (name == QLatin1String("sheetPr"))
            sheet.sheetPr = raw(n);
        else if (name == QLatin1String("sheetViews"))
            sheet.sheetViews = raw(n);
        else if (name == QLatin1String("sheetFormatPr")) {
            sheet.defaultRowHeight = attr(n, "defaultRowHeight").as_double(15);
            // Read only if present, so a sheet without the attribute keeps the width it was
            // created with.
            if (attr(n, "defaultColWidth"))
                sheet.defaultColWidth = attr(n, "defaultColWidth").as_double();
            sheet.sheetFormatPr = raw(n);
        } else if (name == QLatin1String("cols")) {
            for (pugi::xml_node c : n.children()) {
                if (!is(c, "col"))
                    continue;
                // The range is cut to columns that exist. If nothing is left, for instance with
                // min above max, the loop below does not run.
                const int lo = std::max(1, attr(c, "min").as_int());
                const int hi = std::min(kMaxCol, attr(c, "max").as_int());
                ColAttr ca;
                ca.width = attr(c, "width").as_double();
                ca.customWidth = boolAttr(c, "customWidth", false);
                ca.hidden = boolAttr(c, "hidden", false);
                // Without the attribute the style stays at ColAttr's default, which is kept apart
                // from an explicit format 0.
                if (attr(c, "style")) {
                    const int s = attr(c, "style").as_int();
                    ca.style = s >= 0 && size_t(s) < styleCount ? s : 0;
                }
                // A range with nothing but default attributes is passed over. Storing it would
                // make an entry for every column it covers and say nothing.
                if (!(ca == ColAttr{}))
                    for (int k = lo; k <= hi; ++k)
                        sheet.colRef(k) = ca;
            }
        } else if (name == QLatin1String("sheetData")) {
            // From here on unknown elements are kept. One that stands before sheetData would be
            // out of place in sheet.tail, which is written behind the rows.
            afterData = true;
            int rowNo = 0;
            for (pugi::xml_node r : n.children()) {
                if (!is(r, "row"))
                    continue;
                // A row may leave out its number and then follows the one before it: a row
                // numbered 5 and two without numbers are rows 5, 6 and 7.
                rowNo = attr(r, "r") ? attr(r, "r").as_int() : rowNo + 1;
                if (rowNo < 1 || rowNo > kMaxRow)
                    fail(pkg.path(), QStringLiteral("лист \"%1\": неверный номер строки").arg(sheet.name));
                // Makes the row if it is new. A second row element with the same number adds its
                // cells to the first.
                Row& row = sheet.rows[rowNo];
                if (attr(r, "ht")) {
                    row.height = attr(r, "ht").as_double();
                    row.customHeight = boolAttr(r, "customHeight", false);
                }
                row.hidden = boolAttr(r, "hidden", false);
                // The row's s attribute counts only together with customFormat. Otherwise
                // row.style keeps its default.
                if (boolAttr(r, "customFormat", false))
                    row.style = styleOf(r);
                int colNo = 0;
                for (pugi::xml_node c : r.children()) {
                    if (!is(c, "c"))
                        continue;
                    // The place a cell has if it gives no address: the column after the previous
                    // cell. After C4, which leaves colNo at 3, that is D4.
                    int rr = rowNo, cc = colNo + 1;
                    // When there is an address, parseCellRef overwrites both guesses. Without one
                    // they stand.
                    if (pugi::xml_attribute ref = attr(c, "r"); ref && !parseCellRef(ref.value(), rr, cc))
                        fail(pkg.path(), QStringLiteral("лист \"%1\": неверный адрес ячейки %2")
                                             .arg(sheet.name, text(ref.value())));
                    // Cells are stored under their row element, so an address that names another
                    // row would otherwise be moved without notice.
                    if (rr != rowNo)
                        fail(pkg.path(), QStringLiteral("лист \"%1\": ячейка %2 не в своей строке")
                                             .arg(sheet.name, text(attr(c, "r").value())));
                    colNo = cc;
                    Cell cell;
                    cell.style = styleOf(c);
                    const QString t = text(attr(c, "t").value());
                    const pugi::xml_node v = child(c, "v");
                    const pugi::xml_node f = child(c, "f");
                    // Comes before the tests of t, which for a formula cell describes its stored
                    // result. That result is not read; BookValues works it out again when the book
                    // is written.
                    if (f) {
                        QString ftext = text(f.child_value());
                        if (QLatin1String(attr(f, "t").value()) == QLatin1String("shared")) {
                            const int si = attr(f, "si").as_int();
                            // The model cell carries the text, and the others just the index, so
                            // the model has to come first. A model "A2*2" in C2 that C5 shares is
                            // translated by 3 rows and 0 columns. From then on C5 has a formula of
                            // its own, with no tie to the model.
                            if (!ftext.isEmpty())
                                shared[si] = {ftext, rr, cc};
                            else if (auto it = shared.find(si); it != shared.end())
                                ftext = translateFormula(it->second.formula, rr - it->second.row, cc - it->second.col);
                            else
                                fail(pkg.path(), QStringLiteral("лист \"%1\", ячейка %2: общая формула без образца")
                                                     .arg(sheet.name, cellAddress(rr, cc)));
                        }
                        // An error raised for the formula is raised again with the sheet and the
                        // cell added, since the formula alone would not tell where to look.
                        try {
                            cell.setFormula(book->formulas, sheet.name, ftext);
                        } catch (const VbError& e) {
                            fail(pkg.path(), QStringLiteral("лист \"%1\", ячейка %2: %3")
                                                 .arg(sheet.name, cellAddress(rr, cc), e.description()));
                        }
                    } else if (t == QLatin1String("s")) {
                        const int idx = QString::fromUtf8(v.child_value()).toInt();
                        // sst[idx] below checks no bounds, so an index past the table has to end
                        // here.
                        if (idx < 0 || size_t(idx) >= sst.size())
                            fail(pkg.path(), QStringLiteral("лист \"%1\", ячейка %2: нет строки %3")
                                                 .arg(sheet.name, cellAddress(rr, cc))
                                                 .arg(idx));
                        cell.setText(Cell::Text, sst[idx]);
                    } else if (t == QLatin1String("inlineStr")) {
                        // An inline string has the shape of a shared one, a plain t or runs in r
                        // elements, and is joined the same way as in readSharedStrings.
                        const pugi::xml_node is_ = child(c, "is");
                        QString s = text(child(is_, "t").child_value());
                        for (pugi::xml_node rr_ : is_.children())
                            if (is(rr_, "r"))
                                s += text(child(rr_, "t").child_value());
                        cell.setText(Cell::Text, unescapeOoxml(s));
                    } else if (t == QLatin1String("str")) {
                        cell.setText(Cell::Text, unescapeOoxml(text(v.child_value())));
                    } else if (t == QLatin1String("b")) {
                        cell.setNumber(Cell::Bool, QString::fromUtf8(v.child_value()).toInt() != 0);
                    } else if (t == QLatin1String("d")) {
                        const QDateTime d = QDateTime::fromString(text(v.child_value()), Qt::ISODateWithMs);
                        if (!d.isValid())
                            fail(pkg.path(), QStringLiteral("лист \"%1\", ячейка %2: не дата")
                                                 .arg(sheet.name, cellAddress(rr, cc)));
                        // The serial is the number of days since zeroDate() with the time as a
                        // fraction, so a moment 36 hours after it is 1.5. Date and time are put
                        // together anew so that a zone given in the text does not shift them.
                        cell.setNumber(Cell::Date, double(zeroDate().msecsTo(QDateTime(d.date(), d.time()))) / 86400000.0);
                    } else if (t == QLatin1String("e")) {
                        cell.setText(Cell::Error, text(v.child_value()));
                    } else if (v) {
                        // No t, or one not handled above, means a number. A cell without a v
                        // element skips this too and holds just its style.
                        bool ok = false;
                        const double num = QString::fromUtf8(v.child_value()).toDouble(&ok);
                        if (!ok)
                            fail(pkg.path(), QStringLiteral("лист \"%1\", ячейка %2: не число")
                                                 .arg(sheet.name, cellAddress(rr, cc)));
                        cell.setNumber(Cell::Number, num);
                    }
                    // If an address is repeated within the row, the last cell stands.
                    row.cells[cc] = std::move(cell);
                }
            }
        } else if (name == QLatin1String("mergeCells")) {
            for (pugi::xml_node m : n.children()) {
                if (!is(m, "mergeCell"))
                    continue;
                const auto rect = parseAddress(text(attr(m, "ref").value()));
                if (!rect)
                    fail(pkg.path(), QStringLiteral("лист \"%1\": неверная область объединения").arg(sheet.name));
                sheet.merges.push_back(*rect);
            }
            // Merges are held in order of their bottom row. The sort is stable, so those with the
            // same bottom row stay in file order.
            std::stable_sort(sheet.merges.begin(), sheet.merges.end(),
                             [](const Rect& a, const Rect& b) { return a.r2 < b.r2; });
        } else if (afterData) {
            // Kept in document order with the local name, by which SheetXml::tail finds the place
            // for the merges.
            sheet.tail.emplace_back(name, raw(n));
        }
    }
}

// ---- writing ------------------------------------------------------------------------------

void put(std::string& out, const char* s)
{
    out.append(s);
}

void put(std::string& out, int v)
{
    // An int takes at most 11 characters with its sign, so the buffer cannot run out and the error
    // code needs no check.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void putNumber(std::string& out, double v)
{
    // to_chars gives the shortest text that reads back as the same double, with a decimal point
    // whatever the locale: 0.1 is written "0.1". At most 24 characters are needed.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// How a text is written: element content (formulas, names), an attribute value, or a cell text
// (the format's string type, whose "_xHHHH_" sequences stand for characters).
enum class Escape { Content, Attribute, Text };

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Works on the UTF-8 bytes. The characters it replaces are ASCII, while the bytes of longer
// characters are 0x80 and above, so those pass through the default case unchanged.
void putEscaped(std::string& out, const QString& s, Escape mode = Escape::Content)
{
    const QByteArray u = s.toUtf8();
    const int n = int(u.size());
    for (int i = 0; i < n; ++i) {
        const char ch = u[i];
        // Unsigned, because as signed values the bytes from 0x80 up would be negative and be
        // caught by the test for control characters below.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += mode == Escape::Attribute ? "&quot;" : "\""; break;
        case '_':
            // A text that reads as an escape keeps its underscore: "_x0041_" is "_x005F_x0041_".
            if (mode == Escape::Text && i + 6 < n && (u[i + 1] == 'x' || u[i + 1] == 'X') && isHex(u[i + 2]) &&
                isHex(u[i + 3]) && isHex(u[i + 4]) && isHex(u[i + 5]) && u[i + 6] == '_')
                out += "_x005F_";
            else
                out += ch;
            break;
        case '\t':
        case '\n':
            // A raw tab or line feed in an attribute value is read back as a space, so both become
            // character references there. In element content they can stay.
            if (mode == Escape::Attribute)
                out += c == '\t' ? "&#9;" : "&#10;";
            else
                out += ch;
            break;
        case '\r':
            // A reader makes a raw carriage return a line feed.
            out += mode == Escape::Text ? "_x000D_" : "&#13;";
            break;
        default:
            // XML 1.0 does not admit these characters even as references, so they take the form of
            // the string type's escape. Character 1 becomes "_x0001_": seven characters and the
            // terminating zero, which is just what buf holds.
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "_x%04X_", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
}

void putQ(std::string& out, const QString& s)
{
    // For text that is XML already, such as the fragments from raw(). Nothing is escaped, so plain
    // text has to go through putEscaped.
    out += s.toStdString();
}

// The reverse of parseCellRef. Letters come out last one first and are then turned round: column
// 28 gives 27 % 26 = 1, 'B', then 27 / 26 = 1, 'A', so "AB". The c - 1 is needed because the
// letters count from 1 and have no zero. Four letters fit, which covers columns up to 475254.
void putRef(std::string& out, int row, int col)
{
    char buf[8];
    int n = 0;
    char tmp[4];
    for (int c = col; c > 0; c = (c - 1) / 26)
        tmp[n++] = char('A' + (c - 1) % 26);
    for (int k = 0; k < n; ++k)
        buf[k] = tmp[n - 1 - k];
    out.append(buf, n);
    put(out, row);
}

// Numbers distinct texts from 0 in order of first use, which is also their position in the part
// that sharedStringsXml writes. Asking for "a", "b", "a" gives 0, 1, 0.
struct StringTable {
    QHash<QString, int> index;
    std::vector<QString> items; // shared copies: the hash moves its keys when it grows
    // Counts repeats as well: after "a", "b", "a" it is 3 while items holds 2. The format wants
    // both figures.
    int count = 0;
    int id(const QString& s)
    {
        ++count;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return it.value();
        const int n = int(items.size());
        index.insert(s, n);
        items.push_back(s);
        return n;
    }
};

constexpr zip_uint32_t kDeflateLevel = 6;
const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The values of a workbook's formulas, each worked out once, for the cells as they are written.
class BookValues : public FormulaCells {
public:
    // Keeps pointers to the book's sheets, and later to its cells, so the book must outlive this
    // object and its rows and cells must stay where they are. Names are case-folded because a
    // formula may spell a sheet's name in another case.
    explicit BookValues(const Book& book)
    {
        size_t formulas = 0;
        for (const auto& s : book.sheets) {
            m_sheets.insert(s->name.toCaseFolded(), s.get());
            for (const auto& [r, row] : s->rows)
                for (const auto& [c, cell] : row.cells)
                    formulas += cell.type() == Cell::Formula;
        }
        m_done.reserve(formulas); // each is worked out once: no rehashing on the way
    }

    // The result of a formula cell, from m_done or worked out now. evaluateFormula gets this
    // object to ask for the cells it needs, and value and values lead back here through valueOf
    // when such a cell is a formula itself. No value means the result is unknown, and
    // SheetXml::row then writes the formula alone.
    std::optional<FormulaValue> of(const Sheet& sheet, const Cell& cell)
    {
        if (auto it = m_done.find(&cell); it != m_done.end())
            return it->second;
        // Every level is a nested call, so this bounds the use of the stack. Returning before
        // try_emplace leaves no entry for the cell, so it is tried again when it is reached by a
        // shorter way.
        if (m_home.size() >= kDepth) // a long chain of formulas: left to the spreadsheet program
            return std::nullopt;
        // Empty meanwhile: a formula that refers to itself gives up. The slot outlives the
        // rehashing that the formulas it refers to may cause.
        std::optional<FormulaValue>* slot = &m_done.try_emplace(&cell).first->second;
        // The sheet on top is the one that references without a sheet name mean, see sheetOf.
        // Taking it off afterwards brings back the sheet of the formula that asked.
        m_home.push_back(&sheet);
        std::optional<FormulaValue> v = evaluateFormula(cell.formulaText(), *this);
        m_home.pop_back();
        *slot = v;
        return v;
    }

    // A cell that is not stored gives a FormulaValue as first made, which is a known answer. No
    // value at all means an unknown sheet or a cell whose own value cannot be told.
    std::optional<FormulaValue> value(const QString& sheet, int row, int col) override
    {
        const Sheet* s = sheetOf(sheet);
        if (!s)
            return std::nullopt;
        const Cell* c = s->find(row, col);
        return c ? valueOf(*s, *c) : FormulaValue{};
    }

    // Adds the values of an area row by row, leaving out empty ones. It walks the stored rows and
    // cells, not the addresses, so an area of whole columns costs no more than the cells it holds.
    // When it returns false, out may already have some values in it.
    bool values(const QString& sheet, const Rect& r, std::vector<FormulaValue>& out) override
    {
        const Sheet* s = sheetOf(sheet);
        if (!s)
            return false;
        for (auto rit = s->rows.lower_bound(r.r1); rit != s->rows.end() && rit->first <= r.r2; ++rit)
            for (auto cit = rit->second.cells.lower_bound(r.c1); cit != rit->second.cells.end() && cit->first <= r.c2;
                 ++cit) {
                const std::optional<FormulaValue> v = valueOf(*s, cit->second);
                if (!v)
                    return false;
                if (v->kind != FormulaValue::Empty)
                    out.push_back(*v);
            }
        return true;
    }

private:
    static constexpr size_t kDepth = 64;

    // An empty name may be asked for only while a formula is being worked out, since m_home must
    // not be empty then. An unknown name gives a null pointer, the default that QHash::value
    // returns.
    const Sheet* sheetOf(const QString& name) const
    {
        return name.isEmpty() ? m_home.back() : m_sheets.value(name.toCaseFolded());
    }

    // A stored error counts as no value, like a formula that could not be worked out. Dates are
    // passed as their serial numbers.
    std::optional<FormulaValue> valueOf(const Sheet& s, const Cell& c)
    {
        FormulaValue v;
        switch (c.type()) {
        case Cell::Empty: break;
        case Cell::Number:
        case Cell::Date: v.kind = FormulaValue::Number, v.num = c.num(); break;
        case Cell::Text: v.kind = FormulaValue::Text, v.text = c.text(); break;
        case Cell::Bool: v.kind = FormulaValue::Bool, v.num = c.num(); break;
        case Cell::Error: return std::nullopt;
        case Cell::Formula: return of(s, c);
        }
        return v;
    }

    QHash<QString, const Sheet*> m_sheets;
    // Keyed by the cell's address in memory. An entry without a value belongs to a formula that is
    // still being worked out or that gave no result.
    std::unordered_map<const Cell*, std::optional<FormulaValue>> m_done;
    std::vector<const Sheet*> m_home; // the sheets of the formulas being worked out
};

// Makes the selected tab agree with the book's active sheet: marks that came with the file are
// taken out, and one is set if this sheet is active. Two selected tabs would open as a group, in
// which an edit goes to both sheets.
QString sheetViewsFor(const QString& views, bool active)
{
    QString v = views;
    v.replace(QLatin1String(" tabSelected=\"1\""), QString());
    v.replace(QLatin1String(" tabSelected=\"true\""), QString());
    if (v.isEmpty())
        v = QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>");
    if (active) {
        // Starts 11 characters on, behind "<sheetViews", which itself begins with "<sheetView". In
        // "<sheetViews><sheetView workbookViewId" the match is at 12 and the mark goes in at 22,
        // right after the element's name.
        const int at = v.indexOf(QLatin1String("<sheetView"), v.indexOf(QLatin1String("<sheetViews")) + 11);
        if (at >= 0)
            v.insert(at + 10, QLatin1String(" tabSelected=\"1\""));
    }
    return v;
}

// A sheet's part made piece by piece as the archive reads it, so that the whole text of a long
// sheet is never held at once: its opening, then its rows a batch at a time, then its end.
class SheetXml {
public:
    // The sheet, the string table and the values are held by reference and must last until the
    // archive is written. The object has to stay copyable, because it is stored in a
    // std::function.
    SheetXml(const Sheet& s, bool active, StringTable& sst, BookValues& values)
        : s(s), m_active(active), sst(sst), values(values), m_row(s.rows.begin())
    {
    }

    // The next piece into out (replacing what it held); false once the part is done.
    bool next(std::string& out)
    {
        out.clear();
        switch (m_stage) {
        case Stage::Head:
            head(out);
            m_stage = Stage::Rows;
            return true;
        case Stage::Rows:
            // Rows are written whole, so a piece may pass kPiece by part of a row. A sheet without
            // rows gives an empty piece here and still returns true; readLazyPart then asks again
            // and does not take it for the end.
            for (; m_row != s.rows.end() && out.size() < kPiece; ++m_row)
                row(m_row->first, m_row->second, out);
            if (m_row == s.rows.end())
                m_stage = Stage::Tail;
            return true;
        case Stage::Tail:
            tail(out);
            m_stage = Stage::Done;
            return true;
        case Stage::Done: break;
        }
        return false;
    }

private:
    static constexpr size_t kPiece = 256 * 1024;
    enum class Stage { Head, Rows, Tail, Done };

    // Writes what comes before the first row, in the order the format prescribes: sheetPr,
    // dimension, sheetViews, sheetFormatPr, cols, and the opening of sheetData, which tail closes.
    void head(std::string& out) const
    {
        put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"");
        put(out, kMainNs);
        put(out, "\" xmlns:r=\"");
        put(out, kRelNs);
        put(out, "\"");
        putQ(out, s.rootNs);
        put(out, ">");
        putQ(out, s.sheetPr);
        // dimension
        int minC = kMaxCol, maxC = 0;
        // Cells are sorted by column, so the first and last of a row are enough. maxC stays 0 if
        // no row has cells, and then no dimension is written.
        for (const auto& [r, row] : s.rows)
            if (!row.cells.empty()) {
                minC = std::min(minC, row.cells.begin()->first);
                maxC = std::max(maxC, row.cells.rbegin()->first);
            }
        if (maxC > 0) {
            int minR = 0, maxR = 0;
            // Rows come in ascending order, so the first one with cells sets minR and the last one
            // leaves its number in maxR.
            for (const auto& [r, row] : s.rows)
                if (!row.cells.empty()) {
                    if (!minR)
                        minR = r;
                    maxR = r;
                }
            put(out, "<dimension ref=\"");
            putRef(out, minR, minC);
            put(out, ":");
            putRef(out, maxR, maxC);
            put(out, "\"/>");
        }
        putQ(out, sheetViewsFor(s.sheetViews, m_active));
        if (!s.sheetFormatPr.isEmpty())
            putQ(out, s.sheetFormatPr);
        else
            put(out, "<sheetFormatPr defaultRowHeight=\"15\"/>");
        // columns, runs of equal attributes
        if (!s.cols.empty()) {
            std::string cols;
            // c counts from 1 and the vector from 0, so s.cols[e] is the column after e. If
            // columns 1 to 3 are alike and 4 differs, the run from c = 1 stops at e = 3, one col
            // element covers 1 to 3, and the next run starts at 4.
            for (int c = 1; c <= int(s.cols.size());) {
                const ColAttr a = s.cols[c - 1];
                int e = c;
                while (e < int(s.cols.size()) && s.cols[e] == a)
                    ++e;
                if (!(a == ColAttr{})) {
                    cols += "<col min=\"";
                    put(cols, c);
                    cols += "\" max=\"";
                    put(cols, e);
                    cols += "\" width=\"";
                    // The width is written even if the column has none of its own, using the
                    // sheet's default. customWidth is set when the column's own width is known or
                    // was marked as custom.
                    putNumber(cols, a.width > 0 ? a.width : s.defaultColWidth);
                    cols += "\"";
                    if (a.style >= 0) {
                        cols += " style=\"";
                        put(cols, a.style);
                        cols += "\"";
                    }
                    if (a.hidden)
                        cols += " hidden=\"1\"";
                    if (a.customWidth || a.width > 0)
                        cols += " customWidth=\"1\"";
                    cols += "/>";
                }
                c = e + 1;
            }
            // Gathered separately because the format allows no empty cols element, and it may turn
            // out that no column has anything to say.
            if (!cols.empty())
                out += "<cols>" + cols + "</cols>";
        }
        put(out, "<sheetData>");
    }

    void row(int r, const Row& row, std::string& out)
    {
        // A row with nothing to write is left out. Format 0 counts as a style for a row, where a
        // negative number means none. For a cell it is the default and is not written.
        if (row.cells.empty() && row.height <= 0 && !row.hidden && row.style < 0)
            return;
        put(out, "<row r=\"");
        put(out, r);
        put(out, "\"");
        if (row.style >= 0) {
            put(out, " s=\"");
            put(out, row.style);
            put(out, "\" customFormat=\"1\"");
        }
        if (row.height > 0) {
            put(out, " ht=\"");
            putNumber(out, row.height);
            put(out, "\"");
            if (row.customHeight)
                put(out, " customHeight=\"1\"");
        }
        if (row.hidden)
            put(out, " hidden=\"1\"");
        put(out, ">");
        for (const auto& [c, cell] : row.cells) {
            // An empty cell with a style is kept, because it may carry a border or a fill.
            if (cell.type() == Cell::Empty && cell.style == 0)
                continue;
            put(out, "<c r=\"");
            putRef(out, r, c);
            put(out, "\"");
            if (cell.style) {
                put(out, " s=\"");
                put(out, cell.style);
                put(out, "\"");
            }
            // The start tag is still open at this point. Each case adds its t attribute, if it
            // needs one, and closes the tag itself.
            switch (cell.type()) {
            case Cell::Empty: put(out, "/>"); break;
            case Cell::Number:
            case Cell::Date:
                // A date goes out as its serial number. The number format of the cell's style is
                // what shows it as a date.
                put(out, "><v>");
                putNumber(out, cell.num());
                put(out, "</v></c>");
                break;
            case Cell::Text:
                put(out, " t=\"s\"><v>");
                // Numbers are handed out while the rows are being written, which is why the shared
                // strings can be made only after the last sheet.
                put(out, sst.id(cell.text()));
                put(out, "</v></c>");
                break;
            case Cell::Bool:
                put(out, cell.num() != 0 ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
                break;
            case Cell::Error:
                put(out, " t=\"e\"><v>");
                putEscaped(out, cell.text());
                put(out, "</v></c>");
                break;
            case Cell::Formula: {
                // The value goes with the formula for readers that do not calculate.
                const std::optional<FormulaValue> v = values.of(s, cell);
                // t describes the value and belongs in the start tag, so the value is worked out
                // before the tag is closed. A number needs no t. Without a value, the cell holds
                // just its formula.
                if (v && v->kind == FormulaValue::Text)
                    put(out, " t=\"str\"");
                else if (v && v->kind == FormulaValue::Bool)
                    put(out, " t=\"b\"");
                put(out, "><f>");
                putEscaped(out, cell.formulaText());
                put(out, "</f>");
                if (v) {
                    put(out, "<v>");
                    if (v->kind == FormulaValue::Text)
                        putEscaped(out, v->text, Escape::Text);
                    else if (v->kind == FormulaValue::Bool)
                        put(out, v->num != 0 ? "1" : "0");
                    else
                        putNumber(out, v->num);
                    put(out, "</v>");
                }
                put(out, "</c>");
                break;
            }
            }
        }
        put(out, "</row>");
    }

    // Closes the rows, then writes the kept elements in the order they were read, with the merges
    // put in at their prescribed place. A spreadsheet program may refuse a sheet whose elements
    // are out of order.
    void tail(std::string& out) const
    {
        put(out, "</sheetData>");
        const int mergeRank = tailRank(QStringLiteral("mergeCells"));
        bool mergesDone = false;
        // Sets the flag even when there is nothing to write, so it runs once at most. Without
        // merges the element is left out, as the format allows no empty one.
        auto writeMerges = [&] {
            mergesDone = true;
            if (s.merges.empty())
                return;
            put(out, "<mergeCells count=\"");
            put(out, int(s.merges.size()));
            put(out, "\">");
            for (const Rect& m : s.merges) {
                put(out, "<mergeCell ref=\"");
                putRef(out, m.r1, m.c1);
                put(out, ":");
                putRef(out, m.r2, m.c2);
                put(out, "\"/>");
            }
            put(out, "</mergeCells>");
        };
        for (const auto& [name, xml] : s.tail) {
            // With sheetProtection, rank 1, and conditionalFormatting, rank 10, in the tail, the
            // merges have rank 8 and are written between the two.
            if (!mergesDone && tailRank(name) > mergeRank)
                writeMerges();
            putQ(out, xml);
        }
        // Reached with the merges still to write when the tail is empty or ends before their
        // place.
        if (!mergesDone)
            writeMerges();
        put(out, "</worksheet>");
    }

    const Sheet& s;
    const bool m_active;
    StringTable& sst;
    BookValues& values;
    Stage m_stage = Stage::Head;
    // The next row to write, kept between calls of next. It points into the sheet's map, so that
    // row must not be erased while the sheet is being written.
    std::map<int, Row>::const_iterator m_row;
};

// Tables are written in their stored order, which must be kept: the s attributes of cells and the
// font, fill and border numbers of formats are positions in them. The sequence of the elements is
// the one the format prescribes.
std::string stylesXml(const Styles& st)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"";
    out += kMainNs;
    out += "\"";
    putQ(out, st.rootNs);
    out += ">";
    if (!st.numFmts.empty()) {
        out += "<numFmts count=\"" + std::to_string(st.numFmts.size()) + "\">";
        for (const auto& [id, code] : st.numFmts) {
            out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"";
            // A format code may hold quotation marks around fixed text, as in 0" kg", and an
            // unescaped one would end the attribute.
            putEscaped(out, code, Escape::Attribute);
            out += "\"/>";
        }
        out += "</numFmts>";
    }
    out += "<fonts count=\"" + std::to_string(st.fonts.size()) + "\">";
    for (const Font& f : st.fonts)
        putQ(out, f.xml());
    out += "</fonts><fills count=\"" + std::to_string(st.fills.size()) + "\">";
    for (const QString& f : st.fills)
        putQ(out, f);
    out += "</fills><borders count=\"" + std::to_string(st.borders.size()) + "\">";
    for (const Border& b : st.borders)
        putQ(out, b.xml());
    out += "</borders>";
    putQ(out, st.cellStyleXfs);
    out += "<cellXfs count=\"" + std::to_string(st.xfs.size()) + "\">";
    for (const Xf& x : st.xfs)
        putQ(out, x.xml());
    out += "</cellXfs>";
    putQ(out, st.cellStyles);
    putQ(out, st.dxfs);
    putQ(out, st.tableStyles);
    putQ(out, st.colors);
    putQ(out, st.extLst);
    out += "</styleSheet>";
    return out;
}

std::string sharedStringsXml(const StringTable& sst)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"";
    out += kMainNs;
    out += "\" count=\"" + std::to_string(sst.count) + "\" uniqueCount=\"" + std::to_string(sst.items.size()) + "\">";
    for (const QString& s : sst.items) {
        // Readers may drop white space at the ends of a text unless xml:space asks to keep it, so
        // " a" needs the attribute and "a b" does not.
        const bool keep = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
        out += keep ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        putEscaped(out, s, Escape::Text);
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

// The first sheet gets rId1, the second rId2 and so on. These ids have to match the relationships
// that writePackage makes for the same sheets.
std::string workbookXml(const Book& b)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"";
    out += kMainNs;
    out += "\" xmlns:r=\"";
    out += kRelNs;
    out += "\"><bookViews><workbookView activeTab=\"" + std::to_string(b.activeSheet) + "\"/></bookViews><sheets>";
    for (size_t i = 0; i < b.sheets.size(); ++i) {
        out += "<sheet name=\"";
        putEscaped(out, b.sheets[i]->name, Escape::Attribute);
        out += "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    }
    out += "</sheets>";
    if (!b.names.empty()) {
        out += "<definedNames>";
        for (const DefinedName& n : b.names) {
            out += "<definedName name=\"";
            putEscaped(out, n.name, Escape::Attribute);
            out += "\"";
            // A negative localSheet marks a name that holds for the whole workbook, which is
            // written without the attribute.
            if (n.localSheet >= 0)
                out += " localSheetId=\"" + std::to_string(n.localSheet) + "\"";
            if (n.hidden)
                out += " hidden=\"1\"";
            out += ">";
            putEscaped(out, n.refersTo);
            out += "</definedName>";
        }
        out += "</definedNames>";
    }
    // fullCalcOnLoad makes the spreadsheet program work out the formulas on opening. That also
    // fills in those for which BookValues had no value.
    out += "<calcPr calcId=\"0\" fullCalcOnLoad=\"1\"/></workbook>";
    return out;
}

} // namespace

// Follows the package's relationships to the workbook part, and that part's relationships to
// styles, strings, theme and sheets. Styles and strings are read ahead of the sheets, whose cells
// are checked against them. checkNames comes last, when sheets and names are in place. A failure
// throws, so no half-read book is returned.
std::shared_ptr<Book> readPackage(const QString& path)
{
    Package pkg(path);
    if (!pkg.has(QStringLiteral("[Content_Types].xml")))
        fail(path, QStringLiteral("не является книгой OOXML"));
    const auto rootRels = readRels(pkg, QStringLiteral(""));
    QString wbPart = partOfType(rootRels, "/officeDocument");
    // Without the relationship, the part is looked for under the name it usually has.
    if (wbPart.isEmpty())
        wbPart = QStringLiteral("xl/workbook.xml");
    if (!pkg.has(wbPart))
        fail(path, QStringLiteral("не является книгой OOXML (нет %1)").arg(wbPart));
    const auto rels = readRels(pkg, wbPart);
    pugi::xml_document wb;
    pkg.parse(wbPart, wb);
    const pugi::xml_node root = wb.document_element();
    if (!is(root, "workbook"))
        fail(path, QStringLiteral("не является книгой OOXML"));

    auto book = std::make_shared<Book>();
    book->styles = readStyles(pkg, partOfType(rels, "/styles"));
    const std::vector<QString> sst = readSharedStrings(pkg, partOfType(rels, "/sharedStrings"));
    // The theme is optional and is kept as bytes, without being parsed, for writePackage to store
    // again.
    if (const QString theme = partOfType(rels, "/theme"); !theme.isEmpty() && pkg.has(theme)) {
        const std::string t = pkg.read(theme);
        book->theme = QByteArray(t.data(), qsizetype(t.size()));
    }
    for (pugi::xml_node s : child(root, "sheets").children()) {
        if (!is(s, "sheet"))
            continue;
        // "id" finds r:id by its local name. sheetId is a different name and does not match.
        const QString id = text(attr(s, "id").value());
        auto it = rels.find(id);
        const QString name = text(s.attribute("name").value());
        // The pair holds the type first and the part name second. A sheet that is listed but
        // cannot be found is an error, not a gap in the book.
        if (it == rels.end() || !pkg.has(it->second.second))
            fail(path, QStringLiteral("нет листа \"%1\"").arg(name));
        if (!it->second.first.endsWith(QLatin1String("/worksheet")))
            continue; // chart sheets and the like are not carried over
        auto sheet = book->addSheet(name, int(book->sheets.size()));
        readSheet(pkg, it->second.second, *sheet, sst, book->styles.xfs.size());
    }
    // Sheets of other kinds are skipped above, so a workbook that holds nothing else ends here
    // too. This also keeps the upper bound of the clamp below from being -1.
    if (book->sheets.empty())
        fail(path, QStringLiteral("в книге нет листов"));
    for (pugi::xml_node n : child(root, "definedNames").children()) {
        if (!is(n, "definedName"))
            continue;
        DefinedName d;
        d.name = text(n.attribute("name").value());
        d.localSheet = n.attribute("localSheetId") ? n.attribute("localSheetId").as_int() : -1;
        if (d.localSheet >= int(book->sheets.size()))
            d.localSheet = -1;
        d.hidden = boolAttr(n, "hidden", false);
        d.refersTo = text(n.child_value());
        // References are kept without the equals sign, the form in which workbookXml writes them
        // out.
        if (d.refersTo.startsWith(u'='))
            d.refersTo.remove(0, 1);
        book->names.push_back(d);
    }
    if (pugi::xml_node v = child(child(root, "bookViews"), "workbookView"))
        book->activeSheet = std::clamp(attr(v, "activeTab").as_int(), 0, int(book->sheets.size()) - 1);
    try {
        book->checkNames(); // the cells' formulas are checked as they are read
    } catch (const VbError& e) {
        fail(path, e.description());
    }
    book->version = 1;
    return book;
}

// The caller gets a book of its own, either just read or cloned from the cache, so changes to it
// do not reach later callers.
std::shared_ptr<Book> readTemplate(const QString& path)
{
    // A document command opens its template once per card or menu: the parsed template is kept
    // while the file's identity, size and time of change stay the same.
    struct Entry {
        QString path;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        qint64 mtimeNs = 0, ctimeNs = 0;
        std::shared_ptr<const Book> book;
    };
    static std::vector<Entry> cache;
    struct stat st;
    // Without the file's data there is nothing to compare. readPackage is left to report what is
    // wrong with the file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return readPackage(path);
    // Taken before the file is read. If the file is replaced meanwhile, the entry carries the
    // earlier marks and does not match next time. ctime shows a change even when the time of
    // modification was set back.
    Entry key{path, st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
              qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec, nullptr};
    for (const Entry& e : cache)
        if (e.path == key.path && e.dev == key.dev && e.ino == key.ino && e.size == key.size &&
            e.mtimeNs == key.mtimeNs && e.ctimeNs == key.ctimeNs)
            return cloneBook(*e.book);
    std::shared_ptr<Book> read = readPackage(path);
    // An entry for this path that did not match is out of date and would take up one of the eight
    // places.
    std::erase_if(cache, [&](const Entry& e) { return e.path == path; });
    // Drops the entry added longest ago. Finding an entry does not move it, so a template in
    // frequent use can be dropped as well.
    if (cache.size() >= 8)
        cache.erase(cache.begin());
    // The cache takes a clone because the book that was read goes to the caller, who may change
    // it.
    key.book = cloneBook(*read);
    cache.push_back(key);
    return read;
}

// A part the archive reads piece by piece from its maker as it compresses it.
struct LazyPart {
    std::function<bool(std::string&)> next; // the next piece; false when the part is done
    std::exception_ptr* failure;            // where a failure of the maker is kept
    std::string piece;
    // How much of piece the archive has taken. When it equals the size of piece, the next piece is
    // due.
    size_t at = 0;
    bool done = false;
    // Has to be set up with zip_error_init before it is used or the destructor runs. addLazy does
    // so right after making the part.
    zip_error_t error;
    ~LazyPart() { zip_error_fini(&error); }
};

// The callback through which libzip reads a part. For a read it expects the number of bytes
// delivered, 0 at the end and -1 on an error. Reads come while zip_close writes the archive, so
// that is when the sheets are made.
zip_int64_t readLazyPart(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* p = static_cast<LazyPart*>(user);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE: return 0; // the part belongs to writePackage
    case ZIP_SOURCE_READ: {
        try {
            // A loop, because a piece may be empty. Returning 0 for it would tell the archive that
            // the part has ended.
            while (p->at == p->piece.size()) {
                // done keeps the maker from being called again once it has said that it is
                // finished.
                if (p->done || !p->next(p->piece)) {
                    p->done = true;
                    return 0;
                }
                p->at = 0;
            }
        } catch (...) {
            // Nothing may leave through the archive's C code: kept, and thrown once it returns.
            *p->failure = std::current_exception();
            zip_error_set(&p->error, ZIP_ER_INTERNAL, 0);
            return -1;
        }
        // Hands over as much as fits: a piece of 10 bytes read with len 4 goes out as 4, 4 and 2
        // bytes, and the call after that fetches a new piece.
        const size_t n = std::min(size_t(len), p->piece.size() - p->at);
        std::memcpy(data, p->piece.data() + p->at, n);
        p->at += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_STAT: {
        // The size is left unset because it is not known until the part has been made. The time
        // given is the one the entry will show.
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->mtime = std::time(nullptr);
        st->valid |= ZIP_STAT_MTIME;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&p->error, data, len);
    case ZIP_SOURCE_SUPPORTS:
        // The list ends at -1. Seeking is not offered, because a maker cannot go back: a part is
        // read once, from start to end.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

// Writes to a temporary file beside the target and puts it in place when it is complete, so a
// failure on the way leaves an existing file as it was. Returns false only if the file exists and
// overwrite is off; other failures throw.
bool writePackage(const Book& book, const QString& path, bool overwrite)
{
    StringTable sst;
    BookValues values(book);
    std::vector<std::pair<std::string, std::string>> parts;
    // The sheets, then the shared strings their cells gathered, are made as the archive reads
    // them, in the order they are added.
    std::exception_ptr failure;
    // The archive gets the bare address of each LazyPart, so the parts belong to this function and
    // have to last until the archive is closed or discarded.
    std::vector<std::pair<std::string, std::unique_ptr<LazyPart>>> lazy;
    auto addLazy = [&](std::string name, std::function<bool(std::string&)> next) {
        auto part = std::make_unique<LazyPart>();
        part->next = std::move(next);
        part->failure = &failure;
        zip_error_init(&part->error);
        lazy.emplace_back(std::move(name), std::move(part));
    };
    for (size_t i = 0; i < book.sheets.size(); ++i)
        addLazy("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                [x = SheetXml(*book.sheets[i], int(i) == book.activeSheet, sst, values)](std::string& out) mutable {
                    return x.next(out);
                });
    // One piece: the whole table at the first call, the end at the second. It has to be added
    // after the sheets. Made earlier, it would lack strings to which their cells refer.
    addLazy("xl/sharedStrings.xml", [&sst, made = false](std::string& out) mutable {
        if (made)
            return false;
        out = sharedStringsXml(sst);
        made = true;
        return true;
    });
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const std::string relBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    for (size_t i = 0; i < book.sheets.size(); ++i) {
        // The number counts from 1 and must agree with the part names given to addLazy above and
        // with the ids in workbookXml.
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relBase + "worksheet\" Target=\"worksheets/sheet" + n +
                ".xml\"/>";
    }
    // The sheet count is put before a digit to get ids that no sheet has: with 3 sheets these are
    // rId31, rId32 and rId33, with 12 they start at rId121.
    const std::string k = std::to_string(book.sheets.size());
    rels += "<Relationship Id=\"rId" + k + "1\" Type=\"" + relBase + "styles\" Target=\"styles.xml\"/>";
    rels += "<Relationship Id=\"rId" + k + "2\" Type=\"" + relBase + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!book.theme.isEmpty()) {
        types += "<Override PartName=\"/xl/theme/theme1.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>";
        rels += "<Relationship Id=\"rId" + k + "3\" Type=\"" + relBase + "theme\" Target=\"theme/theme1.xml\"/>";
        parts.emplace_back("xl/theme/theme1.xml", book.theme.toStdString());
    }
    types += "</Types>";
    rels += "</Relationships>";
    parts.emplace_back("[Content_Types].xml", types);
    parts.emplace_back("_rels/.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" +
                           relBase + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
    parts.emplace_back("xl/workbook.xml", workbookXml(book));
    parts.emplace_back("xl/styles.xml", stylesXml(book.styles));

    const QFileInfo target(path);
    // Checked here so that the message names the folder and not just an archive error number.
    if (!target.dir().exists())
        fail(path, QStringLiteral("нет папки %1").arg(target.absolutePath()));
    // Lies in the target's own folder because rename and link work only within one file system.
    // The process number keeps apart two programs that write the same target.
    const QString tmp = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".%1.tmp").arg(::getpid());
    const QByteArray tmpName = QFile::encodeName(tmp);
    int err = 0;
    zip_t* za = zip_open(tmpName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        fail(path, QStringLiteral("не удалось записать (ошибка архива %1)").arg(err));
    // k runs through the lazy parts first and then through the ready ones. With 0 as its last
    // argument zip_source_buffer neither copies nor frees the text, so parts must stay untouched
    // until the archive is closed.
    auto source = [&](size_t k) {
        if (k < lazy.size())
            return zip_source_function(za, readLazyPart, lazy[k].second.get());
        const std::string& data = parts[k - lazy.size()].second;
        return zip_source_buffer(za, data.data(), data.size(), 0);
    };
    for (size_t k = 0; k < lazy.size() + parts.size(); ++k) {
        const std::string& name = k < lazy.size() ? lazy[k].first : parts[k - lazy.size()].first;
        zip_source_t* src = source(k);
        const zip_int64_t index = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        // zlib's default level, as other writers of the format use.
        if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0) {
            // zip_file_add takes over the source only when it succeeds. After a failure it still
            // belongs to the caller and has to be freed here.
            if (src && index < 0)
                zip_source_free(src);
            const QString why = zipErrorText(za);
            zip_discard(za);
            ::unlink(tmpName.constData());
            fail(path, QStringLiteral("не удалось записать: %1").arg(why));
        }
    }
    // The real work happens in this call: parts are made, compressed and written. If it fails, za
    // is still open and has to be discarded.
    if (zip_close(za) != 0) {
        const QString why = zipErrorText(za);
        zip_discard(za);
        ::unlink(tmpName.constData());
        // An exception kept by readLazyPart is the true cause and goes on unchanged. The archive
        // itself would report no more than an internal error.
        if (failure)
            std::rethrow_exception(failure);
        fail(path, QStringLiteral("не удалось записать: %1").arg(why));
    }
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    if (overwrite) {
        // rename replaces the old file in one step, so a reader finds either the old file or the
        // new one, whole in both cases.
        if (::rename(tmpName.constData(), finalName.constData()) != 0) {
            ::unlink(tmpName.constData());
            fail(path, QStringLiteral("не удалось записать: %1").arg(ym::shell::systemErrorText(errno)));
        }
        return true;
    }
    // link() never replaces an existing file.
    const int rc = ::link(tmpName.constData(), finalName.constData());
    // Saved at once, because the unlink that follows may change errno.
    const int e = errno;
    ::unlink(tmpName.constData());
    // The file now has its final name, and unlink took away just the temporary one.
    if (rc == 0)
        return true;
    if (e == EEXIST)
        return false;
    fail(path, QStringLiteral("не удалось записать: %1").arg(ym::shell::systemErrorText(e)));
}

} // namespace ym::excel::detail
