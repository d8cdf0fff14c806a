#pragma once
// Context menus of the windows, over QMenu: items numbered from 1 in the order added (separators
// count), an item under a parent opens as that parent's submenu entry, keys apart from captions,
// enabled and ticked flags, icons by number. Showing goes through PopupChooser, so that tests
// install a scripted chooser and no test waits on an open menu.
#include "platform/ui/grid.h" // ImageSource

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>

namespace ym::ui {

class Popup : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString caption; // "&" marks the access letter; "-" is a separator line
        QString help;    // shown as the item's tool tip
        int number = 0;  // kept with the item for the caller
        int parent = 0;  // 0: top level, else the index of the item it opens under
        int icon = -1;   // picture number of the image source; -1: none
        bool checked = false;
        bool enabled = true;
        QString key;
        QString data; // what the item stands for, such as a name from the data, apart from its caption
        bool isSeparator() const { return caption == QLatin1String("-"); }
    };

    explicit Popup(QObject* parent = nullptr);

    // The widget the popup belongs to; showAt's points are in its coordinates.
    void setOwner(QWidget* owner) { m_owner = owner; }
    QWidget* owner() const { return m_owner; }
    void setImageSource(ImageSource source) { m_images = std::move(source); }
    const ImageSource& imageSource() const { return m_images; }

    void clear() { m_items.clear(); }
    // Adds an item and returns its index. A parent outside 1..count, or a separator as parent,
    // fails with 9 and adds nothing.
    int addItem(const QString& caption, const QString& help = {}, int number = 0, int parent = 0,
                int icon = -1, bool checked = false, bool enabled = true, const QString& key = {});
    int count() const { return int(m_items.size()); }
    // The item at index; outside 1..count fails with 9.
    const Item& item(int index) const;
    const QVector<Item>& items() const { return m_items; }
    // The index of the first item with key; 0 when none has it (or key is empty).
    int indexOf(const QString& key) const;
    QString key(int index) const { return item(index).key; }
    QString caption(int index) const { return item(index).caption; }
    QString data(int index) const { return item(index).data; }
    void setData(int index, const QString& data);
    bool enabled(int index) const { return item(index).enabled; }
    void setEnabled(int index, bool on);
    bool checked(int index) const { return item(index).checked; }
    void setChecked(int index, bool on);
    // Whether the item opens a submenu (some item names it as parent).
    bool hasChildren(int index) const;
    // Whether the user can choose the item: an enabled item that is no separator and opens no
    // submenu, under enabled parents.
    bool choosable(int index) const;

    // Look switches; they change nothing that is drawn.
    void setOfficeXP(bool on) { m_officeXP = on; }
    bool officeXP() const { return m_officeXP; }
    void setGradientHighlight(bool on) { m_gradient = on; }
    bool gradientHighlight() const { return m_gradient; }
    void setButtonHighlight(bool on) { m_buttonHighlight = on; }
    bool buttonHighlight() const { return m_buttonHighlight; }
    void setHeaderStyle(int style) { m_headerStyle = style; }
    int headerStyle() const { return m_headerStyle; }

    // Shows the popup at a point of the owner (of the screen without an owner) and waits for
    // the user; a chosen item raises clicked. Returns the chosen index, 0 when none.
    int showAt(const QPoint& pos);
    int showAtScreen(const QPoint& screenPos);

signals:
    // The user chose the item at index.
    void clicked(int index);

private:
    QVector<Item> m_items;
    QPointer<QWidget> m_owner;
    ImageSource m_images;
    bool m_officeXP = false, m_gradient = false, m_buttonHighlight = false;
    int m_headerStyle = 0;
};

// A caption that shows text as typed: each "&" doubled, so that none marks an access letter.
QString plainCaption(QString text);

// Shows a popup and tells which item the user chose.
class PopupChooser {
public:
    virtual ~PopupChooser() = default;
    // Returns the index of the chosen item, 0 when the popup was dismissed. The popup must not
    // be needed after the menu is on the screen: a handler may delete it meanwhile.
    virtual int choose(const Popup& popup, const QPoint& screenPos) = 0;
};

// The installed chooser (the QMenu one unless a test installed another).
PopupChooser& popupChooser();
// Installs c (not owned); nullptr restores the QMenu chooser.
void setPopupChooser(PopupChooser* c);

// Builds a QMenu of the items, with a submenu for each item that has children, and runs it.
class QtPopupChooser : public PopupChooser {
public:
    int choose(const Popup& popup, const QPoint& screenPos) override;
};

// Records every popup shown and chooses what the test queued; an item the user could not
// choose (greyed, a separator, a submenu header) gives no click, as on the screen.
class ScriptedPopups : public PopupChooser {
public:
    struct Shown {
        QPointer<QWidget> owner;
        QPoint screenPos;
        QVector<Popup::Item> items; // as they were when shown
    };
    ScriptedPopups();           // installs itself
    ~ScriptedPopups() override; // restores the QMenu chooser

    // Choices for the next popups, in order; nothing queued dismisses the popup.
    void queueChoice(int index) { m_choices.append(Choice{index, {}}); }
    void queueChoice(const QString& key) { m_choices.append(Choice{0, key}); }
    void queueDismiss() { m_choices.append(Choice{0, {}}); }

    const QList<Shown>& shown() const { return m_shown; }
    const Shown& last() const { return m_shown.last(); }

    int choose(const Popup& popup, const QPoint& screenPos) override;

private:
    struct Choice {
        int index;
        QString key;
    };
    QList<Choice> m_choices;
    QList<Shown> m_shown;
};

// Calls handler when the right button is released over control, with the point in control's
// coordinates, and when the context-menu key is released in it (or Shift+F10 pressed), with
// control's top-left corner. The control shows no other context menu (Qt's comes on the press).
// The handler must not throw.
void onContextPopup(QWidget* control, std::function<void(const QPoint&)> handler);

} // namespace ym::ui
