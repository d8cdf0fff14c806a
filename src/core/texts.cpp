#include "core/texts.h"
double Summ_Out(const QString&) { return 0; }
QString Month_Name(int, bool, bool) { return {}; }
qint32 Get_GCD(qint32 a, qint32) { return a; }
QString Fraction_Str(qint32, qint32) { return {}; }
QString Sum_In_Rub(double, bool) { return {}; }
QString Get_Week_Day(qint32, bool) { return {}; }
