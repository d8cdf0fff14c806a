/*
 * Totals the products of the chosen menus into the shared Ved_Prod and writes that table to an
 * Excel sheet. CalcVedProd empties the table, walks the dishes and passes each product line to
 * AddProdInVed, which finds the code's row through g_rowOf. The export takes its rows from
 * Ved_Prod alone, so a build has to come first, and the write-off reads the same table afterwards.
 * The two menu commands differ in scope: one statement over all menus, or a separate one for each
 * menu that matches the selection.
 */
#include "documents/statement.h"

#include "core/excelhelp.h"
#include "documents/docbase.h"
#include "core/options.h"
#include "core/perevod.h"
#include "menu/menumodel.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QHash>

Ved_Table Ved_Prod;

namespace {

const QString kTemplate = QStringLiteral("svod_calc.xltx");

// Where each code stands in Ved_Prod, for the build under way.
QHash<QString, int> g_rowOf;

// The menus a build takes: all of the composition, or one.
std::vector<int> chosenMenus(const Composition& comp, qint32 lNumMenu)
{
    std::vector<int> menus;
    const int count = comp.Menu_List.UBound(2);
    if (lNumMenu == -1) {
        for (int i = 1; i <= count; ++i)
            menus.push_back(i);
    } else {
        // The number is taken as given; its range is not checked here.
        menus.push_back(lNumMenu);
    }
    return menus;
}

} // namespace

void AddProdInVed(Composition& comp, qint32 lIdDishe, qint32 lIdProd, double dCol)
{
    const clsProds& line = *comp.Menu_Sostav(lIdDishe).Item(lIdProd)->clsProds();
    const QString code = line.KodText();
    auto at = g_rowOf.constFind(code);
    if (at == g_rowOf.constEnd()) {
        Ved_Prod.rows.push_back({code, 0, 0, QString(), line.FullName()});
        // The row's index is kept, not its address, because push_back may move the rows in memory.
        // A code's first line fixes the row's place and name; later lines only add to its masses.
        at = g_rowOf.insert(code, int(Ved_Prod.rows.size()) - 1);
    }
    Ved_Row& row = Ved_Prod.rows[size_t(at.value())];
    // A line of 50 g brutto in a dish of 3 portions adds 150.
    row.brutto = ym::checkedResult(row.brutto + line.Brutto() * dCol);
    row.netto = ym::checkedResult(row.netto + line.Netto() * dCol);
}

bool CalcVedProd(Composition& comp, const QDateTime& dtDate, bool bShowExcel, qint32 lNumMenu)
{
    const std::vector<int> menus = chosenMenus(comp, lNumMenu);
    // The table counts as created before a line is added, so menus without products give a
    // statement that is created but not filled, and the export answers with the message for that
    // case.
    Ved_Prod = Ved_Table{true, {}};
    g_rowOf.clear();
    for (int i : menus)
        Doc_Each_Dish(comp, i, [&](clsProds& dish, qint32 d) {
            // Portions never set, or no number, count as none, and the dish says so.
            double portions = 0;
            if (!ym::parseStoredNumber(dish.Num_Norm(), portions)) {
                // This changes the dish in the composition itself, not just the figures of the
                // statement.
                dish.Num_Norm(QStringLiteral("0"));
                portions = 0;
            }
            const int lines = comp.Menu_Sostav(d).Count();
            for (int k = 1; k <= lines; ++k)
                AddProdInVed(comp, d, k, portions);
        });
    // The indexes hold for this build only. A direct AddProdInVed after it would open a new row
    // even for a code already listed.
    g_rowOf.clear();
    if (bShowExcel)
        ExportSvodVedToExcel(dtDate);
    // The export's own result is not passed on: true means that the statement was built.
    return true;
}

// Tests codes with the same trimmed toInt that the export and the write-off convert with, so a
// code that passes here converts there too: " 12 " passes as 12, while "12a", an empty code or a
// number beyond 32 bits is listed.
QStringList Ved_Bad_Codes()
{
    QStringList bad;
    for (const Ved_Row& r : Ved_Prod.rows) {
        bool ok = false;
        r.code.trimmed().toInt(&ok);
        if (!ok)
            bad << (r.code.isEmpty() ? QStringLiteral("(без кода)") : r.code) + u' ' + r.name;
    }
    return bad;
}

bool ExportSvodVedToExcel(const QDateTime& dtDate)
{
    using ym::ui::MsgBox;
    const int critical = ym::ui::vbCritical | ym::ui::vbOKOnly;
    // The template, the table and the codes are checked before Start_Excel, so a refusal on these
    // grounds does not start Excel.
    if (Doc_Template_File(kTemplate).isEmpty()) {
        MsgBox(QStringLiteral("Не найден шаблон ведомости: ") + Template_Path(kTemplate), critical);
        return false;
    }
    if (!Ved_Prod.created) {
        MsgBox(QStringLiteral("Ведомость продуктов не создана!"), critical);
        return false;
    }
    if (!Ved_Prod.filled()) {
        MsgBox(QStringLiteral("Ведомость продуктов не заполнена!"), critical);
        return false;
    }
    // A code must be a whole number to find its piece rule (and to be written off).
    if (const QStringList bad = Ved_Bad_Codes(); !bad.isEmpty()) {
        MsgBox(QStringLiteral("Коды продуктов не являются целыми числами:\r") + bad.join(u'\r') +
                   QStringLiteral("\rВедомость продуктов не выведена."),
               critical);
        return false;
    }
    Start_Excel();
    std::optional<ym::excel::Workbook> book = Doc_Open_Template(kTemplate, QStringLiteral("ведомости"));
    if (!book)
        return false;
    ym::excel::Worksheet ws = book->ActiveSheet();
    QStringList missing;
    auto named = [&](const char* name) -> std::optional<ym::excel::Range> {
        try {
            return ws.range(QString::fromUtf8(name));
        } catch (const ym::VbError&) {
            // The failed lookup is noted instead of ending the export, so one message can list all
            // the absent names together.
            missing << QString::fromUtf8(name);
            return std::nullopt;
        }
    };
    auto start = named("Старт_Табл"), code = named("Код_Кол"), name = named("Имя_Кол"),
               brutto = named("Брутто_Кол"), netto = named("Нетто_Кол"), org = named("Предпр_Имя"),
               dateCell = named("Дата_Яч");
    if (!missing.isEmpty()) {
        // Quitting comes before the message, so Excel does not stay open behind the box with a
        // workbook that cannot be filled.
        Excel_App->Quit();
        MsgBox(QStringLiteral("В шаблоне ведомости ") + Template_Path(kTemplate) + QStringLiteral(" нет имён: ") +
                   missing.join(QStringLiteral(", ")),
               critical);
        return false;
    }
    org->setValue(Opt_Get(opt::Name_Pop));
    dateCell->setValue(Doc_Date(dtDate));
    const int first = start->Row();
    int row = first;
    for (const Ved_Row& r : Ved_Prod.rows) {
        const qint32 c = r.code.trimmed().toInt();
        ws.Cells(row, code->Column()).setValue(r.code);
        ws.Cells(row, name->Column()).setValue(r.name);
        // The number c serves this lookup, while the cell keeps the code's text. Only brutto can
        // be replaced by the text of Perevod_Str; netto is written as a number in either case.
        if (Has_Perevod(c))
            ws.Cells(row, brutto->Column()).setValue(Perevod_Str(r.brutto, c, true));
        else
            ws.Cells(row, brutto->Column()).setValue(r.brutto);
        ws.Cells(row, netto->Column()).setValue(r.netto);
        ++row;
    }
    // After the loop row is one past the last line written: from row 5 with three products it ends
    // at 8, and the block covers 5 to 7. The filled check above ensures at least one line. The
    // frame runs from the code column to the netto column, so the other columns must lie between
    // them in the template.
    const ym::excel::Range block = ws.range(ws.Cells(first, code->Column()), ws.Cells(row - 1, netto->Column()));
    for (int edge : {ym::excel::xlEdgeLeft, ym::excel::xlEdgeTop, ym::excel::xlEdgeBottom, ym::excel::xlEdgeRight,
                     ym::excel::xlInsideVertical, ym::excel::xlInsideHorizontal})
        block.Borders(edge).setLineStyle(ym::excel::xlContinuous);
    Excel_App->setVisible(true);
    return true;
}

void GetVed(const Menu_Doc_Context& ctx)
{
    Doc_Guard("CalcVedProd", [&] { CalcVedProd(ctx.composition, ctx.date, true, -1); });
}

void Preview_Select_Menu_Prods(const Menu_Doc_Context& ctx)
{
    Doc_Guard("Preview_Select_Menu_Prods", [&] {
        const QString key = Doc_Menu_Key(ctx.selectedKey);
        // Each match is built and exported separately, so an empty key with three menus gives
        // three workbooks, and Ved_Prod is left holding the last one.
        for (int i = 1; i <= ctx.composition.Menu_List.UBound(2); ++i)
            if (key.isEmpty() || key == Menu_Key(i))
                CalcVedProd(ctx.composition, ctx.date, true, i);
    });
}
