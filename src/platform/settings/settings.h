#pragma once
// The per-user settings store: application -> section -> key -> raw text value.
// Section and key names compare without regard to case; a write keeps the spelling already
// stored. A section "A\B" is section B nested in A. Reads see changes that other running
// copies or hand edits made to the file; every change is written at once (store.h).
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace ym::settings {

// The stored value, or def when the key has none.
QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def = {});
// Stores value exactly as given.
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Removes a key; an empty key removes the whole section with its nested sections. A missing
// key or section is no failure.
void DeleteSetting(const QString& app, const QString& section, const QString& key = {});
// Every (key, value) of a section in stored order; nested sections are not included.
QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section);

// Moves a settings file that is no UTF-8 text aside (Store::setAsideForeign): nullopt when the
// file could be read, else where it was kept (empty when it could not be moved).
std::optional<QString> setAsideUnreadable();

// While one lives, reads take the file as it was at the first read in its time instead of
// checking it for changes at every read: for one command that reads the same settings many
// times (a document of hundreds of dishes). Saves still go to the file's current content, and
// the next read after the last one ends sees changes made meanwhile. Nests.
class Steady_Reads {
public:
    Steady_Reads();
    ~Steady_Reads();
    Steady_Reads(const Steady_Reads&) = delete;
    Steady_Reads& operator=(const Steady_Reads&) = delete;
};

// Points the store at another file (tests); an empty path restores the default file.
// The next access reads the new file.
void setStoreFile(const QString& path);
// The file in use: by default settings.conf in the user's configuration folder under "smetria".
QString storeFile();
QString defaultStoreFile();

} // namespace ym::settings
