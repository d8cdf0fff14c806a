/*
 * Gives the program one shared Store behind free functions. The store is made on first access,
 * from the path set at that time, and kept for later calls. Changing the path drops it, so the
 * next access opens the new file.
 */
#include "platform/settings/settings.h"

#include "platform/settings/store.h"

#include <QStandardPaths>
#include <memory>

namespace ym::settings {
namespace {

struct Current {
    QString path; // empty: the default file
    std::unique_ptr<Store> store;
};

Current& current()
{
    static Current c;
    return c;
}

Store& store()
{
    Current& c = current();
    if (!c.store)
        c.store = std::make_unique<Store>(storeFile());
    return *c.store;
}

} // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def)
{
    return store().get(app, section, key, def);
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    store().save(app, section, key, value);
}

void DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    store().remove(app, section, key);
}

QList<QPair<QString, QString>> GetAllSettings(const QString& app, const QString& section)
{
    return store().all(app, section);
}

std::optional<QString> setAsideUnreadable()
{
    return store().setAsideForeign();
}

Steady_Reads::Steady_Reads()
{
    // The hold count is static in Store, so it also covers a store created while the hold lasts.
    Store::holdReads(true);
}

Steady_Reads::~Steady_Reads()
{
    Store::holdReads(false);
}

void setStoreFile(const QString& path)
{
    Current& c = current();
    c.path = path;
    // Ends any reference taken from store(); the replacement is not built until something is read
    // or written.
    c.store.reset();
}

QString storeFile()
{
    const QString& p = current().path;
    return p.isEmpty() ? defaultStoreFile() : p;
}

QString defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/smetria/settings.conf");
}

} // namespace ym::settings
