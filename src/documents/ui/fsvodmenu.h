#pragma once
// The window "Сводная ведомость по меню": the stored dates and menu names of an outlet; the rows
// chosen are loaded into the menu window run by run and put into one menu document.
#include "documents/period.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;

namespace ym::ui {
class ListView;
}

class fSvodMenu : public QWidget {
    Q_OBJECT
public:
    explicit fSvodMenu(QWidget* parent = nullptr);
    ~fSvodMenu() override;

    // Fills the outlets (the first chosen) and its stored dates.
    void Form_Load();
    // Lists the stored dates and menu names of the outlet chosen in cReal.
    void Load_Dates();
    // "Сформировать": the chosen rows into one document.
    void cForm_Click();
    QSize sizeHint() const override;

    // The menu window a forming loads its runs into; null when it cannot be had (it says why).
    // The program's is the menu window; a test puts its own.
    std::function<Period_Target*(qint32 outletId)> menuWindow;

    QComboBox* cReal;
    ym::ui::ListView* lvDates;
    QPushButton* cForm;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs an event's steps; a failure is reported under the procedure's name.
    void guarded(const char* procedure, const std::function<void()>& steps);
    void layOut();
    QList<Period_Row> m_rows; // the rows of lvDates, in its order
};

// Registers the window with the main window's command "menu_svod" ("&Меню за период").
void Register_fSvodMenu();
