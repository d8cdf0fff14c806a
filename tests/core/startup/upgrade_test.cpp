#include "core/registry.h"
#include "core/upgrade.h"
#include "startup_fixture.h"

namespace {

using startup_test::kOldCalc;

class Upgrade : public startup_test::StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        Tb_Menu = "Menu";
        Tb_MenuName = "menu_name";
        Tb_Real = "dt103";
        Tb_GroupEdI = "Группы_ЕдИ";
    }
    void upgrade()
    {
        Check_Menu_Table();
        Update_Base();
    }
    QStringList fields(const QString& table) const { return ym::db::Database::open(calcPath)->fieldNames(table); }
    QVariant scalar(const QString& sql) const { return ym::db::Database::open(calcPath)->scalar(sql); }
};

TEST_F(Upgrade, OldBaseGetsEveryTableAndFieldOnceAndASecondRunChangesNothing)
{
    bases(kOldCalc);
    Reg_Save(15, "Menu1", "Основное меню");
    Reg_Save(15, "Menu2", "");
    Reg_Save(15, "Menu3", "Банкетное меню");
    Reg_Save(15, "Menu100", "Сотое");
    Reg_Save(15, "Menu101", "Лишнее");
    connectCalc();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();

    EXPECT_EQ(fields("Menu"), (QStringList{"ID", "Дата", "Name", "Code_Dish", "Реестр_Код", "Код_Карты",
                                           "Код_Калькуляции", "Дата_Утв", "Дата_Сост", "sOut", "Хим_состав",
                                           "Кол_порц"}));
    EXPECT_EQ(fields("Реестр_Калькуляций"), (QStringList{"Код", "Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции"}));
    EXPECT_EQ(fields("menu_name"), (QStringList{"id", "menu_name", "Nac"}));
    EXPECT_EQ(scalar("SELECT group_concat(menu_name || '=' || Nac, ';') FROM (SELECT * FROM menu_name ORDER BY id)"),
              "Основное меню=0.0;Банкетное меню=0.0;Сотое=0.0");
    EXPECT_TRUE(fields("dt103").contains("Nac"));
    EXPECT_EQ(scalar("SELECT Nac FROM dt103"), 0);
    EXPECT_EQ(fields("Margin"), (QStringList{"id", "group", "dishe", "base", "margin", "gr", "marg_r"}));
    EXPECT_EQ(scalar("SELECT group_concat(dishe || '=' || coalesce(gr, 'null'), ';') FROM Margin"),
              "Борщ=Супы;Щи=null");

    // The kinds are copied only in the run that creates their table.
    Reg_Save(15, "Menu2", "Новое");
    const QString before = dump();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(dump(), before);
}

TEST_F(Upgrade, NewMarginHasItsGroupFromTheStartAndGetsRoubles)
{
    bases("CREATE TABLE dt104 (ID INTEGER PRIMARY KEY); CREATE TABLE dt103 (ID INTEGER PRIMARY KEY, Nac REAL);"
          "CREATE TABLE Menu (ID INTEGER PRIMARY KEY);");
    connectCalc();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(fields("Margin"), (QStringList{"id", "dishe", "base", "margin", "gr", "marg_r"}));
    EXPECT_EQ(fields("menu_name"), (QStringList{"id", "menu_name", "Nac"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM menu_name"), 0);
}

TEST_F(Upgrade, TableNamesFromTheSettingsAreTrimmedAndQuoted)
{
    bases(kOldCalc);
    connectCalc();
    Tb_MenuName = " виды меню ";
    upgrade();
    upgrade();
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
    EXPECT_EQ(fields("виды меню"), (QStringList{"id", "menu_name", "Nac"}));

    // A name that would break out of its quotes is only ever a name.
    Tb_Real = "dt103\"; DROP TABLE Menu; --";
    Update_Fields();
    EXPECT_FALSE(fields("Menu").isEmpty());
}

TEST_F(Upgrade, MissingStoredMenuTableIsReportedOnce)
{
    bases(kOldCalc);
    connectCalc();
    Tb_Menu = "Нет_такой";
    Check_Menu_Table();
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().title, "Сметрия");
    // The register does not depend on the stored-menu table.
    EXPECT_EQ(fields("Реестр_Калькуляций").size(), 5);
    EXPECT_EQ(fields("dt104"), (QStringList{"ID", "Номер"}));
}

} // namespace
