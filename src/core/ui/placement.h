#pragma once
// Window placement kept in the section of a window's caption.
#include <QString>

class QWidget;

// The window placement operations work on a form: an MDI child's placement is that of its
// sub-window. Sizes and positions are stored in twips (15 to a pixel).
// The active window: the active MDI child of the active window, else the active window.
QWidget* Active_Form();
// How a window keeps its placement. Normal: a stored "2" reopens maximised, "1" normal, and the
// sizes are saved only from the normal state. Any_State: every stored state but "0" reopens
// maximised, and every save writes all five values, the sizes of whatever state the window is in.
enum class Form_Pos_Rule { Normal, Any_State };
// The rule of form's placement (Normal unless set).
void Set_Form_Pos_Rule(QWidget* form, Form_Pos_Rule rule);

// Saves "WindowState" and, by the form's rule, "Height", "Width", "Top", "Left" of form (the
// active window when null) in the section of its caption. Empty app = Reg_App_Name.
void Save_Form_Pos(const QString& app = {}, QWidget* form = nullptr);
// Restores the stored placement of form (the active window when null), by its rule.
void Load_Form_Pos(const QString& app = {}, QWidget* form = nullptr);

// The convention of windows that keep their placement: call loaded() once the window sits in
// its frame (restores the placement), resized() from the resize handler (saves it, except
// for the resizes the restoring itself makes, or the first one after it when it made none, and
// none before the restoring) and closed() from the close handler (keeps a place moved without a
// resize; nothing before the restoring either).
class Form_Pos_Keeper {
public:
    void loaded(QWidget* form);
    void resized(QWidget* form);
    void closed(QWidget* form);

private:
    bool m_justLoaded = false;
    bool m_restoring = false;
    bool m_restored = false; // the placement was restored: from then on it is saved
};
