#pragma once
// The list windows over small bases: outlets 3 "Столовая" (12,5), 7 without a name, 9 "Буфет"
// ("abc"), 11 "Буфет" (unset); the kinds "Завтрак" (20) and "Обед"; stored menus of outlet 3
// on two dates. Each window opened as its command does, shown and active.
#include "support/prices_bases.h"
#include "support/print.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <memory>
#include <ostream>


namespace lists {

class Windows : public ym::test::PricesBases {
protected:
    void SetUp() override;

    template <class W>
    std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>();
        w->Form_Load();
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    // The lines of a window's list.
    static QStringList lines(QWidget& w);
    // Clicks a line, as the user selects it (the focus moves to the list first).
    static void click(QWidget& w, int row);
    static void doubleClick(QWidget& w, int row);
    // A key pressed and released in the list.
    static void key(QWidget& w, Qt::Key k);
    // Types a mark-up into the box (its text replaced), then clicks a line.
    static void typeMarkup(QWidget& w, const QString& text, int thenRow);
    // A column of the costing base's table, in key order.
    QStringList column(const QString& sql);
};

} // namespace lists
