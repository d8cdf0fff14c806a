#pragma once
// Small costing, product and recipe bases for the price, register and insertion tests:
// connections 1 (db101.mdb), 2 (db011.mdb) and 3 (bl_base.mdb) open, the table names of the
// defaults, a settings file of its own and the clock fixed at 15.03.2026 10:00:00.
#include "db_fixture.h"
#include "settings_fixture.h"

#include <QString>
#include <memory>

namespace ym::test {

class PricesBases : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the three bases in the base folder (by default the small ones, with no rows).
    virtual void makeBases();
    // Copies the demo bases of the build into the base folder instead.
    void copyDemoBases();
    // The small costing base's tables: price rows, outlets, units and the register.
    static QString costingSchema();

    // Runs SQL on the costing, product or recipe base.
    void calc(const QString& sql);
    void prod(const QString& sql);
    void bl(const QString& sql);
    // Stores a value of the settings section "Calc".
    static void option(const QString& key, const QString& value);
    // The message-box texts shown so far.
    QStringList texts() const;

    QString calcPath, prodPath, blPath;
    std::unique_ptr<TempSettings> settings;
};

} // namespace ym::test
