/*
 * Builds the data that document tests work on and reads back the workbooks they produce. SetUp
 * fills the price and recipe bases, copies the templates and redirects shown files into the test's
 * folder; menus, add and compose then make a composition from those bases through the costing
 * engine. Results are read by readBook, which runs a Python script and turns its JSON into a Book,
 * or turned into another format by convert, which runs LibreOffice. menus sizes the arrays of
 * comp, so it has to come before add and addEmpty.
 */
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "core/startup.h"
#include "costing/addbludo.h"
#include "documents/menudoc.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace doctest {

namespace {

// Takes the workbook path and "1" or "0" for cached values, and prints one JSON object. Cells are
// keyed as "Sheet!A1"; those with neither value nor style are left out. Text passes unchanged and
// other values go through repr, so the number 12.5 arrives as the text 12.5. The indentation is
// Python syntax and must survive any reformatting.
const char* const kReader = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], data_only=(sys.argv[2] == "1"))
out = {"sheets": wb.sheetnames, "cells": {}, "merges": {}, "hidden": {}, "names": {}}
def side(s):
    return s.style or "" if s is not None else ""
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            f = c.font
            b = c.border
            out["cells"][ws.title + "!" + c.coordinate] = {
                "value": "" if c.value is None else repr(c.value) if not isinstance(c.value, str) else c.value,
                "type": c.data_type, "format": c.number_format,
                "bold": bool(f.b), "italic": bool(f.i), "size": float(f.sz or 0), "underline": f.u or "",
                "left": side(b.left), "right": side(b.right), "top": side(b.top), "bottom": side(b.bottom)}
    out["merges"][ws.title] = sorted(str(m) for m in ws.merged_cells.ranges)
    out["hidden"][ws.title] = sorted(r for r, d in ws.row_dimensions.items() if d.hidden)
for n in wb.defined_names.definedName:
    out["names"][n.name] = n.attr_text
print(json.dumps(out, ensure_ascii=False))
)";

} // namespace

Cell Book::at(const QString& ref) const
{
    // A reference without a sheet, such as B2, is looked up on the first sheet. A cell the reader
    // left out comes back as a default Cell: empty value, not bold, no borders.
    const QString key = ref.contains(u'!') ? ref : sheets.value(0) + u'!' + ref;
    return cells.value(key);
}

void expectCells(const Book& b, const std::vector<Expect>& cells)
{
    for (const Expect& e : cells) {
        // Adds the cell reference to each failure message, since the checks below run in a loop.
        SCOPED_TRACE(e.ref);
        EXPECT_EQ(b.value(e.ref), QString::fromUtf8(e.value));
        // Only 0 and 1 ask for a check: 1 expects bold, 0 expects plain, and the default -1 skips
        // it.
        if (e.bold >= 0) {
            EXPECT_EQ(b.at(e.ref).bold, e.bold == 1);
        }
    }
}

// Runs the reader in a process of its own and copies its JSON field by field. A failure is
// recorded but does not stop the caller, who gets an empty Book and goes on comparing against
// blank cells.
Book readBook(const QString& path, bool dataOnly)
{
    Book book;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(kReader), path, dataOnly ? QStringLiteral("1") : QStringLiteral("0")});
    // The wait is also false when python3 could not start. The exit code is asked only after the
    // process has finished.
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << py.readAllStandardError().toStdString();
        return book;
    }
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    // The order of the workbook is kept, because Book::at takes the first name as the default
    // sheet.
    for (const auto& s : o.value("sheets").toArray())
        book.sheets << s.toString();
    const QJsonObject cells = o.value("cells").toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        Cell cell;
        cell.value = c.value("value").toString();
        cell.type = c.value("type").toString();
        cell.format = c.value("format").toString();
        cell.bold = c.value("bold").toBool();
        cell.italic = c.value("italic").toBool();
        cell.size = c.value("size").toDouble();
        cell.underline = c.value("underline").toString();
        cell.left = c.value("left").toString();
        cell.right = c.value("right").toString();
        cell.top = c.value("top").toString();
        cell.bottom = c.value("bottom").toString();
        book.cells.insert(it.key(), cell);
    }
    const QJsonObject merges = o.value("merges").toObject();
    // The list for a sheet is made by its first range, so a sheet without merges has no key here;
    // hidden rows below work the same way.
    for (auto it = merges.begin(); it != merges.end(); ++it)
        for (const auto& m : it.value().toArray())
            book.merges[it.key()] << m.toString();
    const QJsonObject hidden = o.value("hidden").toObject();
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        for (const auto& r : it.value().toArray())
            book.hidden[it.key()] << r.toInt();
    const QJsonObject names = o.value("names").toObject();
    for (auto it = names.begin(); it != names.end(); ++it)
        book.names.insert(it.key(), it.value().toString());
    return book;
}

QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString convert(const QString& path, const QString& outDir, const QString& ext)
{
    // A profile of its own, so that parallel tests and a running office do not meet.
    static QTemporaryDir profile;
    // The static profile serves all conversions of this process, so only the first one has to set
    // it up.
    QProcess lo;
    lo.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                         QStringLiteral("--convert-to"), ext, QStringLiteral("--outdir"), outDir, path});
    // A time limit of its own: a hung office fails the test instead of holding the whole run.
    if (!lo.waitForFinished(180000)) {
        // The second wait lets the killed process end before lo is destroyed. This branch is also
        // taken when the program could not start, so a missing LibreOffice adds a failure too.
        lo.kill();
        lo.waitForFinished();
        ADD_FAILURE() << "LibreOffice did not finish within 180 s: " << path.toStdString();
        return QString();
    }
    if (lo.exitCode() != 0)
        return QString();
    // LibreOffice names the result after the input with only the last extension replaced:
    // menu.v2.xlsx becomes menu.v2.pdf. The file must really exist, as the exit code alone does
    // not prove that it was written.
    const QString result = outDir + u'/' + QFileInfo(path).completeBaseName() + u'.' + ext;
    return QFileInfo::exists(result) ? result : QString();
}

void DocTest::SetUp()
{
    // Goes first, because the templates, the output folder and the inserts below need the
    // temporary folder and the bases.
    PricesBases::SetUp();
    Load_Menu_Template_Settings();
    // These two are program-wide, so a value left by an earlier test would carry over; TearDown
    // clears them again.
    ExportEndRow = 0;
    Excel_App.reset();
    QDir().mkpath(templates());
    // The test works on copies, so editTemplate can change them without touching the source data.
    // QFile::copy does not overwrite, so a template already in place would fail the set-up.
    for (const char* t : {"calc.xltx", "menucalc.xltx", "svod_calc.xltx", "naryad.xltx"}) {
        const QString from = QStringLiteral(YM_DATA_DIR) + QStringLiteral("/Шаблоны/") + QString::fromLatin1(t);
        ASSERT_TRUE(QFile::copy(from, templates() + u'/' + QString::fromLatin1(t))) << from.toStdString();
    }
    ym::excel::setOutputFolder(out());
    // Nothing is launched: the path is noted for shown() and success is reported. The function
    // captures this, so TearDown has to replace it before the fixture goes away.
    ym::shell::setOpener([this](const QString& p) {
        opened << p;
        return true;
    });
    // One egg weighs 40 g, so a portion of the borscht below, with 40 g of egg, takes exactly one
    // piece.
    ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Перевод"), QStringLiteral("Яйца"), QStringLiteral("5;40;1"));
    Reset_Perevod();

    // All prices refer to unit 2, the kilogram, whose factor 0.001 turns grams into kilograms. For
    // the tea, 100 g at 5 cost 0.5 and 50 g of sugar at 25 cost 1.25.
    calc(QStringLiteral(
        "INSERT INTO dt105 (ID, Pref, Koef) VALUES (2, 'кг', 0.001);"
        "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая №1', NULL), (2, 'Буфет', NULL);"
        "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (1, 1, 500, 0, 2), (2, 1, 80, 0, 2),"
        " (3, 1, 40, 0, 2), (4, 1, 30, 0, 2), (5, 1, 300, 0, 2), (6, 1, 30, 0, 2), (7, 1, 700, 0, 2),"
        " (8, 1, 5, 0, 2), (9, 1, 25, 0, 2);"));
    // A dish row has '0' in l13 and its own key in l15; its product rows repeat that key in l13.
    // The garnish pfx0003 is both: a child of bld0001 and the parent of potato and butter. The key
    // bld0001 occurs in both tables, so a key identifies a dish only together with its table.
    bl(QStringLiteral("INSERT INTO Base_ID VALUES ('Вторые блюда', 'bl_second');") +
       ym::test::recipeTableSql(QStringLiteral("bl_second")) + QStringLiteral(
        "INSERT INTO bl_first (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
        " ('Суп харчо', '250', '15', '0', NULL, 'bld0001', NULL, NULL, NULL, NULL),"
        " ('Суп харчо', NULL, NULL, 'bld0001', '1', 'pro0002', '80', '60', 'Говядина', 'Говядина 1 кат.'),"
        " ('Суп харчо', NULL, NULL, 'bld0001', '2', 'pro0003', '20', '20', 'Рис', 'Рис шлифованный'),"
        " ('Суп харчо', NULL, NULL, 'bld0001', '3', 'pro0004', '15', '12', 'Лук', 'Лук репчатый'),"
        " ('Борщ \"Домашний\" = новый', '200/25', '21', '0', NULL, 'bld0005', NULL, NULL, NULL, NULL),"
        " ('Борщ \"Домашний\" = новый', NULL, NULL, 'bld0005', '4', 'pro0006', '60', '48', 'Свекла', 'Свекла столовая'),"
        " ('Борщ \"Домашний\" = новый', NULL, NULL, 'bld0005', '5', 'pro0007', '40', '40', 'Яйца', 'Яйца куриные'),"
        " ('Чай', '200', '30', '0', NULL, 'bld0008', NULL, NULL, NULL, NULL),"
        " ('Чай', NULL, NULL, 'bld0008', '8', 'pro0009', '100', '100', 'Чай', 'Чай чёрный'),"
        " ('Чай', NULL, NULL, 'bld0008', '9', 'pro0010', '50', '50', 'Сахар', 'Сахар-песок');"
        "INSERT INTO bl_second (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
        " ('Котлета с гарниром', '150/100', '40', '0', NULL, 'bld0001', NULL, NULL, NULL, NULL),"
        " ('Котлета с гарниром', NULL, NULL, 'bld0001', '1', 'pro0002', '90', '70', 'Говядина', 'Говядина 1 кат.'),"
        " ('Котлета с гарниром', '100', NULL, 'bld0001', NULL, 'pfx0003', NULL, NULL, 'Гарнир', 'Гарнир'),"
        " ('Котлета с гарниром', NULL, NULL, 'pfx0003', '6', 'pro0004', '120', '90', 'Картофель', 'Картофель'),"
        " ('Котлета с гарниром', NULL, NULL, 'pfx0003', '7', 'pro0005', '10', '10', 'Масло', 'Масло сливочное');"));
}

void DocTest::TearDown()
{
    Excel_App.reset();
    ExportEndRow = 0;
    // Drops the function that points at this fixture.
    ym::shell::setOpener({});
    ym::excel::setOutputFolder({});
    PricesBases::TearDown();
}

QString DocTest::out() const
{
    return tmp.path() + QStringLiteral("/out");
}

QString DocTest::templates() const
{
    return Path_Bases + u'/' + Path_Shablon;
}

QStringList DocTest::texts() const
{
    QStringList t;
    for (const auto& b : dlg->boxes())
        if (b.kind == QLatin1String("msg"))
            t << b.text;
    return t;
}

void DocTest::editTemplate(const QString& file, const QString& code)
{
    // The caller's code runs at the top level between loading and saving, so its lines start
    // without indentation. Setting wb.template makes openpyxl save the file as a template, not as
    // an ordinary workbook.
    const QString script = QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n") + code +
                           QStringLiteral("\nwb.template = True\nwb.save(sys.argv[1])\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, templates() + u'/' + file});
    // A failed ASSERT leaves only this function; the test itself goes on unless it checks for
    // fatal failures.
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
}

void DocTest::menus(const QStringList& names)
{
    // Row 1 holds the names and row 2 the menu numbers as text, one column per menu. For "Обед"
    // and "Ужин" the second column is "Ужин" and "2". The table counts from 1, names from 0.
    comp.Menu_List.ReDim(2, int(names.size()));
    for (int i = 1; i <= names.size(); ++i) {
        comp.Menu_List(1, i) = names[i - 1];
        comp.Menu_List(2, i) = QString::number(i);
    }
    comp.Menu_Rations.ReDim(int(names.size()));
    comp.Menu_Sostav.ReDim(1);
}

void DocTest::add(int m, const QString& dish, const QString& table, const QString& out, double markup)
{
    // The engine gets local copies, so whatever it writes into the output or the mark-up does not
    // reach the caller.
    QString o = out;
    double mk = markup;
    Add_Bludo_To_Menu(comp, dish, table, o, m, 1, true, mk, 0);
}

void DocTest::addEmpty(int m, const QString& name)
{
    // Menu_Sostav grows by one element and the dish carries its number as ID. Right after menus
    // the upper bound is 1, so the first such dish gets "2". The new element is left without
    // products.
    const int n = comp.Menu_Sostav.UBound() + 1;
    comp.Menu_Sostav.ReDimPreserve(n);
    // The list keeps the record alive, so the reference stays valid after the temporary handles
    // are gone.
    clsProds& d = *comp.Menu_Rations(m).colBludo()->Add()->clsProds();
    d.ID(QString::number(n));
    d.FullName(name);
    d.out(QStringLiteral("100"));
    d.Num_Norm(QStringLiteral("1"));
}

void DocTest::compose()
{
    // The order of the add calls fixes the positions that dish(m, i) and the portions below rely
    // on. The soup is there twice on purpose of differing outputs: positions 1 and 4 are separate
    // lines.
    menus({QStringLiteral("Обед"), QStringLiteral("Ужин")});
    add(1, QStringLiteral("Суп харчо"), QStringLiteral("bl_first"));
    add(1, QStringLiteral("Котлета с гарниром"), QStringLiteral("bl_second"), QStringLiteral("0"), 10);
    add(1, QStringLiteral("Борщ \"Домашний\" = новый"), QStringLiteral("bl_first"), QStringLiteral("0"), 12.5);
    add(1, QStringLiteral("Суп харчо"), QStringLiteral("bl_first"), QStringLiteral("300"));
    add(2, QStringLiteral("Чай"), QStringLiteral("bl_first"), QStringLiteral("0"), 20);
    const char* portions[] = {"10", "20", "5", "3"};
    // Portions are set once all dishes are in place: 10 for the first soup, 20 for the cutlet, 5
    // for the borscht and 3 for the soup at 300.
    for (int i = 1; i <= 4; ++i)
        dish(1, i).Num_Norm(QString::fromLatin1(portions[i - 1]));
    dish(2, 1).Num_Norm(QStringLiteral("7"));
    // Any box here counts as a complaint of the engine. Boxes add up over the test, so compose has
    // to run before anything that shows one.
    ASSERT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
}

} // namespace doctest

namespace doctest {

void FakeMenuWindow::loadRun(const QDate& date, qint32 outletId, const QStringList& menus)
{
    // Noted before loading, in the form "20.03.2026 1 Обед,Ужин", so the run is on record even if
    // load throws. The test must have set load, since calling an empty std::function throws.
    loads << date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + QString::number(outletId) + u' ' + menus.join(u',');
    load(menus);
}

void StoredMenusTest::SetUp()
{
    // The costing base has to exist before the table can be added to it.
    DocTest::SetUp();
    // The stored menus as the program keeps them.
    calc(QStringLiteral(
        "CREATE TABLE Menu (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Real INTEGER, Date TEXT COLLATE NOCASE,"
        " NameMenu TEXT COLLATE NOCASE, BaseName TEXT COLLATE NOCASE, NameBl TEXT COLLATE NOCASE, Out REAL, Kol REAL,"
        " KodProd INTEGER, SN TEXT COLLATE NOCASE, FN TEXT COLLATE NOCASE, Brutto REAL, Netto REAL, Price REAL,"
        " Code_Dish TEXT COLLATE NOCASE, \"Реестр_Код\" INTEGER, \"Код_Карты\" INTEGER, \"Код_Калькуляции\" INTEGER,"
        " \"Дата_Утв\" DATETIME, \"Дата_Сост\" DATETIME, sOut TEXT COLLATE NOCASE, \"Хим_состав\" TEXT COLLATE NOCASE,"
        " \"Кол_порц\" REAL);"));
}

void StoredMenusTest::store(int outlet, const char* date, const char* menu)
{
    // The outlet is filled in first, then date and menu in a single step, so a percent sign in the
    // date is not taken for a placeholder. Both texts go between single quotes as they are and
    // must not contain one.
    for (int i = 0; i < 2; ++i)
        calc(QStringLiteral("INSERT INTO Menu (ID_Real, Date, NameMenu, NameBl) VALUES (%1, '%2', '%3', 'Суп');")
                 .arg(outlet)
                 .arg(QString::fromUtf8(date), QString::fromUtf8(menu)));
}

} // namespace doctest
