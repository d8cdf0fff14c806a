/*
 * Lets the user pick the base of one kind from a list and switches the program to it. The shared
 * class does the work: Form_Load fills the list and marks the base in use, cInst_Click switches to
 * the selected one, and the subclasses supply the kind, caption and object name. The costing
 * chooser also hides the active menu window and brings it back through installed and closeEvent.
 * Register_Bases_Commands ties the windows to their commands, where Form_Load has to follow the
 * constructor because that one leaves the list empty.
 */
#include "products/ui/fdopbases.h"

#include "core/entry.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/ui/mdimain.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "products/pricestatement.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>

namespace {

// Designed sizes, twips.
constexpr int kClientWidth = 5700, kClientHeight = 3600;
constexpr int kButtonWidth = 1335, kButtonHeight = 375;

int px(int twips)
{
    return Twips(twips);
}

const QString kStandard = QStringLiteral("(стандартная)");

} // namespace

fDopBase::fDopBase(Dop_Kind kind, const QString& caption, const char* name, QWidget* parent)
    : QWidget(parent), m_kind(kind)
{
    // The object name also serves as the module name in the failure reports that guarded makes.
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    lBases = new QListWidget(this);
    lBases->setObjectName(QStringLiteral("lBases"));
    lBases->setSelectionMode(QAbstractItemView::SingleSelection);
    cInst = new QPushButton(QStringLiteral("Установить"), this);
    cInst->setObjectName(QStringLiteral("cInst"));
    cInst->setDefault(true);
    cInst->resize(px(kButtonWidth), px(kButtonHeight));
    setTabOrder(lBases, cInst);
    resize(sizeHint());

    connect(cInst, &QPushButton::clicked, this, [this] { cInst_Click(); });
    connect(lBases, &QListWidget::itemDoubleClicked, this, [this] { cInst_Click(); });
    // Enter installs wherever the focus is; Esc leaves the window as it is.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        // The shortcut works while the focus is in this chooser, so Enter in another child window
        // of the main window is left alone.
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] { cInst_Click(); });
    }
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { closeWindow(); });
}

QSize fDopBase::sizeHint() const
{
    return QSize(px(kClientWidth), px(kClientHeight));
}

void fDopBase::closeWindow()
{
    // Inside the main window it is the child window that closes, and with it this one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void fDopBase::guarded(const QString& procedure, const std::function<void()>& steps)
{
    Run_Guarded(objectName(), procedure, steps);
}

void fDopBase::Form_Load()
{
    guarded(QStringLiteral("Form_Load"), [this] {
        lBases->clear();
        lBases->addItem(kStandard);
        // The standard base is tested first, and once a row is found the files are no longer
        // compared. With files a.mdb and b.mdb and the second in use, the list has three entries
        // after adding it and current becomes 2.
        int current = Dop_Is_Current(m_kind, Dop_Standard_File(m_kind)) ? 0 : -1;
        for (const QString& name : Dop_Base_Files(m_kind)) {
            lBases->addItem(name);
            if (current < 0 && Dop_Is_Current(m_kind, Dop_File_Of(m_kind, name)))
                current = lBases->count() - 1;
        }
        lBases->setCurrentRow(current < 0 ? 0 : current);
    });
}

void fDopBase::Form_Resize()
{
    const int w = width(), h = height();
    // The list ends where the button begins: at a height of 3600 twips and a button of 375 it runs
    // from 50 to 3125, and the button starts at 3600 - 375 - 100 = 3125. A window too small gives
    // size 0, not a negative one.
    lBases->setGeometry(px(50), px(50), qMax(0, w - px(50)), qMax(0, h - px(150) - cInst->height()));
    cInst->move(w - cInst->width() - px(100), h - cInst->height() - px(100));
}

void fDopBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void fDopBase::cInst_Click()
{
    guarded(QStringLiteral("cInst_Click"), [this] {
        const int row = lBases->currentRow();
        // A list can keep a current row that is not selected, so both are tested before a switch.
        if (row < 0 || !lBases->currentItem()->isSelected()) {
            Mouse_Wait(true);
            return;
        }
        // The standard base goes to Dop_Switch as an empty name; its caption in row 0 is no file
        // name.
        const QString name = row == 0 ? QString() : lBases->currentItem()->text();
        bool switched = false;
        // Caught here and not left to guarded, so that the message can name the base that failed.
        // The window stays open for another choice.
        try {
            switched = Dop_Switch(m_kind, name);
        } catch (const ym::VbError& e) {
            Mouse_Wait(true);
            ym::ui::MsgBox(Dop_Failure_Text(m_kind, name, e), ym::ui::vbExclamation, windowTitle());
            return;
        }
        Mouse_Wait(true);
        if (!switched) // an open window kept the base it works on
            return;
        ym::ui::MsgBox(QStringLiteral("Установлено подключение к базе: ") + Dop_Current(m_kind), ym::ui::vbOKOnly);
        // The hook runs while the chooser is still open; closeWindow may end its life, so nothing
        // follows it.
        installed();
        closeWindow();
    });
}

fDopBB_2::fDopBB_2(QWidget* parent)
    : fDopBase(Dop_Kind::Bl, QStringLiteral("Дополнительные базы блюд"), "fDopBB_2", parent)
{
}

fDopBProd::fDopBProd(QWidget* parent)
    : fDopBase(Dop_Kind::Prod, QStringLiteral("Дополнительные базы продуктов"), "fDopBProd", parent)
{
}

fDopCalc::fDopCalc(QWidget* parent)
    : fDopBase(Dop_Kind::Calc, QStringLiteral("Дополнительные базы калькуляций"), "fDopCalc", parent)
{
    // Opened from the active menu window, the chooser takes its place until it closes.
    if (Main_Form) {
        QMdiSubWindow* menu = Main_Form->Sub_Window_Of(QStringLiteral("Menu"));
        // A menu window that is open but not active stays visible, and m_menu stays null.
        if (menu && menu == Main_Form->mdiArea->activeSubWindow()) {
            m_menu = menu;
            menu->hide();
        }
    }
}

// Brings the menu window back before the chooser closes; the closeEvent that follows then finds
// nothing left to do.
void fDopCalc::installed()
{
    showMenu();
}

void fDopCalc::closeEvent(QCloseEvent* event)
{
    // Closed without a switch too: a hidden window would hold its composition out of sight.
    showMenu();
    fDopBase::closeEvent(event);
}

void fDopCalc::showMenu()
{
    if (!m_menu)
        return;
    // The member is cleared before the window is shown, so a second call returns at once. The
    // local guarded pointer keeps the window for the remaining steps.
    QPointer<QMdiSubWindow> menu = m_menu;
    m_menu = nullptr;
    menu->show();
    if (Main_Form)
        Main_Form->mdiArea->setActiveSubWindow(menu);
}

void Register_Bases_Commands()
{
    Register_Window(QStringLiteral("mDopBB"), [] {
        auto* w = new fDopBB_2;
        w->Form_Load();
        return w;
    });
    Register_Window(QStringLiteral("mDopProd"), []() -> QWidget* {
        // With no product base connected the command ends in a message, before a window is made.
        if (Conn_Prod == -1) {
            ym::ui::MsgBox(QStringLiteral("Не обнаружена база продуктов в системе!"), ym::ui::vbOKOnly);
            return nullptr;
        }
        auto* w = new fDopBProd;
        w->Form_Load();
        return w;
    });
    Register_Window(QStringLiteral("calc_base"), [] {
        auto* w = new fDopCalc;
        w->Form_Load();
        return w;
    });
    Register_Action(QStringLiteral("Prod_Svod"), [] { Show_All_Prod_White_Price(); });
    // The main window names the costing base in use.
    static Bases_Watch caption(nullptr, [](Dop_Kind kind) {
        // The watch is static and so outlives this function. Switches of the recipe and product
        // bases leave the caption as it is.
        if (kind == Dop_Kind::Calc && Main_Form)
            Main_Form->Update_Cap();
    });
}
