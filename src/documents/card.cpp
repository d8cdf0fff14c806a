#include "documents/card.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/perevod.h"
#include "prices/prices.h"
#include "core/texts.h"
#include "documents/docbase.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/shell.h"
#include "platform/values/values.h"
#include "model/composition.h"

namespace {

const QString kTemplate = QStringLiteral("calc.xltx");

// The dish of the card being made, which a failed step concerns.
QString g_cardDish;

// One step of the card: a failure is said (once for a command of many cards) and the card goes
// on with the next step; the failed step writes nothing.
template <class F>
bool step(F&& f)
{
    QString failure;
    try {
        f();
        return true;
    } catch (...) {
        failure = Current_Failure().text;
    }
    Doc_Say_Step_Failure(QStringLiteral("Возникла ошибка: ") + failure, g_cardDish);
    return false;
}

// The card's layout and texts, each read as its own step; a number that failed keeps 0.
struct Layout {
    QString nameOrg, namePop, titleCard, title, nameCard, rask, day, month, year, numCard, numCalc, dateStamp;
    int fstr = 0, num = 0, name = 0, norm = 0, netto = 0;
    QString price, summ;
    int startSum = 0;
    double koef = 0;
    bool showNetto = false;
    bool reCalc = false;
    int reCalcUnit = 0;
    QString summ100, nac, sale, saleVat, out, zav, econ, dir;
};

Layout readLayout()
{
    Layout l;
    l.nameOrg = Opt_Get(opt::sNameOrg);
    l.namePop = Opt_Get(opt::sNamePOP);
    l.titleCard = Opt_Get(opt::sTitleCard);
    l.title = Opt_Get(opt::sTitle);
    l.nameCard = Opt_Get(opt::sNameCard);
    l.rask = Opt_Get(opt::sRask);
    l.day = Opt_Get(opt::sDay);
    l.month = Opt_Get(opt::sMonth);
    l.year = Opt_Get(opt::sYear);
    l.numCard = Opt_Get(opt::sNumCard);
    l.numCalc = Opt_Get(opt::sNumCalc);
    l.dateStamp = Opt_Get(opt::sDateStamp);
    step([&] { l.fstr = Opt_Int(opt::lFSTr); });
    step([&] { l.num = Opt_Int(opt::lNum); });
    step([&] { l.name = Opt_Int(opt::lName); });
    step([&] { l.norm = Opt_Int(opt::lNorm); });
    step([&] { l.netto = Opt_Int(opt::lNetto); });
    l.price = Opt_Get(opt::lPrice);
    l.summ = Opt_Get(opt::lSumm);
    step([&] { l.startSum = Opt_Int(opt::dSumm); });
    step([&] { l.koef = Opt_Value(opt::dKoefPrice, 1); });
    l.showNetto = Opt_Get(opt::NotShowNettoInCalcCard) == QLatin1String("1");
    l.reCalc = Opt_Get(opt::bReCalcPrice) != QLatin1String("0");
    if (l.reCalc)
        step([&] { l.reCalcUnit = Opt_Int(opt::lCodeReCalc); });
    l.summ100 = Opt_Get(opt::summ100bl);
    l.nac = Opt_Get(opt::Nac);
    l.sale = Opt_Get(opt::sale1bl);
    l.saleVat = Opt_Get(opt::sale1bl_Vat);
    l.out = Opt_Get(opt::out);
    l.zav = Opt_Get(opt::ZavTit);
    l.econ = Opt_Get(opt::EconTit);
    l.dir = Opt_Get(opt::DirTit);
    return l;
}

// Bytes of a file name part, cut at a character, so that the name, its number, its extension and
// the layer's temporary name around it stay within the file system's 255 bytes.
QString cutToBytes(const QString& s, int bytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < s.size(); ++i) {
        const int len = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        const int b = int(s.mid(i, len).toUtf8().size());
        if (used + b > bytes)
            break;
        out += s.mid(i, len);
        used += b;
        i += len - 1;
    }
    return out.trimmed();
}

} // namespace

bool Card_Template_Ready()
{
    if (!Doc_Template_File(kTemplate).isEmpty())
        return true;
    Err_Message(QStringLiteral("Нет шаблона калькуляции: ") + Template_Path(kTemplate), QStringLiteral("frmMenu"),
                QStringLiteral("Preview_Calc"), 0);
    return false;
}

QString Card_File_Path(const QString& folder, const QString& dish, const QStringList& taken)
{
    QString name = dish;
    for (const char c : {'\\', '/', '?', '*', '@', '&', '^', ':'})
        name.remove(QLatin1Char(c));
    if (QString(name).remove(u'.').trimmed().isEmpty())
        name = QStringLiteral("Калькуляция");
    name = cutToBytes(ym::excel::safeFileName(name), 150);
    for (int k = 1;; ++k) {
        const QString path =
            folder + name + (k == 1 ? QString() : QStringLiteral(" (%1)").arg(k)) + QStringLiteral(".xlsx");
        if (!taken.contains(path))
            return path;
    }
}

Card_Result Preview_Calc(Composition& composition, qint32 lngBl, const QDateTime& datDate, double dDopNac,
                         const QString& sNumRaskl, bool bShowExcel, QString& sFld, const QStringList& runFiles)
{
    Card_Result result;
    // The dish line is checked once: a missing one would fail every step below.
    if (lngBl < 1 || lngBl > composition.Menu_Sostav.UBound()) {
        ym::ui::MsgBox(QStringLiteral("Нет блюда № %1 в составленном меню: калькуляционная карточка не составлена")
                           .arg(lngBl),
                       ym::ui::vbCritical | ym::ui::vbOKOnly);
        return result;
    }
    colBludo& lines = composition.Menu_Sostav(lngBl);
    if (lines.Count() == 0) {
        ym::ui::MsgBox(QStringLiteral("В блюде нет продуктов: калькуляционная карточка не составлена"),
                       ym::ui::vbCritical | ym::ui::vbOKOnly);
        return result;
    }
    const clsProds& first = *lines.Item(1)->clsProds();
    g_cardDish = first.NameND();

    const Layout L = readLayout();
    if (!Card_Template_Ready())
        return result;

    QDateTime cardDate = ym::zeroDate();
    if (!first.ID_Price().isEmpty())
        step([&] { cardDate = ym::cdate(first.ID_Price()); });
    else
        cardDate = datDate;

    // A card whose template does not open writes nothing: its cells would land in whatever
    // workbook was active before.
    std::optional<ym::excel::Workbook> book = Doc_Open_Template(kTemplate, QStringLiteral("калькуляции"));
    if (!book)
        return result;
    ym::excel::Worksheet ws = book->ActiveSheet();
    result.made = true;

    step([&] { ws.range(L.nameCard).setValue(first.NameND()); });
    if (cardDate == ym::zeroDate())
        step([&] { cardDate = ym::cdate(first.ID_Prod()); });
    if (L.day == L.month && L.month == L.year) {
        step([&] { ws.range(L.day).setValue(Doc_Date(cardDate)); });
    } else {
        step([&] { ws.range(L.day).setValue(cardDate.date().toString(QStringLiteral("dd"))); });
        step([&] { ws.range(L.month).setValue(Month_Name(cardDate.date().month(), false, true)); });
        step([&] { ws.range(L.year).setValue(cardDate.date().toString(QStringLiteral("yyyy")) + QStringLiteral(" г.")); });
    }
    step([&] { ws.range(L.titleCard).setValue(L.title); });
    step([&] { ws.range(L.dateStamp).setValue(Doc_Date(ym::cdate(first.ID_Prod()))); });
    if (L.numCard != L.numCalc) {
        step([&] { ws.range(L.numCard).setValue(first.Num_Norm()); });
        step([&] { ws.range(L.numCalc).setValue(first.Num_In_Base()); });
    } else {
        step([&] { ws.range(L.numCard).setValue(first.Num_Norm() + u'/' + first.Num_In_Base()); });
    }
    const QString pop = Opt_Get(opt::Name_Pop);
    if (!pop.isEmpty())
        step([&] { ws.range(L.namePop).setValue(pop); });
    const QString org = Opt_Get(opt::Name_Org);
    if (!org.isEmpty())
        step([&] { ws.range(L.nameOrg).setValue(org); });
    step([&] { ws.range(L.rask).setValue(sNumRaskl); });

    // The unit of the recalculated prices, read once for the card (without exactly one row of the
    // units table the price stays per gram), and the headings of the norm and the price written
    // from it and the price factor.
    std::optional<EdI_Row> unit;
    if (L.reCalc && L.reCalcUnit != 0)
        step([&] { unit = Get_Unit(L.reCalcUnit); });
    const Costing_Units units = Costing_Units_Of(L.koef, unit);
    step([&] { ws.Cells(L.fstr, L.norm).setValue(units.norm); });
    step([&] { ws.Cells(L.fstr, L.price).setValue(QStringLiteral("руб. за ") + units.per()); });

    const int count = lines.Count();
    double total = L.startSum;
    for (int i = 1; i <= count; ++i) {
        const clsProds& p = *lines.Item(i)->clsProds();
        const int row = L.fstr + i;
        step([&] { ws.Cells(row, L.num).setValue(i); });
        step([&] { ws.Cells(row, L.name).setValue(p.FullName()); });
        // A line's cost is its own even when a step of it fails: never the previous line's.
        double cost = p.En();
        step([&] {
            if (Line_Pieces(p)) {
                // As the dish's sale price counts it: by the piece.
                ws.Cells(row, L.norm).setValue(Perevod_Str(p.Brutto() * 100, ym::clng(p.KodNumber()), true));
                cost = Line_Cost(p);
            } else {
                ws.Cells(row, L.norm).setValue(ym::vbDiv(p.Brutto() * 100, L.koef));
            }
        });
        if (L.showNetto)
            step([&] { ws.Cells(row, L.netto).setValue(p.Netto()); });
        step([&] {
            ym::excel::Range cell = ws.Cells(row, L.price);
            // A piece-counted line: the price of one piece, said in its cell, since the heading
            // speaks of grams or of the recalculation unit.
            if (Line_Pieces(p)) {
                cell.setValue(ym::vbDiv(p.En(), p.Brutto()));
                cell.setNumberFormat(QStringLiteral("0.000\" за шт.\""));
                return;
            }
            // The price of a gram (or of the recalculated unit) times the coefficient, once.
            double price = ym::vbDiv(p.En(), p.Brutto());
            if (unit)
                price = ym::vbDiv(price, unit->koef);
            cell.setValue(ym::checkedResult(price * L.koef));
        });
        step([&] { ws.Cells(row, L.summ).setValue(cost * 100); });
        total += cost;
    }

    step([&] {
        Excel_App->range(ws.Cells(L.fstr + 1, L.num), ws.Cells(L.fstr + count, L.summ)).Select();
        Excel_Border_Frame();
        Excel_Border_InsideH();
    });
    int row = L.fstr + count + 1;
    auto bold = [&](int r, int col, const QVariant& v) {
        step([&] {
            ym::excel::Range c = ws.Cells(r, col);
            c.setValue(v);
            c.Font().setBold(true);
        });
    };
    auto boldAt = [&](int r, const QString& col, const QVariant& v) {
        step([&] {
            ym::excel::Range c = ws.Cells(r, col);
            c.setValue(v);
            c.Font().setBold(true);
        });
    };
    bold(row, L.num, L.summ100);
    boldAt(row, L.summ, total * 100);
    if (dDopNac != 0) {
        ++row;
        bold(row, L.num, L.nac + QStringLiteral(" (") + ym::formatNumber(dDopNac, QStringLiteral("#.##")) + QStringLiteral("%):"));
        boldAt(row, L.summ, total * 100 * dDopNac / 100);
    }
    ++row;
    bold(row, L.num, L.sale);
    total = (100 + dDopNac) * total / 100;
    boldAt(row, L.summ, total);
    if (const double vat = Vat_Percent(); vat != 0) {
        ++row;
        bold(row, L.num, L.saleVat);
        total = (100 + vat) * total / 100;
        boldAt(row, L.summ, total);
    }
    ++row;
    bold(row, L.num, L.out);
    step([&] {
        ym::excel::Range c = ws.Cells(row, L.norm);
        c.setFormula(Doc_Text_Formula(first.out()));
        c.Font().setBold(true);
    });
    row += 2;
    for (const QString& title : {L.zav, L.econ, L.dir}) {
        step([&] {
            ym::excel::Range c = ws.Cells(row, L.name);
            c.setValue(title);
            c.Font().setBold(true);
            c.Font().setItalic(true);
        });
        ++row;
    }

    if (bShowExcel && sFld.isEmpty())
        step([&] { Excel_App->setVisible(true); });
    if (sFld.isEmpty())
        return result;
    if (!sFld.endsWith(u'/') && !sFld.endsWith(u'\\'))
        sFld += u'/';
    // The card of an earlier export is replaced; a same-named dish of this run gets a number.
    const QString path = Card_File_Path(ym::shell::normPath(sFld), first.NameND(), runFiles);
    result.made = step([&] { book->SaveAs(path, ym::excel::xlExcel8); });
    if (result.made)
        result.file = path;
    step([&] { Excel_App->Quit(); });
    return result;
}
