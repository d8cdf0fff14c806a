#include "core/ui/placement.h"

#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

QString appOrDefault(const QString& app)
{
    return app.isEmpty() ? Reg_App_Name : app;
}

// The widget that carries the placement: an MDI child's sub-window, else the form itself.
QWidget* frameOf(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

QString twips(int pixels)
{
    return ym::numberText(double(float(pixels * double(Twips_Per_Pixel))));
}

// A stored twips value as pixels; false when it is empty or no number.
bool pixels(const QString& text, int& out)
{
    double v = 0;
    if (!ym::parseNumber(text, v) || !(std::abs(v) < 1e9))
        return false;
    out = qRound(v / double(Twips_Per_Pixel));
    return true;
}

void setState(QWidget* w, Qt::WindowState state)
{
    const Qt::WindowStates others = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    w->setWindowState(others | state);
}

const char* const kRule = "ym_formPosRule";

Form_Pos_Rule ruleOf(const QWidget* form)
{
    return form->property(kRule).toInt() == int(Form_Pos_Rule::Any_State) ? Form_Pos_Rule::Any_State
                                                                           : Form_Pos_Rule::Normal;
}

} // namespace

void Set_Form_Pos_Rule(QWidget* form, Form_Pos_Rule rule)
{
    form->setProperty(kRule, int(rule));
}

QWidget* Active_Form()
{
    QWidget* top = QApplication::activeWindow();
    if (!top)
        return nullptr;
    if (auto* area = top->findChild<QMdiArea*>())
        if (QMdiSubWindow* sub = area->activeSubWindow())
            if (sub->widget())
                return sub->widget();
    return top;
}

void Save_Form_Pos(const QString& app, QWidget* form)
{
    if (!form)
        form = Active_Form();
    if (!form)
        return;
    using ym::settings::SaveSetting;
    const QString a = appOrDefault(app);
    const QString section = form->windowTitle();
    QWidget* w = frameOf(form);
    const int state = w->isMinimized() ? 1 : w->isMaximized() ? 2 : 0;
    SaveSetting(a, section, QStringLiteral("WindowState"), QString::number(state));
    if (state != 0 && ruleOf(form) == Form_Pos_Rule::Normal)
        return;
    SaveSetting(a, section, QStringLiteral("Height"), twips(w->height()));
    SaveSetting(a, section, QStringLiteral("Width"), twips(w->width()));
    SaveSetting(a, section, QStringLiteral("Top"), twips(w->y()));
    SaveSetting(a, section, QStringLiteral("Left"), twips(w->x()));
}

void Load_Form_Pos(const QString& app, QWidget* form)
{
    if (!form)
        form = Active_Form();
    if (!form)
        return;
    using ym::settings::GetSetting;
    const QString a = appOrDefault(app);
    const QString section = form->windowTitle();
    QWidget* w = frameOf(form);
    const QString state = GetSetting(a, section, QStringLiteral("WindowState"));
    if (ruleOf(form) == Form_Pos_Rule::Any_State && !state.isEmpty() && state != QLatin1String("0")) {
        setState(w, Qt::WindowMaximized);
        return;
    }
    if (state == QLatin1String("2")) {
        setState(w, Qt::WindowMaximized);
        return;
    }
    // "1" (minimised) reopens normal; other texts that are no known state are left alone.
    if (state == QLatin1String("1") || state == QLatin1String("0"))
        setState(w, Qt::WindowNoState);
    int v = 0;
    if (pixels(GetSetting(a, section, QStringLiteral("Height")), v))
        w->resize(w->width(), v);
    if (pixels(GetSetting(a, section, QStringLiteral("Width")), v))
        w->resize(v, w->height());
    if (pixels(GetSetting(a, section, QStringLiteral("Top")), v))
        w->move(w->x(), v);
    if (pixels(GetSetting(a, section, QStringLiteral("Left")), v))
        w->move(v, w->y());
}

void Form_Pos_Keeper::loaded(QWidget* form)
{
    // Restoring sets the size and the place one after the other: none of its resizes is saved,
    // and when it made none (a window not shown yet), the first one to come is its own.
    m_justLoaded = true;
    m_restoring = true;
    Load_Form_Pos(QString(), form);
    m_restoring = false;
    m_restored = true;
}

void Form_Pos_Keeper::resized(QWidget* form)
{
    if (!m_restored)
        return; // the sizes before the restoring are the frame's, not the user's
    if (m_restoring || m_justLoaded) {
        m_justLoaded = false;
        return;
    }
    closed(form);
}

void Form_Pos_Keeper::closed(QWidget* form)
{
    if (!m_restored)
        return;
    try { // called from event handlers: a store that cannot be written must not end the program
        Save_Form_Pos(QString(), form);
    } catch (const ym::VbError&) {
    }
}
