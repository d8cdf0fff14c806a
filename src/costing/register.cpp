#include "costing/register.h"

#include "core/dbconn.h"
#include "platform/db/database.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"

#include <QStringList>

namespace {
const QString kTable = QStringLiteral("\"Реестр_Калькуляций\"");
QString registerNew(const QString& name);
} // namespace

void Open_Reestr_Calc(const QString& name, bool ordered)
{
    Base_Select(QStringLiteral("1"));
    QString sql = QStringLiteral("SELECT * FROM ") + kTable;
    QVariantList params;
    if (!name.isEmpty()) {
        // Through the key index of the name, which the upgrade makes (or this, for a register
        // made otherwise), so that a costing takes as long in a large register as in a small one.
        if (ym::db::Database* db = Base_Db())
            db->ensureKeyIndex(QStringLiteral("Реестр_Калькуляций"), QStringLiteral("Имя_Карты"));
        const ym::db::KeyMatch match = ym::db::keyMatch(QStringLiteral("Имя_Карты"), name);
        sql += QStringLiteral(" WHERE ") + match.sql;
        params = match.params;
    }
    // Rows of one date keep the order they were added in.
    sql += ordered ? QStringLiteral(" ORDER BY \"Дата\", rowid") : QStringLiteral(" ORDER BY rowid");
    Rec_Open(sql, params);
}

qint32 Max_Kod_Karty()
{
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT MAX(\"Код_Карты\") FROM ") + kTable);
    Rec_MoveLast();
    const QVariant max = Fld(QStringLiteral("Expr1000")).value();
    return ym::isNull(max) ? 0 : ym::clng(max);
}

QString Reg_New_Calc(const QString& name)
{
    // The numbers are taken and the row written in one write transaction, which holds the base
    // from its start: a second copy of the program costing at the same time waits for it, and
    // then counts this row, so no two rows share a dish's card and costing number.
    Base_Select(QStringLiteral("1"));
    ym::db::Database* db = Base_Db();
    if (!db)
        return registerNew(name); // fails as the connection does
    QString answer;
    db->transaction([&] { answer = registerNew(name); });
    return answer;
}

namespace {
QString registerNew(const QString& name)
{
    Open_Reestr_Calc(name, true);
    const qint32 count = Rec_Count();
    const qint32 n = ym::checkInt32(qint64(count) + 1);
    QDateTime first = ym::zeroDate();
    qint32 card = 0;
    if (count > 0) {
        Rec_MoveFirst();
        first = ym::cdate(Fld(QStringLiteral("Дата")).value());
        Rec_MoveLast();
        card = ym::clng(Fld(QStringLiteral("Код_Карты")).value());
    } else {
        card = ym::checkInt32(qint64(Max_Kod_Karty()) + 1);
    }

    // The new row is added to an empty result of the table: reading the whole register for
    // every costing would make each one slower than the last.
    Base_Select(QStringLiteral("1"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + kTable + QStringLiteral(" WHERE 0"));
    Rec_AddNew();
    Fld_Set(QStringLiteral("Имя_Карты"), name);
    Fld_Set(QStringLiteral("Дата"), ym::Now());
    Fld_Set(QStringLiteral("Код_Карты"), card);
    Fld_Set(QStringLiteral("Код_Калькуляции"), n);
    Rec_Update();
    Rec_MoveLast(); // the row just added
    const QString key = Fld(QStringLiteral("Код")).text();
    const QString date = Fld(QStringLiteral("Дата")).text();

    const QString sep = QStringLiteral("<Str>");
    return QString::number(card) + sep + QString::number(n) + sep + key + sep + date + sep + ym::dateText(first);
}
} // namespace
