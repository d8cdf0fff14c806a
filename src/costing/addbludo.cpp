#include "costing/addbludo.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/prices.h"
#include "core/registry.h"
#include "core/texts.h"
#include "costing/hstext.h"
#include "costing/register.h"
#include "costing/rollup.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "recipes/blread.h"
#include "recipes/composition.h"

#include <QStringList>
#include <memory>
#include <vector>

using ym::ui::MsgBox;

namespace {

constexpr int kCalc = 15; // settings section "Calc"
const QString kModule = QStringLiteral("mMenu");
const QString kProc = QStringLiteral("Add_Bludo_To_Menu");

// Runs one step of the insertion. A failure is reported and cleared, so the insertion goes on
// with its next step; what the step was to set keeps its previous value.
template <class F>
bool step(F&& body)
{
    try {
        body();
        return true;
    } catch (const ym::VbError& e) {
        Err_Message(QStringLiteral("Ошибка выполнения функции. Описание:") + e.description(), kModule, kProc,
                    e.number());
        return false;
    }
}

// A "Calc" option read as a whole number.
int option(const QString& key)
{
    return ym::cint(QVariant(Reg_Get(kCalc, key, QStringLiteral("0"))));
}

// The recipe table of the current recipe base, checked and quoted.
QString recipeTable(const QString& table)
{
    ym::db::Database* db = Base_Db();
    return ym::db::quoteIdentifier(db ? db->checkedTable(table) : table);
}

// The product code of a line as a value to compare with "Код"; null when it is no number.
QVariant codeValue(const clsProds& line)
{
    double v = 0;
    if (!ym::parseNumber(line.KodText(), v))
        return QVariant();
    return QVariant(v);
}

using Lines = std::vector<std::shared_ptr<clsProds>>;

void correctSeasonal(const Lines& lines)
{
    QStringList marks;
    QVariantList codes;
    for (const auto& line : lines) {
        const QVariant code = codeValue(*line);
        if (ym::isNull(code))
            continue;
        marks.append(QStringLiteral("?"));
        codes.append(code);
    }
    if (codes.isEmpty())
        return;
    // One query for the whole dish; each line then finds its product in it.
    Rec_Open(QStringLiteral("SELECT * FROM ") + ym::db::quoteIdentifier(Tb_Prod) + QStringLiteral(" WHERE \"Код\" IN (") +
                 marks.join(',') + QStringLiteral(") ORDER BY rowid"),
             codes);
    if (Rec_Count() == 0)
        return;
    for (const auto& line : lines) {
        const QVariant code = codeValue(*line);
        if (ym::isNull(code))
            continue;
        bool seasonal = false;
        step([&] {
            if (!Rec_FindFirst(QStringLiteral("Код = ?"), {code}))
                return;
            const QVariant flag = Fld(QStringLiteral("l72")).value();
            seasonal = !ym::isNull(flag) && Base_Number(flag) == 1;
        });
        if (!seasonal)
            continue;
        QVariant p;
        if (!step([&] { p = Fld(QStringLiteral("Потери") + QString::number(ym::Today().month())).value(); }))
            continue;
        if (ym::isNull(p)) {
            Err_Message(QStringLiteral("Для продукта: ") + line->FullName() + QStringLiteral("\rИмеется нулевое значение выхода"),
                        QStringLiteral("frmMenu"), kProc, 0);
            continue;
        }
        double b = 0;
        if (!step([&] {
                const double percent = Base_Number(p);
                if (percent == 0) {
                    Err_Message(QStringLiteral("Для продукта: ") + line->FullName() +
                                    QStringLiteral(" в базе установлена сохранность 100%\rКорректировка массы брутто "
                                                   "завершена ошибкой"),
                                QString(), QString(), 0);
                    b = line->Netto();
                } else {
                    b = ym::vbDiv(line->Netto(), percent / 100);
                }
            }))
            continue;
        // With an old brutto of 0 the cost cannot be scaled: reported, and the cost stays.
        step([&] { line->En(ym::checkedResult(ym::vbDiv(line->En(), line->Brutto()) * b)); });
        line->Brutto(b);
    }
}

} // namespace

void Add_Bludo_To_Menu(Composition& composition, const QString& sName, const QString& sTable, QString& sOut,
                       qint32 section, qint32 outlet, bool bRegister, double& markup, double rubMarkup)
{
    // 1. Composition displays.
    bool display = false;
    for (const char* key : {"bShowHSMenu", "bShowECOnly", "bShowFullHS"})
        step([&] {
            if (option(QString::fromLatin1(key)) != 0)
                display = true;
        });

    // 2. Requested yield.
    double r = Summ_Out(sOut);

    // 3. Header row.
    qint32 headers = 0;
    QString table;
    step([&] {
        Base_Select(QStringLiteral("3"));
        table = recipeTable(sTable);
        Rec_Open(QStringLiteral("SELECT l1, l3, l2 FROM ") + table +
                     QStringLiteral(" WHERE l1 = ? AND l2 <> '' AND l13 = '0' ORDER BY rowid"),
                 {sName});
        headers = Rec_Count();
    });
    if (headers == 0) {
        MsgBox(QStringLiteral("Ошибка в блюде.\rВозможно для данной рецептуры не указан выход"));
        return;
    }

    // 4. Recipe yield. A yield of 0 is not looked for elsewhere: the trees show the same "l2".
    QString recipeOut;
    QString number;
    bool hasNumber = false;
    step([&] {
        recipeOut = Bl_Get_l2();
        hasNumber = !Fld(QStringLiteral("l3")).isNull();
        number = Bl_Get_l3();
    });
    const double y = Summ_Out(recipeOut);
    if (y == 0) {
        Err_Message(QStringLiteral("Невозможно определить выход данной рецептуры"), QStringLiteral("frmMenu"), kProc, 0);
        return;
    }

    // 5. The recipe's own yield when none was requested.
    if (r == 0) {
        r = y;
        sOut = recipeOut;
    }

    // 6, 7. Dish line and its slot of product lines.
    VbArray<colBludo>& sostav = composition.Menu_Sostav;
    std::shared_ptr<colBludo> dishes;
    std::shared_ptr<clsProds> dish;
    if (!step([&] {
            dishes = composition.Menu_Rations(section).colBludo();
            dish = dishes->Add()->clsProds();
        }))
        return;
    dish->FullName(sName);
    dish->ShortName(sName);
    dish->out(sOut);
    dish->ID_Prod(sTable);
    int slot = 1;
    if (sostav.UBound() == 1 && sostav(1).Count() == 0) {
        slot = 1;
    } else {
        sostav.ReDimPreserve(sostav.UBound() + 1);
        slot = sostav.UBound();
    }
    dish->ID(QString::number(slot));

    // 8. Dish number and mark-up.
    if (hasNumber)
        dish->ID_Price(number);
    dish->SV(markup);

    // 9. Composition text.
    if (display) {
        Bl_List.ReDim(1);
        step([&] {
            QString baseFile;
            Base_Bl_Read3(sName, 1, sTable, 1, baseFile, ym::zeroDate(), QString(), sOut);
        });
        step([] { Summ_Rec_New(1); });
        step([&] { dish->Kod(HS_To_Text(QString())); });
    }

    // 10. Product rows.
    qint32 rows = 0;
    step([&] {
        Base_Select(QStringLiteral("3"));
        Rec_Open(QStringLiteral("SELECT l2, l3, l14, l16, l17, l18, l20, l21 FROM ") + table +
                     QStringLiteral(" WHERE l1 = ? AND l15 LIKE 'pro*' ORDER BY rowid"),
                 {sName});
        rows = Rec_Count();
    });
    if (rows == 0) {
        MsgBox(QStringLiteral("В блюде нет продуктов!\rДобавление невозможно"));
        if (sostav.UBound() > 1)
            sostav.ReDimPreserve(sostav.UBound() - 1);
        else
            sostav.set(1, nullptr);
        dishes->Remove(dishes->Count());
        return;
    }

    // 11. Product lines.
    colBludo& slotLines = sostav(sostav.UBound());
    Lines lines;
    lines.reserve(size_t(rows));
    for (qint32 i = 1; i <= rows; ++i) {
        auto line = slotLines.Add()->clsProds();
        lines.push_back(line);
        step([&] { line->Kod(Bl_Get_l14()); });
        step([&] { line->FullName(Bl_Get_l21()); });
        step([&] { line->ShortName(Bl_Get_l20()); });
        step([&] { line->Brutto(ym::vbDiv(ym::checkedResult(Bl_Get_l17() * r), y)); });
        step([&] { line->Netto(ym::vbDiv(ym::checkedResult(Bl_Get_l18() * r), y)); });
        if (line->Brutto() == 0) {
            Err_Message(QStringLiteral("Для компонента:") + line->FullName() +
                            QStringLiteral("\rзакладка по брутто равна нулю, сметрия невозможна!"),
                        QString(), QString(), 0);
            if (line->Netto() != 0) {
                line->Brutto(line->Netto());
                MsgBox(QStringLiteral("Масса брутто приравнена к массе нетто!"), ym::ui::vbOKOnly | ym::ui::vbInformation,
                       QStringLiteral("Сметрия"));
            }
        }
        line->NameND(sName);
        line->out(sOut);
        line->ID(sTable);
        if (i < rows)
            step([] { Rec_MoveNext(); });
    }

    // 12. Costs for the outlet, per gram with the row's mark-up and the unit's coefficient.
    step([] { Base_Select(QStringLiteral("1")); });
    for (const auto& line : lines)
        step([&] {
            const double price = Get_Price_Prod(0, ym::clng(QVariant(line->KodText())), true, outlet, true);
            line->En(ym::checkedResult(price * line->Brutto()));
        });

    // 13. The display name of the recipe base (the same for every line).
    step([&] {
        const QString baseName = Get_Base_Name(sTable);
        for (const auto& line : lines)
            line->ID(baseName);
    });

    // 14. Seasonal correction of brutto by the current month's percentage.
    step([&] {
        Base_Select(QStringLiteral("2"));
        correctSeasonal(lines);
    });

    // 15. Costing-card register. The key is a 32-bit number on the lines: never refused, never wrapped.
    if (bRegister) {
        QString answer;
        if (!step([&] { answer = Reg_New_Calc(sName); }))
            return;
        const QStringList parts = answer.split(QStringLiteral("<Str>"));
        for (const auto& line : lines) {
            line->Num_Norm(parts.value(0));
            line->Num_In_Base(parts.value(1));
            step([&] { line->ID_MB(ym::clng(QVariant(parts.value(2)))); });
            line->ID_Prod(parts.value(3));
            if (parts.size() >= 5)
                line->ID_Price(parts.value(4));
        }
    }

    // 16. Whole-number sale price through the mark-up. A cost sum of 0 keeps the mark-up.
    bool longPrice = false;
    step([&] { longPrice = option(QStringLiteral("bLongPrice")) == 1; });
    if (longPrice)
        step([&] {
            const double p = Get_Price_Bludo(composition, slot, dish->SV());
            const double w = ym::roundEven(p);
            const double p0 = Get_Price_Bludo(composition, slot, 0);
            dish->SV(ym::vbDiv(w, p0) * 100 - 100);
        });

    // 17. A rouble mark-up turned into per cent; it starts from the mark-up as passed in.
    if (rubMarkup != 0)
        step([&] {
            const double p0 = Get_Price_Bludo(composition, slot, 0);
            const double t = Get_Price_Bludo(composition, slot, markup) + rubMarkup;
            markup = ym::vbDiv(t, p0) * 100 - 100;
            dish->SV(markup);
        });
}
