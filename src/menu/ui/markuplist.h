#pragma once
// A list window over a costing-base table of named rows with a mark-up (outlets, menu kinds):
// each line carries its row's key, and every command reaches the row by it. The mark-up box
// shows the selected row's mark-up and stores what is typed when it gives up the focus.
#include "core/dopbases.h"
#include "outlets/markups.h"
#include "menu/ui/namelist.h"

#include <optional>

class frmMarkupList : public frmNameList {
    Q_OBJECT
public:
    // The key of the row whose mark-up the box shows; nullopt while no line is selected.
    std::optional<qint32> shownRow() const { return m_shown; }

protected:
    frmMarkupList(const Design& design, QWidget* parent);

    // The table, as the settings name it now.
    virtual Markup_Table table() const = 0;
    // After each stored change of the table.
    virtual void changed() {}
    // After the box gave up the focus, whether or not it stored anything.
    virtual void markupDone() {}

    void loadLines() override;
    void lineSelected() override;
    void addLine(const QString& name) override;
    void renameLine(int row, const QString& name) override;
    void deleteLine(int row) override;
    void markupLeft() override;

    qint32 rowKey(int row) const;

private:
    // A row that another copy of the program deleted meanwhile: said, and the list read again.
    void gone(const QString& line);
    std::optional<qint32> m_shown;
    // Another costing base: its rows are listed, so no command reaches a row of the old one.
    Bases_Watch m_bases;
};
