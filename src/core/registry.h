#pragma once
// Settings by section number, and window placement kept in the section of a window's caption.
#include <QString>
#include <QVariant>

// Sizes and positions in the settings and in window layouts are twips.
constexpr int Twips_Per_Pixel = 15;
// Pixels of a size or position given in twips.
constexpr int Twips(int twips)
{
    return twips / Twips_Per_Pixel;
}

class QWidget;

// The application name under which every setting of the program lives.
inline const QString Reg_App_Name = QStringLiteral("Яствомер");

// The numbered sections.
enum Reg_Sec {
    Sec_Data = 0,
    Sec_Documents = 1,
    Sec_Bl = 2,
    Sec_Prod = 3,
    Sec_Losses = 7,
    Sec_User = 9,
    Sec_TTK = 11,
    Sec_Calc = 15,
    Sec_MenuTpl = 16,
};

// The section name of a section number; empty for a number outside the table.
QString Reg_Section_Name(int number);
// The section the last numbered call addressed (empty at start).
QString Reg_Current_Section();

// The value of key in the numbered section, or def when none is stored.
QString Reg_Get(int section, const QString& key, const QString& def = {});
// Stores value (a number, Boolean, date or text) converted to text.
void Reg_Save(int section, const QString& key, const QVariant& value);
// Removes key; every failure is ignored.
void Reg_Delete(int section, const QString& key);

// The window placement operations work on a form: an MDI child's placement is that of its
// sub-window. Sizes and positions are stored in twips (15 to a pixel).
// The active window: the active MDI child of the active window, else the active window.
QWidget* Active_Form();
// Saves "WindowState" and, unless maximised or minimised, "Height", "Width", "Top", "Left" of
// form (the active window when null) in the section of its caption. Empty app = Reg_App_Name.
void Save_Form_Pos(const QString& app = {}, QWidget* form = nullptr);
// Restores the stored placement of form (the active window when null).
void Load_Form_Pos(const QString& app = {}, QWidget* form = nullptr);

// The convention of windows that keep their placement: call loaded() from the load handler
// (restores the placement) and resized() from the resize handler (saves it, except for the
// first resize after loading).
class Form_Pos_Keeper {
public:
    void loaded(QWidget* form);
    void resized(QWidget* form);

private:
    bool m_justLoaded = false;
};
