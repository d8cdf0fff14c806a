#pragma once
// The Qt side of the entry helpers: the status line and busy pointer the main window shows,
// selecting a box's text, and the key filters of numeric boxes.
#include <QString>

class QKeyEvent;
class QLabel;
class QWidget;

// Installs the status line and busy pointer of the windows as the program's feedback.
void Install_Qt_Feedback();
// The label Show_Mess writes (the main window's lblMEss); nullptr detaches it. Installs the
// windows' feedback.
void Set_Status_Label(QLabel* label);
QLabel* Status_Label();

// When the focused control of the active window is a text box, selects all its text.
void Select_All_Active();

namespace ym::entry {

// The old key code of a key press: the character typed, Ctrl+letter as 1..26, Backspace 8,
// Tab 9, Enter 13, Esc 27; 0 for a key that types nothing.
int keyAscii(const QKeyEvent& e);
// Swallows the keys KeyAscii_Num_Check refuses before box sees them.
void numKeysOnly(QWidget* box, bool slashes);
// Selects all the box's text whenever it gets the focus (Select_All_Active on focus).
void selectAllOnFocus(QWidget* box);

} // namespace ym::entry
