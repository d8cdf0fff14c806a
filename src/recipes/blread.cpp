/*
 * Reads a dish's rows from the recipe base into a product list, rescaling amounts from the stored
 * yield to the one asked for. Bl_Open_Dish makes the rows the current recordset; Bl_Read_Current
 * goes through it first to find the dish row and the scale, then again to fill the slot through
 * fillLine. The field readers take no row: they read wherever the recordset stands, so moving or
 * reopening it between calls changes what they return.
 */
#include "recipes/blread.h"

#include "core/dbconn.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/keys.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <array>

namespace {

// A number with no entry in Bl_Fields, or an empty one, gets a made-up name: 15 becomes "l15". n
// must not be negative, as only the upper end is tested.
QString fieldName(int n)
{
    return n < Bl_Fields.size() && !Bl_Fields[n].isEmpty() ? Bl_Fields[n]
                                                          : QStringLiteral("l%1").arg(n);
}

QVariant value(int n)
{
    return Fld(fieldName(n)).value();
}

QString text(int n)
{
    const QVariant v = value(n);
    return ym::isNull(v) ? QString() : ym::cstr(v);
}


double decimalField(int n)
{
    const QVariant v = value(n);
    return ym::isNull(v) ? 0 : ym::storedNumber(v);
}

int int16Field(int n)
{
    const QVariant v = value(n);
    return ym::isNull(v) ? 0 : ym::cint(QVariant(ym::storedNumber(v)));
}

bool boolField(int n)
{
    const QVariant v = value(n);
    return ym::isNull(v) ? false : ym::cbool(v);
}

// The composition value each position of the list holds; Count for unused positions.
constexpr int kPositions = 98;
// The index is the position in the split l23 text, so the order must not change. Six values stand
// at two positions (BelG at 2 and 40, AO at 10 and 51, for instance); a full list sets them twice,
// the later position last. Positions 16 to 23 hold Count and must stay outside the ranges
// readComposition reads.
const std::array<HsField, kPositions>& positionFields()
{
    using F = HsField;
    static const std::array<F, kPositions> map = {
        F::SV, F::Bel, F::BelG, F::BelR, F::Gir, F::GirG, F::GirR, F::MD, F::Kr, F::Kl,  // 0-9
        F::AO, F::AM, F::cGir, F::CUg, F::UG_SV, F::Gir_SV,                               // 10-15
        F::Count, F::Count, F::Count, F::Count, F::Count, F::Count, F::Count, F::Count,   // 16-23
        F::Org, F::Zola, F::Na, F::K, F::Ca, F::Mg, F::P, F::Fe, F::a, F::b,              // 24-33
        F::B1, F::B2, F::PP, F::c, F::En, F::Voda, F::BelG, F::BelR, F::NGK, F::PNGK,     // 34-43
        F::Hol, F::GirG, F::GirR, F::RE, F::TE, F::NE, F::AM, F::AO,                      // 44-51
        F::валин, F::изолейцин, F::лейцин, F::лизин, F::метионин, F::треонин,             // 52-57
        F::триптофан, F::фенилаланин, F::аланин, F::аргинин, F::аспарагиновая,            // 58-62
        F::гистидин, F::глицин, F::глутаминовая, F::оксипролин, F::пролин, F::серин,      // 63-68
        F::тирозин, F::цистин, F::масляная, F::капроновая, F::каприловая, F::каприновая,  // 69-74
        F::лауриновая, F::миристиновая, F::пентадекановая, F::пальмитиновая,              // 75-78
        F::маргариновая, F::стеариновая, F::арахиновая, F::бегеновая, F::лигноцериновая,  // 79-83
        F::миристолеиновая, F::пальмитолеиновая, F::олеиновая, F::гадолеиновая,           // 84-87
        F::эруковая, F::линолевая, F::линоленовая, F::арахидоновая, F::MGK, F::РПВ,       // 88-93
        F::НПВ, F::Аденин, F::Гуанин, F::PH,                                              // 94-97
    };
    return map;
}

// A factor kept as a pair, multiplied before dividing: 40 with 250 over 100 gives 100. The pair
// also lets fillLine recognise an unchanged yield by comparing num with den, without rounding.
struct Scale {
    double num = 1;
    double den = 1;
    double apply(double v) const { return ym::vbDiv(ym::checkedResult(v * num), den); }
};

// Positions read for a list of n items; a position the list lacks fails with 9.
void readComposition(const QString& l23, const Scale& s, clsProds& p)
{
    const QStringList items = Bl_Split_Composition(l23);
    const int n = static_cast<int>(items.size());
    if (n == 0)
        return;
    const auto& fields = positionFields();
    const auto readRange = [&](int from, int to) {
        for (int pos = from; pos <= to; ++pos) {
            // The length of the list decides what is read: 10 items give positions 0 to 9, 14 add
            // 10 to 14, 16 add 15, and from 26 on 24 to 97 are wanted too. So 12 items leave the
            // last two unread, while 5 items fail at position 5, after the earlier values have
            // been set.
            ym::checkSubscript(pos, 0, n - 1);
            const QString& item = items[pos];
            // An empty item is skipped and sets nothing, unlike "0", which sets a zero.
            if (!item.isEmpty())
                p.setHs(fields[static_cast<size_t>(pos)], s.apply(ym::storedNumber(item)));
        }
    };
    readRange(0, 9);
    if (n >= 14)
        readRange(10, 14);
    if (n >= 16)
        readRange(15, 15);
    if (n >= 26)
        readRange(24, 97);
}

// The busy pointer for the whole application while a reading runs, whatever way it ends.
struct BusyPointer {
    BusyPointer() { Mouse_Wait(false); }
    ~BusyPointer() { Mouse_Wait(true); }
    // A copy would run the destructor a second time and end the busy pointer early.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

bool isHeader(const QString& key)
{
    return Key_Is_Bld(key) || Key_Is_Pfx(key);
}

void fillLine(clsProds& p, const Scale& productScale, const QString& sOutReq)
{
    const QString key = Bl_Get_l15();
    const bool dish = Key_Is_Bld(key);
    // Header rows, the dish row among them, keep the factor 1; the other rows are scaled.
    const Scale s = isHeader(key) ? Scale{} : productScale;

    p.TN_Vid(Bl_Get_l4());
    if (const int l5 = Bl_Get_l5(); l5 != 0)
        p.ID_MB(l5);
    const QString l6 = Bl_Get_l6(), l7 = Bl_Get_l7(), l8 = Bl_Get_l8(), l9 = Bl_Get_l9(),
                  l10 = Bl_Get_l10(), l11 = Bl_Get_l11(), l12 = Bl_Get_l12();
    if (!(l7.isEmpty() && l6.isEmpty() && l9.isEmpty() && l10.isEmpty() && l11.isEmpty() &&
          l12.isEmpty())) {
        QString oform;
        // Once Oform is set, all seven parts are written, empty ones included, so each keeps its
        // place; l7 goes ahead of l6.
        for (const QString& part : {l7, l6, l8, l9, l10, l11, l12})
            oform += part + QStringLiteral("<Str>");
        p.Oform(oform);
    }
    p.NameND(Bl_Get_l3());
    p.ShortName(Bl_Get_l20());
    p.FullName(Bl_Get_l21());
    p.Kod(key);
    p.ID(Bl_Get_l14());
    if (dish) {
        p.out(sOutReq);
    } else {
        // With equal yields the stored text is passed on untouched; only a real change of yield
        // turns it into a number and back. An empty amount becomes "0".
        const QString l2 = Bl_Get_l2();
        if (l2.isEmpty())
            p.out(QStringLiteral("0"));
        else if (s.num == s.den)
            p.out(l2);
        else
            p.out(ym::numberText(s.apply(Summ_Out(l2))));
    }
    if (dish)
        p.Num_In_Base(Bl_Get_l3());
    p.Expand(Bl_Get_l25());
    // Comes after the dish's name was passed to Num_In_Base, so a number in l16 is passed last.
    // Bl_Get_l16 reads "0" as empty, and such a row leaves the earlier call standing.
    if (const QString l16 = Bl_Get_l16(); !l16.isEmpty())
        p.Num_In_Base(l16);
    p.ID_Prod(Bl_Get_l13());
    p.Brutto(s.apply(Bl_Get_l17()));
    p.Netto(s.apply(Bl_Get_l18()));
    if (const QString l19 = Bl_Get_l19(); !l19.isEmpty())
        p.ND(l19);
    p.ID_Price(Bl_Get_l24());
    p.HS_Full(Bl_Get_l22());
    // The composition uses the same factor as Brutto and Netto, so the three stay in proportion.
    readComposition(Bl_Get_l23(), s, p);
}

} // namespace

QString Bl_Get_l1() { return text(1); }
QString Bl_Get_l2() { return text(2); }
QString Bl_Get_l3() { return text(3); }
int Bl_Get_l4() { return int16Field(4); }
int Bl_Get_l5() { return int16Field(5); }
QString Bl_Get_l6() { return text(6); }
QString Bl_Get_l7() { return text(7); }
QString Bl_Get_l8() { return text(8); }
QString Bl_Get_l9() { return text(9); }
QString Bl_Get_l10() { return text(10); }
QString Bl_Get_l11() { return text(11); }
QString Bl_Get_l12() { return text(12); }
QString Bl_Get_l13() { return text(13); }
QString Bl_Get_l14() { return text(14); }
QString Bl_Get_l15() { return text(15); }
QString Bl_Get_l16()
{
    const QString t = text(16);
    return t == QLatin1String("0") ? QString() : t;
}
double Bl_Get_l17() { return decimalField(17); }
double Bl_Get_l18() { return decimalField(18); }
QString Bl_Get_l19() { return text(19); }
QString Bl_Get_l20() { return text(20); }
QString Bl_Get_l21() { return text(21); }
bool Bl_Get_l22() { return boolField(22); }
QString Bl_Get_l23() { return text(23); }
QString Bl_Get_l24() { return text(24); }
bool Bl_Get_l25() { return boolField(25); }
QString Bl_Get_l27() { return text(27); }

QStringList Bl_Split_Composition(const QString& l23)
{
    // split would return one empty item for an empty text, and readComposition would then fail at
    // position 1 instead of leaving the product without a composition. Empty parts are kept
    // elsewhere because an item's position tells which value it is.
    if (l23.isEmpty())
        return {};
    return l23.split(QStringLiteral("<Str>"), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

void Base_Bl_Read3(const QString& sDish, int /*iRation*/, const QString& sTable, int iSlot,
                   QString& sBaseFile, const QDateTime& dDate, const QString& sFilter,
                   QString& sOutReq)
{
    BusyPointer busy;
    if (sBaseFile.isEmpty())
        sBaseFile = File_Bl;
    // Must come before Bl_Open_Dish, which works on the current connection.
    Base_Select(QStringLiteral("3"));

    QString filter;
    QVariantList params;
    // The date is compared as text, day and month padded to two digits and the time dropped.
    // Without a date sFilter is ignored. The two values are added in the order of their question
    // marks.
    if (dDate.isValid() && dDate != ym::zeroDate()) {
        filter = QStringLiteral("%1 = ? AND %2 = ?")
                     .arg(ym::db::quoteIdentifier(fieldName(26)), ym::db::quoteIdentifier(fieldName(27)));
        params << dDate.date().toString(QStringLiteral("dd.MM.yyyy")) << sFilter;
    }
    Bl_Open_Dish(sTable, sDish, QStringLiteral("*"), filter, params);
    Bl_Read_Current(iSlot, sOutReq);
}

void Bl_Open_Dish(const QString& sTable, const QString& sDish, const QString& columns, const QString& filter,
                  const QVariantList& filterParams)
{
    // The table name comes from the base: checked against its tables and quoted.
    ym::db::Database* db = Base_Db();
    if (!db)
        ym::raise(3078, QStringLiteral("Нет базы рецептур для таблицы '%1'").arg(sTable));
    const QString table = db->checkedTable(sTable);
    // The dish's rows are found through the key index of its name, made on first use.
    db->ensureKeyIndex(table, fieldName(1));
    const ym::db::KeyMatch name = ym::db::keyMatch(fieldName(1), sDish);
    // columns and filter go into the SQL as they are, so the caller must quote the names in them.
    // The values of the name condition come first and those of the filter after, matching the
    // order of the placeholders.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, ym::db::quoteIdentifier(table), name.sql);
    QVariantList params = name.params;
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" AND ") + filter;
        params << filterParams;
    }
    sql += QStringLiteral(" ORDER BY rowid");
    Rec_Open(sql, params);
}

void Bl_Read_Current(int iSlot, QString& sOutReq)
{
    const qint32 count = Rec_Count();
    // Has no usable value until the dish row is found. That row need not be the first, which is
    // why it is searched for before any line is filled.
    Scale productScale{0, 0};
    Rec_MoveFirst();
    for (qint32 i = 1; i <= count; ++i) {
        if (Key_Is_Bld(Bl_Get_l15())) {
            QString yield = Bl_Get_l2();
            // The 100 serves this reading only; nothing is written to the base.
            if (yield.isEmpty()) {
                Err_Message(QStringLiteral("Для рецептуры '") + Bl_Get_l21() +
                                QStringLiteral("' в базе не установлен выход! ") + QStringLiteral("\r") +
                                QStringLiteral("Для продолжения работы выход установлен 100 г."),
                            QStringLiteral("Работа с базой блюд"), QStringLiteral("Base_Bl_Read3"), 0);
                yield = QStringLiteral("100");
            }
            // With no yield asked for, both halves of the scale are equal and products keep their
            // amounts. If 300 is asked of a yield of 200, a product of 50 becomes 75.
            if (sOutReq.isEmpty())
                sOutReq = yield;
            productScale = Scale{Summ_Out(sOutReq), Summ_Out(yield)};
            break;
        }
        if (i < count)
            Rec_MoveNext();
    }
    // The search stopped at the dish row or the last one, so the filling has to start again from
    // the first.
    Rec_MoveFirst();

    // Returns before the slot is touched, so its earlier contents stay.
    if (count <= 0) {
        ym::ui::MsgBox(QStringLiteral("В данном блюде нет продуктов") + QStringLiteral("\r") +
                           QStringLiteral("Код ошибки 0060-00003"),
                       ym::ui::vbCritical + ym::ui::vbOKOnly, QStringLiteral("База блюд"));
        return;
    }

    auto slot = Bl_List.at(iSlot);
    // Items count from 1 and are removed from the end, so the indexes still to come do not shift.
    // From here on the old list is gone, and a failure in fillLine leaves the slot partly filled.
    for (qint32 i = slot->Count(); i >= 1; --i)
        slot->Remove(i);
    // The rows go in as they stand in the recordset, one item each, the dish row included.
    // Afterwards the recordset has been moved past its last row, so a caller that wants the rows
    // too must go back to the first.
    for (qint32 i = 1; i <= count; ++i) {
        fillLine(*slot->Add()->clsProds(), productScale, sOutReq);
        Rec_MoveNext();
    }
}
