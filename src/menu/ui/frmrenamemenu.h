#pragma once
// The older menu-variant list "Варианты меню", kept in the settings ("Menu1" .. "Menu100" of
// section "Calc"). Its mark-up box has no use and stays disabled.
#include "menu/ui/namelist.h"

#include <QStringList>

class frmRenameMenu : public frmNameList {
    Q_OBJECT
public:
    explicit frmRenameMenu(QWidget* parent = nullptr);
    QListWidget* lMenu;

    // Stores the window's list in the settings and reloads the program's kinds. When the store
    // fails the list shows again what the settings hold, and the failure is passed on.
    void Save_Params();

protected:
    void loadLines() override;
    bool canAdd() override;
    void addLine(const QString& name) override;
    void renameLine(int row, const QString& name) override;
    void deleteLine(int row) override;

private:
    QStringList lines() const;
    void showNames(const QStringList& names);
};

// Registers the window with the main window's hidden command "Rename_Menu".
void Register_frmRenameMenu();
