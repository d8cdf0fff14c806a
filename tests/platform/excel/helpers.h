#pragma once
// Test helpers: a scratch folder, a recording opener and small workbooks made through the layer.
#include "platform/shell/shell.h"
#include "platform/excel/excel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace xltest {

class ExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ym::excel::setOutputFolder(dir("out"));
        ym::shell::setOpener([this](const QString& p) {
            opened << p;
            return true;
        });
        app = ym::excel::Application::create();
    }
    void TearDown() override
    {
        ym::shell::setOpener({});
        ym::excel::setOutputFolder({});
    }
    QString dir(const QString& sub = QString()) const
    {
        const QString p = sub.isEmpty() ? tmp.path() : tmp.path() + '/' + sub;
        QDir().mkpath(p);
        return p;
    }
    // Saves wb and gives the file the template's name, so that opening it makes a new workbook.
    QString saveAsTemplate(ym::excel::Workbook wb, const QString& name)
    {
        const QString xlsx = dir() + '/' + name + ".xlsx";
        wb.SaveAs(xlsx);
        const QString xltx = dir() + '/' + name + ".xltx";
        QFile::remove(xltx);
        EXPECT_TRUE(QFile::rename(xlsx, xltx));
        wb.Close();
        return xltx;
    }

    QTemporaryDir tmp;
    QStringList opened;
    std::shared_ptr<ym::excel::Application> app;
};

// The lines a python3 script (with the independent reader, openpyxl) prints about the file.
inline QStringList pythonSays(const char* script, const QString& path)
{
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, path});
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace xltest
