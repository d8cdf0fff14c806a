/*
 * Keeps a popup menu as a flat list of items, each naming its parent by index, and has a chooser
 * turn it into an answer: the index of the chosen item, or 0 for none. The chooser is either a
 * real QMenu or a script of prepared answers, and showAtScreen treats both alike, emitting clicked
 * for a valid index. The installed chooser is one pointer shared by all popups. Separately,
 * onContextPopup watches a control for the mouse and key events that ask for a menu and calls a
 * handler, which may show one.
 */
#include "platform/ui/popup.h"

#include "platform/values/values.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

namespace ym::ui {

namespace {
// Not owned; null means the QMenu chooser answers.
PopupChooser* g_installed = nullptr;
} // namespace

Popup::Popup(QObject* parent) : QObject(parent) {}

int Popup::addItem(const QString& caption, const QString& help, int number, int parent, int icon,
                   bool checked, bool enabled, const QString& key)
{
    // A parent must already be in the list, so its index is below that of its child: with two
    // items present, a third may name 0, 1 or 2. choosable and QtPopupChooser::choose rely on this
    // order. Keys are not checked for duplicates; indexOf finds the first.
    if (parent != 0 && (parent < 1 || parent > count() || item(parent).isSeparator()))
        ym::raise(errSubscript);
    m_items.append(Item{caption, help, number, parent, icon, checked, enabled, key, {}});
    return count();
}

const Popup::Item& Popup::item(int index) const
{
    if (index < 1 || index > count())
        ym::raise(errSubscript);
    return m_items[index - 1];
}

int Popup::indexOf(const QString& key) const
{
    return indexOfKey(m_items, key);
}

void Popup::setEnabled(int index, bool on)
{
    // Called only for its range check, which fails before the list is touched.
    item(index);
    m_items[index - 1].enabled = on;
}

void Popup::setData(int index, const QString& data)
{
    item(index);
    m_items[index - 1].data = data;
}

QString plainCaption(QString text)
{
    // Menus take a single & as the mark of a shortcut letter, so "R&D" has to be passed as "R&&D"
    // to show as written.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void Popup::setChecked(int index, bool on)
{
    item(index);
    m_items[index - 1].checked = on;
}

bool Popup::hasChildren(int index) const
{
    item(index);
    return std::any_of(m_items.begin(), m_items.end(), [index](const Item& i) { return i.parent == index; });
}

bool Popup::choosable(int index) const
{
    if (index < 1 || index > count() || item(index).isSeparator() || hasChildren(index))
        return false;
    // Climbs from the item to the top level, since a disabled submenu shuts off all it holds. It
    // ends because each parent has a smaller index than its child.
    for (int i = index; i != 0; i = item(i).parent)
        if (!item(i).enabled)
            return false;
    return true;
}

int Popup::showAt(const QPoint& pos)
{
    // Without an owner there is nothing to map from, and pos is taken as a screen position.
    return showAtScreen(m_owner ? m_owner->mapToGlobal(pos) : pos);
}

int Popup::showAtScreen(const QPoint& screenPos)
{
    QPointer<Popup> self(this); // a handler may delete the popup while its menu is open
    const int chosen = popupChooser().choose(*this, screenPos);
    // self is tested first, so count() is not called on a deleted popup; the return below uses
    // only a local value.
    if (self && chosen >= 1 && chosen <= count())
        emit clicked(chosen);
    return chosen;
}

PopupChooser& popupChooser()
{
    static QtPopupChooser qt;
    return g_installed ? *g_installed : qt;
}

void setPopupChooser(PopupChooser* c)
{
    g_installed = c;
}

int QtPopupChooser::choose(const Popup& popup, const QPoint& screenPos)
{
    const ImageSource& images = popup.imageSource();
    auto icon = [&](const Popup::Item& it) { return it.icon >= 0 && images ? images(it.icon) : QIcon(); };

    QPointer<QMenu> menu = new QMenu(popup.owner());
    int chosen = 0;
    // Indexed by item number, with the root menu at 0. A parent comes earlier in the list and has
    // children, so its menu exists by the time an item looks it up.
    QVector<QMenu*> menus(popup.count() + 1, nullptr); // the submenu an item opens
    menus[0] = menu;
    for (int i = 1; i <= popup.count(); ++i) {
        const Popup::Item& it = popup.item(i);
        QMenu* into = menus[it.parent];
        if (it.isSeparator()) {
            into->addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (popup.hasChildren(i)) {
            menus[i] = into->addMenu(icon(it), it.caption);
            a = menus[i]->menuAction();
        } else {
            a = into->addAction(icon(it), it.caption);
            // Only items that open no submenu carry their index, which is how the handler below
            // tells a choice from a submenu's own action.
            a->setData(i);
            // Items that are not checked stay plain. A click does not change the popup's own
            // checked flag; that is left to setChecked.
            if (it.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
        }
        a->setEnabled(it.enabled);
        if (!it.help.isEmpty()) {
            a->setToolTip(it.help);
            a->setStatusTip(it.help);
        }
    }
    for (QMenu* m : std::as_const(menus))
        if (m) {
            m->setToolTipsVisible(true);
            // Every menu is connected, submenus too. If several report the same action, they write
            // the same index. chosen stays 0 when the menu is dismissed.
            QObject::connect(m, &QMenu::triggered, m, [&chosen](QAction* a) {
                if (a->data().isValid())
                    chosen = a->data().toInt();
            });
        }
    menu->exec(screenPos);
    delete menu.data(); // gone already when its owner went while it was open
    return chosen;
}

ScriptedPopups::ScriptedPopups()
{
    setPopupChooser(this);
}

ScriptedPopups::~ScriptedPopups()
{
    // Leaves no pointer to this object behind; popups go back to real menus.
    setPopupChooser(nullptr);
}

int ScriptedPopups::choose(const Popup& popup, const QPoint& screenPos)
{
    // Recorded before an answer is looked for, so a popup with no answer prepared is noted too and
    // counts as dismissed.
    m_shown.append(Shown{popup.owner(), screenPos, popup.items()});
    if (m_choices.isEmpty())
        return 0;
    // The answer is used up even if it turns out not to be choosable. A key goes before an index;
    // an unknown key gives 0, which choosable turns down.
    const Choice c = m_choices.takeFirst();
    const int index = c.key.isEmpty() ? c.index : popup.indexOf(c.key);
    return popup.choosable(index) ? index : 0;
}

namespace {
// Right-button release and context-menu key release on a control, for onContextPopup.
class ContextFilter : public QObject {
public:
    // The control is the parent, so the filter lives as long as the control does.
    ContextFilter(QWidget* control, QWidget* keys, QWidget* mouse, std::function<void(const QPoint&)> handler)
        : QObject(control), m_control(control), m_keys(keys), m_mouse(mouse), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ContextMenu:
            return true; // the release shows the popup, not the press
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The event comes from the viewport, which may be offset within the control, so the
            // point is mapped through the screen. The release itself still reaches the widget.
            if (watched == m_mouse && e->button() == Qt::RightButton)
                m_handler(m_control->mapFromGlobal(e->globalPosition().toPoint()));
            break;
        }
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            if (watched == m_keys && e->key() == Qt::Key_Menu && !e->isAutoRepeat())
                m_handler(QPoint(0, 0));
            break;
        }
        // Shift+F10 is the context-menu key of keyboards without one: the control takes it
        // before any shortcut, on its press.
        case QEvent::ShortcutOverride:
            if (watched == m_keys && shiftF10(static_cast<QKeyEvent*>(event)))
                event->accept();
            break;
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            if (watched == m_keys && shiftF10(e)) {
                // Repeats of a held key are swallowed too, but call the handler only on the first
                // press.
                if (!e->isAutoRepeat())
                    m_handler(QPoint(0, 0));
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool shiftF10(const QKeyEvent* e)
    {
        // The keypad flag is ignored, but any other modifier rules it out: Ctrl+Shift+F10 does not
        // count.
        return e->key() == Qt::Key_F10 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    }
    QWidget *m_control, *m_keys, *m_mouse;
    std::function<void(const QPoint&)> m_handler;
};
} // namespace

void onContextPopup(QWidget* control, std::function<void(const QPoint&)> handler)
{
    // Keys reach the focus proxy of an adapter (the view inside it), the mouse a view's viewport.
    QWidget* keys = control->focusProxy() ? control->focusProxy() : control;
    auto* area = qobject_cast<QAbstractScrollArea*>(keys);
    QWidget* mouse = area ? area->viewport() : keys;
    auto* filter = new ContextFilter(control, keys, mouse, std::move(handler));
    keys->installEventFilter(filter);
    // For a control that is no scroll area both are the same widget, and the one filter above
    // serves keys and mouse.
    if (mouse != keys)
        mouse->installEventFilter(filter);
}

} // namespace ym::ui
