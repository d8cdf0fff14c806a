#pragma once
// Number, date and money texts.
#include <QString>

// The value of a yield text: the sum of its parts separated by "/" or "\", each with "," or "."
// as the decimal point; empty parts count 0, a part that is no number makes the whole value 0.
double Summ_Out(const QString& text);
// The month's name (genitive with the flag, capital first letter with the other); "" outside 1..12.
QString Month_Name(int month, bool capital = false, bool genitive = false);
// Greatest common divisor, a != 0.
qint32 Get_GCD(qint32 a, qint32 b);
// n/d as a mixed fraction ("2 1/2", "3", "1/2"); "-1" when d is 0.
QString Fraction_Str(qint32 n, qint32 d);
// "12 руб. 50 коп." (unit words from section "Calc"); the amount is rounded to kopecks first.
QString Sum_In_Rub(double amount, bool shortWords = false);
// The weekday's name, 1 = Monday; "н/д" otherwise.
QString Get_Week_Day(qint32 day, bool capital = false);
