#pragma once
// A product's price rows (costing base, Tb_Price): one per supplier's price, with its unit. Every
// row the costing counts is listed, also one whose supplier or unit the base no longer has, so
// that what the window shows is what prices the product.
#include <QString>
#include <QVariant>
#include <QVector>

inline const QString Price_Title = QStringLiteral("Цены");

struct Price_Row {
    qint32 id = 0;        // ID, the key the row is written back by
    qint32 supplier = 0;  // ID_Sel
    QString supplierName; // l1 of the supplier
    bool supplierKnown = false;
    QVariant kol, price, nac, date; // Kol, Price, Nac, Date as stored (a Date that is no date too)
    qint32 unit = 0;      // EdI
    QString unitName;     // Pref of the unit
    bool unitKnown = false;
};

// The rows of product code with a supplier (ID_Sel above 0), in table order.
QVector<Price_Row> Price_Rows(qint32 code);
// What a row's supplier or unit cell shows: its name, or that the base lacks it.
QString Price_Supplier_Text(const Price_Row& r);
QString Price_Unit_Text(const Price_Row& r);

// A choice of a drop-down list: an id and what the list shows.
struct Price_Choice {
    qint32 id = 0;
    QString text;
};
QVector<Price_Choice> Units_List();     // the units, in table order
QVector<Price_Choice> Suppliers_List(); // the suppliers, in table order

// Writes the row back by its ID: Kol (0 when empty), Price (0 when empty), Nac (0 when empty),
// ID_Sel and EdI as the row holds them, and Date when it is a date (a stored text that is no date
// is left as it is). The values go as they are held, never as the grid rounds them. A row the table
// no longer has, or a unit it lacks, is reported in the common error box and nothing is written.
bool Rec_Postav(const Price_Row& row);

// Adds a price row for the product on the user's command: supplier 1 when the base has it, else
// its first supplier; the units table's default unit for the row when it names a unit, else the
// first unit; today's date. Without a supplier or a unit it says so and adds nothing (0).
qint32 Price_Add(qint32 code);
// Deletes the row with that ID; false when there is none.
bool Price_Delete(qint32 id);
