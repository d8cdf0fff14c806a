/*
 * Gives each test its own folder, settings store and dialogs by redirecting program-wide state in
 * SetUp, and lets go of them in TearDown.
 */
#include "db_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <QDir>

namespace ym::test {

void DbTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    Conn_Reset();
    Path_Bases = tmp.path();
    Path_DB = QStringLiteral("DB");
    QDir(tmp.path()).mkpath(Path_DB);
    ym::settings::setStoreFile(tmp.filePath(QStringLiteral("settings.conf")));
    dlg = std::make_unique<ym::ui::ScriptedDialogs>();
    Set_Conn_End([] { ADD_FAILURE() << "the program would end here"; });
}

void DbTest::TearDown()
{
    // The connection table is emptied while the folder still exists; tmp removes it only when the
    // fixture object is destroyed.
    Conn_Reset();
    Set_Conn_End(nullptr);
    ym::settings::setStoreFile(QString());
    dlg.reset();
}

QString DbTest::baseDir() const
{
    return Path_Bases + '/' + Path_DB;
}

QString DbTest::base(const QString& fileName, const QString& sql)
{
    return makeBase(baseDir(), fileName, sql);
}

} // namespace ym::test
