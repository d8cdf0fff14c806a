#pragma once
// The suppliers of the costing base (Tb_Client): their names and comments come with the base;
// the suppliers window adds empty rows and deletes unused ones.
#include <QString>
#include <QVector>

inline const QString Postav_Title = QStringLiteral("Поставщики");

struct Postav_Row {
    qint32 id = 0;
    QString name;    // l1
    QString comment; // l2
};

// The suppliers in table order.
QVector<Postav_Row> Postav_List();
// Adds a supplier with an empty name and comment; returns the ID the base gave it.
qint32 Postav_Add();
// The number of price rows that name the supplier.
int Postav_Uses(qint32 id);
// Deletes the supplier with that ID, and nothing else: false when the table has no such row.
bool Postav_Delete(qint32 id);
