/*
 * Writes composed menus into Excel sheets cell by cell, from top to bottom. The three commands at
 * the end only choose flags and call Preview_Menu inside Doc_Guard. Preview_Menu walks the menus,
 * orders each one's dishes by recipe collection and keeps one row counter, which moves on outside
 * the skipped statements, so a failed write leaves a gap instead of shifting what follows.
 * ExportEndRow carries the next free row from one call to the next, so a continuing call must come
 * after one that exported a menu.
 */
#include "documents/menudoc.h"

#include "core/entry.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/options.h"
#include "prices/prices.h"
#include "core/texts.h"
#include "documents/prodlist.h"
#include "menu/menumodel.h"
#include "outlets/outlets.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <algorithm>
#include <vector>

qint32 ExportEndRow = 0;

namespace {

const QString kTemplate = QStringLiteral("menucalc.xltx");

// A statement of the document: its failure is skipped and the document goes on.
template <class F>
void skip(F&& f)
{
    // A throw drops the rest of this one lambda but keeps what it had already done. Writes that
    // must not depend on each other therefore sit in skip calls of their own.
    try {
        f();
    } catch (...) {
    }
}

// The settings of one call; a switch that holds no number reads as off.
struct Opts {
    bool numCard, addStr, showHS, showGroup, hideName, boldInDay, sumEC, sum, weekDay;
    bool mergeDate, boldTitle, undLine, rub, tire, addSpace, outInMenu, ecOnly, fullHS, prods, lines;
    QString strForPrice, roundPrice, sign, cellForReal, itog;

    // Three readings of a switch are in use: "on" takes any nonzero number, "one" takes the exact
    // text "1", and lines is set by any text other than "0". A stored "2" thus turns numCard on
    // but leaves mergeDate off.
    Opts()
    {
        auto on = [](const Option& o) { return Opt_Whole(o) != 0; };
        auto one = [](const Option& o) { return Opt_Get(o) == QLatin1String("1"); };
        numCard = on(opt::bShowNumCardInMenu);
        addStr = on(opt::bAddStr);
        strForPrice = Opt_Get(opt::sStrForPrice);
        showHS = on(opt::bShowHSMenu);
        showGroup = on(opt::bShowGroupMenu);
        roundPrice = Opt_Get(opt::RoundPriceMenu);
        hideName = on(opt::bHideNameMenuInTemplate);
        boldInDay = on(opt::bBoldInDay);
        sign = Opt_Get(opt::SignForPrice);
        sumEC = on(opt::bShowSumECInTemplate);
        sum = on(opt::bShowSumInTemplate);
        weekDay = on(opt::bShowWeekDayName);
        mergeDate = one(opt::MergeCellDate);
        cellForReal = Opt_Get(opt::sCellForReal);
        boldTitle = one(opt::bBoldForTitleMenu);
        itog = Opt_Get(opt::ItogForMenuStr);
        undLine = one(opt::bUndLineShowSumECInTemplate);
        rub = Opt_Whole(opt::bShowRUB) == 1;
        tire = Opt_Whole(opt::bUseTireForPrice) == 1;
        addSpace = one(opt::bAddSpaceAfterMenu);
        outInMenu = Opt_Whole(opt::bOutInMenu) == 1;
        ecOnly = one(opt::bShowECOnly);
        fullHS = one(opt::bShowFullHS);
        prods = one(opt::bShowProdsInMenu);
        lines = Opt_Get(opt::bUseLineForMenu) != QLatin1String("0");
    }

    // A price as the menu shows it: roubles and kopecks, or the user's pattern with " - " for its
    // separators; the total in roubles takes no suffix.
    QString price(double value, bool total) const
    {
        if (rub)
            return Sum_In_Rub(value, true) + (total ? QString() : strForPrice);
        // Both separators are replaced, so "12.50" and "12,50" both become "12 - 50". The suffix
        // is appended afterwards, which keeps a dot or comma of its own intact.
        QString t = ym::formatNumber(value, roundPrice);
        if (tire) {
            t.replace(u'.', QStringLiteral(" - "));
            t.replace(u',', QStringLiteral(" - "));
        }
        return t + strForPrice;
    }
};

// Two decimals, as the totals add prices and energies up.
double cents(double v)
{
    // Rounds by formatting and reading back, whatever pattern the price is shown with. Two prices
    // of 10.004 add up to 20.00, where the unrounded sum 20.008 would print as 20.01.
    return ym::storedNumber(ym::formatNumber(v, 2));
}

// One recipe collection within one menu; count is the number of the menu's dish lines that belong
// to it.
struct Group {
    QString name;
    int count = 0;
};

// The group of a dish line: the recipe collection of its first product line ("" without one).
QString groupOf(Composition& comp, const clsProds& dish)
{
    // The dish's ID is its number in Menu_Sostav, counted from 1. A number outside that range
    // gives "", so such a dish falls into the same nameless group as one without products.
    const qint32 n = ym::clng(QVariant(dish.ID()));
    if (n < 1 || n > comp.Menu_Sostav.UBound())
        return QString();
    colBludo& lines = comp.Menu_Sostav(n);
    return lines.Count() > 0 ? lines.Item(1)->clsProds()->ID() : QString();
}

// Draws only the outer edges: a range of many rows gets one box, not a grid.
void frame(const ym::excel::Range& r, int weight)
{
    for (int edge : {ym::excel::xlEdgeLeft, ym::excel::xlEdgeTop, ym::excel::xlEdgeBottom, ym::excel::xlEdgeRight}) {
        ym::excel::Border b = r.Borders(edge);
        b.setLineStyle(ym::excel::xlContinuous);
        b.setColorIndex(0);
        b.setTintAndShade(0);
        b.setWeight(weight);
    }
}

// The nutrient columns print only what the settings fill: the four composition values, the energy
// alone (under the composition's energy heading), or nothing; an empty one is hidden so that no
// heading stands over an empty column. The columns of the table itself are never hidden.
void nutrientColumns(const ym::excel::Worksheet& ws, const Opts& o)
{
    // The four composition values stand in the four columns right of the price, energy last.
    // Tpl_ColCalories is set separately and may be one of those four, another column, or even a
    // column of the table.
    const int first = Tpl_ColPrice + 1, energyOfFour = Tpl_ColPrice + 4;
    const bool energy = o.ecOnly || o.sumEC;
    auto table = [](int c) {
        return c == Tpl_FirstCol || (c >= Tpl_ColName && c <= Tpl_ColOut) || c == Tpl_ColPrice;
    };
    // The energy column joins the list only when it is not the fourth composition column already,
    // so no column is handled twice.
    std::vector<int> cols = {first, first + 1, first + 2, energyOfFour};
    if (std::find(cols.begin(), cols.end(), Tpl_ColCalories) == cols.end())
        cols.push_back(Tpl_ColCalories);
    for (int c : cols) {
        const bool shown = (o.fullHS && c >= first && c <= energyOfFour) || (energy && c == Tpl_ColCalories);
        if (!shown && !table(c))
            skip([&] { ws.Columns(c).setHidden(true); });
    }
    // With energy alone shown, the composition's energy column has just been hidden, heading
    // included; its text is still readable and is copied over the visible column. An empty heading
    // is not copied, so the template's own text there survives. A table starting in row 1 has no
    // heading row.
    const int head = Tpl_FirstRow - 1;
    if (energy && !o.fullHS && Tpl_ColCalories != energyOfFour && head >= 1)
        skip([&] {
            const QVariant text = ws.Cells(head, energyOfFour).Value();
            if (!text.toString().isEmpty())
                ws.Cells(head, Tpl_ColCalories).setValue(text);
        });
}

} // namespace

// For each menu that has dishes, picks the sheet, then writes the date row, title, group rows,
// dishes and totals. Frames and signature follow the loop, because they need the final value of
// row.
int Preview_Menu(Composition& comp, const QDateTime& menuDate, const QString& sKeyMenu, bool bInOneBlank,
                 bool bShowTitle, bool bAddToExistMenu, bool bShowExcel, bool bShowDateInList, qint32 lIDReal)
{
    const ym::settings::Steady_Reads steady;
    const Opts o;
    Mouse_Wait(false);
    // A continuing call must keep the running application, since its active sheet holds the rows
    // written so far.
    if (!bAddToExistMenu)
        skip([] { Start_Excel(); });
    QString outlet;
    if (lIDReal > 0)
        skip([&] { outlet = Get_Real_Name(lIDReal); });

    const QString date = Doc_Date(menuDate);
    const int startRow = bAddToExistMenu ? ExportEndRow : Tpl_FirstRow;
    int row = startRow;
    bool opened = false;
    // Cleared after the first date row, so the date heads the call and not each menu.
    bool datePending = true;
    int exported = 0;
    std::optional<ym::excel::Worksheet> ws;
    // Uses ws without a check; the loop leaves before the first use when no sheet could be had.
    auto cell = [&](int r, int c) { return ws->Cells(r, c); };

    const int menus = comp.Menu_List.UBound(2);
    for (int i = 1; i <= menus; ++i) {
        const QString key = Menu_Key(i);
        if (!sKeyMenu.isEmpty() && sKeyMenu != key)
            continue;
        // The list may name more menus than Menu_Rations holds. This test and the next come before
        // a template is opened, so a menu without dishes leaves no empty workbook behind.
        if (i > comp.Menu_Rations.UBound())
            continue;
        const std::shared_ptr<colBludo> dishes = comp.Menu_Rations(i).colBludo();
        if (dishes->Count() == 0)
            continue;

        // With bInOneBlank only the first menu that gets here opens a sheet; otherwise each one
        // does, and row goes back to the start.
        if (!bInOneBlank || !opened) {
            if (!bAddToExistMenu) {
                // A template that does not open ends the call: the next writes would land in the
                // workbook of the menu before.
                if (!Doc_Open_Template(kTemplate, QStringLiteral("меню")))
                    break;
            }
            skip([&] { ws = Excel_App->ActiveSheet(); });
            if (!ws)
                break;
            if (!bAddToExistMenu)
                nutrientColumns(*ws, o);
            row = startRow;
            skip([&] { ws->range(QStringLiteral("a5")).setValue(date); });
            opened = true;
        }
        ++exported;

        if (bShowDateInList && datePending) {
            skip([&] {
                QString text = date;
                if (o.weekDay)
                    text = Get_Week_Day(menuDate.date().dayOfWeek(), true) + QStringLiteral(" (") + date + u')';
                cell(row, Tpl_ColName).setValue(text);
            });
            // A heading of its day, so that days following one another on a sheet read apart.
            skip([&] {
                // The height is computed from the enlarged font: size 11 becomes 13, which asks
                // for 13 * 1.3 + 2 = 18.9 points. A row that is already taller keeps its height.
                ym::excel::Range c = cell(row, Tpl_ColName);
                c.Font().setBold(true);
                c.Font().setSize(c.Font().Size() + 2);
                c.EntireRow().setRowHeight(std::max(c.RowHeight(), c.Font().Size() * 1.3 + 2));
            });
            if (o.mergeDate)
                skip([&] {
                    ym::excel::Range r = Excel_App->range(cell(row, Tpl_ColName), cell(row, Tpl_ColOut - 1));
                    r.setHorizontalAlignment(ym::excel::xlCenter);
                    r.Merge();
                });
            ++row;
            datePending = false;
        }
        if (!outlet.isEmpty())
            skip([&] { ws->range(o.cellForReal).setValue(outlet); });

        // Indexed by dish number from 1, so slot 0 stays unused. Groups keep the order in which
        // they first appear: dishes of collections A, B, A give A with 2 and B with 1. A dish
        // whose collection cannot be read stays in the nameless group.
        std::vector<QString> ofDish(size_t(dishes->Count()) + 1);
        std::vector<Group> groups;
        for (int j = 1; j <= dishes->Count(); ++j) {
            skip([&] { ofDish[size_t(j)] = groupOf(comp, *dishes->Item(j)->clsProds()); });
            auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == ofDish[size_t(j)]; });
            if (g != groups.end())
                ++g->count;
            else
                groups.push_back({ofDish[size_t(j)], 1});
        }
        // No dish of this menu has products, so it gets no title, dish or total rows. It is
        // already counted in exported, and a date row written above it stays.
        if (groups.size() == 1 && groups[0].name.isEmpty())
            continue;

        if (bShowTitle && !o.hideName) {
            skip([&] {
                ym::excel::Range c = cell(row, Tpl_ColName);
                c.setValue(comp.Menu_List(1, i));
                if (o.boldTitle)
                    c.Font().setBold(true);
            });
            ++row;
        }
        double priceTotal = 0, energyTotal = 0;
        // Dishes come out collection by collection even when group rows are switched off. With
        // collections A, B, A the order is dish 1, 3, 2.
        for (const Group& g : groups) {
            // Dish lines without products have no collection, and so no group row.
            if (o.showGroup && !g.name.isEmpty()) {
                skip([&] {
                    ym::excel::Range c = cell(row, Tpl_ColName);
                    c.setValue(g.name);
                    c.Font().setBold(Tpl_BoldGroups);
                });
                ++row;
            }
            for (int j = 1; j <= dishes->Count(); ++j) {
                if (ofDish[size_t(j)] != g.name)
                    continue;
                const clsProds& d = *dishes->Item(j)->clsProds();
                if (o.addStr)
                    ++row;
                // Without card numbers, the size of the group and the dish's place in the menu:
                // for A, B, A the rows read "2/1", "2/3" and "1/2".
                const QString number = o.numCard ? d.ID_Price() : QStringLiteral("%1/%2").arg(g.count).arg(j);
                // Written as a formula because Excel would turn a plain "2/3" into a date.
                skip([&] { cell(row, Tpl_FirstCol).setFormula(Doc_Text_Formula(number)); });
                skip([&] { cell(row, Tpl_ColName).setValue(d.FullName()); });
                skip([&] {
                    cell(row, Tpl_ColOut).setValue(o.outInMenu ? ym::formatNumber(Summ_Out(d.out()), 0) : d.out());
                });
                // A price that cannot be computed leaves its cell empty; never the dish before's.
                skip([&] {
                    // The price joins the total only after its cell was written, so a dish with an
                    // empty price cell adds nothing.
                    const double price = Get_Price_Bludo(comp, ym::clng(QVariant(d.ID())), d.SV());
                    cell(row, Tpl_ColPrice).setValue(o.price(price, false));
                    priceTotal += cents(price);
                });
                const QString kod = d.KodText();
                if (o.ecOnly) {
                    skip([&] { cell(row, Tpl_ColCalories).setValue(kod); });
                    double energy = 0;
                    // Text that is no number stays in its cell but leaves the energy total as it
                    // was.
                    if (ym::parseStoredNumber(kod, energy))
                        energyTotal += cents(energy);
                }
                if (o.fullHS && !kod.isEmpty()) {
                    const QStringList parts = kod.split(u';');
                    // Only a text of exactly four parts is spread over the columns: "10;5;20;165"
                    // puts 165 into Tpl_ColPrice + 4. An empty part still counts, so the values
                    // after it keep their columns.
                    if (parts.size() == 4)
                        for (int k = 0; k < 4; ++k)
                            skip([&] { cell(row, Tpl_ColPrice + 1 + k).setValue(parts[k]); });
                }
                // The dish's own row is finished; the composition text and the product list each
                // take a further row below it.
                ++row;
                if (o.showHS && !kod.isEmpty() && !o.ecOnly) {
                    skip([&] {
                        ym::excel::Range c = cell(row, Tpl_ColName);
                        c.setValue(kod);
                        c.Font().setSize(c.Font().Size() - 2);
                        c.Font().setItalic(true);
                    });
                    ++row;
                }
                if (o.prods) {
                    skip([&] {
                        ym::excel::Range c = cell(row, Tpl_ColName);
                        // Merged before wrapping, so that the row is fitted to the whole width
                        // from name to price.
                        c.setValue(ShowProdsList(comp, ym::clng(QVariant(d.ID()))));
                        c.Font().setSize(c.Font().Size() - 2);
                        Excel_App->range(c, cell(row, Tpl_ColPrice)).Merge();
                        c.Font().setItalic(true);
                        Excel_Wrap_Row(Excel_App->range(c, cell(row, Tpl_ColPrice)));
                    });
                    ++row;
                }
            }
        }
        if (o.sum || o.sumEC) {
            skip([&] {
                ym::excel::Range c = cell(row, Tpl_ColName);
                c.setValue(o.itog);
                if (o.undLine)
                    c.Font().setUnderline(ym::excel::xlUnderlineStyleSingle);
            });
            if (o.sumEC)
                skip([&] { cell(row, Tpl_ColCalories).setValue(energyTotal); });
            // priceTotal is a sum of prices already rounded to kopecks and starts from 0 for each
            // menu.
            if (o.sum)
                skip([&] { cell(row, Tpl_ColPrice).setValue(o.price(priceTotal, true)); });
            if (o.addSpace)
                ++row;
            ++row;
        }
    }

    if (exported > 0 && ws) {
        // Boxes this call's rows alone, so each day of a continued sheet gets its own frame: a
        // start at 10 with row at 25 frames rows 10 to 24.
        if (o.boldInDay)
            skip([&] { frame(Excel_App->range(cell(startRow, Tpl_FirstCol), cell(row - 1, Tpl_ColCalories)), ym::excel::xlMedium); });
        if (o.lines)
            skip([&] {
                // These four start at the table's first row instead, so a continuing call draws
                // them over the earlier days as well. Side by side they serve as column lines.
                frame(Excel_App->range(cell(Tpl_FirstRow, Tpl_FirstCol), cell(row, Tpl_FirstCol)), ym::excel::xlThin);
                frame(Excel_App->range(cell(Tpl_FirstRow, Tpl_ColName), cell(row, Tpl_ColOut - 1)), ym::excel::xlThin);
                frame(Excel_App->range(cell(Tpl_FirstRow, Tpl_ColOut), cell(row, Tpl_ColOut)), ym::excel::xlThin);
                frame(Excel_App->range(cell(Tpl_FirstRow, Tpl_ColPrice), cell(row, Tpl_ColPrice)), ym::excel::xlThin);
            });
        int end = row;
        if (!o.sign.isEmpty()) {
            // With row at 20 the signature goes to row 22 and the next call starts at 23; without
            // a signature it starts at 20.
            const int signRow = row + 2;
            skip([&] {
                QString text = o.sign;
                text.replace(u'\r', u'\n');
                ym::excel::Range c = cell(signRow, Tpl_ColName);
                // Wrapping is switched off again after the value is set, as Excel can turn it on
                // by itself for text with line breaks.
                c.setWrapText(false);
                c.setValue(text);
                c.setWrapText(false);
                Excel_App->range(c, cell(signRow, Tpl_ColPrice)).Merge();
            });
            // A continuing call starts below the signature, never over it.
            end = signRow + 1;
        }
        ExportEndRow = end;
    }
    // The workbooks are written when shown: a folder that takes no file is said, as by every
    // document.
    if (bShowExcel)
        Excel_App->setVisible(true);
    // Not reached when showing the workbooks throws; Doc_Guard then restores the pointer for the
    // commands below.
    Mouse_Wait(true);
    return exported;
}

void Preview_Menu_Excel(const Menu_Doc_Context& ctx)
{
    Doc_Guard("Preview_Menu_Excel", [&] {
        Preview_Menu(ctx.composition, ctx.date, QString(), false, false, false, true, false, ctx.outletId);
    });
}

void Export_All_Menu_In_One_File(const Menu_Doc_Context& ctx)
{
    // Titles are on here because the menus share a sheet and need something to tell them apart.
    Doc_Guard("Export_All_Menu_In_One_File", [&] {
        Preview_Menu(ctx.composition, ctx.date, QString(), true, true, false, true, false, ctx.outletId);
    });
}

void Preview_Select_Menu(const Menu_Doc_Context& ctx)
{
    Doc_Guard("Preview_Select_Menu", [&] {
        Preview_Menu(ctx.composition, ctx.date, Doc_Menu_Key(ctx.selectedKey), false, false, false, true, false,
                     ctx.outletId);
    });
}
