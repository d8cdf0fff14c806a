/*
 * Builds and takes apart keys such as "bld00120007" by character position: three letters of kind,
 * then groups of four digits, which is why Num_To_4 refuses longer numbers.
 */
#include "core/keys.h"

#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

namespace {

bool kindIs(const QString& key, const char* kind)
{
    return key.left(3) == QLatin1String(kind);
}

} // namespace

QString Num_To_4(int n)
{
    const QString s = QString::number(n);
    if (s.size() > 4) {
        ym::ui::MsgBox(QStringLiteral("Невозможно обработать данное число: ") + s + QStringLiteral("\rДлина больше 4"),
                       ym::ui::vbCritical, ym::ui::appTitle());
        return QString();
    }
    return s.rightJustified(4, QLatin1Char('0'));
}

int Key_Num(const QString& key)
{
    if (key.isEmpty() || key == QLatin1String("0"))
        return 0;
    // For "bld00120007" this reads "0012" and gives 12.
    return ym::cint(key.mid(3, 4)); // 13 when the key has no number there
}

int Key_Index(const QString& key)
{
    if (key.isEmpty())
        return 0;
    if (ym::isNumeric(key))
        return ym::cint(key);
    QString rest = key.mid(3);
    // The whole remainder is tested before it is cut, so stray letters in an earlier group raise
    // the error too; "00120007" passes, is cut to "0007" and gives 7.
    if (!ym::isNumeric(rest))
        ym::raise(ym::errTypeMismatch);
    if (rest.size() > 4)
        rest = rest.right(4);
    return ym::cint(rest);
}

bool Key_Is_Pfx(const QString& key) { return kindIs(key, "pfx"); }
bool Key_Is_Bld(const QString& key) { return kindIs(key, "bld"); }
bool Key_Is_Lst(const QString& key) { return kindIs(key, "lst"); }
bool Key_Is_Pro(const QString& key) { return kindIs(key, "pro"); }
