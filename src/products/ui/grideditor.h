#pragma once
// The in-place editor of a grid of the product windows: a text box or a drop-down list of the
// window's own, laid over the cell being edited. Enter confirms the edit through the grid, Esc
// cancels it, and moving the focus to another control of the program confirms it too, so that
// nothing typed is lost; the end of any edit hides the editor.
#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace ym::ui {
class Grid;
}

class Grid_Editor : public QObject {
    Q_OBJECT
public:
    // editor becomes a hidden child of grid.
    Grid_Editor(QWidget* editor, ym::ui::Grid* grid);

    // For a list: Enter confirms only while an item is chosen.
    void setEnterNeedsChoice(bool on) { m_enterNeedsChoice = on; }

    // Lays the editor over the cell (one pixel lower, one wider and higher), brings it to the
    // front, shows and focuses it; a text box gets text, all of it selected.
    void open(int row, int col, const QString& text = {});
    void hide();

    QLineEdit* box() const;
    QComboBox* list() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_editor;
    QPointer<ym::ui::Grid> m_grid;
    bool m_enterNeedsChoice = false;
};
