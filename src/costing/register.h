#pragma once
// The costing-card register "Реестр_Калькуляций" of the costing base (connection 1): every
// costing of a dish appends a row; all costings of one dish name share a card number and are
// numbered within it. Failures pass to the caller.
#include <QString>

// Registers a new costing of name and returns "card<Str>costing<Str>key<Str>date<Str>first
// date": the card number, the costing's number within the card, the new row's key, its date and
// time, and the date of the name's earliest earlier costing (the zero date for a first one),
// dates as date-and-time texts.
QString Reg_New_Calc(const QString& name);

// Opens the register rows of name (all rows for an empty name) on connection 1, sorted by
// "Дата" when ordered.
void Open_Reestr_Calc(const QString& name, bool ordered);

// The highest card number of the register; 0 when it has no rows.
qint32 Max_Kod_Karty();
