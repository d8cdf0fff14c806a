/*
 * Loads the outlet names into a combo box or list through one template, with overloads choosing
 * the selection call.
 */
#include "menu/outlets/ui/realist.h"

#include "menu/outlets/outlets.h"

#include <QComboBox>
#include <QListWidget>

namespace {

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
    // Table order is kept, so row 0 here is position 1 for Get_Real_ID.
    box->addItems(Real_Names());
    if (box->count() > 0)
        select(box);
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
