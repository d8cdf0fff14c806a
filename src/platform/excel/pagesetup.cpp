// The print layout of a sheet: the pageSetup element after the cells, the fitting switch of
// sheetPr and the print titles, a defined name of the sheet. The raw elements are kept as read
// and edited in place, so whatever else a template sets there stays.
#include "platform/excel/excel.h"
#include "platform/excel/model.h"
#include "platform/values/values.h"

#include <QRegularExpression>
#include <pugixml.hpp>
#include <algorithm>
#include <sstream>

namespace ym::excel {

using detail::Sheet;

namespace {

// Serves both as the element name for pugixml and as the key that finds the raw text in the
// sheet's tail.
const char* const kPageSetup = "pageSetup";
const QString kTitles = QStringLiteral("_xlnm.Print_Titles");

// A raw element of the sheet, parsed; made empty when the sheet has none.
pugi::xml_node parsed(pugi::xml_document& doc, const QString& xml, const char* name)
{
    // With empty xml the document stays empty, and the lookup below falls through to appending a
    // bare element. Callers thus get a node to read or edit in either case.
    if (!xml.isEmpty())
        doc.load_string(xml.toStdString().c_str());
    // The node is only a handle into doc, so the caller must keep doc alive for as long as it uses
    // the node or its attributes.
    pugi::xml_node n = doc.child(name);
    return n ? n : doc.append_child(name);
}

// Prints the element alone, so no XML declaration gets into the text; format_raw adds no
// indentation or line breaks.
QString printed(const pugi::xml_node& n)
{
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// The elements after the cells follow the order of the format; pageSetup comes after these.
bool before(const QString& name)
{
    static const QStringList earlier = {
        QStringLiteral("sheetCalcPr"), QStringLiteral("sheetProtection"), QStringLiteral("protectedRanges"),
        QStringLiteral("scenarios"), QStringLiteral("autoFilter"), QStringLiteral("sortState"),
        QStringLiteral("dataConsolidate"), QStringLiteral("customSheetViews"), QStringLiteral("mergeCells"),
        QStringLiteral("phoneticPr"), QStringLiteral("conditionalFormatting"), QStringLiteral("dataValidations"),
        QStringLiteral("hyperlinks"), QStringLiteral("printOptions"), QStringLiteral("pageMargins")};
    return earlier.contains(name);
}

// An empty result means the sheet has no such element; parsed() then makes one.
QString pageSetupXml(const Sheet& s)
{
    for (const auto& [name, xml] : s.tail)
        if (name == QLatin1String(kPageSetup))
            return xml;
    return {};
}

// Replaces the text where the element already stands, so its neighbours keep their places;
// otherwise inserts a new entry.
void setPageSetupXml(Sheet& s, const QString& xml)
{
    auto it = s.tail.begin();
    for (; it != s.tail.end(); ++it)
        if (it->first == QLatin1String(kPageSetup)) {
            it->second = xml;
            return;
        }
    it = s.tail.begin();
    // Stops at the first name that before() does not list. With mergeCells, pageMargins,
    // headerFooter the new entry goes to index 2, ahead of headerFooter.
    while (it != s.tail.end() && before(it->first))
        ++it;
    s.tail.insert(it, {QString::fromLatin1(kPageSetup), xml});
}

// Works on a scratch document, so reading never adds an element to the sheet. The absent value
// stands in only for a missing attribute; text that is no number reads as 0.
int attribute(const Sheet& s, const char* name, int absent)
{
    pugi::xml_document doc;
    const pugi::xml_attribute a = parsed(doc, pageSetupXml(s), kPageSetup).attribute(name);
    return a ? a.as_int() : absent;
}

void setAttribute(Sheet& s, const char* name, int value)
{
    pugi::xml_document doc;
    pugi::xml_node n = parsed(doc, pageSetupXml(s), kPageSetup);
    // A paper size the template already sets stays; only an element without one gets this value.
    if (!n.attribute("paperSize"))
        n.append_attribute("paperSize") = 9; // A4
    (n.attribute(name) ? n.attribute(name) : n.append_attribute(name)) = value;
    setPageSetupXml(s, printed(n));
}

// The switch sits in sheetPr, apart from the page counts in pageSetup. The format puts pageSetUpPr
// last among the children of sheetPr, so appending it keeps their order.
void switchFitting(Sheet& s)
{
    pugi::xml_document doc;
    pugi::xml_node pr = parsed(doc, s.sheetPr, "sheetPr");
    pugi::xml_node fit = pr.child("pageSetUpPr") ? pr.child("pageSetUpPr") : pr.append_child("pageSetUpPr");
    (fit.attribute("fitToPage") ? fit.attribute("fitToPage") : fit.append_attribute("fitToPage")) = 1;
    s.sheetPr = printed(pr);
}

// Fitting to a number of pages in one direction switches the fitting on.
void setFitting(Sheet& s, const char* direction, int pages)
{
    // Checked before anything is edited, so a refused count leaves the sheet as it was. 0 passes
    // and means an automatic number of pages in that direction; -1 and 32768 are refused.
    if (pages < 0 || pages > 32767)
        raise(1004, QStringLiteral("Неверное число страниц: %1").arg(pages));
    setAttribute(s, direction, pages);
    switchFitting(s);
    // The sheet refers to its book weakly and the result of lock() is used unchecked, so the book
    // must still be alive.
    s.book.lock()->touch();
}

} // namespace

int PageSetup::Orientation() const
{
    const Sheet& s = Worksheet(m_ws).sheet();
    pugi::xml_document doc;
    const QString o = QString::fromUtf8(parsed(doc, pageSetupXml(s), kPageSetup).attribute("orientation").value());
    // A missing attribute, or any value other than "landscape", reads as portrait.
    return o == QLatin1String("landscape") ? xlLandscape : xlPortrait;
}

void PageSetup::setOrientation(int orientation)
{
    Sheet& s = Worksheet(m_ws).sheet();
    if (orientation != xlPortrait && orientation != xlLandscape)
        raise(1004, QStringLiteral("Неверная ориентация страницы: %1").arg(orientation));
    // Goes through the same parse, edit and print steps as setAttribute(), which takes only
    // integers.
    pugi::xml_document doc;
    pugi::xml_node n = parsed(doc, pageSetupXml(s), kPageSetup);
    if (!n.attribute("paperSize"))
        n.append_attribute("paperSize") = 9;
    const char* value = orientation == xlLandscape ? "landscape" : "portrait";
    (n.attribute("orientation") ? n.attribute("orientation") : n.append_attribute("orientation")) = value;
    setPageSetupXml(s, printed(n));
    s.book.lock()->touch();
}

int PageSetup::FitToPagesWide() const
{
    // The format's default is 1 when the attribute is missing. The count is reported even while
    // fitting is off.
    return attribute(Worksheet(m_ws).sheet(), "fitToWidth", 1);
}

void PageSetup::setFitToPagesWide(int pages)
{
    setFitting(Worksheet(m_ws).sheet(), "fitToWidth", pages);
}

int PageSetup::FitToPagesTall() const
{
    return attribute(Worksheet(m_ws).sheet(), "fitToHeight", 1);
}

void PageSetup::setFitToPagesTall(int pages)
{
    setFitting(Worksheet(m_ws).sheet(), "fitToHeight", pages);
}

bool PageSetup::FitToPage() const
{
    const Sheet& s = Worksheet(m_ws).sheet();
    pugi::xml_document doc;
    // pugixml passes calls through null nodes, so a missing pageSetUpPr or attribute ends as
    // false.
    return parsed(doc, s.sheetPr, "sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
}

QString PageSetup::PrintTitleRows() const
{
    const Sheet& s = Worksheet(m_ws).sheet();
    auto book = s.book.lock();
    const int self = book->sheetIndex(&s);
    // Only the name scoped to this sheet's index counts. The text after the last "!" is returned:
    // "Data!$1:$3" gives "$1:$3", and a reference without "!" comes back whole.
    for (const auto& n : book->names)
        if (n.name == kTitles && n.localSheet == self)
            return n.refersTo.mid(n.refersTo.lastIndexOf(u'!') + 1);
    return {};
}

void PageSetup::setPrintTitleRows(const QString& rows)
{
    Sheet& s = Worksheet(m_ws).sheet();
    auto book = s.book.lock();
    const int self = book->sheetIndex(&s);
    auto& names = book->names;
    const auto mine = [&](const detail::DefinedName& n) { return n.name == kTitles && n.localSheet == self; };
    if (rows.isEmpty()) {
        names.erase(std::remove_if(names.begin(), names.end(), mine), names.end());
        book->touch();
        return;
    }
    // Rows start at 1 without leading zeros, and each "$" is optional: "2:4" and "$2:$4" are both
    // stored as "$2:$4". A reversed "5:2" is refused below, while "3:3" passes.
    static const QRegularExpression rowsRe(QStringLiteral("^\\$?([1-9][0-9]*):\\$?([1-9][0-9]*)$"));
    const QRegularExpressionMatch m = rowsRe.match(rows);
    if (!m.hasMatch() || m.captured(1).toInt() > m.captured(2).toInt())
        raise(1004, QStringLiteral("Неверные строки заголовка: \"%1\"").arg(rows));
    const QString ref =
        sheetPrefix(s.name) + QStringLiteral("$%1:$%2").arg(m.captured(1), m.captured(2));
    // Rewrites this sheet's existing entry, so setting the rows again adds no second one.
    const auto found = std::find_if(names.begin(), names.end(), mine);
    if (found != names.end())
        found->refersTo = ref;
    else
        names.push_back({kTitles, self, false, ref});
    book->touch();
}

PageSetup Worksheet::PageSetup() const
{
    // Called for its checks alone, so anything it raises comes up here and not at the first
    // property used.
    sheet();
    // The qualified name is needed because inside this method plain PageSetup means the method
    // itself.
    return ym::excel::PageSetup(*this);
}

} // namespace ym::excel
