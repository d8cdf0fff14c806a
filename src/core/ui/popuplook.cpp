/*
 * Reads two Boolean settings from one section and passes them to a popup as its look flags, each
 * independently of the other.
 */
#include "core/ui/popuplook.h"

#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"

namespace {

bool flag(const QString& section, const QString& key)
{
    // Caught per key, so text that cbool refuses turns off its own flag only.
    try {
        return ym::cbool(ym::settings::GetSetting(Reg_App_Name, section, key, QStringLiteral("False")));
    } catch (const ym::VbError&) {
        return false;
    }
}

} // namespace

void Popup_Look(ym::ui::Popup& popup, const QString& section)
{
    popup.setOfficeXP(flag(section, QStringLiteral("Popup_Meh_XP")));
    popup.setGradientHighlight(flag(section, QStringLiteral("Popup_Meh_GradientHighlight")));
}
