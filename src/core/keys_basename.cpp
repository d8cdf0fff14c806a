// The recipe-collection name lookup, apart from the key functions because it needs the
// database layer.
#include "core/dbconn.h"
#include "core/globals.h"
#include "core/keys.h"
#include "platform/values/values.h"

QString Get_Base_Name(const QString& table)
{
    Base_Select(QStringLiteral("3"));
    // The list's name comes from the settings: matched to the base's table and quoted.
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_BlBases));
    const qint32 count = Rec_Count();
    Rec_MoveFirst();
    for (qint32 i = 0; i < count; ++i) {
        const ym::db::Field t = Fld(QStringLiteral("BD_Table"));
        if (!t.isNull() && t.text() == table) {
            const ym::db::Field name = Fld(QStringLiteral("BD_Name"));
            if (name.isNull())
                ym::raise(ym::errInvalidNull);
            return name.text();
        }
        if (i + 1 < count)
            Rec_MoveNext();
    }
    return QString();
}
