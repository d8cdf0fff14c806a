/*
 * Reads, writes and deletes the program's settings, turning section numbers into section names.
 * Each access goes through select, which also remembers the addressed section in one static string
 * shared by the whole program. Even a read can therefore change which section a later call with an
 * unknown number reaches.
 */
#include "core/registry.h"

#include "platform/settings/settings.h"
#include "platform/values/values.h"


namespace {

QString& currentSection()
{
    static QString s;
    return s;
}

// Numbered calls address the section of a known number; others keep the current one.
const QString& select(int number)
{
    // Number 4 has no name: after Reg_Get(15, ...) a call with 4 still works on "Calc", and as the
    // first call of a run it gets an empty section name.
    const QString name = Reg_Section_Name(number);
    if (!name.isEmpty())
        currentSection() = name;
    return currentSection();
}

} // namespace

QString Reg_Section_Name(int number)
{
    switch (number) {
    case 0: return QStringLiteral("Data");
    case 1: return QStringLiteral("Documents");
    case 2: return QStringLiteral("Bl");
    case 3: return QStringLiteral("Prod");
    case 5: return QStringLiteral("MB");
    case 6: return QStringLiteral("Language");
    case 7: return QStringLiteral("Losses");
    case 8: return QStringLiteral("HelpSystem");
    case 9: return QStringLiteral("User");
    case 10: return QStringLiteral("UserInterface");
    case 11: return QStringLiteral("Documents\\TTK");
    case 12: return QStringLiteral("Documents\\TTKk");
    case 13: return QStringLiteral("Documents\\TK");
    case 14: return QStringLiteral("Documents\\TTKk_prom");
    case 15: return QStringLiteral("Calc");
    case 16: return QStringLiteral("ШаблонМеню");
    default: return QString();
    }
}

QString Reg_Current_Section()
{
    return currentSection();
}

QString Reg_Get(int section, const QString& key, const QString& def)
{
    return ym::settings::GetSetting(Reg_App_Name, select(section), key, def);
}

void Reg_Save(int section, const QString& key, const QVariant& value)
{
    ym::settings::SaveSetting(Reg_App_Name, select(section), key, ym::cstr(value));
}

void Reg_Delete(int section, const QString& key)
{
    // The current section moves even when the deletion fails. Only ym::VbError is swallowed; an
    // exception of another type reaches the caller.
    try {
        ym::settings::DeleteSetting(Reg_App_Name, select(section), key);
    } catch (const ym::VbError&) {
    }
}

