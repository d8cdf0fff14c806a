/*
 * Builds the main window with its menu and turns each command into a child window, an action or a
 * template opened for editing. What a command does is kept in one registry shared by the whole
 * process, and a change there goes through refreshFrames to the menu items of the living frames. A
 * triggered item runs Run_Command; showChild then brings the command's open window forward or
 * makes one and gives it a PlacementKeeper. The frame also watches the application's events for a
 * lone Alt, and asks its children before it closes.
 */
#include "core/ui/mdimain.h"

#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/ui/frmabout2.h"
#include "core/ui/frmfeat.h"
#include "core/globals.h"
#include "core/ui/placement.h"
#include "core/ui/qtentry.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

// Resources of a static library are registered by name.
static void initIcons()
{
    // Q_INIT_RESOURCE declares a function in the scope around it, so it cannot be used inside a
    // namespace; this function therefore stays out of the unnamed one below.
    Q_INIT_RESOURCE(icons);
}

// Still null while the frame's constructor runs, as Main assigns it afterwards; the destructor
// clears it.
mdiMain* Main_Form = nullptr;

namespace {

// A command stands in windows or in actions, not in both, because each registration removes it
// from the other map. The frames are guarded pointers, so a destroyed one reads as null.
struct Registry {
    QMap<QString, Window_Factory> windows;
    QMap<QString, std::function<void()>> actions;
    QList<QPointer<mdiMain>> frames;
};

Registry& registry()
{
    // Made on the first call, so registering works even from another file's static initialiser,
    // whatever the order of initialisation.
    static Registry r;
    return r;
}

void refreshFrames()
{
    for (const auto& f : registry().frames)
        if (f)
            f->Refresh_Commands();
}

// The template each template command opens for editing.
QString templateOf(const QString& command)
{
    static const QMap<QString, QString> templates = {{QStringLiteral("mEditCalc"), QStringLiteral("calc.xltx")},
                                                     {QStringLiteral("mEditMenu"), QStringLiteral("menucalc.xltx")},
                                                     {QStringLiteral("naryad"), QStringLiteral("naryad.xltx")}};
    // An unknown command gives an empty text, which isBuiltIn and Run_Command take as "no
    // template".
    return templates.value(command);
}

// Commands the core itself serves, always available.
bool isBuiltIn(const QString& command)
{
    return command == QLatin1String("Feat_Sys") || command == QLatin1String("about") ||
           !templateOf(command).isEmpty();
}

// The program's pictures are SVG resources.
QIcon icon(const char* name)
{
    // The comma turns the call into a bool, so that initialising the static registers the pictures
    // once, before the first one is looked up.
    static const bool registered = (initIcons(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/icons/") + QLatin1String(name) + QStringLiteral(".svg"));
}

// Keeps a child window's size and place in the section of its caption: restored when it is
// first shown, saved a moment after the user moved or resized it, and when it closes.
class PlacementKeeper : public QObject {
public:
    // The subwindow owns the keeper, which therefore dies with it and needs no delete.
    PlacementKeeper(QMdiSubWindow* sub, QWidget* form) : QObject(sub), m_form(form)
    {
        m_save.setSingleShot(true);
        // Each move or resize starts the 400 ms anew: a drag whose events come closer together
        // than that is written once, 400 ms after the last of them.
        m_save.setInterval(400);
        connect(&m_save, &QTimer::timeout, this, [this] { save(); });
        sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Show:
            // Only the first show restores; a later hide and show keeps the place the user gave
            // the window. m_loading keeps the moves and resizes made by Load_Form_Pos from being
            // saved again.
            if (!m_restored) {
                m_restored = true;
                m_loading = true;
                try {
                    Load_Form_Pos(QString(), m_form);
                } catch (const ym::VbError&) {
                }
                m_loading = false;
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Sizes set before the first show come from the program, and saving them would
            // overwrite the stored place before it was read.
            if (m_restored && !m_loading)
                m_save.start();
            break;
        case QEvent::Close:
            // Saved at once, because a pending timer would die with the window. The filter sees
            // the event before the window does, so the place is saved even when the close is then
            // refused.
            if (m_restored)
                save();
            break;
        default:
            break;
        }
        // The filter only watches; the subwindow must still handle the event itself.
        return false;
    }

private:
    void save()
    {
        // A save on closing replaces the one the timer may still have pending.
        m_save.stop();
        if (!m_form)
            return;
        try { // a store that cannot be written must not end the program
            Save_Form_Pos(QString(), m_form);
        } catch (const ym::VbError&) {
        }
    }

    QPointer<QWidget> m_form;
    QTimer m_save;
    bool m_restored = false;
    bool m_loading = false;
};

} // namespace

QIcon Program_Icon()
{
    return icon("program");
}

namespace {
// Name of a dynamic property, so any widget can carry the mark without a common base class. On an
// unmarked window it reads as false in closeEvent.
const char* const kAsksOnClose = "asksOnClose";
} // namespace

void Mark_Asks_On_Close(QWidget* window)
{
    window->setProperty(kAsksOnClose, true);
}

void Register_Window(const QString& command, Window_Factory factory)
{
    registry().actions.remove(command);
    registry().windows.insert(command, std::move(factory));
    refreshFrames();
}

void Register_Action(const QString& command, std::function<void()> action)
{
    // Needed for a replacement to take effect: Run_Command looks among the windows first, so an
    // older window entry would hide the new action.
    registry().windows.remove(command);
    registry().actions.insert(command, std::move(action));
    refreshFrames();
}

bool Command_Registered(const QString& command)
{
    return registry().windows.contains(command) || registry().actions.contains(command);
}

void Clear_Commands()
{
    registry().windows.clear();
    registry().actions.clear();
    // Only the built-in commands stay enabled after this.
    refreshFrames();
}

mdiMain::mdiMain(QWidget* parent) : QMainWindow(parent)
{
    registry().frames.append(this);
    setObjectName(QStringLiteral("mdiMain"));
    setWindowTitle(QStringLiteral("Сметрия"));
    setWindowIcon(Program_Icon());
    resize(Twips(8400), Twips(6855));

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A closed child hands the focus back to the one active before it, not to the oldest one.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // A null or unchanged subwindow means that no other child came to the front, so
        // Form_Activate is not run. m_lastActive is a guarded pointer: a destroyed child is not
        // mistaken for a new one.
        if (!sub || sub == m_lastActive)
            return;
        m_lastActive = sub;
        // The method is looked up by its exact signature in the meta-object, so a window must
        // declare it as a slot or invokable; windows without it are passed over.
        if (QWidget* w = sub->widget(); w && w->metaObject()->indexOfMethod("Form_Activate()") >= 0)
            Run_Guarded(w->objectName(), QStringLiteral("Form_Activate"),
                        [w] { QMetaObject::invokeMethod(w, "Form_Activate"); });
    });
    bindWindowKeys();

    pMain = new QStatusBar(this);
    pMain->setObjectName(QStringLiteral("pMain"));
    setStatusBar(pMain);
    lblMEss = new QLabel(pMain);
    lblMEss->setObjectName(QStringLiteral("lblMEss"));
    lblMEss->setFixedWidth(Twips(7575)); // the status line keeps its width
    pMain->addWidget(lblMEss);
    Set_Status_Label(lblMEss);

    auto submenu = [this](QWidget* owner, const QString& name, const QString& caption) {
        // An owner other than the menu bar must be a QMenu, since the cast is not checked.
        QMenu* m = owner == menuBar() ? menuBar()->addMenu(caption) : static_cast<QMenu*>(owner)->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        // Submenus share the table with the items, so Command_Action finds them too;
        // Refresh_Commands tells them apart by their menu.
        m_commands.insert(name, m->menuAction());
        return m;
    };

    base = submenu(menuBar(), QStringLiteral("base"), QStringLiteral("&Базы"));
    base_prod = addCommand(base, QStringLiteral("base_prod"), QStringLiteral("&Продукты"), Qt::Key_F2);
    // The command's name is the Cyrillic text, not the member's name; registrations must use it
    // exactly.
    Postavshiki = addCommand(base, QStringLiteral("Поставщики"), QStringLiteral("Постав&щики"), Qt::Key_F3);
    // A hidden item is still in the command table, but does not count when its submenu is enabled.
    base_client = addCommand(base, QStringLiteral("base_client"), QStringLiteral("&Клиенты"), {}, false);
    nakl = addCommand(base, QStringLiteral("nakl"), QStringLiteral("&Накладные"), {}, false);
    base->addSeparator();
    Prod_Svod = addCommand(base, QStringLiteral("Prod_Svod"), QStringLiteral("&Сводная ведомость продуктов"));
    base->addSeparator();
    mDopBase = submenu(base, QStringLiteral("mDopBase"), QStringLiteral("Дополнительные базы"));
    mDopBB = addCommand(mDopBase, QStringLiteral("mDopBB"), QStringLiteral("Блюд"));
    mDopProd = addCommand(mDopBase, QStringLiteral("mDopProd"), QStringLiteral("Продуктов"));
    calc_base = addCommand(mDopBase, QStringLiteral("calc_base"), QStringLiteral("Калькуляций"));

    deistv = submenu(menuBar(), QStringLiteral("deistv"), QStringLiteral("&Действия"));
    Menu = addCommand(deistv, QStringLiteral("Menu"), QStringLiteral("&Меню"), Qt::Key_F5);
    post = addCommand(deistv, QStringLiteral("post"), QStringLiteral("&Поставка"), {}, false);
    mnuCalcMini = addCommand(deistv, QStringLiteral("mnuCalcMini"), QStringLiteral("Предварительная &сметрия"));

    otch = submenu(menuBar(), QStringLiteral("otch"), QStringLiteral("&Отчеты"));
    menu_svod = addCommand(otch, QStringLiteral("menu_svod"), QStringLiteral("&Меню за период"));

    Feat = submenu(menuBar(), QStringLiteral("Feat"), QStringLiteral("&Настройки"));
    Feat_Sys = addCommand(Feat, QStringLiteral("Feat_Sys"), QStringLiteral("&Настройки"), Qt::Key_F6);
    Feat->addSeparator();
    Menu_Rename = addCommand(Feat, QStringLiteral("Menu_Rename"), QStringLiteral("Варианты меню"));
    Rename_Menu = addCommand(Feat, QStringLiteral("Rename_Menu"), QStringLiteral("Варианты меню_старое"), {}, false);
    real = addCommand(Feat, QStringLiteral("real"), QStringLiteral("Точки реализации"));

    mService = submenu(menuBar(), QStringLiteral("mService"), QStringLiteral("Сервис"));
    mRedTemp = submenu(mService, QStringLiteral("mRedTemp"), QStringLiteral("Редактирование шаблонов"));
    mEditCalc = addCommand(mRedTemp, QStringLiteral("mEditCalc"), QStringLiteral("Калькуляционная карта"));
    mEditMenu = addCommand(mRedTemp, QStringLiteral("mEditMenu"), QStringLiteral("Меню"));
    naryad = addCommand(mRedTemp, QStringLiteral("naryad"), QStringLiteral("Наряд на закупку"));

    help = submenu(menuBar(), QStringLiteral("help"), QStringLiteral("С&правка"));
    about = addCommand(help, QStringLiteral("about"), QStringLiteral("&О программе"));

    // The menu window's trees take 22 (collection), 23 (dish), 24 (menu, product line),
    // 27 (recipe base) and 28 (group).
    imlMainV.Add(22, icon("book"));
    imlMainV.Add(23, icon("dish"));
    imlMainV.Add(24, icon("page"));
    imlMainV.Add(27, icon("base"));
    imlMainV.Add(28, icon("folder"));
    imlMain.Add(1, icon("product"));
    imlMain.Add(2, icon("tag"));
    imlMain.Add(3, icon("folder"));
    imlMain.Add(4, icon("page"));

    // Commands registered before this frame existed take effect here. It has to follow the
    // building of the menu, as it works through the finished table.
    Refresh_Commands();
    Update_Cap();
}

mdiMain::~mdiMain()
{
    registry().frames.removeAll(this);
    registry().frames.removeAll(nullptr);
    // The end of some other frame must not clear the pointer to the main one.
    if (Main_Form == this)
        Main_Form = nullptr;
}

QAction* mdiMain::addCommand(QMenu* menu, const QString& name, const QString& caption,
                             const QKeySequence& shortcut, bool visible)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    // The shortcuts work while the frame or any of its child windows is active.
    a->setShortcutContext(Qt::WindowShortcut);
    a->setVisible(visible);
    connect(a, &QAction::triggered, this, [this, name] {
        // A command that fails, in any way, must not take the program down with it.
        Run_Guarded(objectName(), name, [&] { Run_Command(name); });
    });
    m_commands.insert(name, a);
    return a;
}

void mdiMain::Update_Cap()
{
    setWindowTitle(QStringLiteral("Сметрия [") + File_Calc + QLatin1Char(']'));
}

void mdiMain::Refresh_Commands()
{
    // With nothing registered, Feat_Sys is enabled and base_prod is not. Submenus are left out
    // here and get their state below.
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        if (!it.value()->menu())
            it.value()->setEnabled(isBuiltIn(it.key()) || Command_Registered(it.key()));
    // A submenu whose items are all disabled is disabled, inner submenus first.
    const std::function<bool(QMenu*)> anyEnabled = [&](QMenu* m) {
        bool any = false;
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu())
                a->setEnabled(anyEnabled(a->menu()));
            // The loop goes on after the first enabled item, because inner submenus further down
            // still need their own state set.
            any = any || a->isEnabled();
        }
        return any;
    };
    // The result is not used at this level, so the menus on the bar keep their state; only inner
    // ones change. With nothing registered mDopBase is disabled, while mRedTemp stays enabled
    // through its three template commands.
    for (QAction* top : menuBar()->actions())
        if (top->menu())
            anyEnabled(top->menu());
}

frmAbout2* mdiMain::About_Box() const
{
    return m_about.data();
}

QAction* mdiMain::Command_Action(const QString& command) const
{
    return m_commands.value(command);
}

bool mdiMain::Run_Command(const QString& command)
{
    // The order decides who wins: a registration for Feat_Sys or about is not reached, while one
    // for a template command such as mEditCalc goes before the built-in editing. Failures are not
    // caught here; the menu items wrap the call in Run_Guarded.
    if (command == QLatin1String("Feat_Sys")) {
        showChild(command, [] { return new frmFeat; });
        return true;
    }
    if (command == QLatin1String("about")) {
        showAbout();
        return true;
    }
    if (const auto w = registry().windows.find(command); w != registry().windows.end()) {
        const Window_Factory factory = w.value(); // the registry may change while it runs
        showChild(command, factory);
        return true;
    }
    if (const auto a = registry().actions.find(command); a != registry().actions.end()) {
        const auto action = a.value();
        action();
        return true;
    }
    if (const QString file = templateOf(command); !file.isEmpty()) {
        Edit_Template(file);
        return true;
    }
    return false;
}

QMdiSubWindow* mdiMain::Sub_Window_Of(const QString& command) const
{
    // Entries of closed windows stay in m_open, but their guarded pointers turn null once the
    // subwindow is deleted, so they read as not open.
    return m_open.value(command).data();
}

QWidget* mdiMain::Window_Of(const QString& command) const
{
    QMdiSubWindow* sub = Sub_Window_Of(command);
    return sub ? sub->widget() : nullptr;
}

QWidget* mdiMain::showChild(const QString& command, const Window_Factory& factory)
{
    // One window per command: an open one is brought forward and the factory is not called.
    if (QMdiSubWindow* open = Sub_Window_Of(command)) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        mdiArea->setActiveSubWindow(open);
        open->raise();
        return open->widget();
    }
    QWidget* w = factory();
    // A factory may decline by giving null; nothing is shown then, yet Run_Command still returns
    // true.
    if (!w)
        return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags flags = Qt::SubWindow;
    // A widget given a fixed size has equal limits, while an untouched one has 0 by 0 against Qt's
    // maximum of 16777215 each way.
    const bool fixed = w->minimumSize() == w->maximumSize();
    if (fixed) // a fixed dialog: title and close button only
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    QMdiSubWindow* sub = mdiArea->addSubWindow(w, flags);
    // Deletion on closing empties the entry in m_open, so the command can make a fresh window next
    // time.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(w->windowIcon().isNull() ? Program_Icon() : w->windowIcon());
    if (fixed) {
        // The subwindow needs a fixed size of its own, with room for the title bar and frame
        // around the form.
        sub->setFixedSize(sub->sizeHint());
        // Esc closes a dialog-like child.
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), sub);
        // Limited to this child and its widgets, so Esc does not close it while the focus is in
        // another one.
        esc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(esc, &QShortcut::activated, sub, &QWidget::close);
    }
    // The frame's Ctrl+F4 and Ctrl+Tab serve every child; a child's own menu keys would make
    // them ambiguous, so that neither worked.
    if (QMenu* own = sub->systemMenu())
        for (QAction* a : own->actions())
            a->setShortcuts({});
    // Must be in place before show(), as it restores the placement on the first show event.
    new PlacementKeeper(sub, w);
    // Entered before showing, so that Window_Of already finds the window when its Form_Activate
    // runs.
    m_open.insert(command, sub);
    // A dialog-like child opens normal, with its frame, even over a maximised child.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, fixed);
    sub->show();
    mdiArea->setActiveSubWindow(sub);
    // Switched off again, so that going from a maximised child to another one maximises that one
    // as usual.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
    // Also undoes a maximised state that the PlacementKeeper may just have restored from the
    // settings.
    if (fixed)
        sub->showNormal();
    return w;
}

void mdiMain::bindWindowKeys()
{
    // The keys of a program with child windows, wherever the focus is inside the frame.
    auto key = [this](const QKeySequence& k, const std::function<void()>& act) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, act);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { mdiArea->closeActiveSubWindow(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { mdiArea->activateNextSubWindow(); });
    // Qt usually reports Shift+Tab as Backtab, but not everywhere, so both forms are bound.
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { mdiArea->activatePreviousSubWindow(); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { mdiArea->activatePreviousSubWindow(); });
    key(QKeySequence(Qt::Key_F10), [this] { openMenuBar(); });
    // A lone Alt (pressed and released with no other key) reaches the menu bar too.
    qApp->installEventFilter(this);
}

void mdiMain::openMenuBar()
{
    const QList<QAction*> menus = menuBar()->actions();
    if (!menus.isEmpty())
        menuBar()->setActiveAction(menus.first());
}

bool mdiMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    // A key taken as a shortcut may send ShortcutOverride without a KeyPress, so both are watched.
    // Alt then F: the first sets m_loneAlt, the second clears it, and releasing Alt does nothing.
    case QEvent::ShortcutOverride: {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Alt)
            m_loneAlt = false;
        else if (!k->isAutoRepeat() && event->type() == QEvent::KeyPress)
            m_loneAlt = true;
        break;
    }
    case QEvent::KeyRelease: {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Alt && m_loneAlt && !k->isAutoRepeat()) {
            // Cleared before acting, so one press of Alt opens the menu bar at most once.
            m_loneAlt = false;
            // An Alt released in a message box, the about box or an open popup is left to that
            // window.
            if (QApplication::activeWindow() == this && !QApplication::activePopupWidget()) {
                openMenuBar();
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // Alt held for a mouse click is no lone Alt.
        m_loneAlt = false;
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void mdiMain::showAbout()
{
    // The pointer turns null when the closed box is deleted, so there is one box at a time and a
    // new one after that.
    if (!m_about) {
        m_about = new frmAbout2(this);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void mdiMain::closeEvent(QCloseEvent* event)
{
    // Each child gets its own close event and may refuse; then the frame stays open. The ones
    // that ask go first, so that a refusal leaves the others open too.
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        // The mark is tested before close() is called, so unmarked windows are not touched in this
        // pass. Marked ones closed before the refusing one stay closed.
        if (sub->widget() && sub->widget()->property(kAsksOnClose).toBool() && !sub->close()) {
            event->ignore();
            return;
        }
    }
    mdiArea->closeAllSubWindows();
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        // closeAllSubWindows reports no refusal, so a child still showing is taken as one. Being
        // in the list proves nothing, since a closed subwindow may still await its deletion there.
        if (!sub->isHidden()) {
            event->ignore();
            return;
        }
    }
    // Comes after the children, so that a refusal leaves the about box open too.
    if (m_about)
        m_about->close();
    event->accept();
}
