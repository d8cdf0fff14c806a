#include "platform/settings/settings.h"
namespace ym::settings {
QString GetSetting(const QString&, const QString&, const QString&, const QString& def) { return def; }
void SaveSetting(const QString&, const QString&, const QString&, const QString&) {}
void DeleteSetting(const QString&, const QString&, const QString&) {}
QList<QPair<QString, QString>> GetAllSettings(const QString&, const QString&) { return {}; }
void setStoreFile(const QString&) {}
QString storeFile() { return {}; }
QString defaultStoreFile() { return {}; }
}
