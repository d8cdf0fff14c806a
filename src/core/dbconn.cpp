#include "core/dbconn.h"

#include "platform/values/values.h"

// Stubs until the layer lands.
namespace {
[[noreturn]] void notYet() { ym::raise(5, QStringLiteral("not built yet")); }
QList<Conn_Entry> g_table;
}

QString Conn_Current;
qint32 Conn_Pos = -1;

const QList<Conn_Entry>& Conn_Table() { return g_table; }
void Connect_Init() { g_table = {Conn_Entry{}}; }
void Conn_Reset() { g_table.clear(); Conn_Current.clear(); Conn_Pos = -1; }
void Set_Conn_End(std::function<void()>) {}
qint32 ConnectSet(const QString&, const QString&, bool, const QString&, const QString&) { notYet(); }
void Base_Select(const QString&) { notYet(); }
void Base_Reopen(qint32, const QString&, const QString&) { notYet(); }
ym::db::Database* Base_Db() { return nullptr; }
void Db_Msg(const QString&) { notYet(); }
void Rec_Open(const QString&, const QVariantList&) { notYet(); }
qint32 Rec_Count() { notYet(); }
qint32 Rec_Pos() { notYet(); }
void Rec_MoveFirst() { notYet(); }
void Rec_MoveNext() { notYet(); }
void Rec_MoveLast() { notYet(); }
void Rec_MovePrevious() { notYet(); }
void Rec_Move(qint32, qint32) { notYet(); }
bool Rec_FindFirst(const QString&, const QVariantList&) { notYet(); }
ym::db::Field Fld(const QString&) { notYet(); }
void Fld_Set(const QString&, const QVariant&) { notYet(); }
void Rec_Edit() { notYet(); }
void Rec_Update() { notYet(); }
void Rec_AddNew() { notYet(); }
void Rec_Delete() { notYet(); }
bool flExist(const QString&) { notYet(); }
bool tbExist(const QString&) { notYet(); }
void Create_New_Fields(const QString&, const QString&, qint32, const QVariant&) { notYet(); }
void Create_Table_Reg() { notYet(); }
void Check_Table_Margin() { notYet(); }
