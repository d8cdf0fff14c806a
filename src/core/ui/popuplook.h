#pragma once
// The look of a window's popups, as the user set it in the settings: "Popup_Meh_XP" and
// "Popup_Meh_GradientHighlight" of the section named after the window's caption. The program
// never writes them.
#include <QString>

namespace ym::ui {
class Popup;
}

// Sets both look flags of popup from section; "False" when nothing is stored, and a value that
// is no Boolean text ("True", "False" in any case, or a number) leaves that flag off.
void Popup_Look(ym::ui::Popup& popup, const QString& section);
