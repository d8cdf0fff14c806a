/*
 * Lets the menu window serve as the target of a period forming. Period_Menu_Window picks the
 * outlet in the window and returns an adapter, which passes each run on to the window and gathers
 * the unread rows until finish reports them together.
 */
#include "documents/ui/periodwindow.h"

#include "core/ui/mdimain.h"
#include "menu/ui/frmmenu.h"
#include "platform/dialogs/dialogs.h"

#include <QComboBox>
#include <memory>

Composition& Menu_Window_Runs::composition()
{
    return m_window->Comp();
}

void Menu_Window_Runs::loadRun(const QDate& date, qint32 outletId, const QStringList& menus)
{
    m_unread += m_window->Show_Stored_Menus(date, outletId, menus, false);
}

void Menu_Window_Runs::finish()
{
    frmMenu::Say_Unread(m_unread);
    m_unread.clear();
}

Period_Target* Period_Menu_Window(frmMenu* window, qint32 outletId)
{
    // Its box lists the outlets by their IDs: the outlet is found there, never by its place.
    const int index = window->cboReal->findData(outletId);
    if (index < 0) {
        ym::ui::MsgBox(QStringLiteral("Изменены точки реализации!"), ym::ui::vbCritical | ym::ui::vbOKOnly);
        return nullptr;
    }
    // Asked before the outlet box is changed, so a refusal leaves the window's outlet as it was.
    if (!window->Confirm_Replace())
        return nullptr;
    window->cboReal->setCurrentIndex(index);
    static std::unique_ptr<Menu_Window_Runs> runs;
    // The adapter belongs to this static pointer: callers must not delete it, and the next
    // successful call destroys it.
    runs = std::make_unique<Menu_Window_Runs>(window);
    return runs.get();
}

Period_Target* Period_Menu_Window(qint32 outletId)
{
    if (!Main_Form || !Main_Form->Run_Command(QStringLiteral("Menu")))
        return nullptr;
    auto* window = qobject_cast<frmMenu*>(Main_Form->Window_Of(QStringLiteral("Menu")));
    return window ? Period_Menu_Window(window, outletId) : nullptr;
}
