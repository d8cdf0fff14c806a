/*
 * Checks the part of the start that comes before any base is opened: reading settings, asking
 * about a second copy and looking for the base files. The program folder is an empty temporary
 * folder, so Main() stops at the missing files and returns false without building a window. The
 * scripted dialogs supply the answers and keep the boxes, whose texts are compared in full.
 * Start_Exit_Code() then tells a start the user declined from one that failed.
 */
#include "core/globals.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "platform/dialogs/dialogs.h"
#include "support/settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ym::ui::ScriptedDialogs;

class StartSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set_App_Path(program.path());
        // The hook reads secondCopy when it is called, so a test can set the flag after SetUp().
        // It holds this, so TearDown() has to remove it before the fixture is destroyed.
        Set_Second_Copy_Check([this] { return secondCopy; });
    }
    void TearDown() override
    {
        Set_Second_Copy_Check({});
        Set_App_Path(QString());
    }
    // Leaves an empty file, which is enough here because the check for missing bases looks for the
    // file and not at its content.
    void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // GoogleTest builds a new fixture object for each test, so settings, dialogs and program
    // folder start out fresh.
    TempSettings settings;
    ScriptedDialogs dialogs;
    QTemporaryDir program;
    bool secondCopy = false;
};

TEST_F(StartSettings, DefaultsAndTheSharedPriceRowKey)
{
    Read_Start_Settings();
    EXPECT_EQ(Path_Bases, program.path() + "/YM_Bases");
    EXPECT_EQ(Path_DB, "DB");
    EXPECT_EQ(File_Calc, "db101.mdb");
    EXPECT_EQ(File_Prod, "db011.MDB");
    EXPECT_EQ(File_Bl, "bl_base.mdb");
    EXPECT_EQ(Path_Shablon, "Шаблоны");
    EXPECT_EQ(Tb_Price, "dt102");
    EXPECT_EQ(Tb_Real, "dt103");
    EXPECT_EQ(Tb_MenuName, "menu_name");
    EXPECT_EQ(Tb_Menu, "Menu");
    EXPECT_EQ(Tb_GroupEdI, "Группы_ЕдИ");

    Reg_Save(3, "tbProdCalc", "prices");
    Reg_Save(0, "Dir_book", "/data/bases");
    Read_Start_Settings();
    // One key sets both names, although their defaults differ: dt102 for prices and dt103 for
    // outlets.
    EXPECT_EQ(Tb_Price, "prices");
    EXPECT_EQ(Tb_Real, "prices");
    EXPECT_EQ(Path_Bases, "/data/bases");
}

TEST_F(StartSettings, MenuTemplateLayoutFallsBackOnBadValues)
{
    Load_Menu_Template_Settings();
    EXPECT_EQ(Tpl_FirstRow, 10);
    EXPECT_EQ(Tpl_ColCalories, 11);
    EXPECT_TRUE(Tpl_BoldGroups);

    Reg_Save(16, "ПерваяСтрока", "12");
    Reg_Save(16, "КолонкаИмя", "два");
    Reg_Save(16, "ВыделятьЖГруппы", "False");
    Load_Menu_Template_Settings();
    EXPECT_EQ(Tpl_FirstRow, 12);
    // "два" is not a number, so the column keeps its default of 2, while the valid values beside
    // it are taken.
    EXPECT_EQ(Tpl_ColName, 2);
    EXPECT_FALSE(Tpl_BoldGroups);
}

TEST_F(StartSettings, SecondCopyQuestion)
{
    secondCopy = true;
    dialogs.queueAnswer(ym::ui::vbNo);
    EXPECT_FALSE(Main({}));
    EXPECT_EQ(Start_Exit_Code(), 0); // the user's choice, no failure
    ASSERT_EQ(dialogs.boxes().size(), 1);
    const auto& q = dialogs.last();
    EXPECT_EQ(q.text, "Программа уже запущена! Продолжить загрузку дополнительной копии?");
    EXPECT_EQ(q.title, "Ошибка");
    EXPECT_EQ(q.style, ym::ui::vbCritical | ym::ui::vbYesNo);

    // Yes goes on: the next stop is the check of the (here missing) base files.
    dialogs.clear();
    dialogs.queueAnswer(ym::ui::vbYes);
    EXPECT_FALSE(Main({}));
    EXPECT_EQ(Start_Exit_Code(), 1); // could not start
    // The question about the copy comes first, then the list of missing files.
    ASSERT_EQ(dialogs.boxes().size(), 2);
    EXPECT_TRUE(dialogs.last().text.startsWith("Нет полного комплекта баз"));
}

TEST_F(StartSettings, MissingBaseFilesAreListedAndEndTheProgram)
{
    const QString db = program.path() + "/bases/DB/";
    const QString calc = "отсутствует база калькуляций - " + db + "db101.mdb";
    const QString prod = "отсутствует база продуктов - " + db + "db011.MDB";
    const QString bl = "отсутствует база блюд - " + db + "bl_base.mdb";

    // A relative folder is joined to the program folder, and the bases are expected in its DB
    // subfolder, which gives the paths built above.
    EXPECT_FALSE(Main({"/DIR:bases"}));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.last().text,
              "Нет полного комплекта баз\r\r" + calc + "\r" + prod + "\r" + bl + "\rStart_UP\rMain\rКод: 0");
    EXPECT_EQ(dialogs.last().title, "Яствомер");
    EXPECT_EQ(dialogs.last().style, ym::ui::vbCritical | ym::ui::vbOKOnly);

    // Only the recipe base missing; the product base is found whatever its letter case.
    touch(db + "db101.mdb");
    // The setting says db011.MDB; on a file system that tells letter case apart this is another
    // name, so the search itself has to ignore case.
    touch(db + "db011.mdb");
    dialogs.clear();
    EXPECT_FALSE(Main({"/DIR:bases"}));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.last().text, "Нет полного комплекта баз\r\r" + bl + "\rStart_UP\rMain\rКод: 0");
    // The box wraps this text in a heading and a trailer; the function gives just the list, here a
    // single entry.
    EXPECT_EQ(Missing_Bases_Text(), bl);
}

TEST_F(StartSettings, EmptyBaseFolderSettingReportsEveryBase)
{
    Reg_Save(0, "Dir_book", "");
    Reg_Save(0, "Dir_of_Base", "");
    EXPECT_FALSE(Main({}));
    ASSERT_EQ(dialogs.boxes().size(), 1);
    // Entries are joined by "\r", so two separators mean three missing bases.
    EXPECT_EQ(Missing_Bases_Text().count('\r'), 2);
}

TEST_F(StartSettings, UnreadableSettingsFileIsKeptAsideAndSaidOnce)
{
    // "Dir_book" written in cp1251, and the same in UTF-8 with a NUL.
    const QByteArray cp1251 = "[[\xDF\xF1\xF2\xE2\xEE\xEC\xE5\xF0]]\n[Data]\nDir_book=/\xC4\xE0\xED\xED\xFB\xE5\n";
    // The text is valid UTF-8 apart from the added NUL, so this case fails for the NUL alone. The
    // byte is appended separately because a string literal would be cut off there.
    const QByteArray withNul = QString("[[Яствомер]]\n[Data]\nDir_book=/Данные\n").toUtf8() + QByteArray(1, '\0');
    for (const QByteArray& content : {cp1251, withNul}) {
        SCOPED_TRACE(content == cp1251 ? "cp1251" : "NUL");
        dialogs.clear();
        // Removes the copy kept in the previous round, so that the one found later must come from
        // this round.
        QFile::remove(settings.path() + ".bad");
        {
            QFile f(settings.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        EXPECT_FALSE(Main({})); // no bases in the default folder
        // One box for the settings file and one for the missing bases.
        ASSERT_EQ(dialogs.boxes().size(), 2);
        const QString kept = settings.path() + ".bad";
        EXPECT_EQ(dialogs.boxes().first().text,
                  "Файл настроек «" + settings.path() +
                      "» не удалось прочитать: это не текст в кодировке UTF-8.\rПрограмма работает с настройками по "
                      "умолчанию.\rПрежний файл сохранён как «" + kept + "».");
        EXPECT_EQ(dialogs.boxes().first().style, ym::ui::vbExclamation);
        EXPECT_EQ(Path_Bases, program.path() + "/YM_Bases");
        QFile bad(kept);
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), content);
        // The unreadable file was moved and not merely copied, so later reads no longer meet it.
        EXPECT_FALSE(QFile::exists(settings.path()));

        // Said once: the next start and the next write go on quietly with a new file.
        dialogs.clear();
        EXPECT_FALSE(Main({}));
        // What remains is the box about the missing bases.
        EXPECT_EQ(dialogs.boxes().size(), 1);
        Reg_Save(0, "dop_bb", "x");
        EXPECT_EQ(Reg_Get(0, "dop_bb", ""), "x");
        // An open QFile cannot be opened again, and the first readAll() left it at its end. The
        // second read shows that the new write did not touch the kept copy.
        bad.close();
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
        EXPECT_EQ(bad.readAll(), content);
    }
}

} // namespace
