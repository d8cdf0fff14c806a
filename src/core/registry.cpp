#include "core/registry.h"

#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

QString& currentSection()
{
    static QString s;
    return s;
}

// Numbered calls address the section of a known number; others keep the current one.
const QString& select(int number)
{
    const QString name = Reg_Section_Name(number);
    if (!name.isEmpty())
        currentSection() = name;
    return currentSection();
}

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
    try {
        ym::settings::DeleteSetting(Reg_App_Name, select(section), key);
    } catch (const ym::VbError&) {
    }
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
    if (state != 0)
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
    m_justLoaded = true;
    Load_Form_Pos(QString(), form);
}

void Form_Pos_Keeper::resized(QWidget* form)
{
    if (m_justLoaded) {
        m_justLoaded = false;
        return;
    }
    try { // called from a resize handler: a store that cannot be written must not end the program
        Save_Form_Pos(QString(), form);
    } catch (const ym::VbError&) {
    }
}
