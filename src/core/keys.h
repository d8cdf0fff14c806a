#pragma once
// Record and tree keys: a three-letter kind followed by four-digit number groups.
#include <QString>

// n as four characters padded with "0"; a box and "" when its text is longer than four.
QString Num_To_4(int n);
// The first number group (characters 4..7); 0 for "" and "0". Throws 13 without a number.
int Key_Num(const QString& key);
// The last number group; 0 for "", the number itself for a numeric key. Throws 13 without one.
int Key_Index(const QString& key);
// Whether the key's kind is exactly "pfx", "bld", "lst", "pro".
bool Key_Is_Pfx(const QString& key);
bool Key_Is_Bld(const QString& key);
bool Key_Is_Lst(const QString& key);
bool Key_Is_Pro(const QString& key);
// The display name "BD_Name" of the recipe collection whose "BD_Table" is table; "" when none.
QString Get_Base_Name(const QString& table);
