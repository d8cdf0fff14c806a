#pragma once
// A small composition for the documents, made by the costing engine on fixture bases, the built
// templates in the test's templates folder, the shown workbooks written into a folder of the test,
// and an independent reader of what was written (python3-openpyxl).
#include "documents/docbase.h"
#include "documents/period.h"
#include "model/composition.h"
#include "support/prices_bases.h"
#include "support/print.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <vector>


namespace doctest {

// One cell as openpyxl reads it.
struct Cell {
    QString value;  // the value as Python prints it: 12.5, 'text', '=SUM(...)'
    QString type;   // "n" number, "s" text, "f" formula
    QString format; // number format
    bool bold = false, italic = false;
    double size = 0;
    QString underline;
    QString left, right, top, bottom; // border styles ("thin", "medium", "" none)
    bool wrap = false;
};

// How a sheet prints: orientation ("portrait", "landscape"), paper size ("9" is A4), fitting to
// pages (wide and tall: 0 as many as it takes), the rows repeated on each page ("$9:$9").
struct Page {
    QString orientation, paper;
    bool fit = false;
    int wide = 1, tall = 1;
    QString titles;
};

struct Column {
    double width = 0; // 0: the sheet's default
    bool hidden = false;
};

// A workbook as openpyxl reads it: cells by "Sheet!A1", merged ranges and hidden rows per sheet.
struct Book {
    QStringList sheets;
    QMap<QString, Cell> cells;
    QMap<QString, QStringList> merges;
    QMap<QString, QList<int>> hidden;
    QMap<QString, QString> names; // defined names and what they refer to
    QMap<QString, Page> pages;    // by sheet
    QMap<QString, Column> cols;   // by "Sheet!B", the columns the sheet sets
    QMap<QString, QMap<int, double>> heights; // by sheet, the rows given a height
    Column col(const QString& letter, const QString& sheet = QString()) const
    {
        return cols.value((sheet.isEmpty() ? sheets.value(0) : sheet) + u'!' + letter);
    }
    // The cell of the first sheet (or "Sheet!A1").
    Cell at(const QString& ref) const;
    QString value(const QString& ref) const { return at(ref).value; }
};

// A cell expected: its value as the reader prints it, and its bold flag when one is given.
struct Expect {
    const char* ref;
    const char* value;
    int bold = -1; // -1: not checked
};
void expectCells(const Book& b, const std::vector<Expect>& cells);

// Reads a .xlsx with openpyxl; dataOnly gives the cached values of formulas.
Book readBook(const QString& path, bool dataOnly = false);

// The LibreOffice program, or "" when it is not installed.
QString soffice();
// Converts a workbook with LibreOffice headless into outDir as the extension ext ("xlsx", "pdf");
// the path of the result, "" on failure.
QString convert(const QString& path, const QString& outDir, const QString& ext);

// Products (codes 1..9), prices per kilogram at outlet 1 "Столовая №1", the eggs counted in
// pieces (40 g a piece), and two collections:
//   "Первые блюда": "Суп харчо" (250; beef 80/60, rice 20/20, onion 15/12),
//     "Борщ \"Домашний\" = новый" (200/25; beet 60/48, egg 40/40), "Чай" (200; costs 0.5 and 1.25)
//   "Вторые блюда": "Котлета с гарниром" (150/100; beef 90/70 and the semi-finished "Гарнир":
//     potato 120/90, butter 10/10)
class DocTest : public ym::test::PricesBases {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a dish of a collection table ("bl_first", "bl_second") into menu m of comp.
    void add(int m, const QString& dish, const QString& table, const QString& out = QStringLiteral("0"),
             double markup = 0);
    // Two menus, "Обед" (Суп харчо, Котлета с гарниром, Борщ, Суп харчо again at 300) and "Ужин"
    // (Чай at mark-up 20), portions 10, 20, 5, 3 and 7.
    void compose();
    // A dish line without product lines at the end of menu m (the costing engine adds none such).
    void addEmpty(int m, const QString& name);
    // Empty menus named as given, in comp.
    void menus(const QStringList& names);
    clsProds& dish(int m, int i) { return *comp.Menu_Rations(m).colBludo()->Item(i)->clsProds(); }

    Menu_Doc_Context ctx(const QString& key = QString()) { return {comp, key, date, 1}; }
    // The texts of the message boxes shown so far (not the prompts and folder dialogs).
    QStringList texts() const;
    // Changes a template of the test's templates folder with python3-openpyxl (code sees it as wb).
    void editTemplate(const QString& file, const QString& code);
    // The workbooks the shown application wrote, in the order written.
    QStringList shown() const { return opened; }
    QString out() const; // the output folder of shown workbooks
    QString templates() const;

    Composition comp;
    QDateTime date{QDate(2026, 3, 20), QTime(0, 0)};
    QStringList opened;
};

// A menu window for the menu for a period: load makes the composition of a run's menu names (the
// test's stand-in for the stored menus); each load is noted as "date outlet menu,menu".
class FakeMenuWindow : public Period_Target {
public:
    Composition& composition() override { return comp; }
    void loadRun(const QDate& date, qint32 outletId, const QStringList& menus) override;
    std::function<void(const QStringList&)> load;
    QStringList loads;
    Composition comp;
};

// DocTest with the stored-menus table "Menu" of the costing base.
class StoredMenusTest : public DocTest {
protected:
    void SetUp() override;
    // Stores a menu of an outlet and a date, with two product lines.
    void store(int outlet, const char* date, const char* menu);
};

} // namespace doctest
