#pragma once
// Small costing, product and recipe bases with the program's own schema (data/demo/schema),
// connected as 1, 2 and 3 with the default table names, for the product catalogue's tests.
//
// Products: 1 Картофель, seasonal, a value per month (60 + month); 2 Морковь столовая, variants
// очистка 80, нарезка 75, соломка 70; 3 Мука пшеничная, standard value 90, l72 Null; 4 a product
// without a full name. Suppliers 1 Продснаб, 2 Овощебаза; units 1 кг (0,001), 2 г (1); outlets
// 1 Столовая (own mark-up 0), 2 Кафе (10), 3 Буфет (0). Price rows: product 1 at 38 per kg from
// supplier 2, product 3 at 40 from supplier 1, and a row of product 9, which no longer exists.
// Мука is a line of the recipe "Блины" and of a stored menu.
#include "core/dbconn.h"
#include "core/globals.h"
#include "support/prices_bases.h"

#include <QFile>
#include <QStringList>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace prodtest {

inline QString schema(const QString& file)
{
    QFile f(QStringLiteral(YM_SOURCE_DIR "/data/demo/schema/") + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing schema " + file.toStdString());
    return QString::fromUtf8(f.readAll());
}

inline QString productsSql()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("\"Потери%1\" = %2").arg(m).arg(60 + m);
    return schema(QStringLiteral("prod.sql")) +
           QStringLiteral("INSERT INTO dt010 (\"Код\", \"Имя\", \"Имя2\", Out, l72) VALUES"
                          " (1, 'Картоф.', 'Картофель', 75, 1), (2, 'Морковь', 'Морковь столовая', 80, 0),"
                          " (3, 'Мука', 'Мука пшеничная', 90, NULL), (4, 'Б/н', NULL, 100, 0);"
                          "UPDATE dt010 SET ") +
           months.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE \"Код\" = 1;"
                          "UPDATE dt010 SET \"Список1\" = 'очистка', \"Потери1\" = 80, \"Список2\" = 'нарезка',"
                          " \"Потери2\" = 75, \"Список3\" = 'соломка', \"Потери3\" = 70 WHERE \"Код\" = 2;");
}

class ProdBases : public ym::test::PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        Conn_Prod = 2;
    }
    void makeBases() override
    {
        calcPath = base(QStringLiteral("db101.mdb"),
                        schema(QStringLiteral("calc.sql")) +
                            QStringLiteral(
                                "INSERT INTO dt101 (ID, l1, l2) VALUES (1, 'Продснаб', 'бакалея'), (2, 'Овощебаза', NULL);"
                                "INSERT INTO dt105 (ID, Pref, Koef) VALUES (1, 'кг', 0.001), (2, 'г', 1);"
                                "INSERT INTO dt103 (ID, l1, l2) VALUES (1, 'Столовая', '0'), (2, 'Кафе', '10'),"
                                " (3, 'Буфет', NULL);"
                                "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, Kol, Date, EdI) VALUES"
                                " (1, 2, 38, 0, 1, '2026-12-01 00:00:00', 1), (3, 1, 40, 5, 1, '2026-12-01 00:00:00', 1),"
                                " (9, 1, 12, 0, 1, '2026-12-01 00:00:00', 1);"
                                "INSERT INTO Menu (ID_Real, Date, NameMenu, NameBl, KodProd) VALUES"
                                " (1, '15.12.2026', 'Завтрак', 'Блины', 3);"));
        prodPath = base(QStringLiteral("db011.mdb"), productsSql());
        blPath = base(QStringLiteral("bl_base.mdb"),
                      schema(QStringLiteral("bl.sql")) +
                          schema(QStringLiteral("recipe_table.sql")).replace(QStringLiteral("@table@"), QStringLiteral("bl_second")) +
                          QStringLiteral("INSERT INTO Base_ID VALUES ('Вторые блюда', 'bl_second'), ('Нет такой', 'bl_none');"
                                         "INSERT INTO bl_second (l1, l2, l13, l14, l15) VALUES"
                                         " ('Блины', '200', '0', NULL, 'bld1'), ('Блины', '', 'bld1', '3', 'pro1'),"
                                         " ('Блины', '', 'bld1', '2', 'pro2');"));
    }
    // A field of a product, read apart from connection 2's current recordset.
    QVariant product(qint32 code, const QString& field)
    {
        Base_Select(QStringLiteral("2"));
        const Rec_Rows q = Rec_Query(QStringLiteral("SELECT * FROM dt010 WHERE \"Код\" = ?"), {code});
        return q.count() ? q.field(0, field).value() : QVariant(QStringLiteral("<missing>"));
    }
};

} // namespace prodtest
