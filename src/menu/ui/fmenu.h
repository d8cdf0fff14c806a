#pragma once
// The menu-kinds window "Варианты меню": the kinds a new composition is made of, each with its
// default mark-up. The program's kinds (Menu_Names) are read again after every change.
#include "menu/ui/markuplist.h"

class fMenu : public frmMarkupList {
    Q_OBJECT
public:
    explicit fMenu(QWidget* parent = nullptr);
    QListWidget* lReal;

protected:
    Markup_Table table() const override;
    QString deleteNote(int row) override;
    void changed() override;
    void markupDone() override;
};

// Registers the window with the main window's command "Menu_Rename".
void Register_fMenu();
