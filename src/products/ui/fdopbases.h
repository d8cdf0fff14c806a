#pragma once
// The choosers of the additional recipe, product and costing bases: the standard base
// "(стандартная)" and the .mdb files of the kind's folder, the base in use selected, and
// "Установить" (also Enter and a double click) that switches to the selected base.
#include "core/dopbases.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

class fDopBase : public QWidget {
    Q_OBJECT
public:
    QListWidget* lBases;
    QPushButton* cInst;

    // Lists the bases and selects the one in use (the standard one when none is).
    void Form_Load();
    // Lays the list and the button out for the window's size.
    void Form_Resize();
    // Switches to the selected base; on success says so and closes the window.
    void cInst_Click();

    QSize sizeHint() const override;

protected:
    fDopBase(Dop_Kind kind, const QString& caption, const char* name, QWidget* parent);
    // After a switch, before the window closes.
    virtual void installed() {}
    void resizeEvent(QResizeEvent* event) override;
    void closeWindow();
    // Runs a handler's steps; a failure is reported with the procedure's name.
    void guarded(const QString& procedure, const std::function<void()>& steps);

    const Dop_Kind m_kind;
};

class fDopBB_2 : public fDopBase {
    Q_OBJECT
public:
    explicit fDopBB_2(QWidget* parent = nullptr);
};

class fDopBProd : public fDopBase {
    Q_OBJECT
public:
    explicit fDopBProd(QWidget* parent = nullptr);
};

// Opened from the active menu window it hides that window until it closes.
class fDopCalc : public fDopBase {
    Q_OBJECT
public:
    explicit fDopCalc(QWidget* parent = nullptr);
    // Whether it hid the menu window on opening.
    bool Hid_Menu() const { return m_menu != nullptr; }

protected:
    void installed() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showMenu();
    QPointer<QMdiSubWindow> m_menu; // the menu window it hid
};

// Registers the choosers with the commands "mDopBB", "mDopProd" and "calc_base" and the price
// statement with "Prod_Svod"; the main window's caption follows every costing-base switch.
void Register_Bases_Commands();
