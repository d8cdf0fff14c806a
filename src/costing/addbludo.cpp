#include "costing/addbludo.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/keys.h"
#include "prices/prices.h"
#include "core/options.h"
#include "core/texts.h"
#include "costing/hstext.h"
#include "costing/register.h"
#include "costing/rollup.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"
#include "recipes/blread.h"
#include "model/composition.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using ym::ui::MsgBox;

namespace {

const QString kModule = QStringLiteral("mMenu");
const QString kProc = QStringLiteral("Add_Bludo_To_Menu");

// A failure that leaves nothing to cost: a base that is not open, damaged, or held by another
// program past the busy timeout.
bool baseUnusable(const ym::VbError& e)
{
    using ym::db::BaseFault;
    if (const auto* d = dynamic_cast<const ym::db::DbError*>(&e))
        return d->fault() == BaseFault::Busy || d->fault() == BaseFault::NotADatabase ||
               d->fault() == BaseFault::Damaged || d->fault() == BaseFault::CannotOpen;
    return e.number() == ym::db::errCannotOpen;
}

// Ends the insertion at a failure of a base; the dish is taken back.
struct Stop {};

// The failures of one insertion. Each step runs on when the one before failed (its field keeps
// its previous value), and each kind of failure is shown once for the dish, in one box naming the
// products it met, when the insertion ends. A failure of a base stops the insertion.
class Failures {
public:
    explicit Failures(const QString& dish) : m_dish(dish) {}

    template <class F>
    bool step(F&& body, const clsProds* line = nullptr)
    {
        try {
            body();
            return true;
        } catch (const ym::VbError& e) {
            add(e, line);
            if (baseUnusable(e))
                throw Stop{};
            return false;
        }
    }

    // A product priced 0 for a reason the user should know, said once per product.
    void note(const QString& text)
    {
        if (!m_notes.contains(text))
            m_notes.append(text);
    }
    void dropNotes() { m_notes.clear(); }

    void show() const
    {
        if (!m_notes.isEmpty())
            MsgBox(m_notes.join(u'\r') + QStringLiteral("\rБлюдо: ") + m_dish, ym::ui::vbExclamation | ym::ui::vbOKOnly,
                   QStringLiteral("Сметрия"));
        for (const Kind& k : m_kinds) {
            QString text = QStringLiteral("Ошибка выполнения функции. Описание: ") + k.text +
                           QStringLiteral("\rБлюдо: ") + m_dish;
            if (!k.products.isEmpty())
                text += (k.products.size() == 1 ? QStringLiteral("\rПродукт: ") : QStringLiteral("\rПродукты: ")) +
                        k.products.join(QStringLiteral(", "));
            Err_Message(text, kModule, kProc, k.number);
        }
    }

private:
    struct Kind {
        qint32 number;
        QString text;
        QStringList products;
    };
    void add(const ym::VbError& e, const clsProds* line)
    {
        const QString text = Db_Failure_Text(e);
        auto it = std::find_if(m_kinds.begin(), m_kinds.end(),
                               [&](const Kind& k) { return k.number == e.number() && k.text == text; });
        if (it == m_kinds.end())
            it = m_kinds.insert(m_kinds.end(), Kind{e.number(), text, {}});
        if (line) {
            const QString product = line->KodText() + QStringLiteral(" «") + line->FullName() + QStringLiteral("»");
            if (!it->products.contains(product))
                it->products.append(product);
        }
    }
    QString m_dish;
    std::vector<Kind> m_kinds;
    QStringList m_notes;
};

// The product code of a line as a value to compare with "Код"; null when it is no number.
QVariant codeValue(const clsProds& line)
{
    double v = 0;
    if (!ym::parseNumber(line.KodText(), v))
        return QVariant();
    return QVariant(v);
}

// A field read from the recipe base: its value, or the failure of reading it, which the step
// that uses the value reports.
template <class T>
class Read {
public:
    explicit Read(T (*reader)())
    {
        try {
            m_value = reader();
        } catch (const ym::VbError& e) {
            m_error = e;
        }
    }
    const T& get() const
    {
        if (m_error)
            throw *m_error;
        return m_value;
    }

private:
    T m_value{};
    std::optional<ym::VbError> m_error;
};

struct HeaderRow {
    QString l2;
    QString l3;
    bool hasNumber = false;
};

struct ProductRow {
    Read<QString> l14{Bl_Get_l14};
    Read<QString> l20{Bl_Get_l20};
    Read<QString> l21{Bl_Get_l21};
    Read<double> l17{Bl_Get_l17};
    Read<double> l18{Bl_Get_l18};
};

struct DishRows {
    std::optional<HeaderRow> header; // the first row with a yield and no parent
    std::vector<ProductRow> products;
};

// All rows of the dish in table order, in one query through the key index of its name: the
// recipe table is read once per insertion. With a composition display on every column is read,
// and the composition is taken from these same rows.
DishRows readDish(const QString& table, const QString& dish, bool allColumns)
{
    DishRows rows;
    Bl_Open_Dish(table, dish,
                 allColumns ? QStringLiteral("*") : QStringLiteral("l1, l2, l3, l13, l14, l15, l16, l17, l18, l20, l21"));
    const qint32 count = Rec_Count();
    for (qint32 i = 1; i <= count; ++i) {
        const QVariant l2 = Fld(QStringLiteral("l2")).value();
        const QVariant l13 = Fld(QStringLiteral("l13")).value();
        if (!rows.header && !ym::isNull(l2) && !ym::cstr(l2).isEmpty() && !ym::isNull(l13) && ym::cstr(l13) == u"0") {
            HeaderRow h;
            h.l2 = Bl_Get_l2();
            h.hasNumber = !Fld(QStringLiteral("l3")).isNull();
            h.l3 = Bl_Get_l3();
            rows.header = h;
        }
        if (Bl_Get_l15().startsWith(QStringLiteral("pro"), Qt::CaseInsensitive))
            rows.products.emplace_back();
        if (i < count)
            Rec_MoveNext();
    }
    return rows;
}

using Lines = std::vector<std::shared_ptr<clsProds>>;

void correctSeasonal(const Lines& lines, Failures& failures)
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
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_Prod) + QStringLiteral(" WHERE \"Код\" IN (") +
                 marks.join(',') + QStringLiteral(") ORDER BY rowid"),
             codes);
    if (Rec_Count() == 0)
        return;
    for (const auto& line : lines) {
        const QVariant code = codeValue(*line);
        if (ym::isNull(code))
            continue;
        bool seasonal = false;
        failures.step(
            [&] {
                if (!Rec_FindFirst(QStringLiteral("Код = ?"), {code}))
                    return;
                const QVariant flag = Fld(QStringLiteral("l72")).value();
                seasonal = !ym::isNull(flag) && ym::storedNumber(flag) == 1;
            },
            line.get());
        if (!seasonal)
            continue;
        QVariant p;
        if (!failures.step([&] { p = Fld(QStringLiteral("Потери") + QString::number(ym::Today().month())).value(); },
                           line.get()))
            continue;
        if (ym::isNull(p)) {
            Err_Message(QStringLiteral("Для продукта: ") + line->FullName() + QStringLiteral("\rИмеется нулевое значение выхода"),
                        QStringLiteral("frmMenu"), kProc, 0);
            continue;
        }
        double b = 0;
        if (!failures.step(
                [&] {
                    const double percent = ym::storedNumber(p);
                    if (percent == 0) {
                        Err_Message(QStringLiteral("Для продукта: ") + line->FullName() +
                                        QStringLiteral(" в базе установлена сохранность 100%\rКорректировка массы "
                                                       "брутто завершена ошибкой"),
                                    QString(), QString(), 0);
                        b = line->Netto();
                    } else {
                        b = ym::vbDiv(line->Netto(), percent / 100);
                    }
                },
                line.get()))
            continue;
        // With an old brutto of 0 the cost cannot be scaled: reported, and the cost stays.
        failures.step([&] { line->En(ym::checkedResult(ym::vbDiv(line->En(), line->Brutto()) * b)); }, line.get());
        line->Brutto(b);
    }
}

// The dish line and its slot, once made: taken back when the insertion cannot go on.
struct Added {
    std::shared_ptr<colBludo> dishes;
    bool slotMade = false;
    bool dishMade = false;
    void takeBack(VbArray<colBludo>& sostav) const
    {
        if (slotMade) {
            if (sostav.UBound() > 1)
                sostav.ReDimPreserve(sostav.UBound() - 1);
            else
                sostav.set(1, nullptr);
        }
        if (dishMade)
            dishes->Remove(dishes->Count());
    }
};

void insert(Composition& composition, const QString& sName, const QString& sTable, QString& sOut, qint32 section,
            qint32 outlet, bool bRegister, double& markup, double rubMarkup, Failures& failures, Added& added)
{
    // 1. Composition displays.
    bool display = false;
    for (const Option* o : {&opt::bShowHSMenu, &opt::bShowECOnly, &opt::bShowFullHS})
        failures.step([&] {
            if (Opt_Int(*o) != 0)
                display = true;
        });

    // 2. Requested yield.
    double r = Summ_Out(sOut);

    // 3. The dish's rows, read once: its header row (with a yield) and its product rows.
    DishRows recipe;
    failures.step([&] {
        Base_Select(QStringLiteral("3"));
        recipe = readDish(sTable, sName, display);
    });
    if (!recipe.header) {
        MsgBox(QStringLiteral("Ошибка в блюде.\rВозможно для данной рецептуры не указан выход"));
        return;
    }

    // 4. Recipe yield. A yield of 0 is not looked for elsewhere: the trees show the same "l2".
    const QString recipeOut = recipe.header->l2;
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
    std::shared_ptr<clsProds> dish;
    if (!failures.step([&] {
            added.dishes = composition.Menu_Rations(section).colBludo();
            dish = added.dishes->Add()->clsProds();
            added.dishMade = true;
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
    added.slotMade = true;
    dish->ID(QString::number(slot));

    // 8. Dish number and mark-up.
    if (recipe.header->hasNumber)
        dish->ID_Price(recipe.header->l3);
    dish->SV(markup);

    // 9. Composition text, from the rows step 3 read (the current result of connection 3).
    if (display) {
        Bl_List.ReDim(1);
        // A recipe read in part is not costed: the dish is taken back, as at a failure of a base.
        if (!failures.step([&] {
                Base_Select(QStringLiteral("3"));
                Bl_Read_Current(1, sOut);
            }))
            throw Stop{};
        failures.step([] { Summ_Rec_New(1); });
        failures.step([&] { dish->Kod(HS_To_Text(QString())); });
    }

    // 10. Product rows.
    const qint32 rows = qint32(recipe.products.size());
    if (rows == 0) {
        MsgBox(QStringLiteral("В блюде нет продуктов!\rДобавление невозможно"));
        added.takeBack(sostav);
        return;
    }

    // 11. Product lines.
    colBludo& slotLines = sostav(sostav.UBound());
    Lines lines;
    lines.reserve(size_t(rows));
    for (const ProductRow& row : recipe.products) {
        auto line = slotLines.Add()->clsProds();
        lines.push_back(line);
        const clsProds* l = line.get();
        failures.step([&] { line->Kod(row.l14.get()); });
        failures.step([&] { line->FullName(row.l21.get()); }, l);
        failures.step([&] { line->ShortName(row.l20.get()); }, l);
        failures.step([&] { line->Brutto(ym::vbDiv(ym::checkedResult(row.l17.get() * r), y)); }, l);
        failures.step([&] { line->Netto(ym::vbDiv(ym::checkedResult(row.l18.get() * r), y)); }, l);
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
    }

    // 12. Costs for the outlet, per gram with the row's mark-up and the unit's coefficient.
    failures.step([] { Base_Select(QStringLiteral("1")); });
    {
        Price_Session prices;
        QList<qint32> codes;
        for (const auto& line : lines) {
            const QVariant code = codeValue(*line);
            // A code that is no whole number fails in its own line's price below.
            if (!ym::isNull(code) && std::abs(code.toDouble()) < 2147483647.0)
                codes.append(ym::clng(code));
        }
        prices.prefetch(codes);
        for (const auto& line : lines)
            failures.step(
                [&] {
                    const qint32 code = ym::clng(QVariant(line->KodText()));
                    const double price = Get_Price_Prod(0, code, true, outlet, true);
                    line->En(ym::checkedResult(price * line->Brutto()));
                    // Price rows of several suppliers leave no price: 0, said. No row at all stays silent.
                    if (price == 0)
                        if (const int rows = Get_Price_Basis(code, outlet).rows; rows > 1)
                            failures.note(QStringLiteral("Цена не определена: у продукта «%1» (код %2) строк цен "
                                                         "разных поставщиков: %3")
                                              .arg(line->FullName(), line->KodText())
                                              .arg(rows));
                },
                line.get());
    }

    // 13. The display name of the recipe base (the same for every line).
    failures.step([&] {
        const QString baseName = Get_Base_Name(sTable);
        for (const auto& line : lines)
            line->ID(baseName);
    });

    // 14. Seasonal correction of brutto by the current month's percentage.
    failures.step([&] {
        Base_Select(QStringLiteral("2"));
        correctSeasonal(lines, failures);
    });

    // 15. Costing-card register. The key is a 32-bit number on the lines: never refused, never wrapped.
    if (bRegister) {
        QString answer;
        if (!failures.step([&] { answer = Reg_New_Calc(sName); }))
            return;
        const QStringList parts = answer.split(QStringLiteral("<Str>"));
        for (const auto& line : lines) {
            line->Num_Norm(parts.value(0));
            line->Num_In_Base(parts.value(1));
            failures.step([&] { line->ID_MB(ym::clng(QVariant(parts.value(2)))); });
            line->ID_Prod(parts.value(3));
            if (parts.size() >= 5)
                line->ID_Price(parts.value(4));
        }
    }
    // The dish is whole from here: nothing later takes it back.
    added = Added{};

    // 16. Whole-number sale price through the mark-up. A cost sum of 0 keeps the mark-up.
    bool longPrice = false;
    failures.step([&] { longPrice = Opt_Int(opt::bLongPrice) == 1; });
    if (longPrice)
        failures.step([&] {
            const double p = Get_Price_Bludo(composition, slot, dish->SV());
            const double w = ym::roundEven(p);
            const double p0 = Get_Price_Bludo(composition, slot, 0);
            dish->SV(ym::vbDiv(w, p0) * 100 - 100);
        });

    // 17. A rouble mark-up turned into per cent; it starts from the mark-up as passed in.
    if (rubMarkup != 0)
        failures.step([&] {
            const double p0 = Get_Price_Bludo(composition, slot, 0);
            const double t = Get_Price_Bludo(composition, slot, markup) + rubMarkup;
            markup = ym::vbDiv(t, p0) * 100 - 100;
            dish->SV(markup);
        });
}

} // namespace

bool Add_Bludo_To_Menu(Composition& composition, const QString& sName, const QString& sTable, QString& sOut,
                       qint32 section, qint32 outlet, bool bRegister, double& markup, double rubMarkup)
{
    Failures failures(sName);
    Added added;
    const auto dishCount = [&] {
        try {
            return composition.Menu_Rations(section).colBludo()->Count();
        } catch (const ym::VbError&) {
            return 0;
        }
    };
    const int before = dishCount();
    try {
        insert(composition, sName, sTable, sOut, section, outlet, bRegister, markup, rubMarkup, failures, added);
    } catch (const Stop&) {
        // A base the costing needs cannot be used, or the recipe could not be read whole: nothing
        // of the dish stays, no costing is registered.
        added.takeBack(composition.Menu_Sostav);
        failures.dropNotes();
    }
    failures.show();
    return dishCount() > before;
}
