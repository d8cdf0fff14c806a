#include "core/globals.h"
#include "core/startup.h"

#include <gtest/gtest.h>

namespace {

struct CmdCase {
    const char* line; // the arguments as the program gets them, separated by "|"
    const char* expected; // "@" stands for the program folder
};

class CommandLine : public ::testing::TestWithParam<CmdCase> {
protected:
    void SetUp() override
    {
        Set_App_Path(QStringLiteral("/opt/smetria"));
        Path_Bases = QStringLiteral("/from/settings");
    }
    void TearDown() override { Set_App_Path(QString()); }
};

TEST_P(CommandLine, SetsTheDataFolder)
{
    const CmdCase c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    Read_Command_Line(line.isEmpty() ? QStringList() : line.split('|'));
    QString expected = QString::fromUtf8(c.expected);
    expected.replace('@', QStringLiteral("/opt/smetria"));
    EXPECT_EQ(Path_Bases, expected) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(CmdCase{"", "/from/settings"},                       // nothing given
                      CmdCase{"/DIR:/srv/Bases/", "/srv/Bases"},          // absolute, trailing "/" dropped
                      CmdCase{"/dir:/srv/Bases", "/srv/Bases"},           // any letter case
                      CmdCase{"/Dir:MyBases", "@/MyBases"},               // relative, case of the folder kept
                      CmdCase{"/DIR:data\\Bases\\", "@/data/Bases"},      // old separators
                      CmdCase{"/DIR:\\Bases", "/Bases"},                  // old root
                      CmdCase{"/DIR:", "/from/settings"},                 // nothing behind the switch
                      CmdCase{"/DIR:/a|/DIR:/b", "/b"},                   // the last one wins
                      CmdCase{"/FUNC", "/from/settings"},                 // accepted, no effect
                      CmdCase{"/func|/dir:x", "@/x"},                     // together
                      CmdCase{"/DIR:/Данные с пробелом/YM", "/Данные с пробелом/YM"}, // one quoted argument
                      CmdCase{"/DIR:/Данные|с|пробелом/YM|/FUNC", "/Данные с пробелом/YM"}, // unquoted: split by the shell
                      CmdCase{"/DIR:Мои данные", "@/Мои данные"},         // relative, with a blank
                      CmdCase{"/DIR:\"/my folder\"", "/my folder"},        // quotes that reached the program
                      CmdCase{"/DIR:\"/my|folder\"", "/my folder"},
                      CmdCase{"/DIRX:/a|-v", "/from/settings"}));         // not a switch

TEST(CommandLineProgramFolder, TrailingSlashOfTheProgramFolderIsNotDoubled)
{
    Set_App_Path(QStringLiteral("/opt/"));
    Read_Command_Line({QStringLiteral("/DIR:b")});
    EXPECT_EQ(Path_Bases, QStringLiteral("/opt/b"));
    Set_App_Path(QString());
}

} // namespace
