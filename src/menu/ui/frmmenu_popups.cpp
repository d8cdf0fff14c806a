// The menu window's popups and their commands, the composed-menu tree's keys and right button,
// and the corrections of the selected node.
#include "menu/ui/frmmenu.h"

#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/ui/popuplook.h"
#include "documents/cardcmds.h"
#include "documents/menudoc.h"
#include "documents/naryad.h"
#include "documents/statement.h"
#include "documents/writeoff.h"
#include "menu/corrections.h"
#include "outlets/ui/realist.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/listview.h"
#include "platform/ui/popup.h"

#include <QKeyEvent>
#include <functional>

using ym::ui::Popup;
using ym::ui::Tree;

namespace {

const QString kModule = QStringLiteral("frmMenu");

using Command = std::function<void(frmMenu&)>;

// One item of a popup, in the order added; parent is the index of the item it opens under.
struct Popup_Entry {
    const char* caption;
    const char* help;
    int parent;
    bool enabled; // when built
    const char* key;
    const char* procedure; // the command's name in a failure's box
    Command command;       // none: the item runs nothing (headers, separators, "&Word")
};

// A document command over what the window shows (the documents report their own failures).
template <void (*Doc)(const Menu_Doc_Context&)>
void document(frmMenu& f)
{
    Doc(f.Doc_Context());
}

void allCards(frmMenu& f, bool inOneBook)
{
    QString noFolder;
    Calc_Prev_All(f.Doc_Context(), inOneBook, noFolder);
}

// The items of the composed-menu tree's popup.
const std::vector<Popup_Entry>& menuEntries()
{
    static const std::vector<Popup_Entry> entries = {
        {"&Сохранить", "Сохранить меню в базу", 0, true, "", "SaveAllMenuToBase",
         [](frmMenu& f) { f.SaveAllMenuToBase(); }},
        {"&Экспорт меню", "Экспорт меню", 0, true, "", "", {}},
        {"&Excel", "в Excel", 2, true, "", "Preview_Menu_Excel",
         [](frmMenu& f) {
             Preview_Menu_Excel(f.Doc_Context());
             f.Button(); // the outlet box as the composition stands after the export
         }},
        {"&Word", "в Word", 2, false, "", "", {}},
        {"&в один бланк", "", 2, true, "exp_one_file", "Export_All_Menu_In_One_File",
         document<Export_All_Menu_In_One_File>},
        {"&Очистить", "Очистить составленное меню", 0, true, "Clear_menu", "cmdClear_Click",
         [](frmMenu& f) { f.cmdClear_Click(true); }},
        {"-", "", 0, true, "", "", {}},
        {"&Экспорт калькуляции", "Экспорт меню", 0, true, "", "", {}},
        {"&Excel", "в Excel", 8, true, "", "Calc_Prev", document<Calc_Prev>},
        {"&Word", "в Word", 8, false, "", "", {}},
        {"Экспорт &всей калькуляции", "Экспорт меню", 0, true, "CalcAll", "", {}},
        {"&Excel", "в Excel", 11, true, "CalcAllExcel", "Calc_Prev_All", [](frmMenu& f) { allCards(f, false); }},
        {"&в Excel (одна книга)", "в Excel (одна книга)", 11, true, "CalcAllInOneBook", "Calc_Prev_All",
         [](frmMenu& f) { allCards(f, true); }},
        {"&Word", "в Word", 11, false, "", "", {}},
        {"&в папку", "в папку", 11, true, "CalcAllInFld", "CalcAllInFolder", document<CalcAllInFolder>},
        {"-", "", 0, true, "", "", {}},
        {"Корректировка цены", "", 0, false, "CorPrice", "CorPrice", [](frmMenu& f) { f.CorPrice(); }},
        {"&Экспорт выбранного меню", "Экспорт меню", 0, true, "SelMenu", "", {}},
        {"&Excel", "в Excel", 18, true, "SelMenuEx", "Preview_Select_Menu", document<Preview_Select_Menu>},
        {"-", "", 0, true, "", "", {}},
        {"Исправление цены продукта", "", 0, false, "Price_Prod_Correct", "Price_Prod_Correct",
         [](frmMenu& f) { f.Price_Prod_Correct(); }},
        {"Расчет продуктов", "", 0, true, "GetVed", "CalcVedProd", document<GetVed>},
        {"Расчет продуктов выбранного меню", "", 0, true, "GetVedSel", "Preview_Select_Menu_Prods",
         document<Preview_Select_Menu_Prods>},
        {"-", "", 0, true, "", "", {}},
        {"Изменение выхода", "", 0, true, "ReCalcOut", "ReCalcOut", [](frmMenu& f) { f.ReCalcOut(); }},
        // Offered by the templates folder as it stands when the popup is built.
        {"Наряд на закупку", "", 0, true, "naryad", "PreviewNaryad",
         [](frmMenu& f) { PreviewNaryad(f.Doc_Context(), false); }},
    };
    return entries;
}

// The portions list's popup: the write-off of the statement of every menu.
const std::vector<Popup_Entry>& prodsEntries()
{
    static const std::vector<Popup_Entry> entries = {
        {"&Сохранить в учете", "", 0, true, "AddInCalc", "Write_Off_Menu",
         [](frmMenu& f) {
             Write_Off_Menu(f.Doc_Context());
             f.Prods_Show(); // the portions the statement counted as none now say "0"
         }},
    };
    return entries;
}

// The recipe tree's popup, prepared and never shown: the remembered mark-up of a recipe is
// edited in the mark-up boxes.
const std::vector<Popup_Entry>& dishesEntries()
{
    static const std::vector<Popup_Entry> entries = {
        {"&Изменить наценку", "Изменить наценку", 0, true, "mnMarg", "", {}},
    };
    return entries;
}

// A new popup of owner (the old one goes), its items and its look.
Popup* buildPopup(frmMenu* f, Popup*& slot, QWidget* owner, const std::vector<Popup_Entry>& entries)
{
    delete slot;
    slot = new Popup(f);
    slot->setOwner(owner);
    slot->clear();
    for (const Popup_Entry& e : entries)
        slot->addItem(QString::fromUtf8(e.caption), QString::fromUtf8(e.help), 0, e.parent, -1, false,
                      e.enabled, QString::fromLatin1(e.key));
    Popup_Look(*slot, f->windowTitle());
    return slot;
}

// Runs the command of the chosen item; headers, separators, greyed items and items without a
// command run nothing. A failure is reported under the command's name.
void dispatch(frmMenu& f, const Popup& popup, const std::vector<Popup_Entry>& entries, int index)
{
    if (index < 1 || index > int(entries.size()) || index > popup.count() || !popup.choosable(index))
        return;
    const Popup_Entry& e = entries[size_t(index - 1)];
    if (e.command)
        Run_Guarded(kModule, QString::fromLatin1(e.procedure), [&] { e.command(f); });
}

} // namespace

// --- Popups ----------------------------------------------------------------------------------

void frmMenu::Load_Menu_Menu()
{
    buildPopup(this, cPMenu, trvMenu, menuEntries());
    // The purchase order is offered as the templates folder stands now, for the window's life.
    const int naryad = cPMenu->indexOf(QStringLiteral("naryad"));
    cPMenu->setEnabled(naryad, cPMenu->enabled(naryad) && Is_Naryad_Template());
    connect(cPMenu, &Popup::clicked, this, [this](int index) { cPMenu_Click(index); });
}

void frmMenu::Load_Menu_Dishes()
{
    buildPopup(this, cPDishes, trvBl, dishesEntries());
}

void frmMenu::Load_Menu_Prods()
{
    buildPopup(this, cPProds, lProds, prodsEntries());
    connect(cPProds, &Popup::clicked, this, [this](int index) { cPProds_Click(index); });
}

void frmMenu::cPMenu_Click(int ItemNumber)
{
    dispatch(*this, *cPMenu, menuEntries(), ItemNumber);
}

void frmMenu::cPProds_Click(int ItemNumber)
{
    dispatch(*this, *cPProds, prodsEntries(), ItemNumber);
}

void frmMenu::lProds_MouseCmd(int x, int y)
{
    const int item = cPProds->indexOf(QStringLiteral("AddInCalc"));
    cPProds->setEnabled(item, lProds->rows() > 0); // nothing to write off in an empty list
    cPProds->showAt(QPoint(x, y));
}

// --- The composed-menu tree's keys and right button ----------------------------------------

int frmMenu::trvMenu_KeyCode(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Backspace: return 8;
    default: return 0; // the context-menu key comes by its release (onContextPopup)
    }
}

void frmMenu::trvMenu_KeyCmd(int KeyCode, int)
{
    if (KeyCode == 93) {
        trvMenu_MouseCmd(2, 0, 0, 0); // at the tree's own corner
        return;
    }
    const Node n = trvMenu->selected();
    if (!n) {
        // Delete and Backspace say what is missing, as "<" does; the other keys do nothing.
        if (KeyCode == 46 || KeyCode == 8)
            Run_Guarded(kModule, QStringLiteral("cmdDel_Click"), [this] { cmdDel_Click(); });
        return;
    }
    // A failure is reported under the command's name, as from the popup.
    const auto run = [this](const char* procedure, void (frmMenu::*command)()) {
        Run_Guarded(kModule, QString::fromLatin1(procedure), [&] { (this->*command)(); });
    };
    if (KeyCode == 13 && isPro(n))
        run("Price_Prod_Correct", &frmMenu::Price_Prod_Correct);
    else if (KeyCode == 32 && isBl(n))
        run("ReCalcOut", &frmMenu::ReCalcOut);
    else if (KeyCode == 13 && isBl(n))
        run("CorPrice", &frmMenu::CorPrice);
    else if ((KeyCode == 46 || KeyCode == 8) && isBl(n))
        run("cmdDel_Click", &frmMenu::cmdDel_Click);
}

void frmMenu::trvMenu_MouseCmd(int Button, int, int x, int y)
{
    if (Button != 2)
        return;
    const Node n = trvMenu->selected();
    const bool dish = n && isBl(n);
    cPMenu->setEnabled(cPMenu->indexOf(QStringLiteral("Price_Prod_Correct")), isPro(n));
    cPMenu->setEnabled(cPMenu->indexOf(QStringLiteral("CorPrice")), dish);
    cPMenu->setEnabled(cPMenu->indexOf(QStringLiteral("ReCalcOut")), dish);
    cPMenu->showAt(QPoint(x, y));
}

// --- Corrections -----------------------------------------------------------------------------

void frmMenu::Price_Prod_Correct()
{
    const Node n = trvMenu->selected();
    if (!isPro(n))
        return;
    const qint32 outlet = Get_Real_ID(cboReal); // none chosen: it says so
    if (outlet < 0)
        return;
    const auto fix = Prod_Price_Begin(Comp(), Tree::key(n), outlet);
    if (!fix)
        return;
    const auto answer = ym::ui::InputBox(fix->prompt.text, fix->prompt.title, fix->prompt.offered);
    if (!Prod_Price_Apply(Comp(), *fix, answer))
        return;
    m_unsaved = true;
    Generate_Tree_Menu();
}

void frmMenu::CorPrice()
{
    const Node n = trvMenu->selected();
    if (!n || !isBl(n))
        return;
    const QString key = Tree::key(n);
    const auto fix = Dish_Price_Begin(Comp(), key);
    if (!fix)
        return;
    const auto answer = ym::ui::InputBox(fix->prompt.text, fix->prompt.title, fix->prompt.offered);
    if (!Dish_Price_Apply(Comp(), *fix, answer))
        return;
    m_unsaved = true;
    Generate_Tree_Menu();
    trvMenu->select(trvMenu->node(key));
    trvMenu->setFocus();
}

void frmMenu::ReCalcOut()
{
    const Node n = trvMenu->selected();
    if (!n || !isBl(n))
        return;
    const auto fix = Dish_Yield_Begin(Comp(), Tree::key(n));
    if (!fix)
        return;
    const auto answer = ym::ui::InputBox(fix->prompt.text, fix->prompt.title, fix->prompt.offered);
    if (!Dish_Yield_Apply(Comp(), *fix, answer))
        return;
    m_unsaved = true;
    Generate_Tree_Menu();
}
