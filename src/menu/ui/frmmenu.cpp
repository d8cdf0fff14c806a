/*
 * Composes menus: dishes picked in the recipe tree are added to the program's composition, shown
 * in the menu tree, and stored or loaded by day and outlet. The composition is the one source of
 * truth; tree nodes and portion rows carry only keys, through which a handler finds the dish line
 * it must change. After a change the menu tree is rebuilt or grown by the new branch, and
 * m_unsaved makes closing, loading and switching the costing base ask first. Form_Load must run
 * after construction, since the constructor only makes the controls and sets today's date.
 */
#include "menu/ui/frmmenu.h"

#include "core/dbconn.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/keys.h"
#include "core/registry.h"
#include "core/ui/mdimain.h"
#include "core/ui/placement.h"
#include "core/ui/qtentry.h"
#include "core/margin.h"
#include "menu/adding.h"
#include "menu/menumodel.h"
#include "menu/menutree.h"
#include "outlets/ui/realist.h"
#include "menu/recipetree.h"
#include "menu/storage.h"
#include "products/ui/basepopup.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/find.h"
#include "platform/ui/listview.h"
#include "platform/ui/popup.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <vector>

using ym::ui::MsgBox;
using ym::ui::Tree;

namespace {

const QString kModule = QStringLiteral("frmMenu");
const QString kTitle = QStringLiteral("Меню");

// Runs an event handler's work; a failure is reported in the common box and goes no further.
template <class F>
void guarded(const char* procedure, F&& body)
{
    Run_Guarded(kModule, QString::fromLatin1(procedure), std::forward<F>(body));
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A box for numbers: right-aligned, digits, the comma and the slashes, its text selected on
// entry.
QLineEdit* numberBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight);
    ym::entry::numKeysOnly(box, true);
    ym::entry::selectAllOnFocus(box);
    return box;
}

ym::ui::ImageSource mainImages()
{
    // The main window is looked up at each request, not when the source is made, so without one
    // the nodes get an empty icon.
    return [](int number) { return Main_Form ? Main_Form->imlMainV.Image(number) : QIcon(); };
}

} // namespace

// m_bases takes two callbacks: the first is asked whether a base may be switched, the second is
// told once it has been.
frmMenu::frmMenu(QWidget* parent)
    : QWidget(parent), m_bases([this](Dop_Kind kind) { return Bases_May_Switch(kind); },
                               [this](Dop_Kind kind) { Bases_Switched(kind); })
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(kTitle);
    // Any state but normal reopens maximised, and each resize keeps the sizes of every state.
    Set_Form_Pos_Rule(this, Form_Pos_Rule::Any_State);
    Mark_Asks_On_Close(this); // it asks about a menu not saved
    // The controls are made here, so the date can be set only after this call.
    buildControls();
    dtpDate->setDate(ym::Today());
}

frmMenu::~frmMenu() = default;

QSize frmMenu::sizeHint() const
{
    return QSize(Twips(12600), Twips(7800));
}

// The window keeps no composition of its own: what is changed here is the program's composition,
// and Form_Load resets it when the window opens.
Composition& frmMenu::Comp() const
{
    return Program_Composition();
}

void frmMenu::buildControls()
{
    lblDate = label(this, "lblDate", QStringLiteral("Д&ата"));
    dtpDate = new QDateEdit(this);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setToolTip(QStringLiteral("Дата на которую составляется (составлено) меню"));
    lblDate->setBuddy(dtpDate);
    lblReal = label(this, "lblReal", QStringLiteral("д&ля"));
    cboReal = new QComboBox(this);
    cboReal->setObjectName(QStringLiteral("cboReal"));
    cboReal->setEditable(false);
    cboReal->setToolTip(QStringLiteral("Для кого составляется меню"));
    cboReal->setMinimumContentsLength(18);
    cboReal->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblReal->setBuddy(cboReal);
    cmdReadMenu = new QPushButton(QStringLiteral("Загру&зить меню"), this);
    cmdReadMenu->setObjectName(QStringLiteral("cmdReadMenu"));
    cmdReadMenu->setToolTip(QStringLiteral("Загрузить выбранное меню"));
    cboMenu = new QComboBox(this);
    cboMenu->setObjectName(QStringLiteral("cboMenu"));
    cboMenu->setToolTip(QStringLiteral("список дат на которые сохранено меню"));
    cboMenu->setMinimumContentsLength(10);
    cboMenu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cBaseCalc = new QPushButton(QStringLiteral("..."), this);
    cBaseCalc->setObjectName(QStringLiteral("cBaseCalc"));
    cBaseCalc->setToolTip(QStringLiteral("Изменить подключение к базе"));
    cBaseCalc->setFixedWidth(Twips(450));

    lblBl = label(this, "lblBl", QStringLiteral("Бл&юда"));
    trvBl = new Tree(this);
    trvBl->setObjectName(QStringLiteral("trvBl"));
    trvBl->setHideSelection(false);
    trvBl->setImageSource(mainImages());
    lblBl->setBuddy(trvBl);
    LblBuff = label(this, "LblBuff", QString());
    LblBuff->setEnabled(false);
    LblBuff->setAttribute(Qt::WA_TranslucentBackground);
    lblOut = label(this, "lblOut", QStringLiteral("Пересчет на в&ыход"));
    txtOut = numberBox(this, "txtOut");
    txtOut->setToolTip(QStringLiteral(
        "на какой выход пересчитать рецептуру (если не заполняется, то выход не пересчитывается)"));
    lblOut->setBuddy(txtOut);
    lMarg = label(this, "lMarg", QStringLiteral("На&ц.,%"));
    tMarg = numberBox(this, "tMarg");
    lMarg->setBuddy(tMarg);
    lMargR = label(this, "lMargR", QStringLiteral("Нац.,&руб."));
    tMargR = numberBox(this, "tMargR");
    lMargR->setBuddy(tMargR);

    cmdAdd = new QPushButton(QStringLiteral(">"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setToolTip(QStringLiteral("добавить рецептуру в меню"));
    cmdDel = new QPushButton(QStringLiteral("<"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setToolTip(QStringLiteral("удалить рецептуру из меню"));
    for (QPushButton* b : {cmdAdd, cmdDel})
        b->setFixedSize(Twips(450), Twips(450));

    lblMenu = label(this, "lblMenu", QStringLiteral("&Меню"));
    tsMenu = new QTabWidget(this);
    tsMenu->setObjectName(QStringLiteral("tsMenu"));
    auto* menuPage = new QWidget(tsMenu);
    trvMenu = new Tree(menuPage);
    trvMenu->setObjectName(QStringLiteral("trvMenu"));
    trvMenu->setHideSelection(false);
    cUp = new QToolButton(menuPage);
    cUp->setObjectName(QStringLiteral("cUp"));
    cUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cUp->setToolTip(QStringLiteral("Изменить порядок следования рецептур. Переместить рецептуру вверх"));
    cDown = new QToolButton(menuPage);
    cDown->setObjectName(QStringLiteral("cDown"));
    cDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    cDown->setToolTip(QStringLiteral("Изменить порядок следования рецептур. Переместить рецептуру вниз"));
    auto* menuLay = new QGridLayout(menuPage);
    menuLay->setContentsMargins(Twips(50), Twips(50), Twips(50), Twips(50));
    menuLay->setSpacing(Twips(10));
    menuLay->addWidget(trvMenu, 0, 0, 3, 1);
    menuLay->addWidget(cUp, 0, 1);
    menuLay->addWidget(cDown, 1, 1);
    // The empty third row takes the spare height, which keeps the two arrows at the top beside a
    // tree that spans all three rows.
    menuLay->setRowStretch(2, 1);
    auto* prodsPage = new QWidget(tsMenu);
    lProds = new ym::ui::ListView(prodsPage);
    lProds->setObjectName(QStringLiteral("lProds"));
    auto* prodsLay = new QVBoxLayout(prodsPage);
    prodsLay->setContentsMargins(Twips(50), Twips(50), Twips(50), Twips(50));
    prodsLay->addWidget(lProds);
    tsMenu->addTab(menuPage, QStringLiteral("Меню"));
    tsMenu->addTab(prodsPage, QStringLiteral("Продукты"));
    tsMenu->tabBar()->setTabData(0, QStringLiteral("menu"));
    tsMenu->tabBar()->setTabData(1, QStringLiteral("prods"));
    lProds->addColumn(QStringLiteral("name"), QStringLiteral("Блюдо/изделие"), Twips(4000));
    lProds->addColumn(QStringLiteral("count"), QStringLiteral("Кол-во"), Twips(1500), 2);
    lblMenu->setBuddy(trvMenu);

    // The places of the old layout: the date row on top, the recipe tree and the tab strip
    // side by side at equal widths, the buttons between them, the boxes under the tree.
    const int gap = Twips(50);
    auto* top = new QHBoxLayout;
    top->setSpacing(gap);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblDate, dtpDate, lblReal, cboReal, cmdReadMenu, cboMenu, cBaseCalc})
        top->addWidget(w);
    top->addStretch(1);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(gap);
    // Only the edit boxes get a stretch factor, so a wider window widens them and leaves the
    // labels as they are.
    for (QWidget* w : std::initializer_list<QWidget*>{lblOut, txtOut, lMarg, tMarg, lMargR, tMargR})
        boxes->addWidget(w, qobject_cast<QLineEdit*>(w) ? 1 : 0);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(gap);
    buttons->addSpacing(Twips(300));
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDel);
    buttons->addStretch(1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(gap, gap, gap, Twips(100));
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(Twips(20));
    grid->addLayout(top, 0, 0, 1, 3);
    grid->addWidget(lblBl, 1, 0);
    grid->addWidget(lblMenu, 1, 2);
    grid->addWidget(trvBl, 2, 0);
    // The buttons and the tab strip span rows 2 to 4, which leaves the search text and the number
    // boxes room under the recipe tree in column 0.
    grid->addLayout(buttons, 2, 1, 3, 1);
    grid->addWidget(tsMenu, 2, 2, 3, 1);
    grid->addWidget(LblBuff, 3, 0);
    grid->addLayout(boxes, 4, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    // The outlet chosen anew is a choice too, as a click on it was: it lists the dates stored since.
    // A change of entry comes with its activation in one call, and is run once, by the change.
    connect(cboReal, &QComboBox::currentIndexChanged, this, [this] {
        m_realChanging = true;
        // The zero timer fires only when control is back in the event loop, so an activation sent
        // in the same call still finds the mark set and is skipped. Choosing the same entry again
        // sends the activation alone, finds the mark clear and lists the dates anew.
        QTimer::singleShot(0, this, [this] { m_realChanging = false; });
        guarded("cboReal_Click", [this] { cboReal_Click(); });
    });
    connect(cboReal, &QComboBox::activated, this, [this] {
        if (!m_realChanging)
            guarded("cboReal_Click", [this] { cboReal_Click(); });
    });
    connect(cBaseCalc, &QPushButton::clicked, this,
            [this] { guarded("cBaseCalc_Click", [this] { cBaseCalc_Click(); }); });
    ym::ui::onContextPopup(cBaseCalc, [this](const QPoint& p) {
        guarded("cBaseCalc_MouseUp", [&] { cBaseCalc_MouseUp(p); });
    });
    connect(cmdDel, &QPushButton::clicked, this, [this] { guarded("cmdDel_Click", [this] { cmdDel_Click(); }); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { guarded("cmdAdd_Click", [this] { cmdAdd_Click(); }); });
    connect(cmdReadMenu, &QPushButton::clicked, this,
            [this] { guarded("cmdReadMenu_Click", [this] { cmdReadMenu_Click(); }); });
    connect(tsMenu, &QTabWidget::currentChanged, this, [this] { guarded("tsMenu_Click", [this] { tsMenu_Click(); }); });
    connect(lProds, &ym::ui::ListView::doubleClicked, this,
            [this] { guarded("lProds_DblClick", [this] { lProds_DblClick(); }); });
    connect(lProds, &ym::ui::ListView::keyDown, this, [this](QKeyEvent* e) {
        // Enter opens the same portions prompt as a double click; the other keys stay with the
        // list.
        if (ym::entry::keyAscii(*e) != 13)
            return;
        lProds->consumeKey();
        guarded("lProds_DblClick", [this] { lProds_DblClick(); });
    });
    // The filter gives the boxes and the date list their Enter key, the two mark-up boxes their
    // storing when the focus leaves, and the portions list its column widths on a resize.
    for (QWidget* w : std::initializer_list<QWidget*>{txtOut, tMarg, tMargR, cboMenu, lProds})
        w->installEventFilter(this);
    connect(cUp, &QToolButton::clicked, this, [this] { guarded("Dishe_Move", [this] { Dishe_Move(false); }); });
    connect(cDown, &QToolButton::clicked, this, [this] { guarded("Dishe_Move", [this] { Dishe_Move(true); }); });

    connect(trvBl, &Tree::nodeClick, this, [this] { guarded("trvBl_NodeClick", [this] { trvBl_NodeClick(); }); });
    connect(trvBl, &Tree::keyDown, this, [this](QKeyEvent* e) { guarded("trvBl_KeyDown", [&] { trvBl_KeyDown(e); }); });
    connect(trvBl, &Tree::gotFocus, this, [this] {
        // A search starts afresh each time the tree gets the focus; text left from an earlier
        // visit would otherwise be added to.
        SearchBuffer.clear();
        Show_Buffer();
    });
    connect(trvMenu, &Tree::expandedNode, this, [this](QTreeWidgetItem* n) { markNode(n, true); });
    connect(trvMenu, &Tree::collapsedNode, this, [this](QTreeWidgetItem* n) { markNode(n, false); });
    // Each key and the right button reach their command by one event alone, so that none runs
    // twice: the key's press, the button's release (and the context-menu key's).
    connect(trvMenu, &Tree::keyDown, this, [this](QKeyEvent* e) {
        // A code of 0 means the key is no command of this tree, and it is left to the tree's own
        // handling.
        const int code = trvMenu_KeyCode(*e);
        if (code == 0)
            return;
        trvMenu->consumeKey();
        guarded("trvMenu_KeyCmd", [&] { trvMenu_KeyCmd(code, int(e->modifiers())); });
    });
    ym::ui::onContextPopup(trvMenu, [this](const QPoint& p) {
        guarded("trvMenu_MouseCmd", [&] { trvMenu_MouseCmd(2, 0, p.x(), p.y()); });
    });
    ym::ui::onContextPopup(lProds, [this](const QPoint& p) {
        guarded("lProds_MouseCmd", [&] { lProds_MouseCmd(p.x(), p.y()); });
    });
}

// --- Opening and closing ---------------------------------------------------------------------

void frmMenu::Form_Load()
{
    // The frame restores the placement when the window is first shown.
    Load_Menu_Prods();
    Load_Menu_Dishes();
    Regenerating = false;
    cboMenu->clear();
    Menu_Reset(Comp());
    Saved_Menu_Names = QStringList{QString()};
    Load_Menu_Menu();
    Fill_Real_List(cboReal); // its choice lists the outlet's stored dates
    Prepare_Tree_Bl();
    // Clears without a question: the composition, the unsaved mark and the record of unread rows
    // all start empty.
    cmdClear_Click(false);
    Prepare_Tree_Menu();
    // Forgotten last, after both tree calls, so the new window starts with its branches collapsed.
    m_expandState.clear();
    Mouse_Wait(true);
}

void frmMenu::Form_Activate()
{
    // While this is off, adding or deleting a dish changes the composition but leaves the menu
    // tree as it was.
    RebuildTree = true;
}

void frmMenu::closeEvent(QCloseEvent* event)
{
    // If the question itself fails, leave is still true and the window closes; Bases_May_Switch
    // starts from false instead, so there a failure refuses the switch.
    bool leave = true;
    guarded("Form_QueryUnload", [&] { leave = Confirm_Replace(); });
    if (leave)
        event->accept();
    else
        event->ignore();
}

void frmMenu::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (Node n = trvMenu->selected())
        MsgBox(Tree::key(n), ym::ui::vbOKOnly);
}

bool frmMenu::Unsaved() const
{
    // Both parts are needed: a composition whose dishes were all removed still has the mark set,
    // but holds nothing worth a question.
    return m_unsaved && Menu_Has_Dishes(Comp());
}

void frmMenu::Composition_Changed()
{
    m_unsaved = true;
    m_treeWhole = false; // until the tree is rebuilt, an append cannot tell what else changed
}

// Returns true when the composition may be thrown away: nothing is unsaved, the user answered No,
// or answered Yes and the save went through in full. It discards nothing itself; that is left to
// the caller.
bool frmMenu::Confirm_Replace()
{
    if (!Unsaved())
        return true;
    const int answer = MsgBox(QStringLiteral("Составленное меню не сохранено.\rСохранить меню?"),
                              ym::ui::vbYesNoCancel | ym::ui::vbQuestion, kTitle);
    if (answer == ym::ui::vbCancel)
        return false;
    if (answer == ym::ui::vbNo)
        return true;
    return Save_All();
}

bool frmMenu::Save_All()
{
    SaveAllMenuToBase();
    // The save reports no result, so success is read from the mark, which SaveAllMenuToBase clears
    // only when no menu with dishes was refused or failed. A missing outlet or a declined
    // replacement therefore gives false and stops the close or load that asked for the save.
    return !Unsaved();
}

// --- The outlet and the costing base ---------------------------------------------------------

void frmMenu::cboReal_Click()
{
    if (cboReal->currentIndex() >= 0)
        Load_Menu_Dates();
    Mouse_Wait(true);
}

void frmMenu::Button()
{
    // The outlet is locked while the composition has dishes, because each dish was added for the
    // outlet chosen at that moment. Call this after adding, removing or loading dish lines, or the
    // box keeps its earlier state.
    cboReal->setEnabled(!Menu_Has_Dishes(Comp()));
}

void frmMenu::cBaseCalc_Click()
{
    const int answer =
        MsgBox(QStringLiteral("После смены подключения необходимо повторно составить текущее меню. Продолжить"),
               ym::ui::vbQuestion | ym::ui::vbYesNo);
    // The order matters: the unsaved menu is asked about only after the user agrees to go on, and
    // the chooser opens only if neither answer stops it.
    if (answer != ym::ui::vbNo && Confirm_Replace() && Main_Form)
        Main_Form->Run_Command(QStringLiteral("calc_base")); // the chooser of costing bases
    Mouse_Wait(true);
}

void frmMenu::Calc_Base_Switched()
{
    // The outlets first: the dates are those of the outlet chosen in the new base.
    Fill_Real_List(cboReal);
    if (cboReal->currentIndex() < 0)
        Load_Menu_Dates(); // a base without outlets lists no dates of the old one
    // No question here: the base has already been switched, and a visible window was asked
    // beforehand through Bases_May_Switch.
    cmdClear_Click(false);
    Prepare_Tree_Menu();
    Mouse_Wait(true);
}

void frmMenu::cBaseCalc_MouseUp(const QPoint& pos)
{
    // The popup is kept until the next right click, not deleted after showing, because
    // cPCalcs_Click still reads the chosen item from it. A result of 0 means nothing was chosen.
    delete cPCalcs;
    cPCalcs = new ym::ui::Popup(this);
    Fill_Popup_Bases(*cPCalcs, cBaseCalc);
    if (const int chosen = cPCalcs->showAt(pos); chosen > 0)
        cPCalcs_Click(chosen);
}

void frmMenu::cPCalcs_Click(int ItemNumber)
{
    // The window follows through Bases_Switched; a failure is shown and changes nothing.
    Set_Base_Of_Item(Dop_Kind::Calc, *cPCalcs, ItemNumber, kTitle);
    Mouse_Wait(true);
}

bool frmMenu::Bases_May_Switch(Dop_Kind kind)
{
    // Only the costing base concerns the composed menu, so other kinds switch freely; a hidden
    // window has no say either.
    if (kind != Dop_Kind::Calc || !isVisible())
        return true;
    bool may = false;
    guarded("Bases_May_Switch", [&] { may = Confirm_Replace(); });
    return may;
}

void frmMenu::Bases_Switched(Dop_Kind kind)
{
    // A new costing base resets the composition, while a new recipe base only refills the recipe
    // tree and leaves the composed dishes alone.
    if (kind == Dop_Kind::Calc)
        guarded("Calc_Base_Switched", [this] { Calc_Base_Switched(); });
    else if (kind == Dop_Kind::Bl)
        guarded("Prepare_Tree_Bl", [this] { Prepare_Tree_Bl(false); }); // the choice stays in use
}

// --- Node kinds ------------------------------------------------------------------------------

bool frmMenu::isPro(Node actNode) { return actNode && Key_Is_Pro(Tree::key(actNode)); }
bool frmMenu::isSMenu(Node actNode) { return actNode && Key_Is_Smn(Tree::key(actNode)); }
bool frmMenu::isMBase(Node actNode) { return actNode && Key_Is_Mbl(Tree::key(actNode)); }
bool frmMenu::isMMenu(Node actNode) { return actNode && Key_Is_Mmn(Tree::key(actNode)); }
// Unlike the other tests, this one counts a missing node as a dish. cmdDel_Click relies on that:
// with nothing selected it passes over the group branch and reaches its own message. A caller that
// needs a real dish must check the node first, as Dishe_Move does.
bool frmMenu::isBl(Node actNode) { return !actNode || Key_Is_Blu(Tree::key(actNode)); }
bool frmMenu::isBB(Node actNode) { return actNode && Key_Is_Bbl(Tree::key(actNode)); }

// --- The recipe tree -------------------------------------------------------------------------

void frmMenu::Prepare_Tree_Bl(bool opening)
{
    // The bases are read before the tree is cleared, so a failed read leaves the old tree in
    // place. Only roots and collections are added here; dishes and products follow when their node
    // is clicked.
    const QVector<Bl_Base_Nodes> bases = Bl_Tree_Bases(opening);
    trvBl->clear();
    for (const Bl_Base_Nodes& b : bases) {
        Node root = trvBl->addRoot(b.root.key, b.root.text, b.root.image);
        for (const Bl_Node& c : b.collections)
            trvBl->addChild(root, c.key, c.text, c.image);
    }
    Node main = trvBl->node(1);
    // The main base is the first root; it is selected and opened only when it has collections to
    // show.
    if (Tree::childCount(main) > 0) {
        trvBl->select(main);
        Tree::setExpanded(main, true);
    }
}

void frmMenu::trvBl_NodeClick()
{
    Node n = trvBl->selected();
    if (!n)
        return;
    // Done before the branches below return, and without effect on the boxes when the node is
    // neither a dish nor one of its products.
    ShowMarg();
    if (isBB(n)) {
        // Having no children serves as the sign that a collection is not read yet, so its dishes
        // are fetched at the first click; an empty collection is asked for again at each one.
        if (Tree::childCount(n) == 0)
            for (const Bl_Node& d : Bl_Tree_Dishes(Tree::key(n)))
                trvBl->addChild(n, d.key, d.text, d.image);
        return;
    }
    Show_Spis_Prod();
}

void frmMenu::Show_Spis_Prod()
{
    Node n = trvBl->selected();
    // The same rule holds for a dish: its products are read once, while it has no children. Clicks
    // on roots and products end here too.
    if (!n || !Key_Is_Blu(Tree::key(n)) || Tree::childCount(n) > 0)
        return;
    for (const Bl_Node& p : Bl_Tree_Products(Tree::key(n), Tree::text(n)))
        trvBl->addChild(n, p.key, p.text, p.image);
}

void frmMenu::Show_Buffer()
{
    LblBuff->setText(SearchBuffer);
}

void frmMenu::trvBl_KeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        trvBl->consumeKey();
        txtOut->setFocus();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        SearchBuffer.clear();
        Show_Buffer();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With a search under way the arrows jump to the next matching sibling. When there is no
        // search text or no further match the key is not consumed, and the tree moves by one row
        // as usual.
        if (!SearchBuffer.isEmpty() && Find_Sibling(e->key() == Qt::Key_Down))
            trvBl->consumeKey();
        return;
    default: break;
    }
    const int code = ym::entry::keyAscii(*e);
    // Backspace, Escape and a printable character each change the search text and go on to a new
    // search with what is left. Combinations with Ctrl or Alt are no text and return, so that
    // shortcuts keep working.
    if (code == 8)
        SearchBuffer.chop(1);
    else if (code == 27)
        SearchBuffer.clear();
    else if (code >= 32 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        SearchBuffer += e->text();
    else
        return;
    // The typed key is the search's alone: the tree's own search by letters would move again.
    trvBl->consumeKey();
    Show_Buffer();
    Find_In_Tree();
}

namespace {
// The children of n, or the roots without n.
QList<Tree::Node> childrenOf(const Tree* tree, Tree::Node n)
{
    // The tree counts children and roots from 1 while this list counts from 0, so position i of
    // Tree::indexInParent is element i - 1 here.
    QList<Tree::Node> nodes;
    const int count = n ? Tree::childCount(n) : tree->rootCount();
    for (int i = 1; i <= count; ++i)
        nodes.append(n ? Tree::child(n, i) : tree->root(i));
    return nodes;
}
} // namespace

void frmMenu::Find_In_Tree()
{
    Node s = trvBl->selected();
    QList<Node> pool;
    int from = 1;
    // Decides where the typing searches: inside an open collection or dish, or among the siblings
    // of a closed one.
    const bool opened = s && Tree::childCount(s) > 0 && Tree::expanded(s);
    if (!s || isMBase(s) || ((isBB(s) || Key_Is_Blu(Tree::key(s))) && opened)) {
        pool = childrenOf(trvBl, s);
    } else if (isBB(s) || Key_Is_Blu(Tree::key(s)) || isPro(s)) {
        pool = childrenOf(trvBl, Tree::parentNode(s));
        // The search begins at the selected node itself, so a longer text keeps the selection
        // while it still matches. With the fourth of nine siblings selected, places 4 to 9 are
        // tried; the three before it are not, as the search does not wrap round.
        from = Tree::indexInParent(s);
    } else {
        pool = childrenOf(trvBl, s); // the root of an additional base
    }
    for (int i = from; i <= pool.size(); ++i) {
        Node n = pool[i - 1];
        if (ym::ui::findMatches(Tree::text(n), SearchBuffer)) {
            // The click handler is called by hand, so a node found by typing also shows its
            // mark-ups and reads its children. It is then closed, because an open node would send
            // the next typed letter into its children instead of on among its siblings.
            trvBl->select(n);
            trvBl_NodeClick();
            Tree::setExpanded(n, false);
            return;
        }
    }
}

bool frmMenu::Find_Sibling(bool down)
{
    Node s = trvBl->selected();
    if (!s)
        return false;
    const QList<Node> siblings = childrenOf(trvBl, Tree::parentNode(s));
    const int at = Tree::indexInParent(s);
    // Starts beside the selected node, where Find_In_Tree starts on it, as an arrow must move on.
    // From place 3 of 5, down tries 4 and 5, up tries 2 and 1; past either end the answer is
    // false.
    for (int i = down ? at + 1 : at - 1; i >= 1 && i <= siblings.size(); i += down ? 1 : -1) {
        Node n = siblings[i - 1];
        if (ym::ui::findMatches(Tree::text(n), SearchBuffer)) {
            trvBl->select(n);
            trvBl_NodeClick();
            Tree::setExpanded(n, false);
            return true;
        }
    }
    return false;
}

// --- The composed-menu tree ------------------------------------------------------------------

void frmMenu::Prepare_Tree_Menu()
{
    // Shows the menus as bare roots without reading their dish lines, so the tree is not marked
    // whole, and the first append after this rebuilds it instead of growing it.
    m_treeWhole = false;
    trvMenu->clear();
    for (int i = 1; i <= Menu_Count(Comp()); ++i)
        trvMenu->addRoot(Menu_Key(i), Menu_Name(Comp(), i));
    if (trvMenu->nodeCount() > 0)
        trvMenu->select(trvMenu->node(1));
    trvMenu->setImageSource(mainImages());
}

void frmMenu::Generate_Tree_Menu()
{
    // While this is set markNode ignores the tree's signals; otherwise clearing and refilling
    // could overwrite the record of which branches the user had opened.
    Regenerating = true;
    trvMenu->setUpdatesEnabled(false);
    trvMenu->clear();
    m_treeWhole = false;
    Menu_Tree& t = m_built;
    try {
        Menu_Tree_Build(Comp(), t);
        // m_treeWhole says that the tree shows the composition in full, the condition under which
        // appendBranch may extend it. It is set only when the build has succeeded, and cleared
        // again below if a single node could not be added.
        m_treeWhole = true;
    } catch (const ym::VbError&) {
        // The rebuild shows what it has: the tree stays empty.
        t = Menu_Tree();
    }
    // The nodes' keys and texts move into the tree: nothing reads them after.
    Menu_Tree_Node* const nodes = t.nodes.data();
    std::vector<Node> made(size_t(t.nodes.size()), nullptr);
    trvMenu->beginBatch(int(made.size()));
    // A parent must stand before its children in the list, since made holds only the nodes placed
    // so far. Parents of -1, 0, 0, for instance, give one root with two children; where the parent
    // could not be placed the entry stays null, and so do those under it.
    for (size_t i = 0; i < made.size(); ++i) {
        Menu_Tree_Node& n = nodes[i];
        try {
            if (n.parent < 0)
                made[i] = trvMenu->addRoot(std::move(n.key), std::move(n.text), n.image);
            else if (made[size_t(n.parent)])
                made[i] = trvMenu->addChild(made[size_t(n.parent)], std::move(n.key), std::move(n.text), n.image);
        } catch (const ym::VbError&) {
            // A node that cannot be added is missing, with its children.
        }
        if (!made[i])
            m_treeWhole = false;
    }
    trvMenu->endBatch();
    // These three values record what the tree was built from. appendBranch compares them with the
    // composition later to learn whether anything besides new dish lines has changed.
    m_branches = t.branches;
    m_treeInputs = t.inputs;
    m_treeSlots = Comp().Menu_Sostav.UBound();
    LastDishNode = t.lastDishKey;
    // Switched off before the branches are reopened: the signals of that pass only record as open
    // the keys that already are.
    Regenerating = false;
    // The branches the user opened open again; the others stay as made, collapsed.
    for (int i = 1; !m_expandState.isEmpty() && i <= trvMenu->nodeCount(); ++i) {
        Node n = trvMenu->node(i);
        if (Tree::childCount(n) > 0 && ShowExpandByKey(Tree::key(n)))
            Tree::setExpanded(n, true);
    }
    trvMenu->setUpdatesEnabled(true);
}

void frmMenu::Tree_Menu_Appended(int menu)
{
    // appendBranch answers false only before it has touched the tree, so the full rebuild never
    // starts from a half-grown one.
    if (!appendBranch(menu))
        Generate_Tree_Menu();
}

bool frmMenu::appendBranch(int menu)
{
    Composition& c = Comp();
    const int menus = Menu_Count(c);
    // Any sign that the tree no longer matches its record ends the attempt: a tree not whole, a
    // menu out of range, another number of menus, fewer slots than at the build, or changed
    // inputs. False costs only a rebuild, while growing a stale tree would show wrong dishes.
    if (!m_treeWhole || menu < 1 || menu > menus || menus != m_branches.size() ||
        c.Menu_Sostav.UBound() < m_treeSlots || Menu_Tree_Inputs() != m_treeInputs)
        return false;
    // The other menus as built, this one grown by dish lines in new slots alone; a dish line
    // without product lines is reported at every rebuild, so its tree is rebuilt.
    Node menuNode = trvMenu->node(Menu_Key(menu));
    // The next menu's node marks where this branch ends; placeBefore gets it below. The last menu
    // has no successor, so a null is in order there and a mismatch anywhere else.
    Node next = menu < menus ? trvMenu->node(Menu_Key(menu + 1)) : nullptr;
    if (!menuNode || (menu < menus && !next))
        return false;
    // The number of dishes the tree shows decides whether slot 1 may count as new. With 5 slots at
    // the build, a new line must carry 6 or more; with no dish shown and a single slot, the first
    // dish may take slot 1.
    int shown = 0;
    for (const Menu_Branch& b : std::as_const(m_branches))
        shown += b.dishes;
    try {
        for (int i = 1; i <= menus; ++i) {
            const Menu_Branch& b = m_branches[i - 1];
            const auto list = c.Menu_Rations(i).colBludo();
            const int count = list->Count();
            // For a branch built with 3 dishes, the growing menu may now have 3 or more, the
            // others exactly 3. The third must still carry the recorded ID, which catches a
            // removal followed by an addition that leaves the count equal.
            if (b.empty > 0 || b.name != Menu_Name(c, i) || (i == menu ? count < b.dishes : count != b.dishes) ||
                (b.dishes > 0 && list->Item(b.dishes)->clsProds()->ID() != b.lastId))
                return false;
            // New slots: past the last, or the first of an empty composition, which the first
            // dish takes.
            for (int j = b.dishes + 1; i == menu && j <= count; ++j)
                if (const int id = Menu_Line_ID(*list->Item(j)->clsProds());
                    id <= m_treeSlots && !(shown == 0 && id == 1 && m_treeSlots == 1))
                    return false;
        }
    } catch (const ym::VbError&) {
        return false;
    }
    // Work goes on in a copy, written back to m_branches only after the nodes are in, so a failed
    // append leaves the record as it was.
    Menu_Branch b = m_branches[menu - 1];
    Menu_Tree t;
    try {
        t = Menu_Tree_Append(c, menu, b);
    } catch (const ym::VbError&) {
        return false;
    }
    // Updates stay on: turning them back on would repaint the whole tree, where the tree repaints
    // only what the new nodes moved.
    Regenerating = true;
    trvMenu->beginBatch(int(t.nodes.size()));
    trvMenu->placeBefore(next);
    // The menu's node and its groups are there; the rest is new, added where a rebuild adds it.
    QVector<Node> made(t.nodes.size(), nullptr);
    QVector<Node> grown;
    for (int i = 0; i < t.nodes.size(); ++i) {
        const Menu_Tree_Node& n = t.nodes[i];
        // A key already in the tree belongs to the menu or to one of its groups. Its node is kept,
        // which preserves its open state, and only its text is brought up to date.
        if (Node there = trvMenu->node(n.key)) {
            made[i] = there;
            if (Tree::text(there) != n.text)
                Tree::setText(there, n.text);
            grown.append(there);
            continue;
        }
        try {
            if (n.parent >= 0 && made[n.parent]) {
                made[i] = trvMenu->addChild(made[n.parent], n.key, n.text, n.image);
                // Only the groups directly under a menu and the dishes are noted for the expansion
                // pass; product nodes are passed over.
                if (t.nodes[n.parent].parent < 0 || Key_Is_Blu(n.key))
                    grown.append(made[i]);
            }
        } catch (const ym::VbError&) {
            // A node that cannot be added is missing, with its children.
        }
        // The append still counts as done, but the missing node makes the next one fall back to a
        // rebuild.
        if (!made[i])
            m_treeWhole = false;
    }
    trvMenu->endBatch();
    m_branches[menu - 1] = b;
    m_treeSlots = c.Menu_Sostav.UBound();
    // An append that brought no dish gives an empty key, and the earlier last dish stays the one
    // to select.
    if (!t.lastDishKey.isEmpty())
        LastDishNode = t.lastDishKey;
    Regenerating = false;
    // The expansion pass of a rebuild, over the nodes that grew or came.
    for (Node n : std::as_const(grown))
        if (Tree::childCount(n) > 0 && !Tree::expanded(n) && ShowExpandByKey(Tree::key(n)))
            Tree::setExpanded(n, true);
    return true;
}

int frmMenu::GetIndexByKey(const QString& strKey, const ym::ui::Tree* trvNodes)
{
    // Compares keys exactly, node by node; indexes start at 1, and -1 says that no node has the
    // key.
    for (int i = 1; i <= trvNodes->nodeCount(); ++i)
        if (Tree::key(trvNodes->node(i)) == strKey)
            return i;
    return -1;
}

bool frmMenu::ShowExpandByKey(const QString& strKey) const
{
    // A key with no record, one the user has neither opened nor closed, counts as collapsed.
    return m_expandState.value(strKey, false);
}

void frmMenu::markNode(Node n, bool expanded)
{
    // The state is kept by key, not by node, because a rebuild destroys the nodes while the keys
    // come back.
    if (!Regenerating && n)
        m_expandState.insert(Tree::key(n), expanded);
}

int frmMenu::menuOf(Node n) const
{
    // Climbs from any node of the menu tree to the menu it lies under. The result is 0 when there
    // is no such node, and callers treat that as no menu chosen.
    while (n && !isMMenu(n))
        n = Tree::parentNode(n);
    if (!n)
        return 0;
    const int menu = Key_Index(Tree::key(n));
    // The number comes from the node's key, so it is checked against both the menu count and the
    // bound of Menu_Rations; a key that has outlived its menu gives 0 instead of an index out of
    // range.
    return menu >= 1 && menu <= Menu_Count(Comp()) && menu <= Comp().Menu_Rations.UBound() ? menu : 0;
}

// --- Removing, clearing, moving --------------------------------------------------------------

void frmMenu::cmdDel_Click()
{
    Node n = trvMenu->selected();
    if (!isBl(n)) {
        Del_Group();
    } else if (!n) {
        MsgBox(QStringLiteral("Нужно выбрать пункт меню для удаления"), ym::ui::vbInformation);
    } else if (const int menu = menuOf(n); menu == 0) {
        MsgBox(QStringLiteral("Не установлено меню!"), ym::ui::vbOKOnly);
    } else if (const int pos = Menu_Line_Of(Comp(), menu, Key_Index(Tree::key(n))); pos == 0) {
        MsgBox(QStringLiteral("Не удалось идентифицировать рецептуру"), ym::ui::vbCritical, kTitle);
    } else {
        // pos is the line's place within the menu, found from the ID in the node's key. The two
        // differ: a dish with ID 7 may well stand third in its menu.
        Menu_Remove_Line(Comp(), menu, pos);
        m_unsaved = true;
        // Needed when RebuildTree is off: the removed dish still has its node then, and a later
        // append must rebuild the tree instead of extending it.
        m_treeWhole = false;
        if (RebuildTree)
            Generate_Tree_Menu();
    }
    Button();
}

void frmMenu::Del_Group()
{
    Node n = trvMenu->selected();
    // The node cannot be null here, since the caller's isBl test takes a missing one as a dish. A
    // group without children has nothing to remove, so it is passed over in silence.
    if (Tree::childCount(n) == 0)
        return;
    if (isMMenu(n)) {
        MsgBox(QStringLiteral("Удалить меню нельзя!"), ym::ui::vbCritical);
        return;
    }
    const int menu = menuOf(n);
    if (menu == 0 || !isSMenu(n)) {
        MsgBox(QStringLiteral("Не установлено меню!"), ym::ui::vbOKOnly);
        return;
    }
    // The group's dish lines as they stand now, removed highest ID first.
    QList<int> ids;
    for (int i = 1; i <= Tree::childCount(n); ++i)
        ids.append(Key_Index(Tree::key(Tree::child(n, i))));
    // The rebuild destroys the nodes, so the parent is remembered by its key and looked up again
    // afterwards. The group itself would not do for the selection, as it may be gone along with
    // its dishes.
    const QString menuKey = Tree::key(Tree::parentNode(n));
    Tree::setExpanded(n, true);
    if (Menu_Remove_IDs(Comp(), menu, ids) > 0)
        m_unsaved = true;
    Generate_Tree_Menu();
    trvMenu->select(trvMenu->node(menuKey));
    RebuildTree = true;
}

void frmMenu::cmdClear_Click(bool bQuestion)
{
    if (bQuestion &&
        MsgBox(QStringLiteral("Активное меню удалится,\rпродолжить?"), ym::ui::vbYesNo | ym::ui::vbInformation,
               QStringLiteral("Разработка меню")) == ym::ui::vbNo)
        return;
    // The composition, the unsaved mark and the record of unread rows are dropped together. A
    // record left behind would make a later save of the same day and outlet warn about rows of a
    // menu no longer shown.
    Menu_Reset(Comp());
    Saved_Menu_Names = QStringList{QString()};
    m_unsaved = false;
    m_gaps = {};
    Generate_Tree_Menu();
    trvMenu->select(trvMenu->node(1));
    Button();
}

void frmMenu::Dishe_Move(bool bDown)
{
    Node n = trvMenu->selected();
    // This test must come first, because isBl takes a missing node for a dish.
    if (!n) {
        MsgBox(QStringLiteral("Не выбрана рецептура!"), ym::ui::vbOKOnly);
        return;
    }
    if (!isBl(n)) {
        MsgBox(QStringLiteral("Изменять порядок можно только у рецептур!"), ym::ui::vbOKOnly);
        return;
    }
    const int menu = menuOf(n);
    if (menu == 0) {
        MsgBox(QStringLiteral("Не установлено меню!"), ym::ui::vbOKOnly);
        return;
    }
    const int i = Menu_Line_Of(Comp(), menu, Key_Index(Tree::key(n)));
    if (i == 0) {
        MsgBox(QStringLiteral("Не удалось идентифицировать рецептуру"), ym::ui::vbCritical, kTitle);
        return;
    }
    const int j = bDown ? i + 1 : i - 1;
    if (j < 1 || j > Comp().Menu_Rations(menu).colBludo()->Count())
        return;
    Menu_Swap_Lines(Comp(), menu, i, j);
    m_unsaved = true;
    // The key is read before the rebuild destroys the node, and afterwards finds the dish again so
    // that it can be moved on with another click.
    const QString key = Tree::key(n);
    Generate_Tree_Menu();
    trvMenu->select(trvMenu->node(key));
}

void Register_frmMenu()
{
    Register_Window(QStringLiteral("Menu"), [] {
        // The pointer owns the window until Form_Load is through, so a failure there frees it;
        // only a fully loaded window is handed over.
        auto w = std::make_unique<frmMenu>();
        w->Form_Load();
        return w.release();
    });
}

// --- Keys of the boxes, the column widths ----------------------------------------------------

bool frmMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the date list loads the chosen menu; without a choice the key is swallowed
            // all the same.
            if (watched == cboMenu) {
                if (cboMenu->currentIndex() >= 0)
                    guarded("cmdReadMenu_Click", [this] { cmdReadMenu_Click(); });
                return true;
            }
            if (watched == txtOut || watched == tMarg || watched == tMargR) {
                // If the handler fails, taken is still false and the key goes on to the default
                // handling.
                bool taken = false;
                guarded("KeyPress", [&] { taken = boxEnter(static_cast<QWidget*>(watched)); });
                return taken;
            }
        }
    } else if (event->type() == QEvent::Resize && watched == lProds) {
        layoutPortions();
    } else if (event->type() == QEvent::FocusOut && (watched == tMarg || watched == tMargR)) {
        // The focus leaving the box inside the window, not for a popup or another window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            guarded("LostFocus", [&] { Store_Marg(watched == tMargR); });
    }
    return QWidget::eventFilter(watched, event);
}

bool frmMenu::boxEnter(QWidget* box)
{
    // Enter walks from the yield box to the percent mark-up, then to the rouble one, and from
    // there adds the dish. A next box that is hidden or disabled ends the walk at once: from
    // txtOut with tMarg hidden the dish is added, and tMargR is not tried.
    QWidget* next = box == txtOut ? static_cast<QWidget*>(tMarg) : box == tMarg ? static_cast<QWidget*>(tMargR) : nullptr;
    if (next && next->isVisible() && next->isEnabled()) {
        next->setFocus();
        return true;
    }
    // The dish is added from the texts of the boxes before the focus moves. Moving it then takes
    // the focus from a mark-up box, and that event stores the mark-up for the recipe.
    cmdAdd_Click();
    trvBl->setFocus();
    return true;
}

void frmMenu::layoutPortions()
{
    // The portions list's two columns share its width, two thirds for the names.
    const int w = lProds->width() * Twips_Per_Pixel;
    // At a width of 9000 twips the columns get 9000 / 3 * 2 - 200 = 5800 and 9000 / 3 - 200 =
    // 2800. At 2000 the second would get 666 - 200 = 466 and is held at the minimum of 600.
    lProds->setColumnWidth(1, qMax(Twips(600), Twips(w / 3 * 2 - 200)));
    lProds->setColumnWidth(2, qMax(Twips(600), Twips(w / 3 - 200)));
}

// --- Adding ------------------------------------------------------------------------------------

void frmMenu::cmdAdd_Click()
{
    const Node target = trvMenu->selected();
    if (!target) {
        MsgBox(QStringLiteral("Необходимо выделить область вставки"), ym::ui::vbInformation, kTitle);
        Button();
        return;
    }
    Node n = trvBl->selected();
    // A product stands for the dish it belongs to, so the selection moves up to the dish before
    // anything is added.
    if (isPro(n)) {
        n = Tree::parentNode(n);
        trvBl->select(n);
    }
    // A base or collection is added dish by dish: Add_All_Rec_To_Menu selects each child and calls
    // this method again.
    if (n && !Key_Is_Blu(Tree::key(n))) {
        Add_All_Rec_To_Menu();
        return;
    }
    // The conditions below form one chain, so the first that fails shows its own message, nothing
    // is added, and control still reaches Button at the end.
    const int menu = menuOf(target);
    if (!n) {
        // Nothing chosen to add: nothing happens.
    } else if (menu == 0) {
        MsgBox(QStringLiteral("Не установлено меню!"), ym::ui::vbOKOnly);
    } else if (Menu_Dish_Count(Comp()) >= Key_Max) {
        MsgBox(QStringLiteral("В меню уже %1 рецептур: больше добавить нельзя.").arg(Key_Max), ym::ui::vbExclamation,
               kTitle);
    } else if (const double markup = Menu_Markup(tMarg->text(), menu, Menu_Name(Comp(), menu)); markup < -100) {
        // A mark-up of exactly -100 passes and brings the price down to zero; -101 would make it
        // negative and is refused.
        MsgBox(QStringLiteral("Наценка не может быть меньше -100 %."), ym::ui::vbExclamation, kTitle);
    } else if (const qint32 outlet = Get_Real_ID(cboReal); outlet >= 0) {
        // The failure is caught for this one dish, so that in a bulk add the remaining dishes are
        // still tried.
        try {
            if (Menu_Add_Dish(Comp(), menu, Tree::key(n), Tree::text(n), txtOut->text(), markup,
                              Menu_Rub_Markup(tMargR->text()), outlet))
                m_unsaved = true;
        } catch (const ym::VbError& e) {
            MsgBox(QStringLiteral("Рецептура не добавлена:\r") + Db_Failure_Text(e), ym::ui::vbExclamation, kTitle);
        }
        // In a bulk add the tree waits until the last dish. Otherwise the new dish is selected,
        // and as menuOf climbs from it to its menu, the next addition goes to the same menu.
        if (RebuildTree && m_bulk == 0) {
            Tree_Menu_Appended(menu);
            if (Node last = trvMenu->node(LastDishNode))
                trvMenu->select(last);
        }
    }
    Button();
}

void frmMenu::Add_All_Rec_To_Menu()
{
    Node n = trvBl->selected();
    if (!n)
        return;
    // A collection never opened lists its dishes first.
    if (isBB(n) && Tree::childCount(n) == 0)
        for (const Bl_Node& d : Bl_Tree_Dishes(Tree::key(n)))
            trvBl->addChild(n, d.key, d.text, d.image);
    // The node is looked up by its key at each turn instead of being held, since the calls made in
    // the loop move the selection and fill the tree.
    const QString key = Tree::key(n);
    Tree::setExpanded(n, true);
    // Counts the nesting: adding a whole base calls this method again for each of its collections.
    // For a base m_bulk is 1 at the base and 2 inside a collection, and comes back to 0 only when
    // the base is done.
    ++m_bulk;
    const int count = Tree::childCount(n);
    for (int i = 1; i <= count; ++i) {
        trvBl->select(Tree::child(trvBl->node(key), i));
        cmdAdd_Click();
    }
    trvBl->select(trvBl->node(key));
    // The tree is rebuilt once, after the last dish of the outermost collection or base.
    if (--m_bulk == 0) {
        RebuildTree = true;
        // The selection in the menu tree has not moved during the run, because cmdAdd_Click
        // selects a new dish only when m_bulk is 0. It therefore still names the menu the dishes
        // went to.
        Tree_Menu_Appended(menuOf(trvMenu->selected()));
        if (Node last = trvMenu->node(LastDishNode))
            trvMenu->select(last);
        Button();
    }
}

// --- Remembered mark-ups -----------------------------------------------------------------------

bool frmMenu::recipeOf(Node n, QString& dish, QString& group, QString& base) const
{
    // A product is taken for its dish. The dish name, the collection's caption and the base file
    // together identify a remembered mark-up; on false the three results are left untouched.
    if (isPro(n))
        n = Tree::parentNode(n);
    if (!n || !Key_Is_Blu(Tree::key(n)))
        return false;
    dish = Bl_Dish_Name(Tree::text(n));
    group = Tree::text(Tree::parentNode(n));
    base = Bl_Key_File(Tree::key(n));
    return true;
}

void frmMenu::ShowMarg()
{
    QString dish, group, base;
    // On a base or collection the boxes keep their texts, so a mark-up entered before adding a
    // whole collection is not wiped by selecting it.
    if (!recipeOf(trvBl->selected(), dish, group, base))
        return;
    tMarg->setText(ym::numberText(Get_Margin(dish, group, base)));
    tMargR->setText(ym::numberText(Get_Margin_R(dish, group, base)));
}

void frmMenu::Store_Marg(bool rub)
{
    double value = 0;
    QString dish, group, base;
    // Text that is not a number stores nothing, and the remembered mark-up stays. The recipe is
    // the one selected at the moment of the call.
    if (!ym::parseNumber((rub ? tMargR : tMarg)->text(), value) || !recipeOf(trvBl->selected(), dish, group, base))
        return;
    if (rub)
        Save_Margin_R(value, dish, group, base);
    else
        Save_Margin(value, dish, group, base);
}

// --- Portions --------------------------------------------------------------------------------

void frmMenu::tsMenu_Click()
{
    // Only the portions tab needs work. The test also lets Show_Stored_Menus call this method
    // after a load: an open portions list is refreshed, a hidden one left until it is shown.
    if (tsMenu->currentIndex() != 1)
        return;
    Prods_Show();
    lProds->setFocus();
}

void frmMenu::Prods_Show()
{
    // The list is filled anew each time because its keys hold positions, not IDs: bl2_5 is the
    // fifth dish of menu 2 and would point to another dish once lines are moved or removed. Menus
    // without dishes get no row.
    lProds->clear();
    for (int i = 1; i <= Menu_Count(Comp()); ++i) {
        const auto list = Comp().Menu_Rations(i).colBludo();
        if (list->Count() == 0)
            continue;
        lProds->addRow(QStringLiteral("mn%1").arg(i), Menu_Name(Comp(), i));
        for (int j = 1; j <= list->Count(); ++j) {
            const auto d = list->Item(j)->clsProds();
            const int r = lProds->addRow(QStringLiteral("bl%1_%2").arg(i).arg(j), d->FullName());
            lProds->setText(r, 2, d->Num_Norm());
        }
    }
}

void frmMenu::setPortions(int row, const QString& text)
{
    // The key bl2_5 gives the parts 2 and 5. A menu row such as mn2 gives a single part and is
    // ignored.
    const QStringList at = lProds->rowKey(row).mid(2).split(QLatin1Char('_'));
    if (at.size() != 2)
        return;
    Comp().Menu_Rations(at[0].toInt()).colBludo()->Item(at[1].toInt())->clsProds()->Num_Norm(text);
    lProds->setText(row, 2, text);
}

void frmMenu::lProds_DblClick()
{
    const int row = lProds->selectedRow();
    if (row == 0)
        return;
    const std::optional<QString> answer =
        ym::ui::InputBox(QStringLiteral("Введите количество порций:"), QStringLiteral("Расчет продуктов"), QStringLiteral("1"));
    if (!answer) // cancelled: the portions stay
        return;
    // A negative number would write negative masses off the warehouse: refused, as too many are.
    const std::optional<double> number = Menu_Portions_Of(*answer);
    if (!number) {
        MsgBox(Menu_Portions_Refusal(), ym::ui::vbExclamation, QStringLiteral("Расчет продуктов"));
        return;
    }
    // The number is written back as text in the program's own form, because a dish keeps its
    // portions as text and Menu_Store parses them again.
    const QString text = ym::numberText(*number);
    // On a menu row the number goes to each dish down to the next menu row. With the rows mn1,
    // bl1_1, bl1_2, mn2, a double click on the first changes the second and third.
    if (lProds->rowKey(row).startsWith(QLatin1String("mn"))) {
        for (int r = row + 1; r <= lProds->rows() && !lProds->rowKey(r).startsWith(QLatin1String("mn")); ++r)
            setPortions(r, text);
    } else {
        setPortions(row, text);
    }
    m_unsaved = true;
    lProds->setFocus();
}

// --- Stored menus ------------------------------------------------------------------------------

bool frmMenu::SaveMenuToBase(QDate& datDate, qint32 lngKodReal, int lngKodMenu)
{
    Mouse_Wait(false);
    const QString name = Menu_Name(Comp(), lngKodMenu);
    const QString day = datDate.toString(QStringLiteral("dd.MM.yyyy"));
    bool stored = false;
    try {
        // The user is asked only when a menu of this name is already stored for the day and
        // outlet. Answering No returns false, so the caller counts the menu as not saved.
        if (Menu_Is_Stored(datDate, lngKodReal, name) &&
            MsgBox(name + QStringLiteral(" на ") + day + QStringLiteral("\r уже существует в базе.\r Удалить его?"),
                   ym::ui::vbQuestion | ym::ui::vbYesNo, QStringLiteral("Удаление меню")) == ym::ui::vbNo) {
            Mouse_Wait(true);
            return false;
        }
        Menu_Store(Comp(), lngKodMenu, datDate, lngKodReal);
        // Set only after Menu_Store has returned, thus after its transaction; a failure leaves
        // false and the message below tells the user so.
        stored = true;
    } catch (const ym::VbError& e) {
        Mouse_Wait(true);
        MsgBox(QStringLiteral("Меню «%1» на %2 не сохранено:\r%3\rСохранённое меню осталось прежним.")
                   .arg(name, day, Db_Failure_Text(e)),
               ym::ui::vbCritical, kTitle);
    }
    Mouse_Wait(true);
    return stored;
}

void frmMenu::SaveAllMenuToBase()
{
    QDate day = dtpDate->date();
    if (cboReal->currentIndex() < 0) {
        MsgBox(QStringLiteral("Не выбрана точка реализации: меню не сохранено."), ym::ui::vbExclamation, kTitle);
        return;
    }
    const qint32 outlet = Get_Real_ID(cboReal); // an outlet deleted meanwhile is said there
    if (outlet < 0)
        return;
    const QString dayText = day.toString(QStringLiteral("dd.MM.yyyy"));
    // A day loaded with rows left out is replaced with less only when the user says so.
    if (!m_gaps.rows.isEmpty() && m_gaps.day == day && m_gaps.outlet == outlet) {
        QStringList menus;
        // Several unread rows may belong to one menu, and the question names each menu once.
        for (const Menu_Unread& u : std::as_const(m_gaps.rows))
            if (const QString name = QStringLiteral("«%1»").arg(u.menu); !menus.contains(name))
                menus << name;
        if (MsgBox(QStringLiteral("Меню на %1 загружено не полностью: не прочитано строк: %2 (%3).\r"
                                  "Сохранение заменит сохранённое меню составленным, и непрочитанные строки "
                                  "будут потеряны.\rСохранить?")
                       .arg(dayText)
                       .arg(m_gaps.rows.size())
                       .arg(menus.join(QStringLiteral(", "))),
                   ym::ui::vbYesNo | ym::ui::vbExclamation | ym::ui::vbDefaultButton2,
                   QStringLiteral("Сохранение меню")) != ym::ui::vbYes) {
            // Anything but a plain Yes ends the save here, before a row is written, and the
            // preselected button is the refusing one.
            Button();
            return;
        }
    }
    // Menus without dishes do not count against this flag. With three menus, one of them empty,
    // storing the other two leaves it true; if one of those two is declined or fails it turns
    // false, and the composition stays marked unsaved although the other was stored.
    bool all = true;
    QStringList stored;
    for (int k = 1; k <= Menu_Count(Comp()); ++k) {
        // The tree decides which menus have dishes; dish lines without products leave no row.
        const Node menu = trvMenu->node(Menu_Key(k));
        if (menu && Tree::childCount(menu) > 0) {
            if (SaveMenuToBase(day, outlet, k))
                stored << QStringLiteral("«%1»").arg(Menu_Name(Comp(), k));
            else
                all = false;
        } else {
            // An empty menu is only reported, not written, so rows stored earlier under its name
            // remain in the base.
            MsgBox(QStringLiteral("В меню: ") + Menu_Name(Comp(), k) + QStringLiteral("\rнет рецептур"),
                   ym::ui::vbInformation, kTitle);
        }
    }
    if (all) {
        m_unsaved = false;
        m_gaps = {};
    }
    if (!stored.isEmpty()) {
        // The day just stored may be new, so the list is read again while the date chosen in it is
        // kept.
        List_Days(outlet, cboMenu->currentIndex() >= 0 ? cboMenu->currentText() : QString());
        Show_Mess(QStringLiteral("Меню на %1 сохранено: %2.").arg(dayText, stored.join(QStringLiteral(", "))));
    } else {
        Show_Mess(QStringLiteral("Меню на %1 не сохранено.").arg(dayText));
    }
    Button();
}

void frmMenu::List_Days(qint32 outlet, const QString& chosen)
{
    cboMenu->clear();
    cboMenu->addItems(Menu_Stored_Days(outlet));
    // An empty text means no choice, and findText gives -1 as well for a day no longer stored;
    // with -1 cmdReadMenu_Click does nothing.
    cboMenu->setCurrentIndex(chosen.isEmpty() ? -1 : cboMenu->findText(chosen));
}

void frmMenu::Load_Menu_Dates()
{
    Mouse_Wait(false);
    Show_Mess(QStringLiteral("Загрузка дат..."));
    cboMenu->clear(); // an outlet without stored menus lists none, not another's
    if (cboReal->currentIndex() >= 0) {
        // A negative ID means the chosen outlet could not be found, and the date list stays empty.
        if (const qint32 outlet = Get_Real_ID(cboReal); outlet >= 0)
            List_Days(outlet, QString());
    }
    Mouse_Wait(true);
    Show_Mess(QStringLiteral("Загрузка дат...OK"));
}

void frmMenu::MenuReadNames(const QDate& datDate, qint32 lngKodReal)
{
    Saved_Menu_Names = Menu_Stored_Names(datDate, lngKodReal);
    // The list is never left empty: a single empty name stands for no stored menu, and
    // cmdReadMenu_Click tests for exactly that.
    if (Saved_Menu_Names.isEmpty())
        Saved_Menu_Names = QStringList{QString()};
}

int frmMenu::GetIDMenuGromName(const QString& strNameMenu) const
{
    const auto find = [this](const QString& name) {
        for (int i = 1; i <= Menu_Count(Comp()); ++i)
            if (Menu_Name(Comp(), i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // A menu's own name first, even one holding "["; then a node caption without its total.
    int i = find(strNameMenu);
    // A caption such as «Обед [120]» is tried in full first, then as «Обед». A caption that begins
    // with the bracket is not shortened, since an empty name would be left.
    const qsizetype bracket = strNameMenu.indexOf(QLatin1String(" ["));
    if (i < 0 && bracket > 0)
        i = find(strNameMenu.left(bracket));
    return i;
}

void frmMenu::ReadMenuFromBase(const QDate& datDate, qint32 lngKodReal, const QString& strName)
{
    // A name that is not among the composition's menus loads nothing and leaves the record of
    // unread rows as it was.
    const int menu = GetIDMenuGromName(strName);
    if (menu <= 0)
        return;
    m_gaps.day = datDate;
    m_gaps.outlet = lngKodReal;
    // The unread rows are added to those already recorded, so several menus of one day can be
    // loaded in turn. The trees are not refreshed here.
    Menu_Load(Comp(), menu, datDate, lngKodReal, strName, m_gaps.rows);
    if (!m_gaps.rows.isEmpty())
        m_unsaved = true;
}

void frmMenu::cmdReadMenu_Click()
{
    if (cboMenu->currentIndex() < 0 || cboMenu->currentText().isEmpty())
        return;
    const QString text = cboMenu->currentText();
    const QDate day = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    const qint32 outlet = Get_Real_ID(cboReal);
    if (!day.isValid()) {
        MsgBox(QStringLiteral("«%1» не дата: меню не загружено.").arg(text), ym::ui::vbExclamation, kTitle);
    } else if (outlet >= 0) {
        // The names are read before the question about the unsaved menu, so a day with nothing to
        // load does not trouble the user and changes nothing.
        MenuReadNames(day, outlet);
        const QStringList names = Saved_Menu_Names.value(0).isEmpty() ? QStringList() : Saved_Menu_Names;
        if (!names.isEmpty() && Confirm_Replace())
            Show_Stored_Menus(day, outlet, names);
    }
    Button();
}

Menu_Doc_Context frmMenu::Doc_Context() const
{
    const Node n = trvMenu->selected();
    // The box's outlet by the ID its line carries; none chosen gives no outlet name.
    const QVariant outlet = cboReal->currentIndex() >= 0 ? cboReal->currentData() : QVariant();
    return {Comp(), n ? ym::ui::Tree::key(n) : QString(), dtpDate->date().startOfDay(),
            outlet.isValid() ? outlet.toInt() : 0};
}

QList<Menu_Unread> frmMenu::Show_Stored_Menus(const QDate& day, qint32 outlet, const QStringList& names, bool say)
{
    // The composition is rebuilt with the stored names as its menus, so menu i is names[i - 1] and
    // the loop below can load by number without looking names up.
    Menu_Reset(Comp(), names);
    lProds->clear();
    // A fresh record for this day and outlet; SaveAllMenuToBase warns only when it saves to this
    // same pair.
    m_gaps = {day, outlet, {}};
    try {
        // The whole loop stands in one try: if the second of three menus fails, the first stays
        // loaded and the third is not attempted.
        for (int i = 1; i <= names.size(); ++i)
            Menu_Load(Comp(), i, day, outlet, names[i - 1], m_gaps.rows);
    } catch (const ym::VbError& e) {
        MsgBox(Db_Failure_Text(e), ym::ui::vbExclamation, kTitle);
    }
    // What was left out is not in the base's menu: the composition is not what is stored.
    m_unsaved = !m_gaps.rows.isEmpty();
    Generate_Tree_Menu();
    tsMenu_Click();
    if (trvMenu->nodeCount() > 0)
        trvMenu->select(trvMenu->node(1));
    // The date box follows the loaded day, so that a save goes back to the day the menu came from.
    dtpDate->setDate(day);
    Button();
    // Said last, when the trees already show what was loaded. With say off the caller gets the
    // rows and can report them itself.
    if (say)
        Say_Unread(m_gaps.rows);
    return m_gaps.rows;
}

void frmMenu::Say_Unread(const QList<Menu_Unread>& unread)
{
    if (unread.isEmpty())
        return;
    // At most 15 rows are listed: of 20 unread ones the message shows 15 and then a line saying
    // that 5 more remain, while the heading gives the full 20.
    MsgBox(QStringLiteral("Не прочитаны строки сохранённого меню: %1. Они не загружены:\r").arg(unread.size()) +
               Menu_Unread_Lines(unread, 15).join(QStringLiteral("\r")) +
               QStringLiteral("\rПрежде чем сохранение заменит это меню, будет задан вопрос."),
           ym::ui::vbExclamation, QStringLiteral("Загрузка меню"));
}
