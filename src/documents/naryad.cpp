#include "documents/naryad.h"

#include "core/entry.h"
#include "core/excelhelp.h"
#include "core/options.h"
#include "prices/prices.h"
#include "documents/docbase.h"
#include "outlets/outlets.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <algorithm>

namespace {

const QString kTemplate = QStringLiteral("naryad.xltx");

using ym::ui::MsgBox;

// The columns and rows the template names.
struct Layout {
    int start = 0, end = 0;
    int prod = 0, price = 0, portions = 0, out = 0, goods = 0, price1 = 0, portions1 = 0, amount = 0, sum = 0;
};

// The required names in the order they are tested; false after the message for the first missing.
bool readLayout(Layout& l)
{
    const struct {
        const char* name;
        int* row;
        int* col;
    } names[] = {
        {"Табл_старт", &l.start, nullptr}, {"Табл_Конец", &l.end, nullptr},    {"Кол_прод", nullptr, &l.prod},
        {"Кол_Цена", nullptr, &l.price},   {"Кол_порц", nullptr, &l.portions}, {"Кол_выход", nullptr, &l.out},
        {"Кол_товар", nullptr, &l.goods},  {"Кол_Цена1", nullptr, &l.price1},  {"Кол_Порц1", nullptr, &l.portions1},
        {"Кол_Кол", nullptr, &l.amount},   {"Кол_Сумма", nullptr, &l.sum},
    };
    for (const auto& n : names) {
        const QString name = QString::fromUtf8(n.name);
        if (!Excel_Name_Exists(name)) {
            MsgBox(QStringLiteral("Нет поля '") + name + QStringLiteral("'\rНе удалось идентифицировать все поля шаблона."),
                   ym::ui::vbCritical | ym::ui::vbOKOnly);
            return false;
        }
    }
    for (const auto& n : names) {
        const ym::excel::Range r = Excel_App->range(QString::fromUtf8(n.name));
        if (n.row)
            *n.row = r.Row();
        else
            *n.col = r.Column();
    }
    return true;
}

// A header cell, written only when the template names it.
void header(const char* name, const QVariant& value)
{
    if (Excel_Name_Exists(QString::fromUtf8(name)))
        Excel_App->range(QString::fromUtf8(name)).setValue(value);
}

// Portions as stored, a number when they read as one.
QVariant portionsValue(const QString& text)
{
    double v = 0;
    return ym::parseStoredNumber(text, v) ? QVariant(v) : QVariant(text);
}

// A product line's cost, as the card and the sale price count it, per kilogram of its brutto: the
// template's kilograms times it give the line's cost for the portions, a piece-counted line's too.
// A gross mass of 0 counts as 1 here; the line keeps its 0.
double pricePerKg(const clsProds& p)
{
    if (p.Brutto() == 0)
        return ym::checkedResult(p.En() * 1000);
    return ym::checkedResult(Line_Cost(p) / p.Brutto() * 1000);
}

// The rows the table takes: a row per menu with dishes, and per dish with products a row per
// product and its subtotal.
int tableRows(Composition& comp)
{
    int rows = 0;
    for (int i = 1; i <= comp.Menu_List.UBound(2) && i <= comp.Menu_Rations.UBound(); ++i) {
        const auto dishes = comp.Menu_Rations(i).colBludo();
        if (dishes->Count() == 0)
            continue;
        ++rows;
        Doc_Each_Dish(comp, i, [&](clsProds&, qint32 d) { rows += comp.Menu_Sostav(d).Count() + 1; });
    }
    return rows;
}

// Copies of the pattern row (the row above the end row) put in its place, n in all: the table
// grows as it would one row at a time, as each move onto the pattern row inserts a copy there and
// the rows above it are filled already. Blocks of copies are copied again, so that a large order
// takes a few insertions rather than one per row.
void growTable(Layout& l, int n)
{
    int made = 0;
    while (made < n) {
        const int block = std::max(1, std::min(made, n - made));
        const int first = l.end - 1 - (made == 0 ? 0 : block);
        Excel_App->Rows(QStringLiteral("%1:%2").arg(first).arg(first + block - 1)).Select();
        Excel_App->Selection().Copy();
        Excel_App->Rows(QStringLiteral("%1:%2").arg(l.end - 1).arg(l.end - 1)).Select();
        // The copied rows go in with the insertion; pasting them again would change nothing.
        Excel_App->Selection().Insert(ym::excel::xlShiftDown);
        l.end += block;
        made += block;
    }
}

void fill(Composition& comp, const Layout& tpl)
{
    Layout l = tpl;
    int row = l.start;
    // Each move onto the row above the end row would insert a copy of that pattern row: the
    // copies are made at once, as many as the moves onto it will be.
    const int moves = tableRows(comp);
    growTable(l, std::max(0, l.start + moves - (l.end - 1) + 1));
    auto advance = [&] { ++row; };
    auto cell = [&](int col) { return Excel_App->Cells(row, col); };
    const QString subtotal = Opt_Get(opt::sTitleSumdiNar);
    for (int i = 1; i <= comp.Menu_List.UBound(2) && i <= comp.Menu_Rations.UBound(); ++i) {
        const auto dishes = comp.Menu_Rations(i).colBludo();
        if (dishes->Count() == 0)
            continue;
        cell(l.prod).setValue(comp.Menu_List(1, i));
        advance();
        Doc_Each_Dish(comp, i, [&](const clsProds& dish, qint32 d) {
            colBludo& lines = comp.Menu_Sostav(d);
            cell(l.prod).setValue(dish.FullName());
            cell(l.out).setValue(dish.out());
            cell(l.price).setValue(Get_Price_Bludo(comp, d, dish.SV()));
            const QString first = cell(l.sum).Address();
            QString last = first;
            const QVariant portions = portionsValue(dish.Num_Norm());
            for (int k = 1; k <= lines.Count(); ++k) {
                const clsProds& p = *lines.Item(k)->clsProds();
                cell(l.goods).setValue(p.FullName());
                cell(l.portions1).setValue(p.Brutto());
                cell(l.portions).setValue(portions);
                cell(l.price1).setValue(pricePerKg(p));
                if (k == lines.Count())
                    last = cell(l.sum).Address();
                advance();
            }
            cell(l.prod).setValue(subtotal);
            cell(l.sum).setFormula(QStringLiteral("=SUM(") + first + u':' + last + u')');
            Excel_App->range(cell(l.prod), cell(l.sum)).Borders(ym::excel::xlEdgeBottom).setLineStyle(ym::excel::xlContinuous);
            advance();
        });
    }
    // Names of menus, dishes and products wrap in their columns, each row as tall as its lines.
    for (int r = l.start; r < row; ++r)
        for (int col : {l.prod, l.goods})
            if (!Excel_App->Cells(r, col).Value().toString().isEmpty())
                Excel_Wrap_Row(Excel_App->Cells(r, col));
    Excel_App->Rows(QStringLiteral("%1:%2").arg(row).arg(l.end)).EntireRow().setHidden(true);
}

} // namespace

void PreviewNaryad(const Menu_Doc_Context& ctx, bool /*bAddToExist*/)
{
    Doc_Guard("PreviewNaryad", [&] {
        // The normal pointer comes back on every path.
        struct Pointer {
            ~Pointer() { Mouse_Wait(true); }
        } pointer;
        if (Doc_Template_File(kTemplate).isEmpty()) {
            MsgBox(QStringLiteral("Не найден шаблон наряда на закупку: ") + Template_Path(kTemplate) +
                       QStringLiteral("\rОбратитесь к поставщику программы."),
                   ym::ui::vbOKOnly);
            return;
        }
        Start_Excel();
        if (Excel_App->Name().isEmpty())
            return;
        Mouse_Wait(false);
        if (!Doc_Open_Template(kTemplate, QStringLiteral("наряда на закупку")))
            return;
        try {
            header("Дата_Сост", ym::Now());
            header("Док_Дата", Doc_Date(ctx.date));
            if (ctx.outletId > 0)
                header("Группа", Get_Real_Name(ctx.outletId));
            Layout l;
            if (!readLayout(l)) {
                Excel_App->setVisible(true);
                return;
            }
            if (l.end < l.start + 2) {
                Excel_App->Quit();
                MsgBox(QStringLiteral("В шаблоне наряда на закупку конец таблицы ('Табл_Конец', строка %1) должен быть "
                                      "не меньше чем на две строки ниже её начала ('Табл_старт', строка %2): наряд не "
                                      "составлен.")
                           .arg(l.end)
                           .arg(l.start),
                       ym::ui::vbCritical | ym::ui::vbOKOnly);
                return;
            }
            if (const QString pop = Opt_Get(opt::Name_Pop); !pop.isEmpty())
                header("ПОП_Имя", pop);
            if (const QString org = Opt_Get(opt::Name_Org); !org.isEmpty())
                header("Орг_Имя", org);
            fill(ctx.composition, l);
            Excel_App->setVisible(true);
        } catch (const ym::VbError& e) {
            // Half an order is shown to no one.
            Excel_App->Quit();
            MsgBox(QStringLiteral("Наряд на закупку не составлен: ") + e.description(), ym::ui::vbCritical | ym::ui::vbOKOnly);
        }
    });
}
