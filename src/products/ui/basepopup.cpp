#include "products/ui/basepopup.h"

#include "core/ui/mdimain.h"
#include "core/ui/popuplook.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The caption of the window active at that moment: the main window's active child, else the
// owner's own window.
QString activeCaption(QWidget* owner)
{
    if (Main_Form)
        if (QMdiSubWindow* sub = Main_Form->mdiArea->activeSubWindow(); sub && sub->widget())
            return sub->widget()->windowTitle();
    return owner ? owner->window()->windowTitle() : QString();
}

} // namespace

void Fill_Base_Popup(Dop_Kind kind, ym::ui::Popup& popup, QWidget* owner)
{
    popup.setOwner(owner);
    popup.clear();
    const QVector<Dop_Base_Item> items = Dop_Base_Items(kind);
    for (int i = 0; i < items.size(); ++i) {
        // A file's name is shown as it is spelt and carried apart from the caption.
        const QString caption = items[i].name.isEmpty() ? items[i].caption : ym::ui::plainCaption(items[i].name);
        const int at = popup.addItem(caption, QString(), i + 1, 0, -1, items[i].current, true, items[i].key);
        popup.setData(at, items[i].name);
    }
    Popup_Look(popup, activeCaption(owner));
}

void Fill_Popup_Bases(ym::ui::Popup& popup, QWidget* owner)
{
    Fill_Base_Popup(Dop_Kind::Calc, popup, owner);
}

void Load_Menu_BasePr(ym::ui::Popup& popup, QWidget* owner)
{
    Fill_Base_Popup(Dop_Kind::Prod, popup, owner);
}

bool Set_Base_Of_Item(Dop_Kind kind, const ym::ui::Popup& popup, int index, const QString& title)
{
    const QString name = popup.key(index) == QLatin1String("mn1") ? QString() : popup.data(index);
    try {
        return Dop_Switch(kind, name);
    } catch (const ym::VbError& e) {
        ym::ui::MsgBox(Dop_Failure_Text(kind, name, e), ym::ui::vbExclamation, title);
        return false;
    }
}
