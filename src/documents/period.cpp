/*
 * Lists the stored menus of an outlet by day and builds one document from those selected.
 * Period_Rows reads and sorts the list, Period_Runs joins selected neighbours of one date, and
 * Period_Form loads each run into the target and has Preview_Menu append it to the same sheet.
 * Joining relies on rows of one date standing together.
 */
#include "documents/period.h"

#include "core/dbconn.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/options.h"
#include "documents/menudoc.h"
#include "menu/storage.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <algorithm>

QList<Period_Row> Period_Rows(qint32 outletId)
{
    Mouse_Wait(false);
    Show_Mess(QStringLiteral("Запрос списка сохраненных рационов..."));
    QList<Period_Row> rows;
    QList<Stored_Menu_Key> keys;
    try {
        keys = Menu_Stored_Keys(outletId, true);
    } catch (const ym::VbError& e) {
        Mouse_Wait(true);
        Rec_Report(e);
        return rows;
    }
    for (const Stored_Menu_Key& k : std::as_const(keys)) {
        Period_Row r;
        r.date = k.day;
        r.menu = k.name;
        try {
            // Year first, so comparing as text orders by date. An unreadable date leaves the key
            // empty and sorts before all others when ascending.
            r.sortKey = ym::cdate(r.date).date().toString(QStringLiteral("yyyyMMdd"));
        } catch (const ym::VbError&) {
        }
        rows << r;
    }
    if (!rows.isEmpty()) {
        const bool ascending = Opt_Whole(opt::bSorDateMenu) != 0;
        // Stable, so menus of one day keep their stored order in either direction.
        std::stable_sort(rows.begin(), rows.end(), [&](const Period_Row& a, const Period_Row& b) {
            return ascending ? a.sortKey < b.sortKey : b.sortKey < a.sortKey;
        });
        Show_Mess(QStringLiteral("Список прочитан"));
    }
    Mouse_Wait(true);
    return rows;
}

QList<Period_Run> Period_Runs(const QList<Period_Row>& rows, const QList<bool>& selected)
{
    QList<Period_Run> runs;
    for (int i = 0; i < rows.size(); ++i) {
        if (!selected.value(i))
            continue;
        Period_Run run{rows[i].date, {rows[i].menu}};
        // Takes the following rows into the run and moves i past them. Three rows of one date with
        // the middle one unselected give two runs.
        while (i + 1 < rows.size() && selected.value(i + 1) && rows[i + 1].date == run.date)
            run.menus << rows[++i].menu;
        runs << run;
    }
    return runs;
}

int Period_Form(const QList<Period_Run>& runs, qint32 outletId, Period_Target& target)
{
    const Doc_Command_Scope scope;
    int exported = 0;
    for (const Period_Run& run : runs) {
        const QDate date = ym::cdate(run.date).date();
        // Must come first: Preview_Menu reads the composition this fills.
        target.loadRun(date, outletId, run.menus);
        // The document starts with the first run that exports a menu; the later ones go below.
        if (Preview_Menu(target.composition(), QDateTime(date, QTime(0, 0)), QString(), true, true, exported > 0, false,
                         true, 0) > 0)
            ++exported;
        else if (Doc_Command_Scope::templateFailed())
            break; // it would fail for every run
    }
    target.finish();
    // The scope reports the template failure itself, so no second message is shown.
    if (Doc_Command_Scope::templateFailed())
        return exported;
    if (exported > 0)
        Excel_App->setVisible(true);
    else if (!runs.isEmpty())
        ym::ui::MsgBox(QStringLiteral("В выбранных меню нет блюд: документ не составлен"), ym::ui::vbInformation | ym::ui::vbOKOnly);
    return exported;
}
