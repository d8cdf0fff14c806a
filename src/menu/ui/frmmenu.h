#pragma once
// The menu window: the menus of one date for one outlet, composed from the recipe bases. On the
// left the recipe tree, in the middle the buttons that add and remove, on the right the tab
// strip with the composed-menu tree and the portions list; the date, the outlet and the stored
// dates above, the yield and mark-up boxes below. The window works on the program's
// composition (Program_Composition) and rebuilds the composed-menu tree from it after every
// change; other windows drive it through the public operations.
#include "core/dopbases.h"
#include "documents/docbase.h"
#include "menu/menutree.h"
#include "menu/storage.h"
#include "platform/ui/tree.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class Composition;
class QComboBox;
class QDate;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ym::ui {
class ListView;
class Popup;
}

class frmMenu : public QWidget {
    Q_OBJECT
public:
    using Node = ym::ui::Tree::Node;

    // The date is today's.
    explicit frmMenu(QWidget* parent = nullptr);
    ~frmMenu() override;

    // Opens the window: outlets, recipe tree, an empty composition of one menu per kind.
    void Form_Load();
    // Each activation lets one add or removal rebuild the composed-menu tree at once.
    Q_INVOKABLE void Form_Activate();
    // The designed opening size.
    QSize sizeHint() const override;

    // The composition shown.
    Composition& Comp() const;

    // --- Node kinds of either tree, by the key's first three letters. With no node isBl is
    // true and the others false.
    static bool isPro(Node actNode);
    static bool isSMenu(Node actNode);
    static bool isMBase(Node actNode);
    static bool isMMenu(Node actNode);
    static bool isBl(Node actNode);
    static bool isBB(Node actNode);

    // --- The recipe tree.
    // Lists the recipe bases and their collections. Opening the window starts from the main
    // recipe base; after a recipe base was chosen (opening false) the main root shows that one.
    void Prepare_Tree_Bl(bool opening = true);
    // The user selected a node: its remembered mark-ups, and on first selection the dishes of
    // a collection or the product lines of a dish.
    void trvBl_NodeClick();
    // Loads the product lines of the selected dish once.
    void Show_Spis_Prod();

    // --- Adding.
    // ">": puts the recipe selected in the recipe tree (a dish, or every dish under a
    // collection or base) into the menu of the node selected in the composed-menu tree, with
    // the yield and mark-ups of the boxes.
    void cmdAdd_Click();
    void Add_All_Rec_To_Menu();

    // --- Remembered mark-ups of the recipe selected in the recipe tree.
    // Shows them in the mark-up boxes.
    void ShowMarg();
    // Stores the number of a mark-up box (roubles with rub) for the selected recipe.
    void Store_Marg(bool rub);

    // --- Portions.
    // The tab strip's choice: the composed-menu tree, or the portions list filled anew.
    void tsMenu_Click();
    // Fills the portions list from the composition.
    void Prods_Show();
    // Asks the portions of the selected dish row, or of every dish of a menu row.
    void lProds_DblClick();

    // --- Stored menus.
    // Stores one menu for the day and outlet, asking before it replaces a stored one. True when
    // it was stored; a failure is reported and leaves the stored menu as it was.
    bool SaveMenuToBase(QDate& datDate, qint32 lngKodReal, int lngKodMenu);
    // Stores every menu that has dishes for the outlet and day shown.
    void SaveAllMenuToBase();
    // Lists the days with menus stored for the outlet chosen.
    void Load_Menu_Dates();
    // Replaces the composition by the menus stored for the chosen day.
    void cmdReadMenu_Click();
    // What the document commands of the popups act on: the composition, the selected node's
    // key, the date shown and the outlet chosen (documents/docbase.h).
    Menu_Doc_Context Doc_Context() const;
    // Replaces the composition, without asking, by the menus of those names stored for the day
    // and outlet (the menu for a period loads its runs so); the date shown becomes day. Rows
    // that cannot be read are left out and returned; with say they are named in one box. Such a
    // composition counts as unsaved, and a save of that day asks before it replaces the stored
    // menus with less.
    QList<Menu_Unread> Show_Stored_Menus(const QDate& day, qint32 outlet, const QStringList& names, bool say = true);
    // The one box that names the rows a load left out.
    static void Say_Unread(const QList<Menu_Unread>& unread);
    // The names of the menus stored for the day and outlet, into Saved_Menu_Names.
    void MenuReadNames(const QDate& datDate, qint32 lngKodReal);
    // The index of the menu of that name (letter case aside), or whose node caption it is (the
    // name, a blank and a bracketed total); -1 when none. The text is not changed.
    int GetIDMenuGromName(const QString& strNameMenu) const;
    // Appends the stored menu of that name to the composition's menu of the same name; rows it
    // cannot read are left out and kept for the save's question (the caller says them).
    void ReadMenuFromBase(const QDate& datDate, qint32 lngKodReal, const QString& strName);

    // --- The composed-menu tree.
    // The menus as bare nodes, the first selected.
    void Prepare_Tree_Menu();
    // Rebuilds the tree from the composition, keeping the expanded branches. Selects nothing.
    void Generate_Tree_Menu();
    // The position (from 1) of the first node with the key; -1 when none has it.
    static int GetIndexByKey(const QString& strKey, const ym::ui::Tree* trvNodes);
    // Whether the node with the key was last expanded by the user.
    bool ShowExpandByKey(const QString& strKey) const;

    // --- Removing, clearing, moving.
    // "<": removes the selected dish line, or the dish lines of the selected group.
    void cmdDel_Click();
    void Del_Group();
    // Empties the composition to one menu per kind; asks first with bQuestion.
    void cmdClear_Click(bool bQuestion);
    // Moves the selected dish line one place down (bDown) or up within its menu.
    void Dishe_Move(bool bDown);
    // The outlet box is free while no menu holds a dish, and locked otherwise.
    void Button();

    // --- The composition against the stored menus.
    // Whether the composition holds dishes that were not saved.
    bool Unsaved() const;
    // For the commands of other windows that change the composition.
    void Composition_Changed();
    // Before the composition is closed or replaced: with unsaved dishes asks whether to save
    // (Yes saves, No drops, Cancel stays). False when the composition must stay.
    bool Confirm_Replace();
    // Saves every menu with dishes: true when all were stored.
    bool Save_All();

    // After the costing base was switched: its outlets and stored dates, an empty composition.
    void Calc_Base_Switched();
    // The costing-base popup of "...": the standard base and the additional ones, the one in use
    // ticked; a choice switches to that base.
    void cBaseCalc_MouseUp(const QPoint& pos);
    void cPCalcs_Click(int ItemNumber);

    // --- Popups: each builder makes its popup anew (the composed-menu tree's, the recipe
    // tree's, which is never shown, and the portions list's), with the look of the settings.
    void Load_Menu_Menu();
    void Load_Menu_Dishes();
    void Load_Menu_Prods();
    // The chosen item's command; headers, separators and greyed items run nothing.
    void cPMenu_Click(int ItemNumber);
    void cPProds_Click(int ItemNumber);
    // The portions list's right button or context-menu key, at a point of the list.
    void lProds_MouseCmd(int x, int y);

    // --- The composed-menu tree's keys and right button. The old code of a key the tree's
    // commands take (Enter 13, Space 32, Delete 46, Backspace 8); 0 for any other.
    static int trvMenu_KeyCode(const QKeyEvent& e);
    // Enter on a product line corrects its price, on a dish line the dish's price; Space on a
    // dish line its yield; Delete or Backspace removes a dish line; the context-menu key (93)
    // shows the popup at the tree's corner. With nothing selected Delete and Backspace say so,
    // and the other keys do nothing.
    void trvMenu_KeyCmd(int KeyCode, int Shift);
    // The right button (2): the correction items enabled by the selected node's kind, and the
    // popup shown at the point of the tree.
    void trvMenu_MouseCmd(int Button, int Shift, int x, int y);

    // --- Corrections of the selected node; each does nothing on a node of another kind.
    // A product line's price for the outlet, stored in the price table.
    void Price_Prod_Correct();
    // A dish line's sale price, through its mark-up; the dish stays selected.
    void CorPrice();
    // A dish line's yield, its product lines scaled with it.
    void ReCalcOut();

    // Controls, named as their objects.
    QLabel* lblDate;
    QDateEdit* dtpDate;
    QLabel* lblReal;
    QComboBox* cboReal;
    QPushButton* cmdReadMenu;
    QComboBox* cboMenu;
    QPushButton* cBaseCalc;
    QLabel* lblBl;
    ym::ui::Tree* trvBl;
    QLabel* LblBuff;
    QLabel* lblOut;
    QLineEdit* txtOut;
    QLabel* lMarg;
    QLineEdit* tMarg;
    QLabel* lMargR;
    QLineEdit* tMargR;
    QPushButton* cmdAdd;
    QPushButton* cmdDel;
    QLabel* lblMenu;
    QTabWidget* tsMenu;
    ym::ui::Tree* trvMenu;
    QToolButton* cUp;
    QToolButton* cDown;
    ym::ui::ListView* lProds;

    // The popups; made by their builders.
    ym::ui::Popup* cPMenu = nullptr;
    ym::ui::Popup* cPDishes = nullptr;
    ym::ui::Popup* cPProds = nullptr;
    ym::ui::Popup* cPCalcs = nullptr;

    // Window state.
    bool RebuildTree = true;
    bool Regenerating = false;
    QString LastDishNode; // key of the dish line in the last slot of Menu_Sostav
    QString SearchBuffer; // the recipe tree's type-ahead text
    QStringList Saved_Menu_Names;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void cboReal_Click();
    void cBaseCalc_Click();
    // Before another costing base is used: unsaved dishes are saved or dropped as the user says,
    // unless the chooser opened from this window stands in for it (its question was asked then).
    bool Bases_May_Switch(Dop_Kind kind);
    // After a switch made anywhere: the window shows the new base's data.
    void Bases_Switched(Dop_Kind kind);
    void trvBl_KeyDown(QKeyEvent* e);
    void Find_In_Tree();
    bool Find_Sibling(bool down);
    void Show_Buffer();
    void markNode(Node n, bool expanded);
    // The menu of a node of the composed-menu tree: the index in its menu node's key; 0 when
    // the node has no menu node above it or the index names no menu.
    int menuOf(Node n) const;
    // The recipe of a recipe-tree dish or product node: dish name, collection, base file.
    bool recipeOf(Node n, QString& dish, QString& group, QString& base) const;
    // Enter in a box of the adding road: on to the next box, or the add from the last one.
    bool boxEnter(QWidget* box);
    void setPortions(int row, const QString& text);
    void layoutPortions();

    // After dish lines were appended to menu alone, as the add commands append them: that menu's
    // branch takes the new nodes, the others stay as they are; any other state of the tree or
    // the composition rebuilds it whole. The tree shows what a rebuild would show.
    void Tree_Menu_Appended(int menu);
    bool appendBranch(int menu);

    QHash<QString, bool> m_expandState; // ExpandState: key -> last expanded or collapsed
    // The last rebuild's nodes, their keys and texts moved into the tree: their room serves the
    // next rebuild.
    Menu_Tree m_built;
    // The tree as the last rebuild and appends made it: each menu's branch, the inputs it was
    // built under and the slots of Menu_Sostav then; m_treeWhole false when it shows anything
    // else (bare menus, a node left out, a change of the composition not shown).
    QVector<Menu_Branch> m_branches;
    QString m_treeInputs;
    int m_treeSlots = 0;
    bool m_treeWhole = false;
    bool m_unsaved = false;
    // The stored day last loaded with rows left out; none (no rows) once saved or cleared.
    struct Load_Gaps {
        QDate day;
        qint32 outlet = -1;
        QList<Menu_Unread> rows;
    } m_gaps;
    // Lists the outlet's stored days in cboMenu, the entry of that text chosen again ("": none).
    void List_Days(qint32 outlet, const QString& chosen);
    bool m_realChanging = false; // the outlet's entry changed in the call now running
    int m_bulk = 0; // collections being added: one rebuild after the outermost
    Bases_Watch m_bases;
};

// Registers the window with the main window's command "Menu" (F5).
void Register_frmMenu();
