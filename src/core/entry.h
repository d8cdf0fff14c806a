#pragma once
// The busy pointer, the helpers of numeric entry boxes and the folder test.
#include <QString>

class QKeyEvent;
class QWidget;

// done False: the busy pointer for the whole program; True: the normal pointer again.
// Calls do not nest: one True ends any number of False.
void Mouse_Wait(bool done);

// When the focused control of the active window is a text box, selects all its text.
void Select_All_Active();

// True when the typed character may pass: any code below 27, or a character of
// "0123456789," ("0123456789,\/" when slashes are allowed).
bool KeyAscii_Num_Check(int keyAscii, bool slashes);

// Completes folder with a trailing "/" and tells whether it exists and a file can be written in
// it. The test file has a name of its own and is removed again; no other file is touched.
bool Folder_Writable(QString& folder);

namespace ym::entry {

// The old key code of a key press: the character typed, Ctrl+letter as 1..26, Backspace 8,
// Tab 9, Enter 13, Esc 27; 0 for a key that types nothing.
int keyAscii(const QKeyEvent& e);
// Swallows the keys KeyAscii_Num_Check refuses before box sees them.
void numKeysOnly(QWidget* box, bool slashes);
// Selects all the box's text whenever it gets the focus (Select_All_Active on focus).
void selectAllOnFocus(QWidget* box);

} // namespace ym::entry
