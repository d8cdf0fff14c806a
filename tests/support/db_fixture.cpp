#include "db_fixture.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"

#include <QDir>

namespace ym::test {

QString makeBase(const QString& dir, const QString& fileName, const QString& sql)
{
    const QString path = QDir(dir).filePath(fileName);
    ym::db::executeScript(path, sql, true);
    return path;
}

void DbTest::SetUp()
{
    ASSERT_TRUE(tmp.isValid());
    Conn_Reset();
    Path_Bases = tmp.path();
    Path_DB = QStringLiteral("DB");
    QDir(tmp.path()).mkpath(Path_DB);
    dlg = std::make_unique<ym::ui::ScriptedDialogs>();
}

void DbTest::TearDown()
{
    Conn_Reset();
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
