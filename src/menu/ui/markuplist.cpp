/*
 * Ties each line of a name list to a row of a costing-base table by keeping the row's key in the
 * line. Loading fills the list and selects the first line; that selection runs lineSelected, which
 * remembers the key in m_shown and fills the mark-up box. A rename or deletion changes the table
 * first and the list only if the table still had the row; otherwise gone reads the list again. The
 * mark-up is stored under m_shown, not under the current line.
 */
#include "menu/ui/markuplist.h"

#include "platform/dialogs/dialogs.h"

#include <QLineEdit>
#include <QListWidget>

frmMarkupList::frmMarkupList(const Design& design, QWidget* parent)
    : frmNameList(design, parent), m_bases(nullptr, [this](Dop_Kind kind) {
          if (kind == Dop_Kind::Calc)
              guarded(QStringLiteral("Form_Load"), [this] { loadLines(); });
      })
{
}

qint32 frmMarkupList::rowKey(int row) const
{
    return list->item(row)->data(Qt::UserRole).toInt();
}

void frmMarkupList::loadLines()
{
    list->clear();
    for (const Markup_Row& r : Markup_Rows(table())) {
        auto* item = new QListWidgetItem(Markup_Caption(r), list);
        // The key must be in the line before setCurrentRow below, because the selection step reads
        // it.
        item->setData(Qt::UserRole, r.id);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void frmMarkupList::lineSelected()
{
    const int row = list->currentRow();
    if (row < 0) { // the box keeps its text, but nothing typed there could land anywhere
        m_shown.reset();
        tNac->setEnabled(false);
        return;
    }
    const qint32 id = rowKey(row);
    const std::optional<Markup_Row> r = Markup_Row_Of(table(), id);
    m_shown = id;
    // setText also clears the box's modified flag, so a value that was only shown is not stored at
    // closing. A row missing from the table shows 0 but keeps its key in m_shown, so a later store
    // finds no row and ends in gone.
    tNac->setText(r ? Markup_Text(table(), *r) : QStringLiteral("0"));
    tNac->setEnabled(true);
}

void frmMarkupList::addLine(const QString& name)
{
    const qint32 id = Markup_Add(table(), name);
    appendLine(name, id);
    changed();
}

void frmMarkupList::renameLine(int row, const QString& name)
{
    if (!Markup_Rename(table(), rowKey(row), name))
        return gone(list->item(row)->text());
    list->item(row)->setText(name);
    changed();
}

void frmMarkupList::deleteLine(int row)
{
    if (!Markup_Delete(table(), rowKey(row)))
        return gone(list->item(row)->text());
    removeLine(row);
    changed();
}

void frmMarkupList::markupLeft()
{
    if (m_shown) {
        const QString typed = tNac->text();
        if (!Markup_Valid(typed)) {
            say(QStringLiteral("Величина наценки должна быть числом, например 12,5.\rНаценка не сохранена."),
                ym::ui::vbExclamation);
        } else if (!Markup_Store(table(), *m_shown, typed)) {
            // The caption is looked up by key and stays empty if no line carries that key.
            QString line;
            for (int row = 0; row < list->count(); ++row)
                if (rowKey(row) == *m_shown)
                    line = list->item(row)->text();
            gone(line);
        }
    }
    // Runs also when no line was shown and after a refused value.
    markupDone();
}

void frmMarkupList::gone(const QString& line)
{
    say(QStringLiteral("Строки '") + line + QStringLiteral("' уже нет в базе.\rСписок прочитан заново."),
        ym::ui::vbExclamation);
    loadLines();
    // loadLines selects nothing in an empty list, so the step that forgets the key and disables
    // the box is run here.
    if (list->count() == 0)
        lineSelected();
}
