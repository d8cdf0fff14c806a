/*
 * Shared groundwork of the document commands: running a command under guard, opening templates,
 * walking a menu's dishes and formatting cell values. Doc_Guard opens a Doc_Command_Scope around
 * the command; while one is open, step failures are collected in the file-level lists and template
 * failures are shown once per path. When the outermost scope closes, the collected step failures
 * are shown, one box per distinct text.
 */
#include "documents/docbase.h"

#include "core/entry.h"
#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/keys.h"
#include "menu/menumodel.h"
#include "model/composition.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/values/values.h"

#include <algorithm>
#include <utility>

namespace {
// Depth of nested scopes: a command called from another must not close the outer one's lists.
int g_scopes = 0;
QStringList g_failedTemplates; // said in the scope now open
QList<std::pair<QString, QStringList>> g_stepFailures; // text, the dishes it concerned

// Dishes are named only when there are several; a single one leaves the text alone.
void sayStepFailure(const QString& text, const QStringList& concerns)
{
    ym::ui::MsgBox(concerns.size() > 1 ? text + QStringLiteral("\rБлюда: ") + concerns.join(QStringLiteral(", ")) : text,
                   ym::ui::vbCritical | ym::ui::vbOKOnly);
}
} // namespace

Doc_Command_Scope::Doc_Command_Scope()
{
    ++g_scopes;
}

Doc_Command_Scope::~Doc_Command_Scope()
{
    if (--g_scopes > 0)
        return;
    g_failedTemplates.clear();
    // The list is emptied before the first box appears, so a failure recorded meanwhile cannot
    // change the list being walked.
    const auto failures = std::exchange(g_stepFailures, {});
    for (const auto& [text, concerns] : failures)
        sayStepFailure(text, concerns);
}

void Doc_Say_Step_Failure(const QString& text, const QString& concerns)
{
    if (g_scopes == 0) {
        sayStepFailure(text, {});
        return;
    }
    // Failures are grouped by text: the same error in three dishes gives one box naming all three,
    // and a dish that repeats it is listed once.
    auto it = std::find_if(g_stepFailures.begin(), g_stepFailures.end(), [&](const auto& f) { return f.first == text; });
    if (it == g_stepFailures.end())
        it = g_stepFailures.insert(g_stepFailures.end(), {text, {}});
    if (!it->second.contains(concerns))
        it->second << concerns;
}

bool Doc_Command_Scope::templateFailed()
{
    return !g_failedTemplates.isEmpty();
}

void Doc_Guard(const char* procedure, const std::function<void()>& command)
{
    // Declared before the guarded run, so it closes last and the collected failures appear after
    // the command and its cleanup.
    const Doc_Command_Scope scope;
    const bool done = Run_Guarded(QStringLiteral("frmMenu"), QString::fromLatin1(procedure), [&] {
        // A document reads the same settings for every dish: the file is checked once.
        const ym::settings::Steady_Reads steady;
        command();
    });
    if (!done)
        Mouse_Wait(true);
}

QString Doc_Template_File(const QString& file)
{
    const QString path = Template_Path(file); // found without regard to letter case
    return ym::shell::fileExists(path) ? path : QString();
}

std::optional<ym::excel::Workbook> Doc_Open_Template(const QString& file, const QString& what)
{
    const QString path = Template_Path(file); // found without regard to letter case
    QString reason;
    if (!ym::shell::fileExists(path)) {
        reason = QStringLiteral("файла нет");
    } else {
        try {
            // Raised inside the try, so a missing application is reported through the same box as
            // a failed opening.
            if (!Excel_App)
                ym::raise(91, QStringLiteral("приложение не запущено"));
            return Excel_App->Workbooks().Open(path);
        } catch (const ym::VbError& e) {
            reason = e.description();
        }
    }
    if (g_scopes > 0) {
        if (g_failedTemplates.contains(path))
            return std::nullopt; // said once for the command
        g_failedTemplates << path;
    }
    ym::ui::MsgBox(QStringLiteral("Не удалось открыть шаблон ") + what + QStringLiteral(": ") + path +
                       QStringLiteral("\r") + reason,
                   ym::ui::vbCritical | ym::ui::vbOKOnly);
    return std::nullopt;
}

// Calls f with each dish line of the menu and its ID, the index into Menu_Sostav. Lines whose ID
// is out of range or whose composition is empty are skipped.
void Doc_Each_Dish(Composition& comp, int menu, const std::function<void(clsProds& dish, qint32 id)>& f)
{
    if (menu < 1 || menu > comp.Menu_Rations.UBound())
        return;
    const auto dishes = comp.Menu_Rations(menu).colBludo();
    const int count = dishes->Count();
    for (int j = 1; j <= count; ++j) {
        clsProds& dish = *dishes->Item(j)->clsProds();
        const qint32 d = ym::clng(QVariant(dish.ID()));
        if (d < 1 || d > comp.Menu_Sostav.UBound() || comp.Menu_Sostav(d).Count() == 0)
            continue;
        f(dish, d);
    }
}

// A formula yielding text keeps Excel from reading a yield such as 10/5 as a date. Quotes are
// doubled to stay inside the literal: a"b becomes ="a""b".
QString Doc_Text_Formula(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("=\"") + quoted + u'"';
}

QString Doc_Date(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("dd.MM.yyyy"));
}

// Returns a menu's own key unchanged, and an empty string for a key of no known kind.
QString Doc_Menu_Key(const QString& key)
{
    // A group's and a dish's menu (the node's parent, or its parent's parent) is the first number
    // of their keys.
    if (Key_Is_Mmn(key))
        return key;
    if (Key_Is_Smn(key) || Key_Is_Blu(key))
        return Menu_Key(Key_Num(key));
    return QString();
}
