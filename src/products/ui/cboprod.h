#pragma once
// The product picker: a small window without a caption that lists every product by its full
// name, selects the first one containing what is typed (letter case ignored), and on a choice
// makes that product the product window's current one and closes. A click into another window
// of the program shows the selected item without setting the navigation commands; any other close
// chooses nothing.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class frmProdNew;

class cboProd : public QWidget {
    Q_OBJECT
public:
    explicit cboProd(frmProdNew* owner);

    // Lists the products; the typed text is empty and no item is selected.
    void Form_Load();
    QString Typed() const { return m_typed; }

    QListWidget* list; // objectName "cboProd"
    QLabel* lblBuff;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Makes item row (the first product for -1) the product window's current product, shows it
    // and, unless withButtons is false, sets its navigation commands; then closes.
    void Choose(int row, bool withButtons);
    // The selected item's row, -1 when none is selected.
    int Selected_Row() const;
    bool KeyPress(int code);
    void KeyUp(int key);
    void Search();

    QPointer<frmProdNew> m_owner;
    QString m_typed;
    bool m_done = false;
};
