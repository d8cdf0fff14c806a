/*
 * Fills combo boxes and list widgets with the outlets and turns a chosen line back into an
 * outlet's id. The overloads of add, select and chosen hide the difference between the two
 * widgets, so fill and outletOf serve both. outletOf looks the id up in the table again, as the
 * box shows the state of the time it was filled.
 */
#include "outlets/ui/realist.h"

#include "outlets/outlets.h"
#include "platform/dialogs/dialogs.h"

#include <QComboBox>
#include <QListWidget>

namespace {

void add(QComboBox* box, const QString& text, qint32 id)
{
    box->addItem(text, id);
}

void add(QListWidget* box, const QString& text, qint32 id)
{
    // Given the box as parent, the item is appended to it and owned by it.
    auto* item = new QListWidgetItem(text, box);
    item->setData(Qt::UserRole, id);
}

void select(QComboBox* box)
{
    box->setCurrentIndex(0);
}

void select(QListWidget* box)
{
    box->setCurrentRow(0);
}

template <class Box>
void fill(Box* box)
{
    box->clear();
    for (const Markup_Row& row : Real_List())
        add(box, Markup_Caption(row), row.id);
    if (box->count() > 0)
        select(box);
}

QVariant chosen(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QVariant() : box->currentData();
}

QVariant chosen(const QListWidget* box)
{
    const QListWidgetItem* item = box->currentItem();
    return item ? item->data(Qt::UserRole) : QVariant();
}

qint32 outletOf(const QVariant& data, const QString& line)
{
    bool ok = false;
    const qint32 id = data.toInt(&ok);
    // A box with no chosen line hands over an invalid QVariant and ends here.
    if (!data.isValid() || !ok) {
        ym::ui::MsgBox(QStringLiteral("Ошибка, точка реализации отсутствует в списке"), ym::ui::vbOKOnly);
        return -1;
    }
    if (!Markup_Row_Of(Real_Table(), id)) {
        ym::ui::MsgBox(QStringLiteral("Точка реализации '") + line +
                           QStringLiteral("' удалена.\rОткройте окно заново, чтобы обновить список точек реализации."),
                       ym::ui::vbExclamation | ym::ui::vbOKOnly);
        return -1;
    }
    return id;
}

} // namespace

void Fill_Real_List(QComboBox* box)
{
    fill(box);
}

void Fill_Real_List(QListWidget* box)
{
    fill(box);
}

qint32 Get_Real_ID(const QComboBox* box)
{
    return outletOf(chosen(box), box->currentText());
}

qint32 Get_Real_ID(const QListWidget* box)
{
    const QListWidgetItem* item = box->currentItem();
    // The text serves only the message about a deleted outlet.
    return outletOf(chosen(box), item ? item->text() : QString());
}
