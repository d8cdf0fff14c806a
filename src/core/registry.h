#pragma once
// Settings by section number.
#include <QString>
#include <QVariant>

// Sizes and positions in the settings and in window layouts are twips.
constexpr int Twips_Per_Pixel = 15;
// Pixels of a size or position given in twips.
constexpr int Twips(int twips)
{
    return twips / Twips_Per_Pixel;
}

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
