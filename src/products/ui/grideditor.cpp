/*
 * Lays one widget, a text box or a drop-down list, over a grid cell and turns its keys and focus
 * changes into the grid's ending or cancelling of the edit. open places and shows the widget;
 * after that eventFilter, installed by the constructor, decides when the grid is told to finish.
 * Nothing here calls hide, so whoever handles the end of the edit has to. open needs both the
 * widget and the grid alive.
 */
#include "products/ui/grideditor.h"

#include "core/ui/qtentry.h"
#include "platform/ui/grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

Grid_Editor::Grid_Editor(QWidget* editor, ym::ui::Grid* grid) : QObject(editor), m_editor(editor), m_grid(grid)
{
    editor->setParent(grid);
    editor->hide();
    editor->installEventFilter(this);
    // activated comes from a choice by the user, even of the item already current, so setting the
    // index from code does not end the edit.
    if (auto* c = list())
        connect(c, &QComboBox::activated, this, [this] {
            if (m_grid && m_grid->editing())
                m_grid->endEdit();
        });
}

QLineEdit* Grid_Editor::box() const
{
    return qobject_cast<QLineEdit*>(m_editor.data());
}

QComboBox* Grid_Editor::list() const
{
    return qobject_cast<QComboBox*>(m_editor.data());
}

void Grid_Editor::open(int row, int col, const QString& text)
{
    const QRect cell = m_grid->cellRect(row, col);
    if (auto* b = box()) {
        m_editor->setGeometry(cell.x(), cell.y() + 1, cell.width() + 1, cell.height() + 1);
        b->setText(text);
        b->selectAll();
    } else {
        m_editor->setGeometry(cell.x(), cell.y() + 1, cell.width() + 1, m_editor->sizeHint().height());
    }
    m_editor->raise();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void Grid_Editor::hide()
{
    if (!m_editor || m_editor->isHidden())
        return;
    // Read before hiding, because a hidden widget loses the focus. The grid takes it back only if
    // the editor had it, so a control the user has moved to keeps it.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus && m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
}

bool Grid_Editor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor || !m_grid)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int code = ym::entry::keyAscii(*static_cast<QKeyEvent*>(event));
        if (code == 13) {
            // With the flag set and no item chosen (index -1), Enter is swallowed and the edit
            // stays open.
            if (!(m_enterNeedsChoice && list() && list()->currentIndex() < 0))
                m_grid->endEdit();
            return true;
        }
        if (code == 27) {
            m_grid->cancelEdit();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Another control of the program takes the focus (not a popup, a box or another program).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && m_grid->editing() &&
            m_editor->isVisible() && QApplication::focusWidget() != m_editor)
            m_grid->endEdit();
    }
    return QObject::eventFilter(watched, event);
}
