/*
 * Turns the selected node of the composed-menu tree, or the whole composition, into costing cards
 * by calling Preview_Calc once per dish line. The dish line's ID goes along as the index into
 * Menu_Sostav. Calc_Prev shows its cards at once, while Calc_Prev_All gathers made, failed and
 * saved cards in a Card_Run, from which CalcAllInFolder makes its report. The folder string
 * decides how long Excel lives: empty leaves one application running with its workbooks open, a
 * folder makes each card quit it after saving.
 */
#include "documents/cardcmds.h"

#include "core/entry.h"
#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/keys.h"
#include "documents/card.h"
#include "menu/menumodel.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/shell.h"
#include "platform/values/values.h"
#include "model/composition.h"

namespace {

// The dish lines of menu m; empty for a menu the composition does not have.
std::shared_ptr<colBludo> menuDishes(Composition& comp, int m)
{
    if (m < 1 || m > comp.Menu_Rations.UBound())
        return std::make_shared<colBludo>();
    return comp.Menu_Rations(m).colBludo();
}

// The empty folder keeps the card's workbook open and lets Preview_Calc show the application. It
// has to be a variable, since that parameter is a non-const reference.
void card(const Menu_Doc_Context& ctx, const clsProds& dish, const QString& number)
{
    QString noFolder;
    Preview_Calc(ctx.composition, ym::clng(QVariant(dish.ID())), ctx.date, dish.SV(), number, true, noFolder);
}

QString names(const QStringList& list)
{
    return list.join(QStringLiteral("\r"));
}

} // namespace

void Calc_Prev(const Menu_Doc_Context& ctx)
{
    Doc_Guard("Calc_Prev", [&] {
        const QString& key = ctx.selectedKey;
        if (key.isEmpty()) {
            ym::ui::MsgBox(QStringLiteral("Необходимо выделить рецептуры"), ym::ui::vbInformation | ym::ui::vbOKOnly,
                           QStringLiteral("Меню"));
            return;
        }
        if (Key_Is_Blu(key)) {
            const int m = Key_Num(key);
            const int n = Key_Index(key);
            const auto dishes = menuDishes(ctx.composition, m);
            // The key holds the dish's ID, not its place in the menu, so the line is searched for.
            // A menu number out of range gives an empty list and ends in the message below.
            for (int i = 1; i <= dishes->Count(); ++i) {
                const clsProds& d = *dishes->Item(i)->clsProds();
                if (ym::storedNumber(d.ID()) == n) {
                    if (!Card_Template_Ready())
                        return;
                    Start_Excel();
                    card(ctx, d, d.ID_Price());
                    return;
                }
            }
            // The tree no longer matches the composition: no card of another dish.
            ym::ui::MsgBox(QStringLiteral("Выбранного блюда нет в составленном меню"), ym::ui::vbCritical | ym::ui::vbOKOnly,
                           QStringLiteral("Меню"));
        } else if (Key_Is_Smn(key)) {
            ym::ui::MsgBox(QStringLiteral("Просмотр группы недоступен"), ym::ui::vbOKOnly);
        } else if (Key_Is_Mmn(key)) {
            const auto dishes = menuDishes(ctx.composition, Key_Num(key));
            // The count is tested first, so an empty menu ends silently, without a template
            // message.
            if (dishes->Count() == 0 || !Card_Template_Ready())
                return;
            // One start serves the whole menu: without a folder Preview_Calc does not quit the
            // application.
            Start_Excel();
            for (int i = 1; i <= dishes->Count(); ++i) {
                const clsProds& d = *dishes->Item(i)->clsProds();
                card(ctx, d, d.ID_Price());
            }
        }
    });
}

Card_Run Calc_Prev_All(const Menu_Doc_Context& ctx, bool bInOneBook, QString& sFlds)
{
    Card_Run run;
    Composition& comp = ctx.composition;
    Doc_Guard("Calc_Prev_All", [&] {
        // The smaller bound keeps the loops below inside both arrays when their sizes differ.
        const int menus = std::min(comp.Menu_List.UBound(2), comp.Menu_Rations.UBound());
        for (int m = 1; m <= menus; ++m)
            run.dishes += comp.Menu_Rations(m).colBludo()->Count();
        // One message for a missing template, not one per dish.
        if (run.dishes > 0 && !Card_Template_Ready()) {
            // Every dish is entered as failed, so the caller's report can name them all although
            // no card was tried.
            for (int m = 1; m <= menus; ++m)
                for (int i = 1; i <= comp.Menu_Rations(m).colBludo()->Count(); ++i)
                    run.failed << comp.Menu_Rations(m).colBludo()->Item(i)->clsProds()->FullName();
            return;
        }
        Start_Excel();
        bool firstCard = true;
        // The tree lists the menus in order and each menu's dish lines in order.
        for (int m = 1; m <= menus; ++m) {
            const auto dishes = comp.Menu_Rations(m).colBludo();
            std::optional<ym::excel::Workbook> menuBook; // the workbook of the menu's first card
            for (int i = 1; i <= dishes->Count(); ++i) {
                const clsProds& d = *dishes->Item(i)->clsProds();
                Show_Mess(QStringLiteral("Экспорт: ") + d.FullName());
                if (!sFlds.isEmpty() && !firstCard)
                    Start_Excel(); // the card before quit its application after saving
                firstCard = false;
                // The application stays hidden until the run ends. Passing run.files makes a
                // second dish of the same name save as "Суп (2).xlsx" instead of replacing the
                // first one's card.
                const Card_Result r =
                    Preview_Calc(comp, ym::clng(QVariant(d.ID())), ctx.date, d.SV(), QString(), false, sFlds, run.files);
                (r.made ? run.made : run.failed) << d.FullName();
                if (!r.file.isEmpty())
                    run.files << r.file;
                if (!bInOneBook || !r.made)
                    continue; // a card that failed has no workbook to gather
                // The card just made is the active workbook. The menu's first one is kept as the
                // target; each later one gives its sheet to it and is then closed unsaved. With
                // three dishes, one workbook of three sheets remains.
                if (!menuBook) {
                    menuBook = Excel_App->ActiveWorkbook();
                    continue;
                }
                ym::excel::Workbook cardBook = Excel_App->ActiveWorkbook();
                cardBook.ActiveSheet().Copy(menuBook->Sheets(1));
                cardBook.Close(false);
            }
        }
        if (sFlds.isEmpty())
            Excel_App->setVisible(true);
        else
            Excel_App.reset();
    });
    // With a folder the caller reports instead, so the failures are not listed twice.
    if (sFlds.isEmpty() && !run.failed.isEmpty())
        ym::ui::MsgBox(QStringLiteral("Составлено калькуляционных карт: %1 из %2.\rНе составлены:\r").arg(run.made.size()).arg(run.dishes) +
                           names(run.failed),
                       ym::ui::vbExclamation | ym::ui::vbOKOnly);
    return run;
}

void CalcAllInFolder(const Menu_Doc_Context& ctx)
{
    Doc_Guard("CalcAllInFolder", [&] {
        QString folder = BrowseForFolder(nullptr, QStringLiteral("Выберите папку для сохранения всех калькуляционных карт"));
        if (folder.isEmpty())
            return;
        if (!Folder_Writable(folder)) {
            ym::ui::MsgBox(QStringLiteral("Нет доступа к папке: ") + folder, ym::ui::vbCritical | ym::ui::vbOKOnly);
            return;
        }
        // This call opens a second scope inside the one already open here, so step failures are
        // held back until this command ends, after the summary below.
        const Card_Run run = Calc_Prev_All(ctx, false, folder);
        if (run.dishes == 0) {
            ym::ui::MsgBox(QStringLiteral("В составленном меню нет блюд: карты не сохранены"),
                           ym::ui::vbInformation | ym::ui::vbOKOnly);
            return;
        }
        // Both tests are needed: a run broken off midway may have no failed dishes and still lack
        // files. Stopped after 4 of 10, it is reported as 4 of 10, not as complete.
        if (run.failed.isEmpty() && run.files.size() == run.dishes)
            ym::ui::MsgBox(QStringLiteral("Карты сохранены в папку!\rСохранено карт: %1").arg(run.files.size()),
                           ym::ui::vbInformation | ym::ui::vbOKOnly);
        else
            ym::ui::MsgBox(QStringLiteral("Сохранено карт: %1 из %2.\rНе сохранены:\r").arg(run.files.size()).arg(run.dishes) +
                               names(run.failed),
                           ym::ui::vbExclamation | ym::ui::vbOKOnly);
        if (!run.files.isEmpty())
            ym::shell::openInDesktop(folder);
    });
}
