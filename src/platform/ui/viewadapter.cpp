/*
 * Turns the key, focus and mouse-release events of an item view into the adapter's signals and
 * reports whether the event must stop there.
 */
#include "platform/ui/viewadapter.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPointer>
#include <utility>

namespace ym::ui {

bool ViewAdapter::handOn(QAbstractItemView* view, QObject* watched, QEvent* event)
{
    QPointer<ViewAdapter> self(this); // a handler may delete the window, and the view with it
    bool consumed = false;
    if (watched == view) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // The flag is cleared for this key and the outer value put back afterwards, so a key
            // handled inside another key's handler leaves the outer answer alone.
            const bool outer = std::exchange(m_consumeKey, false);
            emit keyDown(static_cast<QKeyEvent*>(event));
            if (self)
                consumed = std::exchange(m_consumeKey, outer);
            break;
        }
        case QEvent::KeyRelease: emit keyUp(static_cast<QKeyEvent*>(event)); break;
        case QEvent::FocusIn: emit gotFocus(); break;
        default: break;
        }
    } else if (watched == view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        emit mouseUp(e->button(), view->viewport()->mapTo(this, e->position().toPoint()));
    }
    return consumed || !self;
}

} // namespace ym::ui
