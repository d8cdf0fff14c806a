/*
 * Describes the menu-kinds table for the mark-up code and keeps the older list of kind names in
 * numbered settings keys. Reading closes up gaps, so a name's place in the list can differ from
 * its key's number until the list is stored again.
 */
#include "menu/kinds.h"

#include "core/errbox.h"
#include "core/globals.h"
#include "core/options.h"
#include "platform/values/values.h"

#include <algorithm>

Markup_Table Kinds_Table()
{
    return {Tb_MenuName, QStringLiteral("id"), QStringLiteral("menu_name"), QStringLiteral("Nac"), false};
}

QStringList Legacy_Menu_Read()
{
    QStringList names;
    for (int n = 1; n <= opt::MenuN.count; ++n) {
        const QString name = Opt_Get(opt::MenuN, n);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QStringList Legacy_Menu_Defaults()
{
    return {QStringLiteral("Основное меню"), QStringLiteral("Диетическое меню"), QStringLiteral("Банкетное меню")};
}

// Only an empty first key brings in the defaults; with 98 names under later keys and room for 100,
// just the first two defaults are put in front.
QStringList Legacy_Menu_Open(const QString& module, const QString& procedure)
{
    QStringList names = Legacy_Menu_Read();
    if (!Opt_Get(opt::MenuN, 1).isEmpty())
        return names;
    // The defaults give way to names already stored when the list would grow past its keys.
    names = Legacy_Menu_Defaults().mid(0, std::max<qsizetype>(0, opt::MenuN.count - names.size())) + names;
    try {
        Legacy_Menu_Store(names);
    } catch (const ym::VbError& e) {
        Err_Failure(e, module, procedure);
    }
    return names;
}

void Legacy_Menu_Store(const QStringList& names)
{
    // Checked before the first write, so a list that is too long changes no key.
    if (names.size() > opt::MenuN.count)
        ym::raise(ym::errSubscript, QStringLiteral("Вариантов меню больше %1").arg(opt::MenuN.count));
    for (int p = 1; p <= names.size(); ++p)
        if (Opt_Get(opt::MenuN, p) != names.at(p - 1))
            Opt_Save(opt::MenuN, p, names.at(p - 1));
    // Names held at 2 and 5 have by now been written to 1 and 2, so key 5 can go.
    for (int n : Opt_Numbers(opt::MenuN))
        if (n > names.size())
            Opt_Delete(opt::MenuN, n);
}
