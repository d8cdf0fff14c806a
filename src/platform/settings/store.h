#pragma once
// One settings file shared with other running copies of the program and with hand edits.
// Reads come from a parsed copy that is renewed when the file changes on disk; each save or
// delete is applied to the file's current content under a lock file beside it and written
// atomically, so changes made meanwhile by others are kept. Lines the store does not
// understand are skipped on reading and kept as they are on writing.
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

namespace ym::settings {

class Store {
public:
    // lockWaitMs: how long a save waits for another copy to release the lock file.
    explicit Store(const QString& path, int lockWaitMs = 5000);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const QString& path() const;
    QString get(const QString& app, const QString& section, const QString& key, const QString& def = {});
    void save(const QString& app, const QString& section, const QString& key, const QString& value);
    void remove(const QString& app, const QString& section, const QString& key = {});
    QList<QPair<QString, QString>> all(const QString& app, const QString& section);

    // A file that is no UTF-8 text (or holds a NUL) is read as empty. This moves such a file
    // aside to path + ".bad" (replacing an older one), so that the store starts afresh and the
    // file is kept: nullopt when the file is readable or missing, else the path it was kept at
    // (empty when it could not be moved; it is then copied there before the next write).
    std::optional<QString> setAsideForeign();

    // Reads inside a hold check the file once (Steady_Reads).
    static void holdReads(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ym::settings
