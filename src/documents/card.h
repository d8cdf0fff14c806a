#pragma once
// The costing card of one dish line: its products with the norm for 100 portions, the price and
// the cost for 100 portions, the total of the raw-material set for 100 dishes, the mark-up, the
// sale price, the price with VAT when it applies, the yield and three signature lines, written
// from "calc.xltx" into a new workbook of Excel_App (which the caller has started).
#include <QDateTime>
#include <QString>
#include <QStringList>

class Composition;

struct Card_Result {
    bool made = false; // the card was written (and, with a folder, saved)
    QString file;      // the file it was saved as
};

// lngBl: the dish line's entry in composition.Menu_Sostav (its ID). datDate: the menu date, the
// card's date when the first product line has no date of a first costing. dDopNac: the mark-up
// in per cent. sNumRaskl: the recipe number for its cell. Without a folder the workbook stays
// open and active (shown when bShowExcel); with one it is saved there under the dish's name and
// the application quits, and sFld gains its trailing "/"; a file of that name left by an
// earlier export is replaced, one saved by the same run (runFiles) is not. A failing step is
// shown ("Возникла ошибка: ...") and the card goes on; a dish line that is missing or has no
// products, and a template that cannot be opened, are reported once and no card is made.
Card_Result Preview_Calc(Composition& composition, qint32 lngBl, const QDateTime& datDate, double dDopNac,
                         const QString& sNumRaskl, bool bShowExcel, QString& sFld,
                         const QStringList& runFiles = {});

// True when "calc.xltx" is in the templates folder; otherwise shows "Нет шаблона калькуляции".
bool Card_Template_Ready();

// A file of folder (ending in "/") for the card of dish: the name without \ / ? * @ & ^ :, short
// enough for the file system, never hidden, and numbered "Суп (2).xlsx" when one of taken (the
// files of the run) has the name already.
QString Card_File_Path(const QString& folder, const QString& dish, const QStringList& taken = {});
