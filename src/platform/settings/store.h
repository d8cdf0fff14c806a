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

    // Reads inside a hold check the file once (Steady_Reads).
    static void holdReads(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ym::settings
