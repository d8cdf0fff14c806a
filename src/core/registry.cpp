#include "core/registry.h"
QString Reg_Section_Name(int) { return {}; }
QString Reg_Current_Section() { return {}; }
QString Reg_Get(int, const QString&, const QString& def) { return def; }
void Reg_Save(int, const QString&, const QVariant&) {}
void Reg_Delete(int, const QString&) {}
QWidget* Active_Form() { return nullptr; }
void Save_Form_Pos(const QString&, QWidget*) {}
void Load_Form_Pos(const QString&, QWidget*) {}
void Form_Pos_Keeper::loaded(QWidget*) {}
void Form_Pos_Keeper::resized(QWidget*) {}
