#pragma once
// The program's options: each one's section, key and default written once, here, and read and
// written through it everywhere. Stored numbers take "." or "," as the decimal point.
#include "core/registry.h"

#include <QString>
#include <QVariant>
#include <optional>

struct Option {
    int section;     // a numbered section (Reg_Sec)
    const char* key; // UTF-8
    const char* def; // UTF-8: what reads when nothing is stored

    QString name() const { return QString::fromUtf8(key); }
    QString defText() const { return QString::fromUtf8(def); }
};

// An option of numbered keys: the prefix followed by n, in decimal without leading zeros, for n
// from 1 to count; nothing stored reads as the empty text.
struct Numbered_Option {
    int section;
    const char* prefix; // UTF-8
    int count;

    QString name(int n) const { return QString::fromUtf8(prefix) + QString::number(n); }
};

namespace opt {
// Section "Data": folders. The data folder's default is the program folder's "YM_Bases"
// (Read_Start_Settings); "DirBook" is an older key of it.
inline constexpr Option Dir_book{Sec_Data, "Dir_book", ""};
inline constexpr Option DirBook{Sec_Data, "DirBook", ""};
inline constexpr Option Dir_of_Base{Sec_Data, "Dir_of_Base", "DB"};
inline constexpr Option dop_bb{Sec_Data, "dop_bb", "dop_bb"};
inline constexpr Option dop_bp{Sec_Data, "dop_bp", "dop_bp"};
inline constexpr Option dop_calc{Sec_Data, "dop_calc", "dop_calc"};
// Section "Documents".
inline constexpr Option Shablon_Folder{Sec_Documents, "Shablon_Folder", "Шаблоны"};
// Section "Bl": the recipe base.
inline constexpr Option NameBlBase{Sec_Bl, "NameBlBase", "bl_base.mdb"};
inline constexpr Option Table_Bl_Bases{Sec_Bl, "Table_Bl_Bases", "Base_ID"};
// Section "Prod": the product base and the tables of the costing base. One key names both the
// price rows and the outlets, with a default of each.
inline constexpr Option dbProd{Sec_Prod, "dbProd", "db011.MDB"};
inline constexpr Option tbProd{Sec_Prod, "tbProd", "dt010"};
inline constexpr Option tbProdCalc_Price{Sec_Prod, "tbProdCalc", "dt102"};
inline constexpr Option tbProdCalc_Real{Sec_Prod, "tbProdCalc", "dt103"};
inline constexpr Option tbNakl{Sec_Prod, "tbNakl", "dt104"};
inline constexpr Option tbMenu_Stored{Sec_Prod, "tbMenu", "Menu"};
inline constexpr Option tbEDI{Sec_Prod, "tbEDI", "dt105"};
// Section "Losses": the costing base.
inline constexpr Option dbWS{Sec_Losses, "dbWS", "db101.mdb"};
inline constexpr Option tbGroupEdI{Sec_Losses, "tbГруппы_ЕдИ", "Группы_ЕдИ"};
// Section "User".
inline constexpr Option Name_Org{Sec_User, "Name_Org", ""};
inline constexpr Option Name_Pop{Sec_User, "Name_Pop", ""};
// Section "Calc": tables.
inline constexpr Option Table_Client{Sec_Calc, "Table_Client", "dt101"};
inline constexpr Option tbMenu_Kinds{Sec_Calc, "tbMenu", "menu_name"};
// Section "Calc": prices.
inline constexpr Option GlobalNac{Sec_Calc, "GlobalNac", "0"};
inline constexpr Option bNDS{Sec_Calc, "bNDS", "0"};
inline constexpr Option dNDS{Sec_Calc, "dNDS", "18"};
inline constexpr Option bLongPrice{Sec_Calc, "bLongPrice", "0"};
inline constexpr Option boolProcUseInBase{Sec_Calc, "boolProcUseInBase", "True"};
inline constexpr Option dKoefPrice{Sec_Calc, "dKoefPrice", "1"};
inline constexpr Option dKoefNorm{Sec_Calc, "dKoefNorm", "1"};
inline constexpr Option bReCalcPrice{Sec_Calc, "bReCalcPrice", "0"};
inline constexpr Option lCodeReCalc{Sec_Calc, "lCodeReCalc", "0"};
// Section "Calc": composition displays.
inline constexpr Option bShowHSMenu{Sec_Calc, "bShowHSMenu", "0"};
inline constexpr Option bShowECOnly{Sec_Calc, "bShowECOnly", "0"};
inline constexpr Option bShowFullHS{Sec_Calc, "bShowFullHS", "0"};
// Section "Calc": texts of the costing card and the preliminary costing. "sale1bl" captions
// both the sale price and the price with VAT, with a default of each.
inline constexpr Option summ100bl{Sec_Calc, "summ100bl", "Общая стоимость сырьевого набора на 100 блюд"};
inline constexpr Option sale1bl{Sec_Calc, "sale1bl", "Продажная цена одного блюда"};
inline constexpr Option sale1bl_Vat{Sec_Calc, "sale1bl", "Цена с НДС"};
inline constexpr Option out{Sec_Calc, "out", "Выход в готовом виде"};
inline constexpr Option ZavTit{Sec_Calc, "ZavTit", "Зав. производством"};
inline constexpr Option EconTit{Sec_Calc, "EconTit", "Экономист по ценам"};
inline constexpr Option DirTit{Sec_Calc, "DirTit", "УТВЕРЖДАЮ: Директор"};
inline constexpr Option SignForPrice{Sec_Calc, "SignForPrice", ""};
// Section "Calc": money words.
inline constexpr Option sShortRub{Sec_Calc, "sShortRub", "р."};
inline constexpr Option sFullRub{Sec_Calc, "sFullRub", "руб."};
inline constexpr Option sShortKop{Sec_Calc, "sShortKop", "к."};
inline constexpr Option sFullKop{Sec_Calc, "sFullKop", "коп."};
// Section "Calc": the menu and its documents.
inline constexpr Option bShowRUB{Sec_Calc, "bShowRUB", "0"};
inline constexpr Option bUseTireForPrice{Sec_Calc, "bUseTireForPrice", "0"};
inline constexpr Option bShowDopBB{Sec_Calc, "bShowDopBB", "1"};
inline constexpr Option bShowGroupMenu{Sec_Calc, "bShowGroupMenu", "1"};
inline constexpr Option bShowSumInTemplate{Sec_Calc, "bShowSumInTemplate", "0"};
inline constexpr Option bShowNumCardInMenu{Sec_Calc, "bShowNumCardInMenu", "0"};
inline constexpr Option bBoldInDay{Sec_Calc, "bBoldInDay", "0"};
inline constexpr Option bSorDateMenu{Sec_Calc, "bSorDateMenu", "0"};
inline constexpr Option bShowPriceMenu{Sec_Calc, "bShowPriceMenu", "0"};
inline constexpr Option bOutInMenu{Sec_Calc, "bOutInMenu", "0"};
inline constexpr Option bShowProdsInMenu{Sec_Calc, "bShowProdsInMenu", "0"};
inline constexpr Option bShowWeekDayName{Sec_Calc, "bShowWeekDayName", "0"};
inline constexpr Option bShowSumECInTemplate{Sec_Calc, "bShowSumECInTemplate", "0"};
inline constexpr Option bHideNameMenuInTemplate{Sec_Calc, "bHideNameMenuInTemplate", "0"};
inline constexpr Option bAddStr{Sec_Calc, "bAddStr", "0"};
inline constexpr Option bHideNullProds{Sec_Calc, "bHideNullProds", "0"};
// Section "Calc": the costing card's cells (addresses), rows and columns (numbers; "lPrice" and
// "lSumm" letters), its start total, and whether it shows the netto of a portion.
inline constexpr Option sNameOrg{Sec_Calc, "sNameOrg", "D1"};
inline constexpr Option sNamePOP{Sec_Calc, "sNamePOP", "D2"};
inline constexpr Option sTitleCard{Sec_Calc, "sTitleCard", "A3"};
inline constexpr Option sTitle{Sec_Calc, "sTitle", "КАЛЬКУЛЯЦИОННАЯ КАРТОЧКА № "};
inline constexpr Option sNameCard{Sec_Calc, "sNameCard", "F4"};
inline constexpr Option sRask{Sec_Calc, "sRask", "M4"};
inline constexpr Option sDay{Sec_Calc, "sDay", "C5"};
inline constexpr Option sMonth{Sec_Calc, "sMonth", "E5"};
inline constexpr Option sYear{Sec_Calc, "sYear", "H5"};
inline constexpr Option sNumCard{Sec_Calc, "sNumCard", "L3"};
inline constexpr Option sNumCalc{Sec_Calc, "sNumCalc", "L3"};
inline constexpr Option sDateStamp{Sec_Calc, "sDateStamp", "L5"};
inline constexpr Option lFSTr{Sec_Calc, "lFSTr", "7"};
inline constexpr Option lNum{Sec_Calc, "lNum", "1"};
inline constexpr Option lName{Sec_Calc, "lName", "2"};
inline constexpr Option lNorm{Sec_Calc, "lNorm", "9"};
inline constexpr Option lNetto{Sec_Calc, "lNetto", "11"};
inline constexpr Option lPrice{Sec_Calc, "lPrice", "J"};
inline constexpr Option lSumm{Sec_Calc, "lSumm", "L"};
inline constexpr Option dSumm{Sec_Calc, "dSumm", "0"};
inline constexpr Option NotShowNettoInCalcCard{Sec_Calc, "NotShowNettoInCalcCard", "1"};
inline constexpr Option Nac{Sec_Calc, "Nac", "Наценка"};
// Section "Calc": the menu document's texts and switches.
inline constexpr Option sStrForPrice{Sec_Calc, "sStrForPrice", ""};
inline constexpr Option RoundPriceMenu{Sec_Calc, "RoundPriceMenu", "0.00"};
inline constexpr Option MergeCellDate{Sec_Calc, "MergeCellDate", "1"};
inline constexpr Option sCellForReal{Sec_Calc, "sCellForReal", "B7"};
inline constexpr Option bBoldForTitleMenu{Sec_Calc, "bBoldForTitleMenu", "0"};
inline constexpr Option bUndLineShowSumECInTemplate{Sec_Calc, "bUndLineShowSumECInTemplate", "0"};
inline constexpr Option bAddSpaceAfterMenu{Sec_Calc, "bAddSpaceAfterMenu", "0"};
inline constexpr Option bUseLineForMenu{Sec_Calc, "bUseLineForMenu", "0"};
// Section "Calc": the purchase order's subtotal caption.
inline constexpr Option sTitleSumdiNar{Sec_Calc, "sTitleSumdiNar", "Итого:"};
// Section "Documents\TTK": the order of a dish's product list.
inline constexpr Option bSortProd{Sec_TTK, "bSortProd", "0"};
inline constexpr Option bSortProdBrutto{Sec_TTK, "bSortProdBrutto", "0"};
// Section "ШаблонМеню": the menu document's totals label.
inline constexpr Option ItogForMenuStr{Sec_MenuTpl, "ItogForMenuStr", "ИТОГО:"};
// Section "Calc": the older list of menu kinds, one name a key, "Menu1" .. "Menu100".
inline constexpr Numbered_Option MenuN{Sec_Calc, "Menu", 100};
// Section "ШаблонМеню": the menu document's layout.
inline constexpr Option Tpl_FirstRow{Sec_MenuTpl, "ПерваяСтрока", "10"};
inline constexpr Option Tpl_FirstCol{Sec_MenuTpl, "ПерваяКолонка", "1"};
inline constexpr Option Tpl_ColName{Sec_MenuTpl, "КолонкаИмя", "2"};
inline constexpr Option Tpl_ColOut{Sec_MenuTpl, "КолонкаВыход", "9"};
inline constexpr Option Tpl_ColPrice{Sec_MenuTpl, "КолонкаЦена", "10"};
inline constexpr Option Tpl_ColCalories{Sec_MenuTpl, "КолонкаТолькоКалорий", "11"};
inline constexpr Option Tpl_BoldGroups{Sec_MenuTpl, "ВыделятьЖГруппы", "True"};
} // namespace opt

// The stored text, or the option's default (def for an option whose default is not fixed).
QString Opt_Get(const Option& o);
QString Opt_Get(const Option& o, const QString& def);
void Opt_Save(const Option& o, const QVariant& value);
void Opt_Delete(const Option& o); // every failure is ignored

// The key of number n of a numbered option.
QString Opt_Get(const Numbered_Option& o, int n);
void Opt_Save(const Numbered_Option& o, int n, const QVariant& value);
void Opt_Delete(const Numbered_Option& o, int n); // every failure is ignored
// The numbers of the option's keys stored in its section, past count too, in ascending order.
QList<int> Opt_Numbers(const Numbered_Option& o);

// The stored text as a number: whenEmpty for an empty text; 13 for a text that is no number.
double Opt_Value(const Option& o, double whenEmpty);
// The same without failing: nullopt for an empty text or one that is no number.
std::optional<double> Opt_Number(const Option& o);
// The stored text as a whole number (halves to even); 13 for an empty text or no number.
int Opt_Int(const Option& o);
// A switch: on when the stored text, as a whole number, is 1; a text that is no number is off.
bool Opt_On(const Option& o);
// The stored text as a whole number (halves to even); 0 for an empty text or one that is no
// number, so that a damaged setting reads as off.
int Opt_Whole(const Option& o);

// The global mark-up in per cent ("GlobalNac"): 0 for an empty text, 13 for no number.
double Get_GlobalNac();
// The VAT in per cent when it applies ("bNDS" 1 and "dNDS" a number other than 0), else 0.
double Vat_Percent();
