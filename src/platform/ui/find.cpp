#include "platform/ui/find.h"

#include "platform/ui/grid.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVariant>
#include <exception>

namespace ym::ui {

namespace {
constexpr int kBackspace = 8, kEnter = 13, kEsc = 27, kUp = 38, kDown = 40, kCtrlBackspace = 127;
const char* const kTag = "Tag";

// The focused list box or grid of the active window.
struct Target {
    QListWidget* list = nullptr;
    Grid* grid = nullptr;
    QWidget* widget() const { return list ? static_cast<QWidget*>(list) : grid; }
};

Target activeTarget()
{
    QWidget* f = QApplication::focusWidget();
    if (!f)
        if (QWidget* active = QApplication::activeWindow())
            f = active->focusWidget();
    Target t;
    if (!f)
        return t;
    t.list = qobject_cast<QListWidget*>(f);
    t.grid = qobject_cast<Grid*>(f);
    if (!t.grid)
        if (auto* g = qobject_cast<Grid*>(f->parentWidget()); g && g->table() == f)
            t.grid = g;
    return t;
}

// The target's search label in its window: the one labelName names, or when that is empty the
// one the target's Tag names (the name is then written back); nullptr when there is none.
QLabel* searchLabel(const Target& t, QString& labelName)
{
    if (!t.widget())
        return nullptr;
    if (labelName.isEmpty())
        labelName = controlTag(t.widget());
    QWidget* form = holdingForm(t.widget());
    return form && !labelName.isEmpty() ? form->findChild<QLabel*>(labelName) : nullptr;
}

// The search text is the label's Tag, and the label shows it.
void setSearchText(QLabel* label, const QString& text)
{
    setControlTag(label, text);
    label->setText(text);
}

// The entry's text to compare; empty for a grid column outside the grid.
QString entryText(const Target& t, int entry, int column)
{
    if (t.list)
        return t.list->item(entry)->text();
    try {
        return t.grid->cellText(entry, column);
    } catch (const std::exception&) {
        return {};
    }
}

void select(const Target& t, int entry, int column)
{
    if (t.list) {
        t.list->setCurrentRow(entry, QItemSelectionModel::ClearAndSelect);
        return;
    }
    try {
        t.grid->setSelected(entry, t.grid->selectedCol() ? t.grid->selectedCol() : column);
    } catch (const std::exception&) {
        // a column outside the grid selects nothing
    }
}

// Selects the first entry from `from` towards `to` (inclusive, either direction) that contains
// text; false when none does.
bool selectMatch(const Target& t, int from, int to, int column, const QString& text)
{
    const int step = from <= to ? 1 : -1;
    for (int e = from; step > 0 ? e <= to : e >= to; e += step)
        if ((!t.grid || !t.grid->isGroupRow(e)) && findMatches(entryText(t, e, column), text)) {
            select(t, e, column);
            return true;
        }
    return false;
}

// The entries of the target as a range: lists from 0, grids from 1.
int firstEntry(const Target& t) { return t.list ? 0 : 1; }
int lastEntry(const Target& t) { return t.list ? t.list->count() - 1 : t.grid->rows(); }
int currentEntry(const Target& t) { return t.list ? t.list->currentRow() : t.grid->selectedRow(); }

// Restores a grid's redrawing however the scan ends.
struct NoRedraw {
    explicit NoRedraw(Grid* g) : grid(g), was(g && g->redraw())
    {
        if (grid)
            grid->setRedraw(false);
    }
    ~NoRedraw()
    {
        if (grid)
            grid->setRedraw(was);
    }
    Grid* grid;
    bool was;
};
} // namespace

QString controlTag(const QWidget* w)
{
    if (auto* g = qobject_cast<const Grid*>(w))
        return g->tag();
    return w ? w->property(kTag).toString() : QString();
}

void setControlTag(QWidget* w, const QString& tag)
{
    if (auto* g = qobject_cast<Grid*>(w))
        g->setTag(tag);
    else if (w)
        w->setProperty(kTag, tag);
}

bool findMatches(const QString& text, const QString& part)
{
    return !text.isEmpty() && text.contains(part, Qt::CaseInsensitive);
}

void Find_KeyPress(int& keyAscii, int column, QString& labelName)
{
    const Target t = activeTarget();
    QLabel* label = searchLabel(t, labelName);
    if (!label)
        return;
    QString text = controlTag(label);
    bool search = true;
    if (keyAscii == kEnter && t.grid) {
        text.clear();
        search = false;
    } else if (keyAscii == kEsc) {
        text.clear();
    } else if (keyAscii == kBackspace || keyAscii == kCtrlBackspace) {
        if (text.isEmpty())
            return;
        if (keyAscii == kBackspace)
            text.chop(1);
        else
            text.clear();
    } else {
        // A control character (Enter in a list, Tab, Ctrl+letter) is no part of any entry.
        if (keyAscii < 32 || keyAscii > 0xFFFF)
            return;
        const QString typed = QChar(char16_t(keyAscii));
        text = text.isEmpty() ? typed.toUpper() : text + typed;
    }
    if (search)
        selectMatch(t, firstEntry(t), lastEntry(t), column, text);
    keyAscii = 0;
    setSearchText(label, text);
}

void Find_KeyUp(int& keyCode, int column, QString& labelName)
{
    const Target t = activeTarget();
    QLabel* label = searchLabel(t, labelName);
    if (!label)
        return;
    const QString text = controlTag(label);
    if (text.isEmpty())
        return;
    if (keyCode == kEnter && t.grid) {
        setSearchText(label, QString());
        return;
    }
    if (keyCode != kDown && keyCode != kUp)
        return;
    // The arrow key has already moved the selection: the scan starts on the entry it reached.
    const int cur = currentEntry(t);
    NoRedraw quiet(t.grid);
    const bool found = keyCode == kDown
                           ? selectMatch(t, std::max(cur, firstEntry(t)), lastEntry(t), column, text)
                           : cur >= firstEntry(t) && selectMatch(t, cur, firstEntry(t), column, text);
    if (found)
        keyCode = 0;
}

void Find_Reset(QString& labelName)
{
    if (QLabel* label = searchLabel(activeTarget(), labelName))
        setSearchText(label, QString());
}

} // namespace ym::ui
