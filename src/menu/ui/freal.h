#pragma once
// The outlets window "Точки реализации": the outlets with their own mark-ups.
#include "menu/ui/markuplist.h"

class fReal : public frmMarkupList {
    Q_OBJECT
public:
    explicit fReal(QWidget* parent = nullptr);
    QListWidget* lReal;

protected:
    Markup_Table table() const override;
    QString deleteNote(int row) override;
};

// Registers the window with the main window's command "real".
void Register_fReal();
