#pragma once
// The popups that switch a base without a chooser: the product window's product bases and the
// menu window's costing bases. Each lists the standard base ("&(Стандартная)", key "mn1") and the
// .mdb files of the kind's folder (keys "mn2", ...), the base in use ticked; the window that shows
// it switches with Set_Base_Of_Item.
#include "core/dopbases.h"

class QWidget;

namespace ym::ui {
class Popup;
}

// Fills popup for owner with the bases of the kind and the look of the active window's settings.
void Fill_Base_Popup(Dop_Kind kind, ym::ui::Popup& popup, QWidget* owner);
// The costing bases, for the menu window's "..." button.
void Fill_Popup_Bases(ym::ui::Popup& popup, QWidget* owner);
// The product bases, for the product window's list.
void Load_Menu_BasePr(ym::ui::Popup& popup, QWidget* owner);

// Switches to the base of the popup's item at index (from 1): the standard one for the key "mn1",
// else the file the item carries. False when a window kept the old base or the switch
// failed; a failure is shown in a box titled title.
bool Set_Base_Of_Item(Dop_Kind kind, const ym::ui::Popup& popup, int index, const QString& title);
