#pragma once
// The menu window as the menu for a period loads its runs into it.
#include "documents/period.h"
#include "menu/storage.h"

class frmMenu;

class Menu_Window_Runs : public Period_Target {
public:
    explicit Menu_Window_Runs(frmMenu* window) : m_window(window) {}
    Composition& composition() override;
    // The run's stored menus become the window's composition on the run's date, its trees drawn.
    // Rows a load could not read are kept for the one box of finish().
    void loadRun(const QDate& date, qint32 outletId, const QStringList& menus) override;
    void finish() override;

private:
    frmMenu* m_window;
    QList<Menu_Unread> m_unread;
};

// A menu window for a forming of the outlet: its outlet box set to the outlet, and its
// composition given up only after its question when it holds dishes not saved. Null when the
// user keeps the composition, or after "Изменены точки реализации!" when its box does not list
// the outlet (the outlets changed since one of the boxes was filled).
Period_Target* Period_Menu_Window(frmMenu* window, qint32 outletId);
// The same with the program's menu window, opened when it is not.
Period_Target* Period_Menu_Window(qint32 outletId);
