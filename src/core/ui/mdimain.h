#pragma once
// The program's frame: the command menu, the child windows, the caption and the status line.
#include "core/registry.h"

#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;

// A numbered table of images; the trees and popups take their pictures by number.
// A number without an image (-1 for "none") gives a null icon.
class ImageList {
public:
    void Add(int number, const QIcon& icon) { m_images.insert(number, icon); }
    QIcon Image(int number) const { return m_images.value(number); }
    bool Has(int number) const { return m_images.contains(number); }
    QList<int> Numbers() const { return m_images.keys(); }

private:
    QMap<int, QIcon> m_images;
};

// The program's icon (window icon, about box).
QIcon Program_Icon();

// Commands are named by their menu object ("base_prod", "Menu", ...).
// A later library or the program registers what a command does; a command with nothing
// registered stays disabled. Registering again replaces the earlier registration. The core
// serves the settings dialog, the about box and the three template commands itself.
using Window_Factory = std::function<QWidget*()>;
// The command shows the one window the factory makes, as a child window of the frame.
// A window with an invokable Form_Activate() gets it called each time it becomes the active
// child window (not when the frame itself comes back from another window or a message box).
void Register_Window(const QString& command, Window_Factory factory);
// A child window that may refuse to close (it asks about unsaved work first) is marked so:
// closing the frame closes the marked windows first, and the others only when none refused.
void Mark_Asks_On_Close(QWidget* window);
// The command runs the action (the price statement, the template commands).
void Register_Action(const QString& command, std::function<void()> action);
bool Command_Registered(const QString& command);
// Removes every registration (tests).
void Clear_Commands();

class frmAbout2;

class mdiMain;
// The main window, made by the start-up.
extern mdiMain* Main_Form;

class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    // Builds and loads the window: menu, image lists, status line, caption.
    explicit mdiMain(QWidget* parent = nullptr);
    ~mdiMain() override;

    // Caption "Сметрия [" + File_Calc + "]".
    void Update_Cap();

    // Runs a command as its menu item does; false when the command has nothing to run.
    bool Run_Command(const QString& command);
    // The one open child window of a command (its widget), nullptr when it is not open.
    QWidget* Window_Of(const QString& command) const;
    QMdiSubWindow* Sub_Window_Of(const QString& command) const;
    // The menu item of a command or submenu, nullptr for an unknown name.
    QAction* Command_Action(const QString& command) const;
    frmAbout2* About_Box() const;
    // Enables each command that has something registered.
    void Refresh_Commands();

    QMdiArea* mdiArea = nullptr;
    QStatusBar* pMain = nullptr;
    QLabel* lblMEss = nullptr;
    ImageList imlMainV; // the menu window's trees
    ImageList imlMain;  // the product window's popups

    // The command table; submenus are QMenu, items QAction, each with its objectName.
    QMenu *base, *mDopBase, *deistv, *otch, *Feat, *mService, *mRedTemp, *help;
    QAction *base_prod, *Postavshiki /* "Поставщики" */, *Prod_Svod, *mDopBB, *mDopProd, *calc_base;
    QAction *Menu, *mnuCalcMini, *menu_svod;
    QAction *Feat_Sys, *Menu_Rename, *real, *mEditCalc, *mEditMenu, *naryad, *about;
    // Never visible.
    QAction *base_client, *nakl, *post, *Rename_Menu;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindWindowKeys();
    void openMenuBar();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QKeySequence& shortcut = {}, bool visible = true);
    QWidget* showChild(const QString& command, const Window_Factory& factory);
    void showAbout();

    QMap<QString, QAction*> m_commands;
    QMap<QString, QPointer<QMdiSubWindow>> m_open;
    QPointer<frmAbout2> m_about;
    QPointer<QMdiSubWindow> m_lastActive;
    bool m_loneAlt = false;
};
