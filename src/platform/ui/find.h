#pragma once
// Type-ahead search in a list box (QListWidget) or a grid: the typed text is collected in a
// search label of the same window, each typed character selects the first entry that contains
// it, and Down and Up move on to the next or previous such entry. Letter case is ignored
// (Cyrillic too). The search text lives in the label's Tag; a list or grid names its label in
// its own Tag. The operations act on the focused control of the active window and only when it
// is a list box or a grid; they never show a message.
#include <QString>

class QWidget;

namespace ym::ui {

// A control's Tag: a grid's own tag, else the text of the dynamic property "Tag".
QString controlTag(const QWidget* w);
void setControlTag(QWidget* w, const QString& tag);

// Whether text contains part, ignoring letter case; an empty text never matches, an empty part
// is in every other text.
bool findMatches(const QString& text, const QString& part);

// A typed character (the old key-press code): Esc empties the search text, Backspace drops its
// last character, 127 (Ctrl+Backspace) empties it, Enter in a grid empties it without searching;
// a printable character starts the text (upper-cased) or is appended. Then the first matching
// entry is selected, the label shows the text and keyAscii becomes 0 (the control must not see
// the key). Backspace and 127 on an empty text, other control characters, an unbound control
// or a missing label leave everything, keyAscii included, as it was. column: the grid column
// compared (from 1). An empty labelName is taken from the control's Tag and written back.
void Find_KeyPress(int& keyAscii, int column, QString& labelName);
// A released key: Down (40) or Up (38) with a search text selects the next matching entry from
// the selected one down, or up, and sets keyCode to 0 when one is found; Enter (13) in a grid
// ends the search. The selection moved by the arrow key itself stays when nothing matches.
void Find_KeyUp(int& keyCode, int column, QString& labelName);
// Empties the search text and the label.
void Find_Reset(QString& labelName);

} // namespace ym::ui
