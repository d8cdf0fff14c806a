#pragma once
// The products table of the product base (connection 2), as the product window lists it: every
// product in table order, position i of the list (from 0) being product i + 1, and the current
// product, whose row is connection 2's current record while it is read or written (opened again
// when another query has replaced it).
#include "platform/excel/formula.h" // kMaxCellText

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the list shows for a product without a full name.
inline const QString Prod_No_Name = QStringLiteral("[без имени]");

// Which product a window shows: the product base's file and the product's code. A window that
// filled its boxes for one product writes them back only while that product is still current,
// so a base switched behind its back never gets another product's names.
struct Prod_Key {
    QString base;
    qint32 code = -1;
    bool valid() const { return code >= 0; }
    bool operator==(const Prod_Key&) const = default;
};

// Reads the products of the product base in use and returns the entries of the list: each full
// name, "[без имени]" for a Null one. The first product becomes current.
QStringList Prod_Load();
// Number of products and the 1-based position of the current one (0 when none).
qint32 Prod_Count();
qint32 Prod_Pos();
// Makes product n (from 1) current; false outside 1..count.
bool Prod_Move_To(qint32 n);
enum class Prod_Step { First, Previous, Next, Last };
// Moves the current record; false (nothing moved) when there is no record in that direction.
bool Prod_Move(Prod_Step step);
// The current product; code -1 when there is none or the product base was switched since the
// list was read.
Prod_Key Prod_Current();

struct Prod_Names {
    QString full;  // "Имя2", empty for Null
    QString brief; // "Имя"
    bool seasonal = false; // "l72" is 1
};
// The names and the seasonal flag of the current product (it must exist).
Prod_Names Prod_Read();

// The code a new product gets: 1 + the largest of the products' codes and of the codes the price
// rows name, so that a new product never inherits the price rows and rules of a deleted one.
qint32 New_Prod_Code();
// Adds a product with that code named "Новый продукт" twice and returns its code; the list shows
// it once it is read again.
qint32 Prod_Add();
// The position (from 1) of the product with the code in the list; 0 when none.
qint32 Prod_Pos_Of(qint32 code);

// How much refers to a product: its lines in the recipes of connection 3's base and its rows in
// the stored menus of the costing base.
struct Prod_Uses {
    int recipeLines = 0;
    int menuRows = 0;
    bool any() const { return recipeLines > 0 || menuRows > 0; }
};
Prod_Uses Prod_Usage(qint32 code);
// The question asked before a product is deleted; it says where the product is still used.
QString Prod_Delete_Question(const QString& fullName, const Prod_Uses& uses);
// Deletes the current product's row (its price rows and rules stay) and makes the first product
// current; false when the current product is not the one given.
bool Prod_Delete(const Prod_Key& shown);

// The longest name a product may have: a document's cell holds no more.
inline constexpr int Prod_Name_Limit = ym::excel::kMaxCellText;
// True when both names are within the limit; otherwise false after a box naming the name.
bool Prod_Names_Fit(const QString& full, const QString& brief);
// Writes both names of the shown product as typed; false (nothing written) when it is no longer
// the current product or a name is too long (Prod_Names_Fit).
bool Prod_Save_Names(const Prod_Key& shown, const QString& full, const QString& brief);
// Writes the seasonal flag; false as above.
bool Prod_Set_Seasonal(const Prod_Key& shown, bool seasonal);
