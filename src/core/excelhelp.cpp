#include "core/excelhelp.h"

#include "core/errbox.h"
#include "core/globals.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QDir>
#include <QFileInfo>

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
    for (int edge : {ym::excel::xlEdgeLeft, ym::excel::xlEdgeTop, ym::excel::xlEdgeBottom, ym::excel::xlEdgeRight}) {
        ym::excel::Border b = sel.Borders(edge);
        b.setLineStyle(ym::excel::xlContinuous);
        b.setWeight(ym::excel::xlMedium);
        b.setColorIndex(ym::excel::xlColorIndexAutomatic);
    }
}

void Excel_Border_InsideH()
{
    try {
        if (!Excel_App)
            return;
        ym::excel::Border b = Excel_App->Selection().Borders(ym::excel::xlInsideHorizontal);
        b.setLineStyle(ym::excel::xlContinuous);
        b.setWeight(ym::excel::xlThin);
        b.setColorIndex(ym::excel::xlColorIndexAutomatic);
    } catch (const ym::VbError&) {
    }
}

QString Template_Path(const QString& file)
{
    return Path_Bases + u'/' + Path_Shablon + u'/' + file;
}

bool Is_Naryad_Template()
{
    const QFileInfo fi(Template_Path(QStringLiteral("naryad.xltx")));
    return fi.isFile() && !fi.isHidden();
}

void Edit_Template(const QString& file)
{
    // Each step goes on when the one before failed.
    try {
        Start_Excel();
    } catch (const ym::VbError&) {
    }
    QString name;
    try {
        if (Excel_App)
            name = Excel_App->Name();
    } catch (const ym::VbError&) {
    }
    if (name.isEmpty()) {
        Err_Message(QStringLiteral("Закрыт сеанс Excel, повторите просмотр документа!"), QStringLiteral("Шаблоны"),
                    QStringLiteral("Edit_Template"), 0);
        return;
    }
    try {
        Excel_App->Workbooks().Open(Template_Path(file), true);
    } catch (const ym::VbError&) {
    }
    try {
        Excel_App->setVisible(true);
    } catch (const ym::VbError&) {
    }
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

QString BrowseForFolder(QWidget* /*owner*/, const QString& title)
{
    // The dialogs layer parents its boxes on the active window.
    const std::optional<QString> chosen = ym::ui::dialogs().browseForFolder(title, QDir::rootPath());
    if (!chosen || chosen->isEmpty())
        return QString();
    QString path = QDir::fromNativeSeparators(*chosen);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
