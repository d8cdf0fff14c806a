#pragma once
// The tree of the program's windows, over QTreeWidget: nodes with unique keys, texts and
// pictures by number (one picture while selected, another otherwise), added as roots or as the
// last child of a node; nodes by key or by their place in the order added; expansion; the
// selected node. Positions are counted from 1.
#include "platform/ui/grid.h" // ImageSource
#include "platform/ui/viewadapter.h"

#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTreeWidgetItem>
#include <QWidget>
#include <vector>

class QTreeWidget;


namespace ym::ui {

class Tree : public ViewAdapter {
    Q_OBJECT
public:
    using Node = QTreeWidgetItem*;

    explicit Tree(QWidget* parent = nullptr);
    ~Tree() override;

    // Removes every node.
    void clear();
    // While a batch is open, the roots added (with their children) enter the view together
    // when the last batch ends, so that a large tree is filled without the view redoing its
    // work for every node. Keys and positions in the order added count at once; the view's
    // own answers (roots, selection, expansion) wait for the batch's end.
    // Nodes added under a node already in view wait too, and join their parents at the end.
    // expected: about how many nodes the batch adds, to make room for them at once.
    void beginBatch(int expected = 0);
    void endBatch();
    // Inside a batch: the nodes added from now on take their positions just before node next
    // (nullptr: last), in the order added, when the batch ends.
    void placeBefore(Node next);
    // Adds a root node (the last one, or the first with first set) or the last child of parent.
    // An empty key is allowed; a key already in the tree fails with 35602 and adds nothing.
    // The node keeps the key and text given (a caller done with them moves them in).
    Node addRoot(QString key, QString text, int image = -1, int selectedImage = -1, bool first = false);
    Node addChild(Node parent, QString key, QString text, int image = -1, int selectedImage = -1);

    int nodeCount() const;
    // The node at a position in the order added; nullptr outside 1..nodeCount.
    Node node(int position) const;
    // The node with key; nullptr when none has it.
    Node node(const QString& key) const;

    // Node properties; a null node gives empty values.
    static QString key(Node n);
    static QString text(Node n);
    static void setText(Node n, const QString& text);
    static Node parentNode(Node n); // nullptr for a root
    static int childCount(Node n);
    static Node child(Node n, int position); // nullptr outside 1..childCount
    static int indexInParent(Node n);        // position among its siblings
    int image(Node n) const;
    void setImage(Node n, int image, int selectedImage = -1);
    static bool expanded(Node n);
    static void setExpanded(Node n, bool on);
    // The root nodes.
    int rootCount() const;
    Node root(int position) const;

    Node selected() const;
    // Makes n the selected node (nullptr: none) without raising nodeClick.
    void select(Node n);
    // Off: the selected node stays highlighted while the tree has no focus.
    void setHideSelection(bool hide);
    void setImageSource(ImageSource source);
    QTreeWidget* widget() const { return m_tree; }

signals:
    // The user selected a node: a click on it (also on the selected one) or a key moving to it.
    void nodeClick(QTreeWidgetItem* n);
    // The selected node changed for any reason, the program's selections included.
    void selectionChanged(QTreeWidgetItem* n);
    void doubleClicked();
    void expandedNode(QTreeWidgetItem* n);
    void collapsedNode(QTreeWidgetItem* n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Node add(Node parent, QString& key, QString& text, int image, int selectedImage, bool first);
    // fresh: a node just made, which has no picture yet.
    void showImage(Node n, bool selected, bool fresh = false) const;

    QTreeWidget* m_tree;
    // The nodes by key: each key's hash beside its node, found by open addressing in at least
    // twice as many slots as keys; the node holds its key. A rebuild of a large tree looked each
    // key up in a hash of texts, and gave back and asked for its memory again at every clear:
    // the slots stay from one fill to the next.
    struct Keyed {
        size_t hash = 0;
        Node node = nullptr;
    };
    std::vector<Keyed> m_slots;
    qsizetype m_keyed = 0;
    // The slot of key: the one of its node, or the empty one where it goes.
    size_t slotOf(const QString& key, size_t hash) const;
    // Room for keys in all at no more than half the slots.
    void roomFor(qsizetype keys);
    QList<Node> m_added; // in the order added
    int m_batch = 0;
    QList<Node> m_heldFirst, m_held; // roots waiting for the batch's end, to go first and last
    QList<QPair<Node, Node>> m_heldChildren; // (parent in view, child) waiting for the batch's end
    bool m_placing = false;
    Node m_placeBefore = nullptr;
    QList<Node> m_placed; // nodes added since placeBefore, to take their positions at the end
    ImageSource m_images;
    bool m_mouseDown = false;
    int m_programmatic = 0;
    Node m_lastSelected = nullptr;
};

} // namespace ym::ui
