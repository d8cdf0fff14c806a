#include "core/perevod.h"
QVector<Unit_Row> Units_Table;
void Fill_Units_Table() {}
QList<QPair<QString, QString>> Perevod_Rules;
bool Perevod_Loaded = false;
void Load_Perevod() {}
void Reset_Perevod() {}
bool Is_Perevod(qint32) { return false; }
bool Has_Perevod(qint32) { return false; }
double Perevod_Val(double grams, qint32) { return grams; }
QString Perevod_Str(double, qint32, bool) { return {}; }
