#pragma once
// The base of the adapters over Qt's item views (grid, tree, list view): the key, mouse and
// focus events of the view inside, handed on as signals, and a key a handler may take.
#include <QKeyEvent>
#include <QPoint>
#include <QWidget>

class QAbstractItemView;

namespace ym::ui {

class ViewAdapter : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Called by a keyDown handler: the view does not see that key (no move, no edit, no
    // keyboard search of its own).
    void consumeKey() { m_consumeKey = true; }

signals:
    void keyDown(QKeyEvent* e);
    void keyUp(QKeyEvent* e);
    // pos in the adapter's coordinates.
    void mouseUp(Qt::MouseButton button, const QPoint& pos);
    void gotFocus();

protected:
    // Raises the signals for an event of view or of its viewport. True when the event must go
    // no further: its key was taken, or a handler deleted the adapter.
    bool handOn(QAbstractItemView* view, QObject* watched, QEvent* event);

private:
    bool m_consumeKey = false;
};

} // namespace ym::ui
