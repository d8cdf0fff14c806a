#pragma once
// The menu for a period: the stored menus of chosen dates of one outlet put into one menu
// document, each run of neighbouring chosen rows of one date loaded into the menu window and
// exported below the run before.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Composition;

// A stored pair of a date and a menu name, as the dates list shows it.
struct Period_Row {
    QString date;    // the stored text, "dd.mm.yyyy"
    QString menu;    // the menu's name
    QString sortKey; // "yyyymmdd"; "" for a stored text that is no date
};

// The stored dates and menu names of the outlet (its ID bound, never spliced), latest first, or
// earliest first when "bSorDateMenu" is a number other than 0; rows of one date in the order of
// their names. The status line says what is read.
QList<Period_Row> Period_Rows(qint32 outletId);

// A run: a date and the menus of neighbouring chosen rows of that date text.
struct Period_Run {
    QString date;
    QStringList menus;
};
// The runs of the rows chosen (selected[i] for rows[i]), from the top.
QList<Period_Run> Period_Runs(const QList<Period_Row>& rows, const QList<bool>& selected);

// What a forming asks of the menu window: to hold the run's stored menus of the outlet on the
// run's date as its composition (its tree redrawn), replacing what it held.
class Period_Target {
public:
    virtual ~Period_Target() = default;
    virtual Composition& composition() = 0;
    virtual void loadRun(const QDate& date, qint32 outletId, const QStringList& menus) = 0;
    // After the last run: what the loads could not read is said once, here.
    virtual void finish() {}
};

// Loads and exports the runs one below the other on one sheet, each with its date row and a
// title row per menu, and shows the document. A run whose menus hold no dish exports nothing and
// the next run starts the document. Says so when nothing was exported; a template that does not
// open is said once and ends the forming. Returns the runs exported.
int Period_Form(const QList<Period_Run>& runs, qint32 outletId, Period_Target& target);
