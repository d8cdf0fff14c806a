#pragma once
// The product window opened offscreen on the small bases of prodfixture.h, its popups answered
// by a scripted chooser and its boxes by the scripted dialogs.
#include "products/prodfixture.h"

#include "platform/ui/grid.h"
#include "platform/ui/popup.h"
#include "products/ui/frmprodnew.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace prodtest {

// Releases the right button over a row of a grid (which selects it), or below its rows.
inline void rightClick(ym::ui::Grid* g, int row)
{
    QWidget* viewport = g->table()->viewport();
    const QPoint at = row > 0 ? viewport->mapFrom(g, g->cellRect(row, 1).center()) : QPoint(5, viewport->height() - 3);
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
}

class ProdWindow : public ProdBases {
protected:
    void TearDown() override
    {
        w.reset();
        ProdBases::TearDown();
    }
    // Opens the window as its command does and makes it the active window.
    frmProdNew& open()
    {
        w = std::make_unique<frmProdNew>();
        w->Form_Load();
        w->show();
        QApplication::setActiveWindow(w.get());
        return *w;
    }
    template <class T>
    T* control(const char* name) const
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QListWidget* list() const { return control<QListWidget>("lProds"); }
    ym::ui::Grid* grid(const char* name) const { return control<ym::ui::Grid>(name); }
    // Types text into the focused widget one character at a time (Cyrillic included).
    static void type(QWidget* target, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    static void focus(QWidget* c, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        c->setFocus(reason);
        QApplication::processEvents(); // the queued select-all of a box
    }
    // The column of a grid as shown, top to bottom.
    static QStringList column(ym::ui::Grid* g, const char* key)
    {
        QStringList out;
        for (int r = 1; r <= g->rows(); ++r)
            out << g->cellText(r, QString::fromLatin1(key));
        return out;
    }
    // Edits a cell as the user does: the editor opens over it, takes text, Enter confirms.
    void edit(ym::ui::Grid* g, int row, const char* col, const QString& text)
    {
        ASSERT_TRUE(g->startEdit(row, QString::fromLatin1(col))) << col;
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            type(box, text);
        }
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Releases the right button over a point of a control, where its popup opens.
    static void rightClick(ym::ui::Grid* g, int row) { prodtest::rightClick(g, row); }
    static void rightClick(QWidget* c, QPoint at = QPoint(5, 5))
    {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(c))
            c = area->viewport();
        QTest::mouseClick(c, Qt::RightButton, {}, at);
    }
    QString shownCode() const { return control<QLabel>("lblCodeActProd")->text(); }

    ym::ui::ScriptedPopups popups;
    std::unique_ptr<frmProdNew> w;
};

} // namespace prodtest
