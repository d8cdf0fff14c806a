#pragma once
// Small SQLite bases for tests, made from SQL text in a temporary folder, and a clean
// connection table for each test.
#include "platform/dialogs/dialogs.h"
#include "support/errors.h"
#include "support/makebase.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ym::test {

// Per test: a temporary folder that is Path_Bases (Path_DB "DB", created) and holds the
// settings store, scripted dialogs,
// an empty connection table (Conn_Reset) before and after, and a program end that fails the
// test instead of ending the process (Set_Conn_End to expect one).
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes a base in the base folder Path_Bases/Path_DB; returns its full path.
    QString base(const QString& fileName, const QString& sql);
    QString baseDir() const; // Path_Bases/Path_DB

    QTemporaryDir tmp;
    std::unique_ptr<ym::ui::ScriptedDialogs> dlg;
};

} // namespace ym::test
