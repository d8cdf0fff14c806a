#include "core/excelhelp.h"

#include "core/errbox.h"
#include "core/globals.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include "platform/shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <functional>

std::shared_ptr<ym::excel::Application> Excel_App;

void Start_Excel()
{
    std::shared_ptr<ym::excel::Application> app;
    try {
        app = ym::excel::Application::create();
    } catch (const ym::VbError&) {
        app = ym::excel::Application::create(); // one more try; its failure goes to the caller
    }
    Excel_App = app;
}

void Excel_Border_Frame()
{
    if (!Excel_App)
        ym::raise(91, QStringLiteral("Приложение не запущено"));
    const ym::excel::Range sel = Excel_App->Selection();
    for (int edge : {ym::excel::xlEdgeLeft, ym::excel::xlEdgeTop, ym::excel::xlEdgeBottom, ym::excel::xlEdgeRight})
        sel.Borders(edge).setLine(ym::excel::xlContinuous, ym::excel::xlMedium, ym::excel::xlColorIndexAutomatic);
}

void Excel_Border_InsideH()
{
    try {
        if (!Excel_App)
            return;
        Excel_App->Selection().Borders(ym::excel::xlInsideHorizontal)
            .setLine(ym::excel::xlContinuous, ym::excel::xlThin, ym::excel::xlColorIndexAutomatic);
    } catch (const ym::VbError&) {
    }
}

namespace {

// The width of a text in widths of the digit at 10 points, from the advance widths of a
// sans-serif font of Arial's metrics: a capital takes a third more than the digit, a small letter
// a little more, "№" nearly two, a blank or a stop half.
double textWidth(QStringView text)
{
    double w = 0;
    for (QChar ch : text)
        w += ch.isSpace() || QStringView(u".,:;/()").contains(ch)               ? 0.5
             : ch == u'№'                                                       ? 1.8
             : ch.isUpper() || ch == u'%' || ch == u'«' || ch == u'»'            ? 1.3
                                                                                : 1.05;
    return w;
}

} // namespace

void Excel_Wrap_Row(ym::excel::Range region)
{
    region.setWrapText(true);
    const ym::excel::Worksheet ws = region.Worksheet();
    double width = 0; // in widths of the digit at 10 points
    for (int c = region.Column(); c < region.Column() + region.ColumnsCount(); ++c)
        width += ws.Cells(region.Row(), c).ColumnWidth();
    const ym::excel::Font font = region.Font();
    const double scale = font.Size() / 10 * (font.Bold() ? 1.1 : 1.0);
    const double room = std::max(1.0, width - 1); // the cell's margins
    // Words laid out line by line; a word wider than the line takes lines of its own.
    int lines = 1;
    double line = 0;
    for (const QString& word : region.Value().toString().split(u' ', Qt::SkipEmptyParts)) {
        const double w = textWidth(word) * scale;
        const double with = line == 0 ? w : line + 0.5 * scale + w;
        if (with <= room || line == 0) {
            line = with;
        } else {
            ++lines;
            line = w;
        }
        while (line > room) {
            ++lines;
            line -= room;
        }
    }
    const double height = lines * font.Size() * 1.3 + 2;
    if (lines > 1 && height > region.RowHeight())
        region.EntireRow().setRowHeight(std::min(height, 409.0));
}

QString Template_Path(const QString& file)
{
    const QString path = ym::shell::cleanPath(Path_Bases + u'/' + Path_Shablon + u'/' + file);
    const QString found = ym::shell::findFileNoCase(path);
    return found.isEmpty() ? path : found;
}

bool Is_Naryad_Template()
{
    return ym::shell::fileExists(Template_Path(QStringLiteral("naryad.xltx")));
}

void Edit_Template(const QString& file)
{
    // Each step goes on when the one before failed, whatever the failure.
    const auto attempt = [](const std::function<void()>& step) {
        try {
            step();
            return QString();
        } catch (...) {
            return Current_Failure().text;
        }
    };
    attempt(Start_Excel);
    QString name;
    attempt([&] {
        if (Excel_App)
            name = Excel_App->Name();
    });
    if (name.isEmpty()) {
        Err_Message(QStringLiteral("Закрыт сеанс Excel, повторите просмотр документа!"), QStringLiteral("Шаблоны"),
                    QStringLiteral("Edit_Template"), 0);
        return;
    }
    // The desktop would show nothing of a template it was not given: say which and where.
    const QString path = Template_Path(file);
    const QFileInfo fi(path);
    if (!ym::shell::fileExists(path)) {
        ym::ui::MsgBox(QStringLiteral("Шаблон «%1» не найден в папке шаблонов: %2").arg(fi.fileName(), fi.absolutePath()),
                       ym::ui::vbExclamation | ym::ui::vbOKOnly);
    } else if (const QString failure = attempt([&] { Excel_App->Workbooks().Open(path, true); }); !failure.isEmpty()) {
        ym::ui::MsgBox(QStringLiteral("Шаблон «%1» не открывается: %2\rПапка шаблонов: %3")
                           .arg(fi.fileName(), failure, fi.absolutePath()),
                       ym::ui::vbExclamation | ym::ui::vbOKOnly);
    }
    attempt([] { Excel_App->setVisible(true); });
}

bool Excel_Name_Exists(const QString& name)
{
    if (!Excel_App)
        return false;
    const ym::excel::Workbook wb = Excel_App->ActiveWorkbook();
    for (int i = 1; i <= wb.NamesCount(); ++i)
        if (wb.Names(i).name() == name)
            return true;
    return false;
}

QString GetSpecialFolder(qint32 number)
{
    using SP = QStandardPaths;
    static const QMap<qint32, SP::StandardLocation> folders = {
        {0, SP::DesktopLocation},        {16, SP::DesktopLocation},     {5, SP::DocumentsLocation},
        {13, SP::MusicLocation},         {14, SP::MoviesLocation},      {26, SP::GenericConfigLocation},
        {28, SP::GenericDataLocation},   {39, SP::PicturesLocation},
    };
    const auto it = folders.constFind(number);
    const QString path = it == folders.constEnd() ? QString() : SP::writableLocation(*it);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QStringLiteral("/");
    return path.endsWith(u'/') ? path : path + u'/';
}

QString BrowseForFolder(QWidget* /*owner*/, const QString& title)
{
    // The dialogs layer parents its boxes on the active window.
    const std::optional<QString> chosen = ym::ui::dialogs().browseForFolder(title, GetSpecialFolder(17));
    if (!chosen || chosen->isEmpty())
        return QString();
    QString path = QDir::fromNativeSeparators(*chosen);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
