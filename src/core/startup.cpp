#include "core/startup.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/perevod.h"
#include "core/upgrade.h"
#include "platform/db/database.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

namespace {

QString g_missingText;
int g_exitCode = 0;
std::function<bool()> g_secondCopyCheck;
bool g_calcOpen = false;

struct StartSetting {
    const Option& option;
    QString* target;
};

// Read in this order.
const StartSetting kStartSettings[] = {
    {opt::dop_bb, &Path_DopBB},
    {opt::dop_bp, &Path_DopBP},
    {opt::dop_calc, &Path_DopCalc},
    {opt::Dir_of_Base, &Path_DB},
    {opt::NameBlBase, &File_Bl},
    {opt::Shablon_Folder, &Path_Shablon},
    {opt::Table_Bl_Bases, &Tb_BlBases},
    {opt::dbWS, &File_Calc},
    {opt::Table_Client, &Tb_Client},
    {opt::dbProd, &File_Prod},
    {opt::tbProd, &Tb_Prod},
    {opt::tbProdCalc_Price, &Tb_Price},
    {opt::tbProdCalc_Real, &Tb_Real},
    {opt::tbMenu_Kinds, &Tb_MenuName},
    {opt::tbNakl, &Tb_Nakl},
    {opt::tbMenu_Stored, &Tb_Menu},
    {opt::tbEDI, &Tb_EdI},
    {opt::tbGroupEdI, &Tb_GroupEdI},
};

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

bool anotherCopy()
{
    return g_secondCopyCheck ? g_secondCopyCheck() : ym::shell::anotherCopyRunning();
}

// The folder of a "/DIR:" switch: one beginning with "/" stands as it is, any other lies
// below the program folder; cleaned as every path where it enters.
QString switchFolder(const QString& typed)
{
    QString f = ym::shell::normPath(typed);
    if (!f.startsWith('/'))
        f = joinPath(App_Path(), f);
    return ym::shell::cleanPath(f);
}

// A layout value that is no whole number falls back to its default.
int settingInt(const Option& o)
{
    try {
        return ym::clng(Opt_Get(o));
    } catch (const ym::VbError&) {
        return ym::clng(o.defText());
    }
}

// The first recordset of a connection: the table's fields without its rows. It only proves the
// table (a missing one still gives -2), and reading no rows keeps the start independent of the
// bases' size; every caller opens its own query later.
QString firstSource(const QString& table)
{
    return QStringLiteral("SELECT * FROM ") + ym::db::quoteIdentifier(table.trimmed()) + QStringLiteral(" WHERE 0");
}

// A failure that escapes a step of the start is shown, and the start goes on.
void guarded(const std::function<void()>& step)
{
    Run_Guarded(QStringLiteral("Start_UP"), QStringLiteral("Main"), step);
}

bool settingBool(const Option& o)
{
    try {
        return ym::cbool(Opt_Get(o));
    } catch (const ym::VbError&) {
        return ym::cbool(o.defText());
    }
}

// A settings file the store cannot read would leave the program on its defaults without a
// word: it is moved aside once, and the user told where it is.
void reportUnreadableSettings()
{
    const std::optional<QString> kept = ym::settings::setAsideUnreadable();
    if (!kept)
        return;
    const QString file = ym::settings::storeFile();
    QString text = QStringLiteral("Файл настроек «") + file +
                   QStringLiteral("» не удалось прочитать: это не текст в кодировке UTF-8.\r"
                                  "Программа работает с настройками по умолчанию.\r");
    text += kept->isEmpty() ? QStringLiteral("Прежний файл отложить не удалось: перед первой записью настроек он будет "
                                             "сохранён как «") + file + QStringLiteral(".bad».")
                            : QStringLiteral("Прежний файл сохранён как «") + *kept + QStringLiteral("».");
    ym::ui::MsgBox(text, ym::ui::vbExclamation, QStringLiteral("Настройки"));
}

} // namespace

void Set_Second_Copy_Check(std::function<bool()> check)
{
    g_secondCopyCheck = std::move(check);
}

void Read_Start_Settings()
{
    // Paths are cleaned once, here, so that every path built from them names a file one way.
    Path_Bases = ym::shell::cleanPath(Opt_Get(opt::Dir_book, joinPath(App_Path(), QStringLiteral("YM_Bases"))));
    for (const StartSetting& s : kStartSettings)
        *s.target = Opt_Get(s.option);
    for (QString* path : {&Path_DopBB, &Path_DopBP, &Path_DopCalc, &Path_DB, &Path_Shablon, &File_Bl, &File_Calc, &File_Prod})
        *path = ym::shell::cleanPath(*path);
}

void Init_Constants()
{
    Bl_Fields.clear();
    Bl_Fields.append(QString()); // index 0 unused
    for (int i = 1; i <= 27; ++i)
        Bl_Fields.append(QStringLiteral("l%1").arg(i));
    Flag_ShortName = true;
}

void Read_Command_Line(const QStringList& args)
{
    const QString dirSwitch = QStringLiteral("/DIR:");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& part = args[i];
        // "/FUNC" is accepted and does nothing; anything else that is no "/DIR:" is ignored.
        if (part.size() <= dirSwitch.size() || part.left(dirSwitch.size()).toUpper() != dirSwitch)
            continue;
        // The folder is the argument whole. A folder with blanks typed without quotes reaches
        // the program as several arguments: those up to the next switch are its rest. Quotes
        // that reached the program around the folder are no part of it.
        QString folder = part.mid(dirSwitch.size());
        while (i + 1 < args.size() && !args[i + 1].startsWith('/'))
            folder += ' ' + args[++i];
        if (folder.size() >= 2 && folder.startsWith('"') && folder.endsWith('"'))
            folder = folder.mid(1, folder.size() - 2);
        if (!folder.isEmpty())
            Path_Bases = switchFolder(folder);
    }
}

bool Check_Bases_Exist()
{
    g_missingText.clear();
    struct Base {
        const QString* file;
        const char* line;
    };
    const Base bases[] = {
        {&File_Calc, "отсутствует база калькуляций - "},
        {&File_Prod, "отсутствует база продуктов - "},
        {&File_Bl, "отсутствует база блюд - "},
    };
    bool all = true;
    for (const Base& b : bases) {
        const QString path = Base_File_Path(*b.file);
        if (!ym::shell::findFileNoCase(path).isEmpty())
            continue;
        all = false;
        if (!g_missingText.isEmpty())
            g_missingText += '\r';
        g_missingText += QString::fromUtf8(b.line) + path;
    }
    return all;
}

QString Missing_Bases_Text()
{
    return g_missingText;
}

void Load_Menu_Template_Settings()
{
    Tpl_FirstRow = settingInt(opt::Tpl_FirstRow);
    Tpl_FirstCol = settingInt(opt::Tpl_FirstCol);
    Tpl_ColName = settingInt(opt::Tpl_ColName);
    Tpl_ColOut = settingInt(opt::Tpl_ColOut);
    Tpl_ColPrice = settingInt(opt::Tpl_ColPrice);
    Tpl_ColCalories = settingInt(opt::Tpl_ColCalories);
    Tpl_BoldGroups = settingBool(opt::Tpl_BoldGroups);
}

void Load_Menu_Names()
{
    Menu_Names = {QStringList{QString()}, QStringList{QString()}};
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_MenuName) + QStringLiteral(" ORDER BY rowid"));
    const int n = Rec_Count();
    if (n <= 0) {
        Menu_Names = {QStringList{QStringLiteral("Меню")}, QStringList{QStringLiteral("0")}};
        return;
    }
    Menu_Names = {QStringList(), QStringList()};
    Rec_MoveFirst();
    for (int i = 1; i <= n; ++i) {
        const ym::db::Field name = Fld(QStringLiteral("menu_name"));
        const ym::db::Field nac = Fld(QStringLiteral("Nac"));
        Menu_Names[0].append(!name.exists() || name.isNull() ? QStringLiteral("(без названия)") : name.text());
        Menu_Names[1].append(!nac.exists() || nac.isNull() ? QStringLiteral("0") : nac.text());
        if (i < n)
            Rec_MoveNext();
    }
}

int Start_Exit_Code()
{
    return g_exitCode;
}

bool Start_Up(const QStringList& args)
{
    g_calcOpen = false;
    g_exitCode = 0;
    if (anotherCopy()) {
        const int answer = ym::ui::MsgBox(QStringLiteral("Программа уже запущена! Продолжить загрузку дополнительной копии?"),
                                          ym::ui::vbCritical | ym::ui::vbYesNo, QStringLiteral("Ошибка"));
        if (answer == ym::ui::vbNo)
            return false;
    }
    reportUnreadableSettings();
    Read_Start_Settings();
    Init_Constants();
    Read_Command_Line(args);
    if (!Check_Bases_Exist()) {
        Err_Message(QStringLiteral("Нет полного комплекта баз\r\r") + Missing_Bases_Text(), QStringLiteral("Start_UP"),
                    QStringLiteral("Main"), 0);
        g_exitCode = 1;
        return false;
    }
    Load_Menu_Template_Settings();
    Flag_Spis_Prod = true;

    Connect_Init();
    ConnectSet(File_Calc, firstSource(Tb_Nakl), false, QString(), QString());
    Conn_Prod = ConnectSet(File_Prod, firstSource(Tb_Prod), false, QString(), QString());
    ConnectSet(File_Bl, firstSource(Tb_BlBases), false, QString(), QString());
    Conn_Sklad = ConnectSet(File_Calc, firstSource(Tb_GroupEdI), true, QString(), QString());

    // A costing base that did not open is reported once here, not by every step that needs it.
    Base_Select(QStringLiteral("1"));
    const bool calcOpen = g_calcOpen = Base_Db() != nullptr;
    if (calcOpen) {
        guarded(Upgrade_Costing_Base);
    }

    User_ID = 1;
    User_Name = QStringLiteral("Администратор системы");
    if (calcOpen)
        guarded(Load_Menu_Names);
    else
        Menu_Names = {QStringList{QStringLiteral("Меню")}, QStringList{QStringLiteral("0")}};
    // The products table as the product base spells it, as every other query names it.
    QString products = ym::db::quoteIdentifier(Tb_Prod.trimmed());
    if (Conn_Prod > 0) {
        const QString current = Conn_Current;
        Base_Select(QString::number(Conn_Prod));
        products = Tb_Sql(Tb_Prod);
        Conn_Current = current;
    }
    Ref_Prod = QStringLiteral("[") + Base_File_Path(File_Prod) + QStringLiteral("].") + products;
    Fill_Units_Table();
    return true;
}

void Start_Up_Check_Margin()
{
    if (g_calcOpen)
        guarded(Check_Table_Margin);
}
