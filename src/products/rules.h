#pragma once
// A product's mark-up rules per sales outlet (costing base, Tb_Price rows with ID_Real naming an
// outlet of Tb_Real): the mark-up in per cent that Get_Price_Prod applies when the product is
// priced for that outlet, and the price it gives on the base price of a price row.
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

inline const QString Nac_Title = QStringLiteral("Правила наценки");

struct Nac_Rule {
    qint32 id = 0;     // the row's ID; 0 for a row not stored yet
    qint32 outlet = -1; // ID_Real; -1 for a row without an outlet yet
    QString outletName; // l1 of the outlet
    QVariant nac;       // Nac as stored, Null for none
};

// The rules of the product whose outlet exists, by their ID.
QVector<Nac_Rule> Nac_Rules(qint32 code);
// The base price of the rules: the price row of supplier raised by its own mark-up and the
// global mark-up (Get_Price_Prod without outlet and unit factor); 0 without a supplier, or when
// the product has no single row of that supplier.
double Nac_Base_Price(qint32 supplier, qint32 code);
// The price a rule gives: base x (100 + mark-up) / 100, the base itself without a mark-up;
// nothing when the base is 0.
std::optional<double> Nac_Rule_Price(double base, const QVariant& nac);
// The mark-up that gives the wanted price on the base: (wanted - base) / base x 100. With a base
// of 0 there is none, and it says so.
std::optional<double> Nac_From_Wanted(double base, double wanted);

struct Nac_Outlet {
    qint32 id = 0;
    QString name;
};
// The outlets the product has no rule for, in table order.
QVector<Nac_Outlet> Nac_Free_Outlets(qint32 code);
// The number of outlets.
int Nac_Outlet_Count();

// Gives the rule (id 0: a new one) the outlet, dated today; a rule moved keeps its mark-up.
bool Nac_Set_Outlet(qint32 code, const Nac_Rule& rule, qint32 outlet);
// Stores the rule's mark-up, dated today.
bool Nac_Set_Markup(qint32 code, const Nac_Rule& rule, double nac);
// Deletes the rule; false when the table has no such row.
bool Nac_Delete(const Nac_Rule& rule);
