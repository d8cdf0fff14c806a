/*
 * Stores the product statement as one outgoing warehouse document. Write_Off_Menu asks for a note,
 * rebuilds Ved_Prod over all menus and calls SaveVedToCalc, which reads its rows from that shared
 * table. There the warehouse connection is selected first, then the header and the goods rows go
 * in as one transaction, and only after it are the rows' portions marked.
 */
#include "documents/writeoff.h"

#include "core/dbconn.h"
#include "core/globals.h"
#include "documents/statement.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/clock.h"
#include "platform/values/values.h"

namespace {

QString quoted(const char* name)
{
    return ym::db::quoteIdentifier(QString::fromUtf8(name));
}

// INSERT INTO table (fields...) VALUES (?, ...), every name quoted.
QString insertInto(const char* table, std::initializer_list<const char*> fields)
{
    // Each field adds one mark, so the values passed to execute must match the field list in
    // number and order.
    QStringList names, marks;
    for (const char* f : fields) {
        names << quoted(f);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
}

// The portions a row was written off with: its field when it is a number, else 1.
double portionsOf(const Ved_Row& r)
{
    double v = 0;
    return ym::parseStoredNumber(r.portions, v) ? v : 1;
}

} // namespace

Write_Off_Result SaveVedToCalc(const QDateTime& dtDate, qint32 lWS, const QString& sPrim)
{
    if (!Ved_Prod.filled())
        return Write_Off_Result::Empty;
    if (const QStringList bad = Ved_Bad_Codes(); !bad.isEmpty()) {
        ym::ui::MsgBox(QStringLiteral("Коды продуктов не являются целыми числами:\r") + bad.join(u'\r') +
                           QStringLiteral("\rВедомость не списана."),
                       ym::ui::vbCritical | ym::ui::vbOKOnly);
        return Write_Off_Result::Failed;
    }
    // Without the unit-groups table at start-up there is no warehouse connection; its number
    // names no connection, which says so.
    try {
        Base_Select(QString::number(Conn_Sklad));
    } catch (const ym::VbError&) {
        return Write_Off_Result::NoWarehouse;
    }
    ym::db::Database* db = Base_Db();
    try {
        // Raised inside the try, so a base that is not open ends in the same message and result as
        // a failed insert.
        if (!db)
            ym::raise(3001, QStringLiteral("База калькуляций не открыта"));
        // The note only when there is one: the table's own default stays otherwise.
        const QString header =
            sPrim.isEmpty()
                ? insertInto("Накладные_Заголовки", {"Поставщик", "Дата", "Дата_Операции", "Пользователь", "Документ"})
                : insertInto("Накладные_Заголовки",
                             {"Поставщик", "Дата", "Дата_Операции", "Пользователь", "Документ", "Примечание"});
        const QString goods = insertInto("Расход_Товара", {"Код_Прод", "Название_рецептуры", "Выход", "Количество_Пор", "Код_Накл",
                                                           "Код_Склада", "Брутто", "Нетто", "Дата", "Дата_Операции"});
        const QString title = QStringLiteral("Меню рационов на ") + Doc_Date(dtDate);
        // Header and rows as one change: a failure leaves neither.
        db->transaction([&] {
            QVariantList values{qint32(0), dtDate, ym::Now(), qint32(User_ID), qint32(2)};
            // The same test chose the longer field list above; the two must agree, or the marks
            // and values would differ in number.
            if (!sPrim.isEmpty())
                values << sPrim;
            db->execute(header, values);
            // Read before the first goods row: SQLite returns the rowid of the connection's latest
            // insert, and a goods row would replace the header's number.
            const qlonglong document = db->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            // Ved_Bad_Codes has already turned back codes that toInt cannot convert, so the result
            // needs no check here.
            for (const Ved_Row& r : Ved_Prod.rows)
                db->execute(goods, {r.code.trimmed().toInt(), title, qint32(-1), portionsOf(r), document, lWS,
                                    r.brutto, r.netto, dtDate, ym::Now()});
        });
    } catch (const ym::VbError& e) {
        ym::ui::MsgBox(QStringLiteral("Ведомость не списана, в базе ничего не изменено:\r") + e.description(),
                       ym::ui::vbCritical | ym::ui::vbOKOnly);
        return Write_Off_Result::Failed;
    }
    // Reached only when the transaction succeeded, so a failed write-off leaves the fields alone.
    // An empty field becomes "1", the number portionsOf has just stored for it; a field that
    // already holds a number keeps it.
    for (Ved_Row& r : Ved_Prod.rows)
        if (double v = 0; !ym::parseStoredNumber(r.portions, v))
            r.portions = QStringLiteral("1");
    return Write_Off_Result::Written;
}

void Write_Off_Menu(const Menu_Doc_Context& ctx)
{
    Doc_Guard("cPProds_Click", [&] {
        // A box closed without an answer counts as an empty note, and the write-off goes on.
        const QString note =
            ym::ui::InputBox(QStringLiteral("Оставьте примечание к операции:"), QString(), QString()).value_or(QString());
        // Built anew, without Excel, so that the current composition is written off and not a
        // statement left by an earlier preview of one menu.
        if (!CalcVedProd(ctx.composition, ctx.date, false, -1))
            return;
        switch (SaveVedToCalc(ctx.date, 1, note)) {
        case Write_Off_Result::Written:
            ym::ui::MsgBox(QStringLiteral("Ведомость подготовлена для списания"), ym::ui::vbOKOnly);
            break;
        case Write_Off_Result::Empty:
            ym::ui::MsgBox(QStringLiteral("В меню нет блюд с продуктами: списывать нечего"), ym::ui::vbInformation | ym::ui::vbOKOnly);
            break;
        case Write_Off_Result::NoWarehouse: // the connection layer has said so
        case Write_Off_Result::Failed:      // and so has the write-off
            break;
        }
    });
}
