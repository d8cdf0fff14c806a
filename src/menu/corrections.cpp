#include "menu/corrections.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/texts.h"
#include "menu/menukeys.h"
#include "menu/menumodel.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// The commands' own refusals, in the common box; the others, new here, in a plain warning.
void refuse(const QString& text)
{
    Err_Message(text, QString(), QString(), 0);
}

void warn(const QString& text)
{
    ym::ui::MsgBox(text, ym::ui::vbExclamation, ym::ui::appTitle());
}

QString priceRange(const char* lowest)
{
    return QStringLiteral("Цена должна быть ") + QString::fromUtf8(lowest) + QStringLiteral(" и меньше ") +
           ym::numberText(Price_Limit) + QLatin1Char('.');
}

// A number typed into a prompt, in the user's number format; nullopt for none (an empty
// answer and a cancelled prompt included).
std::optional<double> typedNumber(const std::optional<QString>& answer)
{
    double x = 0;
    if (!answer || !ym::parseNumber(*answer, x) || !std::isfinite(x))
        return std::nullopt;
    return x;
}

bool blank(const std::optional<QString>& answer)
{
    return !answer || answer->trimmed().isEmpty();
}

// The product code of a line as a number; nullopt for a code that is none.
std::optional<double> codeOf(const clsProds& line)
{
    try {
        return line.KodNumber();
    } catch (const ym::VbError&) {
        return std::nullopt;
    }
}

// The product lines of a dish's slot that a price cannot be made of: counted in pieces, without
// gross mass (their cost per piece divides by it). Their names, one a line.
QString piecesWithoutBrutto(colBludo& lines)
{
    QStringList names;
    for (int i = 1; i <= lines.Count(); ++i) {
        const auto p = lines.Item(i)->clsProds();
        if (p->Brutto() == 0 && codeOf(*p) && Line_Pieces(*p))
            names.append(p->FullName());
    }
    return names.join(QLatin1Char('\r'));
}

// Opens the row of the price table with rowid as connection 1's current record, for editing;
// rowid 0 begins a new row. False when the row is gone.
bool openPriceRow(qint32 rowid)
{
    Base_Select(QStringLiteral("1"));
    if (rowid == 0) {
        Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_Price) + QStringLiteral(" WHERE 0"));
        Rec_AddNew();
        return true;
    }
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_Price) + QStringLiteral(" WHERE rowid = ?"), {rowid});
    if (Rec_Pos() <= 0)
        return false;
    Rec_Edit();
    return true;
}

// Whether the table named by the settings has a row with the ID.
bool hasId(const QString& table, const QVariant& id)
{
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT count(*) AS n FROM ") + Tb_Sql(table) +
                                    QStringLiteral(" WHERE ID = ?"),
                                {id});
    return q.count() > 0 && ym::cdbl(q.field(0, "n").value()) > 0;
}

QString unitLabel(const QVariant& unit)
{
    const Rec_Rows q = Rec_Read(QStringLiteral("SELECT Pref FROM ") + Tb_Sql(Tb_EdI) +
                                    QStringLiteral(" WHERE ID = ? ORDER BY rowid LIMIT 1"),
                                {unit});
    return q.count() > 0 ? q.field(0, "Pref").text() : QString();
}

} // namespace

// --- A product's price ---------------------------------------------------------------------------

std::optional<Prod_Price_Fix> Prod_Price_Begin(Composition& c, const QString& productKey, qint32 outlet)
{
    Prod_Price_Fix fix;
    fix.dish = Key_Num(productKey);
    fix.line = Key_Index(productKey);
    fix.outlet = outlet;
    const auto line = c.Menu_Sostav(fix.dish).Item(fix.line)->clsProds();
    fix.code = ym::clng(line->KodNumber());
    if (line->Brutto() == 0) {
        warn(QStringLiteral("У продукта «") + line->FullName() +
               QStringLiteral("» масса брутто в блюде равна 0:\rцену за единицу по стоимости строки определить нельзя."));
        return std::nullopt;
    }
    fix.basis = Get_Price_Basis(fix.code, outlet);
    if (fix.basis.rows > 1) {
        // Get_Price_Prod prices such a product at 0: a rule stored for it would never count.
        warn(QStringLiteral("У продукта «") + line->FullName() + QStringLiteral("» строк цен: ") +
               QString::number(fix.basis.rows) +
               QStringLiteral(".\rЦена в меню считается только по единственной строке цены продукта;"
                              "\rоставьте одну в окне «Продукты», тогда цену можно будет исправить."));
        return std::nullopt;
    }
    if (fix.basis.rows == 0 || !hasId(Tb_Client, fix.basis.supplier) || !hasId(Tb_EdI, fix.basis.unit)) {
        refuse(QStringLiteral("Продукт не найден в базе цен!"));
        return std::nullopt;
    }
    fix.koef = Get_Koef_EdI(ym::clng(fix.basis.unit));
    // The price per unit of the row, as the prompt names the unit.
    fix.oldPrice = ym::vbDiv(line->En(), ym::checkedResult(line->Brutto() * fix.koef));
    fix.prompt = {QStringLiteral("Введите новую цену за ") + unitLabel(fix.basis.unit),
                  QStringLiteral("Корректировка цены в меню"), ym::numberText(fix.oldPrice)};
    return fix;
}

bool Prod_Price_Apply(Composition& c, const Prod_Price_Fix& fix, const std::optional<QString>& answer)
{
    const std::optional<double> typed = typedNumber(answer);
    if (!typed) {
        refuse(QStringLiteral("Необходимо указать число!"));
        return false;
    }
    const double price = *typed;
    if (price == 0) {
        refuse(QStringLiteral("Не допускается значения 0"));
        return false;
    }
    if (price < 0 || price >= Price_Limit) {
        warn(priceRange("больше 0"));
        return false;
    }
    if (price == fix.oldPrice || answer->trimmed() == fix.prompt.offered) {
        refuse(QStringLiteral("Значение не изменено!"));
        return false;
    }

    // The price now in effect for the outlet, per unit, all mark-ups included: the rule is made
    // on it, so that the next costing gives the typed price whatever the mark-ups.
    const Price_Basis& b = fix.basis;
    const bool onRow = b.ruleRowid == 0 && b.factor == 1; // no mark-up in effect: the price itself
    double nac = 0;
    if (!onRow) {
        const double current = Get_Price_Prod(0, b.code, true, fix.outlet, false);
        if (current == 0) {
            warn(QStringLiteral("Цена продукта в базе цен равна 0: наценкой её не исправить.\r"
                                  "Укажите цену продукта в окне «Продукты»."));
            return false;
        }
        const double ruleNac = b.ruleRowid != 0 && !ym::isNull(b.ruleNac) && !b.ruleNac.toString().trimmed().isEmpty()
                                   ? ym::storedNumber(b.ruleNac)
                                   : 0;
        nac = ym::checkedResult((100 + ruleNac) * price / current - 100);
    }

    if (!openPriceRow(onRow ? b.rowid : b.ruleRowid)) {
        warn(QStringLiteral("Строки цены продукта уже нет в базе цен: цена не исправлена."));
        return false;
    }
    if (onRow) {
        if (!Fld_Set(QStringLiteral("Price"), price))
            return false;
        Rec_Update();
    } else {
        // A field that cannot be written leaves the rule unstored and the composition as it was.
        const bool written = Fld_Set(QStringLiteral("KodProd"), b.code) &&
                             Fld_Set(QStringLiteral("ID_Real"), fix.outlet) && Fld_Set(QStringLiteral("EdI"), b.unit) &&
                             Fld_Set(QStringLiteral("Nac"), nac) &&
                             Fld_Set(QStringLiteral("Date"), ym::Today().toString(QStringLiteral("dd.MM.yyyy")));
        if (!written)
            return false;
        Rec_Update();
    }

    // Every line of the product, in every dish of the composition, at the new price.
    for (int s = 1; s <= c.Menu_Sostav.UBound(); ++s) {
        colBludo& lines = c.Menu_Sostav(s);
        for (int i = 1; i <= lines.Count(); ++i) {
            const auto p = lines.Item(i)->clsProds();
            const std::optional<double> code = codeOf(*p);
            if (!code || *code != fix.code)
                continue;
            if (fix.oldPrice != 0 && p->En() != 0)
                p->En(ym::checkedResult(p->En() * price / fix.oldPrice));
            else
                p->En(ym::checkedResult(p->Brutto() * price * fix.koef));
        }
    }
    return true;
}

// --- A dish's price and yield ----------------------------------------------------------------------

int Dish_Line_Of_Key(Composition& c, const QString& dishKey)
{
    const int menu = FIndex(dishKey);
    // A dish of the composed-menu tree: "blu", its menu and its line's ID, four digits each.
    if (!Key_Is_Blu(dishKey) || dishKey.size() != 11 || !ym::isNumeric(dishKey.mid(3)) || menu < 1 ||
        menu > Menu_Count(c) || menu > c.Menu_Rations.UBound())
        return 0;
    return Menu_Line_Of(c, menu, Key_Index(dishKey));
}

namespace {

std::shared_ptr<clsProds> dishLine(Composition& c, const Dish_Fix& fix)
{
    return c.Menu_Rations(fix.menu).colBludo()->Item(fix.position)->clsProds();
}

// The dish line of a key into fix; false when there is none.
bool findDish(Composition& c, const QString& dishKey, Dish_Fix& fix)
{
    fix.position = Dish_Line_Of_Key(c, dishKey);
    if (fix.position == 0)
        return false;
    fix.menu = FIndex(dishKey);
    fix.id = Menu_Line_ID(*dishLine(c, fix));
    return true;
}

} // namespace

std::optional<Dish_Fix> Dish_Price_Begin(Composition& c, const QString& dishKey)
{
    Dish_Fix fix;
    if (!findDish(c, dishKey, fix)) {
        refuse(QStringLiteral("Рецептура не обнаружена в массиве!"));
        return std::nullopt;
    }
    const auto dish = dishLine(c, fix);
    if (fix.id >= 1 && fix.id <= c.Menu_Sostav.UBound())
        if (const QString names = piecesWithoutBrutto(c.Menu_Sostav(fix.id)); !names.isEmpty()) {
            warn(QStringLiteral("В блюде «") + dish->FullName() +
                   QStringLiteral("» масса брутто продуктов, считаемых в штуках, равна 0:\r") + names +
                   QStringLiteral("\rцену блюда вычислить нельзя."));
            return std::nullopt;
        }
    fix.value = Get_Price_Bludo(c, fix.id, dish->SV());
    fix.prompt = {QStringLiteral("Введите стоимость готового изделия:"), QStringLiteral("Корректировка цены"),
                  ym::formatNumber(fix.value, QStringLiteral("0.00"))};
    return fix;
}

bool Dish_Price_Apply(Composition& c, const Dish_Fix& fix, const std::optional<QString>& answer)
{
    if (blank(answer))
        return false;
    const std::optional<double> price = typedNumber(answer);
    if (!price) {
        refuse(QStringLiteral("Цена может быть указана только числом!"));
        return false;
    }
    if (*price < 0 || *price >= Price_Limit) {
        warn(priceRange("не меньше 0"));
        return false;
    }
    const auto dish = dishLine(c, fix);
    const double p0 = Get_Price_Bludo(c, fix.id, 0);
    if (p0 == 0) {
        warn(QStringLiteral("Продукты блюда «") + dish->FullName() +
               QStringLiteral("» ничего не стоят: наценку по цене вычислить нельзя."));
        return false;
    }
    dish->SV(ym::checkedResult(*price / p0 * 100 - 100));
    return true;
}

std::optional<Dish_Fix> Dish_Yield_Begin(Composition& c, const QString& dishKey)
{
    Dish_Fix fix;
    const int entry = Key_Index(dishKey);
    if (entry < 1 || entry > c.Menu_Sostav.UBound() || c.Menu_Sostav(entry).Count() == 0)
        return std::nullopt;
    if (!findDish(c, dishKey, fix)) {
        ym::ui::MsgBox(QStringLiteral("Не найдена рецептура в меню."), ym::ui::vbCritical, ym::ui::appTitle());
        return std::nullopt;
    }
    fix.value = Summ_Out(dishLine(c, fix)->out());
    if (fix.value == 0) {
        ym::ui::MsgBox(QStringLiteral("Ошибочный выход рецептуры!"), ym::ui::vbCritical, ym::ui::appTitle());
        return std::nullopt;
    }
    fix.prompt = {QStringLiteral("Введите новый выход"), ym::ui::appTitle(), ym::numberText(fix.value)};
    return fix;
}

bool Dish_Yield_Apply(Composition& c, const Dish_Fix& fix, const std::optional<QString>& answer)
{
    if (blank(answer))
        return false;
    const double yield = Summ_Out(*answer);
    if (!(yield > 0 && yield <= Yield_Limit)) {
        warn(QStringLiteral("«") + answer->trimmed() +
               QStringLiteral("» не выход. Выход — масса порции в граммах больше 0 и не больше ") +
               ym::numberText(Yield_Limit) + QStringLiteral(",\rчасти — через «/», например 150/50."));
        return false;
    }
    // Every value is made before any is written: a failure leaves the dish as it was.
    colBludo& lines = c.Menu_Sostav(fix.id);
    std::vector<std::array<double, 3>> scaled;
    const auto scale = [&](double x) { return ym::checkedResult(x / fix.value * yield); };
    for (int i = 1; i <= lines.Count(); ++i) {
        const auto p = lines.Item(i)->clsProds();
        scaled.push_back({scale(p->Brutto()), scale(p->Netto()), scale(p->En())});
    }
    for (int i = 1; i <= lines.Count(); ++i) {
        const auto p = lines.Item(i)->clsProds();
        p->Brutto(scaled[size_t(i - 1)][0]);
        p->Netto(scaled[size_t(i - 1)][1]);
        p->En(scaled[size_t(i - 1)][2]);
    }
    dishLine(c, fix)->out(ym::numberText(yield));
    return true;
}
