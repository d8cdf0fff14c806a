#pragma once
// The suppliers window "Поставщики": the suppliers of the costing base with their comments; a
// supplier is added with an empty name and deleted while no price row names it.
#include "products/suppliers.h"

#include <QWidget>

namespace ym::ui {
class Grid;
class Popup;
}

class frmPostavshiki : public QWidget {
    Q_OBJECT
public:
    explicit frmPostavshiki(QWidget* parent = nullptr);

    // The grid's columns, the popup, the rows.
    void Form_Load();
    void Form_SGR_Postav();
    void Load_Menu_Poastav();
    void Load_Data();
    void Postav_Add_Click();
    void Postav_Del_Click();

    QSize sizeHint() const override;

    ym::ui::Grid* sgrPostav;
    ym::ui::Popup* cPPostav;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Popup_Open(const QPoint& pos);

};

// Registers the window with the main window's command "Постав&щики" (F3).
void Register_frmPostavshiki();
