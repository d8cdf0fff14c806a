#include "products/pricestatement.h"

#include "core/dbconn.h"
#include "core/dopbases.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/upgrade.h"
#include "outlets/outlets.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVector>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("mPRods");
const QString kProcedure = QStringLiteral("Show_All_Prod_White_Price");

// Columns of the sheet; each outlet k takes its mark-up in 9 + 2k and its price beside it.
enum Col { cCode = 1, cName, cPrice, cRub, cFor, cUnit, cNac, cPriceNac, cFirstOutlet };
constexpr int kHeadRow = 9;
constexpr int kFirstRow = 10;
const QString kFormat = QStringLiteral("0.000");

// A failure of the workbook ends the statement: what was written so far would mislead.
struct Workbook_Failed {
    ym::VbError error;
};

void report(const ym::VbError& e)
{
    Err_Failure(e, kModule, kProcedure);
}

// The relative reference of a column from another, as R1C1 writes it.
QString rc(int from, int to)
{
    return QStringLiteral("RC[%1]").arg(to - from);
}

// The price with the row's own mark-up; for an outlet, that price with the outlet's mark-up.
QString priceFormula(int col, int priceCol)
{
    return QLatin1Char('=') + rc(col, priceCol) + QStringLiteral("*(100+") + rc(col, col - 1) + QStringLiteral(")/100");
}

// Zero or empty, for "bHideNullProds"; a text that is no number is neither.
bool isNullPrice(const QVariant& price)
{
    if (ym::isNull(price) || (price.typeId() == QMetaType::QString && price.toString().trimmed().isEmpty()))
        return true;
    double v = 0;
    if (price.typeId() == QMetaType::QString)
        return ym::parseStoredNumber(price.toString(), v) && v == 0;
    return ym::isNumberType(price) && ym::cdbl(price) == 0;
}

// The status line at most every few hundredths of a second: each write lets window events run,
// which a row-by-row write would pay for thousands of times over.
class Progress {
public:
    void show(const QString& text)
    {
        if (m_clock.isValid() && m_clock.elapsed() < 50)
            return;
        m_clock.start();
        Show_Mess(text);
    }

private:
    QElapsedTimer m_clock;
};

class Statement {
public:
    void run();

private:
    template <typename F>
    void sheet(F&& write)
    {
        try {
            write();
        } catch (const ym::VbError& e) {
            throw Workbook_Failed{e};
        }
    }
    void headings();
    bool priceRows();
    void outlets();
    void layout();
    void rules();

    std::shared_ptr<ym::excel::Application> m_app;
    bool m_hideNull = false;
    QHash<qint32, QVector<int>> m_rowsOfCode; // the sheet rows of each product code
    QHash<qint32, int> m_columnOf;            // the mark-up column of each outlet's ID
    int m_endRow = kFirstRow;                 // the row below the last price row
};

void Statement::headings()
{
    sheet([&] {
        const std::pair<int, const char*> heads[] = {{cCode, "Код продукта"}, {cName, "Наименование"},
                                                     {cPrice, "Цена"},        {cUnit, "Ед.изм."},
                                                     {cNac, "Наценка, %"},    {cPriceNac, "Цена с наценкой"}};
        for (const auto& [col, text] : heads)
            m_app->Cells(kHeadRow, col).setValue(QString::fromUtf8(text));
        for (int col : {int(cPrice), int(cNac), int(cPriceNac)})
            m_app->Columns(col).setNumberFormat(kFormat);
        m_app->Columns(cName).setColumnWidth(30);
    });
}

bool Statement::priceRows()
{
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(
        QStringLiteral("SELECT p.KodProd, pr.\"Имя2\", pr.\"Имя\", p.Price, p.Nac, e.Pref FROM ") + Tb_Sql(Tb_Price) +
        QStringLiteral(" AS p INNER JOIN ") + Ref_Prod + QStringLiteral(" AS pr ON p.KodProd = pr.\"Код\" INNER JOIN ") +
        Tb_Sql(Tb_EdI) + QStringLiteral(" AS e ON p.EdI = e.ID WHERE p.ID_Sel > 0 ORDER BY p.rowid"));
    if (q.count() == 0)
        return false;
    Progress progress;
    const QString formula = priceFormula(cPriceNac, cPrice); // the same on every row
    int row = kFirstRow;
    for (int i = 0; i < q.count(); ++i) {
        const QVariant code = q.field(i, "KodProd").value();
        const QVariant name = q.field(i, "Имя2").value();
        const QVariant price = q.field(i, "Price").value();
        // A product without a full name, which the product window allows, is named by its code
        // and short name; its row keeps the empty name.
        progress.show(ym::isNull(name) || name.toString().isEmpty()
                          ? ym::cstr(code) + u' ' + ym::cstr(q.field(i, "Имя").value())
                          : name.toString());
        if (m_hideNull && isNullPrice(price))
            continue;
        sheet([&] {
            m_app->Cells(row, cCode).setValue(code);
            m_app->Cells(row, cName).setValue(name);
            m_app->Cells(row, cPrice).setValue(price);
            m_app->Cells(row, cRub).setValue(QStringLiteral("руб."));
            m_app->Cells(row, cFor).setValue(QStringLiteral("за"));
            m_app->Cells(row, cNac).setValue(q.field(i, "Nac").value());
            m_app->Cells(row, cUnit).setValue(q.field(i, "Pref").value());
            m_app->Cells(row, cPriceNac).setFormulaR1C1(formula);
        });
        try {
            m_rowsOfCode[ym::clng(code)].append(row);
        } catch (const ym::VbError&) {
            // a row without a code takes no outlet's rule
        }
        ++row;
    }
    m_endRow = row;
    return true;
}

void Statement::outlets()
{
    Show_Mess(QStringLiteral("Формирование ведомости дополнительных наценок..."));
    const QList<Markup_Row> rows = Markup_Rows(Real_Table());
    sheet([&] {
        for (int k = 0; k < rows.size(); ++k) {
            const int col = cFirstOutlet + 2 * k;
            m_columnOf.insert(rows[k].id, col);
            m_app->Cells(kHeadRow, col).setValue(rows[k].name);
        }
        // All the outlets' columns in one edit: each edit of a column walks the sheet's rows.
        if (!rows.isEmpty())
            m_app->range(m_app->Columns(cFirstOutlet), m_app->Columns(cFirstOutlet + 2 * int(rows.size()) - 1))
                .setNumberFormat(kFormat);
    });
}

// On A4 landscape, fitted to its width, the heading row on every page: the headings wrap, bold and
// centred, in widths that show their words (an outlet's mark-up column as wide as its name's
// longest word), and the names wrap in the width their column was given.
void Statement::layout()
{
    sheet([&] {
        const int last = cFirstOutlet + 2 * int(m_columnOf.size()) - 1;
        ym::excel::Range head = m_app->range(m_app->Cells(kHeadRow, cCode), m_app->Cells(kHeadRow, std::max(last, int(cPriceNac))));
        head.setWrapText(true);
        head.setHorizontalAlignment(ym::excel::xlCenter);
        head.Font().setBold(true);
        const std::pair<int, double> widths[] = {{cCode, 11},  {cPrice, 10}, {cRub, 5},      {cFor, 3},
                                                 {cUnit, 9},   {cNac, 10},   {cPriceNac, 11}};
        for (const auto& [col, width] : widths)
            m_app->Columns(col).setColumnWidth(width);
        for (auto it = m_columnOf.cbegin(); it != m_columnOf.cend(); ++it) {
            const QString name = m_app->Cells(kHeadRow, *it).Value().toString();
            qsizetype word = 0;
            for (const QString& w : name.split(u' '))
                word = std::max(word, w.size());
            // The whole name when it is short, else its longest word; the rest wraps.
            m_app->Columns(*it).setColumnWidth(std::clamp(std::max(double(word) * 1.3 + 2, std::min(name.size() * 1.15 + 2, 16.0)), 10.0, 30.0));
            m_app->Columns(*it + 1).setColumnWidth(11);
        }
        for (int col = cCode; col <= std::max(last, int(cPriceNac)); ++col)
            Excel_Wrap_Row(m_app->Cells(kHeadRow, col));
        m_app->Columns(cName).setWrapText(true);
        for (int row = kFirstRow; row < m_endRow; ++row)
            Excel_Wrap_Row(m_app->Cells(row, cName));
        ym::excel::PageSetup page = m_app->ActiveSheet().PageSetup();
        page.setOrientation(ym::excel::xlLandscape);
        page.setFitToPagesWide(1);
        page.setFitToPagesTall(0);
        page.setPrintTitleRows(QStringLiteral("$%1:$%1").arg(kHeadRow));
    });
}

void Statement::rules()
{
    if (m_columnOf.isEmpty())
        return;
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(QStringLiteral("SELECT p.KodProd, p.Nac, p.ID_Real FROM ") + Tb_Sql(Tb_Price) +
                                 QStringLiteral(" AS p INNER JOIN ") + Tb_Sql(Tb_Real) +
                                 QStringLiteral(" AS r ON p.ID_Real = r.ID ORDER BY p.rowid"));
    QHash<int, QString> formulas; // of each outlet's price column
    for (auto it = m_columnOf.cbegin(); it != m_columnOf.cend(); ++it)
        formulas.insert(*it + 1, priceFormula(*it + 1, cPriceNac));
    for (int i = 0; i < q.count(); ++i) {
        qint32 code = 0, outlet = 0;
        try {
            code = ym::clng(q.field(i, "KodProd").value());
            outlet = ym::clng(q.field(i, "ID_Real").value());
        } catch (const ym::VbError& e) {
            report(e);
            continue;
        }
        const auto rows = m_rowsOfCode.constFind(code);
        const auto col = m_columnOf.constFind(outlet);
        if (rows == m_rowsOfCode.cend() || col == m_columnOf.cend())
            continue;
        const QVariant nac = q.field(i, "Nac").value();
        sheet([&] {
            for (int row : *rows) {
                m_app->Cells(row, *col).setValue(nac);
                m_app->Cells(row, *col + 1).setFormulaR1C1(formulas.value(*col + 1));
            }
        });
    }
}

void Statement::run()
{
    try {
        m_hideNull = Opt_Int(opt::bHideNullProds) == 1;
    } catch (const ym::VbError& e) {
        report(e);
        m_hideNull = true; // as the switch always read a value it could not convert
    }
    try {
        Start_Excel();
        m_app = Excel_App;
        m_app->Workbooks().Add();
    } catch (const ym::VbError& e) {
        report(e);
        return;
    }
    try {
        headings();
        if (!priceRows()) {
            ym::ui::MsgBox(QStringLiteral("Не удалось составить таблицу!"), ym::ui::vbOKOnly);
            m_app->Quit(); // nothing to show
            return;
        }
        outlets();
        layout();
        rules();
        sheet([&] { m_app->setVisible(true); });
    } catch (const Workbook_Failed& f) {
        report(f.error);
        try {
            m_app->Quit();
        } catch (const ym::VbError&) {
        }
    }
}

} // namespace

void Show_All_Prod_White_Price()
{
    // No base is switched while the statement reads them.
    Bases_Busy busy;
    Mouse_Wait(false);
    Show_Mess(QStringLiteral("Формирование сводной ведомости цен на продукты..."));
    Statement().run();
    Show_Mess(QStringLiteral("Формирование ведомости окончено"));
    Mouse_Wait(true);
}
