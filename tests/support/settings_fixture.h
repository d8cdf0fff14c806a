#pragma once
// Points the settings store at a fresh temporary file for the life of the object.
#include "platform/settings/settings.h"
#include <QTemporaryDir>

struct TempSettings {
    TempSettings() : previous(ym::settings::storeFile()) { ym::settings::setStoreFile(path()); }
    ~TempSettings() { ym::settings::setStoreFile(previous); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;
    QString path() const { return dir.filePath(QStringLiteral("settings.conf")); }

    QTemporaryDir dir;
    QString previous;
};
