#include "core/keys.h"
QString Num_To_4(int) { return {}; }
int Key_Num(const QString&) { return 0; }
int Key_Index(const QString&) { return 0; }
bool Key_Is_Pfx(const QString&) { return false; }
bool Key_Is_Bld(const QString&) { return false; }
bool Key_Is_Lst(const QString&) { return false; }
bool Key_Is_Pro(const QString&) { return false; }
QString Get_Base_Name(const QString&) { return {}; }
