#include "platform/ui/tree.h"

#include "platform/values/values.h"

#include <QCache>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QRegion>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtMath>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace ym::ui {

namespace {
// A node of the tree: its key and pictures held beside the item, not as item data, since a
// rebuild of a large tree adds thousands of nodes. So is its first text, which as item data
// took two blocks of memory more per node; a text set later is item data again.
class Item : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    Item(QString&& k, QString&& text, int img, int selImg)
        : QTreeWidgetItem(Type), key(std::move(k)), image(img), selectedImage(selImg), m_text(std::move(text))
    {
    }
    QVariant data(int column, int role) const override
    {
        if (m_ownText && column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return m_text;
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override
    {
        if (m_ownText && column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            if (value == QVariant(m_text))
                return; // as the item's data: an unchanged text changes nothing, its measure included
            m_ownText = false;
            m_text = QString();
        }
        measuredIn = 0; // a text, picture or font of its own measures anew
        QTreeWidgetItem::setData(column, role, value);
    }
    QString key;
    int image;
    int selectedImage;
    QSize measured;     // as the delegate measured it,
    quint64 measuredIn = 0; // in this generation of the view's measures (0: not measured)

private:
    bool m_ownText = true;
    QString m_text;
};

// The hash of a key for the slots: keys are short, and a general hash of texts cost a node's
// add as much as its item did.
size_t hashOf(const QString& key)
{
    const ushort* p = key.utf16();
    qsizetype left = key.size();
    quint64 h = quint64(left) * 0x9e3779b97f4a7c15ull;
    const auto mix = [&h](quint64 w) {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    };
    for (; left >= 4; p += 4, left -= 4) { // four characters at a time
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        mix(w);
    }
    if (left > 0) {
        quint64 w = 0;
        for (; left > 0; ++p, --left)
            w = w << 16 | *p;
        mix(w);
    }
    h ^= h >> 29; // the low bits pick the slot: every character reaches them
    h *= 0xc4ceb9fe1a85ec53ull;
    return size_t(h ^ (h >> 32));
}

Item* item(QTreeWidgetItem* n)
{
    return n && n->type() == Item::Type ? static_cast<Item*>(n) : nullptr;
}

// Qt repaints a scroll bar whole at every change of its range or value, and an add to a long tree
// changes both: the tall groove is most of the paint. The groove and the slider look the same all
// along the bar, so a change repaints between where the slider's ends were and are and an arrow
// that reaches or leaves its end; a change of the bar's size, style, palette, state or direction,
// of whether it is enabled or has a range at all repaints the whole bar.
// The scroll area also repaints its bars whole each time it lays them out, which an add to the
// tree does several times, and a style fills a tall bar row by row in pooled threads. So the bar
// keeps what it drew and a paint draws again only what changed since, by the same rule; under
// the mouse or with a button down (where Qt's own state of the parts counts), or in a style that
// may animate it, it draws as Qt does.
class ScrollBar : public QScrollBar {
public:
    explicit ScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void sliderChange(SliderChange change) override
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const Look now = look(opt);
        if (const std::optional<QRegion> changed = changedBetween(m_look, now))
            update(*changed);
        else
            QScrollBar::sliderChange(change);
        m_look = now;
    }

    void paintEvent(QPaintEvent* e) override
    {
        if (!drawsStill(style()) || underMouse() || isSliderDown() ||
            QGuiApplication::mouseButtons() != Qt::NoButton) {
            forgetDrawn();
            QScrollBar::paintEvent(e);
            return;
        }
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls = QStyle::SC_All;
        const Look now = look(opt);
        const qreal ratio = devicePixelRatioF();
        std::optional<QRegion> stale;
        if (!m_drawn.isNull() && m_drawn.devicePixelRatio() == ratio)
            stale = changedBetween(m_drawnLook, now);
        const bool whole = !stale;
        if (whole) {
            m_drawn = QImage(QSize(qCeil(width() * ratio), qCeil(height() * ratio)),
                             QImage::Format_ARGB32_Premultiplied);
            m_drawn.setDevicePixelRatio(ratio);
            stale = QRegion(rect());
        }
        if (!stale->isEmpty()) {
            // A style sets clips of its own, which replace a painter's: the part drawn is kept to
            // by the engine's clip, as a widget's paint is kept to the region it repaints.
            QRegion device;
            for (const QRect& r : std::as_const(*stale))
                device += QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
            m_drawn.paintEngine()->setSystemClip(device);
            QPainter p(&m_drawn);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(rect(), Qt::transparent);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // as a painter on the widget starts
            p.setPen(palette().color(foregroundRole()));
            p.setBackground(palette().brush(backgroundRole()));
            p.setFont(font());
            style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
            p.end();
            m_drawn.paintEngine()->setSystemClip(QRegion());
            // A bar that covers itself spares Qt repainting what lies beneath it (the view's
            // frame, its page, the window) whenever the view lays its bars out. Set at each whole
            // draw, not once: a style's polish clears it.
            if (whole)
                setAttribute(Qt::WA_OpaquePaintEvent, covers(m_drawn));
        }
        m_drawnLook = now;
        QPainter(this).drawImage(0, 0, m_drawn);
    }

    void changeEvent(QEvent* e) override
    {
        forgetDrawn(); // a style, palette or state of its own draws anew
        QScrollBar::changeEvent(e);
    }

private:
    // Whether the bar covers itself is known only of what it kept.
    void forgetDrawn()
    {
        m_drawn = QImage();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    static bool covers(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 255)
                    return false;
        }
        return true;
    }
    // Qt's own styles draw a bar from its state alone; another style may animate it (a fade as
    // the mouse leaves), which would show what was kept of the first frame.
    static bool drawsStill(const QStyle* s)
    {
        const char* name = s->metaObject()->className();
        return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
    }
    struct Look {
        QRect slider, subLine, addLine;
        QSize size;
        const QStyle* style = nullptr;
        qint64 palette = 0;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool enabled = false, empty = false, atMinimum = false, atMaximum = false;
    };
    Look look(const QStyleOptionSlider& opt) const
    {
        const QStyle* s = style();
        return {s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, this),
                s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, this),
                size(),
                s,
                opt.palette.cacheKey(),
                opt.state,
                opt.direction,
                isEnabled(),
                minimum() == maximum(),
                value() == minimum(),
                value() == maximum()};
    }
    // Where the bar looks otherwise, or nothing when it is to be drawn whole.
    static std::optional<QRegion> changedBetween(const Look& was, const Look& now)
    {
        if (!now.size.isValid() || now.size != was.size || now.style != was.style || now.palette != was.palette ||
            now.state != was.state || now.direction != was.direction || now.enabled != was.enabled ||
            now.empty != was.empty)
            return std::nullopt;
        QRegion changed;
        if (now.slider != was.slider)
            changed += movedEnds(was.slider, now.slider, now.size);
        if (now.atMinimum != was.atMinimum)
            changed += around(now.subLine);
        if (now.atMaximum != was.atMaximum)
            changed += around(now.addLine);
        return changed;
    }

    // a margin for an edge or shadow a style draws beside a part
    static QRect around(const QRect& r) { return r.adjusted(-3, -3, 3, 3); }
    // Qt's styles draw a slider and the groove alike all along the bar: a slider that moves or
    // grows changes the bar between where its ends were and are.
    static QRegion movedEnds(const QRect& was, const QRect& now, const QSize& bar)
    {
        const bool alongY = was.left() == now.left() && was.width() == now.width();
        const bool alongX = was.top() == now.top() && was.height() == now.height();
        if (was.isEmpty() || now.isEmpty() || !(alongY || alongX))
            return QRegion(around(was)) + around(now);
        QRegion ends;
        const auto strip = [&](int a, int b) {
            if (a == b)
                return;
            const int from = std::min(a, b), to = std::max(a, b);
            ends += around(alongY ? QRect(0, from, bar.width(), to - from + 1)
                                  : QRect(from, 0, to - from + 1, bar.height()));
        };
        if (alongY) {
            strip(was.top(), now.top());
            strip(was.bottom(), now.bottom());
        } else {
            strip(was.left(), now.left());
            strip(was.right(), now.right());
        }
        return ends;
    }

    Look m_look;      // as the last change of range or value left it
    Look m_drawnLook; // as m_drawn shows it
    QImage m_drawn;
};

// The header is hidden, yet the column's fit to its contents asks the header's own size at every
// layout and scroll, and the header measured its text each time: it measures again when what it
// shows or the style, font or resolution it is measured in changes.
class Header : public QHeaderView {
public:
    explicit Header(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel* m = model();
        const auto data = [&](int role) { return m->headerData(logicalIndex, orientation(), role); };
        if (!m || data(Qt::DecorationRole).isValid()) // a picture is not compared
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        Measured now{logicalIndex,
                     data(Qt::DisplayRole).toString(),
                     data(Qt::FontRole),
                     data(Qt::SizeHintRole),
                     font(),
                     style(),
                     logicalDpiY(),
                     isSortIndicatorShown(),
                     QSize()};
        if (!(now == m_measured)) {
            now.size = QHeaderView::sectionSizeFromContents(logicalIndex);
            m_measured = std::move(now);
        }
        return m_measured.size;
    }

    void changeEvent(QEvent* e) override
    {
        m_measured = Measured();
        QHeaderView::changeEvent(e);
    }

private:
    struct Measured {
        int section = -1;
        QString text;
        QVariant font, sizeHint;
        QFont ownFont;
        const QStyle* style = nullptr;
        int dpi = 0;
        bool sortIndicator = false;
        QSize size;
        bool operator==(const Measured& o) const
        {
            return section == o.section && text == o.text && font == o.font && sizeHint == o.sizeHint &&
                   ownFont == o.ownFont && style == o.style && dpi == o.dpi && sortIndicator == o.sortIndicator;
        }
    };
    mutable Measured m_measured;
};

// After a node is added under an expanded node Qt lays every row out again and repaints every
// row in view, while an add moves only the rows from its place down (the sibling above it
// included, whose branch lines may change) and a text or picture changed meanwhile only its own
// row: the view repaints those. Anything else before the layout (rows removed or moved, a reset,
// a branch expanded or collapsed, a style, font or picture size changed, the view scrolled or
// resized) repaints the whole view as before.
class View : public QTreeWidget {
public:
    explicit View(QWidget* parent) : QTreeWidget(parent)
    {
        setHeader(new Header(this));
        auto* bar = new ScrollBar(Qt::Vertical);
        setVerticalScrollBar(bar);
        // The view's own handling of its bars, which Qt connects to the bars it made.
        connect(bar, &QScrollBar::actionTriggered, this, &View::verticalScrollbarAction);
        connect(bar, &QScrollBar::valueChanged, this, &View::verticalScrollbarValueChanged);
        bar = new ScrollBar(Qt::Horizontal);
        setHorizontalScrollBar(bar);
        connect(bar, &QScrollBar::actionTriggered, this, &View::horizontalScrollbarAction);
        connect(bar, &QScrollBar::valueChanged, this, &View::horizontalScrollbarValueChanged);
        const QAbstractItemModel* m = model();
        const auto whole = [this] { m_whole = true; };
        m_watching = {
            connect(m, &QAbstractItemModel::rowsRemoved, this, whole),
            connect(m, &QAbstractItemModel::rowsMoved, this, whole),
            connect(m, &QAbstractItemModel::columnsInserted, this, whole),
            connect(m, &QAbstractItemModel::columnsRemoved, this, whole),
            connect(m, &QAbstractItemModel::columnsMoved, this, whole),
            connect(m, &QAbstractItemModel::modelReset, this,
                    [this] {
                        m_whole = true;
                        m_open.clear();
                    }),
            connect(m, &QAbstractItemModel::layoutChanged, this, whole),
            connect(this, &QTreeView::expanded, this,
                    [this](const QModelIndex& i) {
                        m_whole = true;
                        m_open.insert(itemFromIndex(i));
                    }),
            connect(this, &QTreeView::collapsed, this,
                    [this](const QModelIndex& i) {
                        m_whole = true;
                        m_open.remove(itemFromIndex(i));
                    }),
            connect(this, &QAbstractItemView::iconSizeChanged, this, whole),
            connect(m, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& from, const QModelIndex& to) {
                        // Qt repaints a changed row itself unless a layout is pending, which
                        // then repaints all.
                        if (!m_added.isEmpty())
                            remember(m_changed,
                                     from.row() == to.row() && from.parent() == to.parent() ? from : QModelIndex());
                    }),
        };
    }
    // The model empties itself while the view is torn down, past this class's part of it.
    ~View() override
    {
        for (const QMetaObject::Connection& c : std::as_const(m_watching))
            disconnect(c);
    }
    using QTreeWidget::itemFromIndex;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        if (!parent.isValid() || (parent.column() == 0 && isExpanded(parent)))
            remember(m_added, model()->index(start, 0, parent));
        QTreeWidget::rowsInserted(parent, start, end);
    }

    void doItemsLayout() override
    {
        fetchRows();
        QWidget* vp = viewport();
        if (m_whole || m_added.isEmpty() || !vp->updatesEnabled()) {
            QTreeWidget::doItemsLayout();
            forget();
            return;
        }
        const QSize size = vp->size();
        const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // A fit of the column still pending would run inside the layout, with no rows laid out:
        // the column would narrow and widen again, repainting everything. It runs now, on the
        // rows in view, and the layout asks for a fit of its own.
        header()->length();
        vp->setAttribute(Qt::WA_UpdatesDisabled, true); // what setUpdatesEnabled sets, without its repaint
        QTreeWidget::doItemsLayout();
        vp->setAttribute(Qt::WA_UpdatesDisabled, false);
        if (vp->size() != size || QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) != scrolled)
            vp->update();
        else
            vp->update(moved());
        forget();
    }

    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::ApplicationFontChange:
        case QEvent::LayoutDirectionChange:
        case QEvent::LocaleChange:
        case QEvent::Polish:
            m_whole = true;
            break;
        default:
            break;
        }
        return QTreeWidget::event(e);
    }

private:
    // Qt's layout reads each row's node and then the node's private part, one after the other:
    // in a large tree two waits on memory a row, at every add. Asked for first, without waiting
    // on any, they come in together. A node is open here as the view last said; nodes leave the
    // tree only by a reset.
    void fetchRows()
    {
        m_rows.clear();
        gatherRows(invisibleRootItem());
        for (const QTreeWidgetItem* c : std::as_const(m_rows))
            c->childIndicatorPolicy(); // reads the private part
    }
    void gatherRows(QTreeWidgetItem* parent)
    {
        for (int i = 0, n = parent->childCount(); i < n; ++i) {
            QTreeWidgetItem* c = parent->child(i);
            __builtin_prefetch(c);
            __builtin_prefetch(reinterpret_cast<const char*>(c) + sizeof(QTreeWidgetItem) - 1);
            m_rows.push_back(c);
            if (m_open.contains(c))
                gatherRows(c);
        }
    }

    // The rows that moved or changed since the last layout.
    QRegion moved() const
    {
        const QRect area = viewport()->rect();
        int top = area.bottom() + 1;
        for (const QPersistentModelIndex& i : m_added) {
            const QModelIndex from = i.row() > 0 ? i.sibling(i.row() - 1, 0) : i.parent();
            const QRect r = visualRect(from.isValid() ? from : QModelIndex(i));
            if (r.isValid())
                top = std::min(top, r.top());
        }
        QRegion region(QRect(area.left(), top, area.width(), area.bottom() + 1 - top) & area);
        for (const QPersistentModelIndex& i : m_changed)
            if (const QRect r = visualRect(i); r.isValid())
                region += QRect(area.left(), r.top(), area.width(), r.height()) & area;
        return region;
    }
    // A few rows at a time; more, or a change of several rows, repaint the whole view.
    void remember(QList<QPersistentModelIndex>& list, const QModelIndex& i)
    {
        if (!i.isValid() || list.size() >= 64)
            m_whole = true;
        else
            list.append(i);
    }
    void forget()
    {
        m_whole = false;
        m_added.clear();
        m_changed.clear();
    }

    QList<QMetaObject::Connection> m_watching;
    QSet<const QTreeWidgetItem*> m_open; // expanded nodes, for fetchRows alone
    std::vector<const QTreeWidgetItem*> m_rows;
    bool m_whole = true;
    QList<QPersistentModelIndex> m_added;   // the first row of each add
    QList<QPersistentModelIndex> m_changed; // rows whose data changed while a layout was pending
};

// Measures a node once. The column fits the rows in view, and the delegate lays out a row's
// text to measure it: every step of a scroll through a large tree measured every row in view
// again, and so did every node added. A node measures anew when its own data changes, every
// node when the view's font or style does.
class MeasuringDelegate : public QStyledItemDelegate {
public:
    explicit MeasuringDelegate(View* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A wrapped text's height follows the width offered.
        Item* i = index.column() == 0 && index.model() == m_view->model() &&
                          !option.features.testFlag(QStyleOptionViewItem::WrapText)
                      ? item(m_view->itemFromIndex(index))
                      : nullptr;
        if (!i)
            return QStyledItemDelegate::sizeHint(option, index);
        const QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (option.font != m_font || option.decorationSize != m_decorationSize || option.features != m_features ||
            option.direction != m_direction || option.textElideMode != m_elide || style != m_style) {
            m_font = option.font;
            m_decorationSize = option.decorationSize;
            m_features = option.features;
            m_direction = option.direction;
            m_elide = option.textElideMode;
            m_style = style;
            ++m_generation;
        }
        if (i->measuredIn != m_generation) {
            i->measured = QStyledItemDelegate::sizeHint(option, index);
            i->measuredIn = m_generation;
        }
        return i->measured;
    }

    // A row's text is laid out several times at every paint by the style (to measure it, to
    // see whether it needs eliding, to draw it). A row (selected or not; not focused, hovered or
    // edited) draws the rest with the style and its one line of text from a layout kept for it,
    // where and in the colour the style would draw it; a text that needs eliding or has more
    // lines goes the style's own way.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        constexpr QStyle::State kOwnWay = QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Editing;
        if (!widget || opt.text.isEmpty() || (opt.state & kOwnWay) ||
            (opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator)))
            return QStyledItemDelegate::paint(painter, option, index);
        const QStyle* style = widget->style();
        const QRect textRect = textRectOf(opt, style);
        const QTextLayout* layout = laidOut(opt, textRect.width());
        if (!layout)
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem bare = opt;
        bare.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
        QPalette::ColorGroup cg = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active))
            cg = QPalette::Inactive;
        const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                layout->boundingRect().size().toSize(), textRect);
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setPen(opt.palette.color(cg, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
        layout->draw(painter, QPointF(textRect.x(), block.top()));
        painter->restore();
    }

private:
    // Where the style puts a row's text, within its margins. The style lays the text out to find
    // it, though a row that shows its decoration selected gives the text the whole room beside
    // the picture whatever its length: that room is kept by the row's size and features.
    QRect textRectOf(const QStyleOptionViewItem& opt, const QStyle* style) const
    {
        const auto measure = [&] {
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
            return style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(margin, 0, -margin, 0);
        };
        if (!opt.showDecorationSelected)
            return measure();
        const Room key{style,           opt.rect.size(),         opt.decorationSize,   opt.features,
                       opt.direction,   opt.decorationPosition, opt.decorationAlignment, opt.displayAlignment};
        for (const auto& [k, r] : m_rooms)
            if (k == key)
                return r.translated(opt.rect.topLeft());
        const QRect r = measure();
        if (m_rooms.size() == 16)
            m_rooms.removeFirst();
        m_rooms.append({key, r.translated(-opt.rect.topLeft())});
        return r;
    }
    struct Room {
        const QStyle* style;
        QSize size, decorationSize;
        QStyleOptionViewItem::ViewItemFeatures features;
        Qt::LayoutDirection direction;
        QStyleOptionViewItem::Position decorationPosition;
        Qt::Alignment decorationAlignment, displayAlignment;
        bool operator==(const Room&) const = default;
    };
    mutable QList<QPair<Room, QRect>> m_rooms; // a few row sizes: the depths, with a picture or without

    struct Layout {
        QFont font;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
        int width;
        QTextLayout layout;
        bool oneLine; // one line, no wider than the width
    };
    // The text laid out in one line of width, as the style lays it out; nullptr when it is not
    // one such line. Kept by text, for the rows of a few pages.
    const QTextLayout* laidOut(const QStyleOptionViewItem& opt, int width) const
    {
        Layout* l = m_layouts.object(opt.text);
        if (!l || l->width != width || l->alignment != opt.displayAlignment || l->direction != opt.direction ||
            l->font != opt.font) {
            l = new Layout{opt.font, opt.displayAlignment, opt.direction, width, QTextLayout(opt.text, opt.font), false};
            QTextOption to;
            to.setWrapMode(QTextOption::ManualWrap);
            to.setTextDirection(opt.direction);
            to.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
            l->layout.setTextOption(to);
            l->layout.setCacheEnabled(true);
            l->layout.beginLayout();
            for (QTextLine line = l->layout.createLine(); line.isValid(); line = l->layout.createLine())
                line.setLineWidth(width);
            l->layout.endLayout();
            l->oneLine = l->layout.lineCount() == 1 && l->layout.lineAt(0).naturalTextWidth() <= width;
            m_layouts.insert(opt.text, l);
        }
        return l->oneLine ? &l->layout : nullptr;
    }

    mutable QCache<QString, Layout> m_layouts{256};
    View* m_view;
    mutable QFont m_font;
    mutable QSize m_decorationSize;
    mutable QStyleOptionViewItem::ViewItemFeatures m_features;
    mutable Qt::LayoutDirection m_direction = Qt::LeftToRight;
    mutable Qt::TextElideMode m_elide = Qt::ElideRight;
    mutable const QStyle* m_style = nullptr;
    mutable quint64 m_generation = 1;
};
} // namespace

Tree::Tree(QWidget* parent) : ViewAdapter(parent), m_tree(new View(this))
{
    qRegisterMetaType<QTreeWidgetItem*>(); // queued connections and signal spies carry nodes
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_tree);
    setFocusProxy(m_tree);

    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->setItemDelegate(new MeasuringDelegate(static_cast<View*>(m_tree)));
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    // The width fits the rows in view: measuring every row of a collection of a thousand dishes
    // at every selection made each click slow. Scrolling fits it to the rows come into view.
    m_tree->header()->setResizeContentsPrecision(0);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { m_tree->header()->resizeSections(QHeaderView::ResizeToContents); });

    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        // Nodes leave only by clear(), which forgets the last selected: no walk of every node.
        if (m_lastSelected && m_lastSelected->treeWidget() == m_tree)
            showImage(m_lastSelected, false);
        m_lastSelected = cur;
        if (cur)
            showImage(cur, true);
        emit selectionChanged(cur);
        // A mouse press selects too, and its click follows on release; a tree that takes the
        // focus makes a node current without selecting it, which is no user's choice.
        if (cur && cur->isSelected() && !m_programmatic && !m_mouseDown)
            emit nodeClick(cur);
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) {
        if (!m_programmatic)
            emit nodeClick(it);
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) { emit expandedNode(it); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) { emit collapsedNode(it); });
}

Tree::~Tree()
{
    qDeleteAll(m_heldFirst);
    qDeleteAll(m_held);
    for (const auto& held : std::as_const(m_heldChildren))
        delete held.second;
}

void Tree::beginBatch(int expected)
{
    ++m_batch;
    if (expected > 0) {
        roomFor(m_keyed + expected);
        // grown by half as a list grows: a branch added at every add of a dish
        if (const qsizetype needed = m_added.size() + expected; needed > m_added.capacity())
            m_added.reserve(std::max(needed, m_added.capacity() + m_added.capacity() / 2));
    }
}

void Tree::endBatch()
{
    if (m_batch == 0 || --m_batch > 0)
        return;
    ++m_programmatic;
    if (!m_heldFirst.isEmpty())
        m_tree->insertTopLevelItems(0, std::exchange(m_heldFirst, {}));
    if (!m_held.isEmpty())
        m_tree->addTopLevelItems(std::exchange(m_held, {}));
    for (const auto& [parent, child] : std::exchange(m_heldChildren, {}))
        parent->addChild(child);
    --m_programmatic;
    placeBefore(nullptr);
}

void Tree::placeBefore(Node next)
{
    if (m_placing && !m_placed.isEmpty()) {
        const qsizetype at = m_placeBefore ? m_added.indexOf(m_placeBefore) : -1;
        if (at < 0) {
            m_added.append(m_placed);
        } else {
            m_added.insert(at, m_placed.size(), nullptr);
            std::copy(m_placed.cbegin(), m_placed.cend(), m_added.begin() + at);
        }
    }
    m_placed.clear();
    m_placing = m_batch > 0 && next;
    m_placeBefore = m_placing ? next : nullptr;
}

void Tree::clear()
{
    ++m_programmatic;
    m_lastSelected = nullptr;
    qDeleteAll(std::exchange(m_heldFirst, {}));
    qDeleteAll(std::exchange(m_held, {}));
    for (const auto& held : std::exchange(m_heldChildren, {}))
        delete held.second;
    m_placed.clear();
    m_placing = false;
    m_placeBefore = nullptr;
    m_tree->clear();
    std::fill(m_slots.begin(), m_slots.end(), Keyed{});
    m_keyed = 0;
    m_added.clear();
    --m_programmatic;
}

Tree::Node Tree::add(Node parent, QString& key, QString& text, int image, int selectedImage, bool first)
{
    // One look-up: the node that holds the key already, or the slot where the new node goes.
    size_t hash = 0, slot = 0;
    if (!key.isEmpty()) {
        roomFor(m_keyed + 1);
        hash = hashOf(key);
        slot = slotOf(key, hash);
        if (m_slots[slot].node)
            ym::raise(35602, QStringLiteral("Ключ уже есть в коллекции"));
    }
    const bool keyed = !key.isEmpty();
    auto made = std::make_unique<Item>(std::move(key), std::move(text), image, selectedImage);
    showImage(made.get(), false, true);
    Item* n = made.release();
    if (keyed) {
        m_slots[slot] = {hash, n};
        ++m_keyed;
    }
    ++m_programmatic; // the first node added may become current
    if (parent && m_batch > 0 && parent->treeWidget())
        m_heldChildren.append({parent, n});
    else if (parent)
        parent->addChild(n);
    else if (m_batch > 0)
        first ? m_heldFirst.prepend(n) : m_held.append(n);
    else if (first)
        m_tree->insertTopLevelItem(0, n);
    else
        m_tree->addTopLevelItem(n);
    --m_programmatic;
    (m_placing ? m_placed : m_added).append(n);
    return n;
}

Tree::Node Tree::addRoot(QString key, QString text, int image, int selectedImage, bool first)
{
    return add(nullptr, key, text, image, selectedImage, first);
}

Tree::Node Tree::addChild(Node parent, QString key, QString text, int image, int selectedImage)
{
    if (!parent)
        ym::raise(91, QStringLiteral("Объект не задан"));
    return add(parent, key, text, image, selectedImage, false);
}

int Tree::nodeCount() const { return int(m_added.size()); }

Tree::Node Tree::node(int position) const
{
    return position >= 1 && position <= m_added.size() ? m_added[position - 1] : nullptr;
}

Tree::Node Tree::node(const QString& key) const
{
    return key.isEmpty() || m_keyed == 0 ? nullptr : m_slots[slotOf(key, hashOf(key))].node;
}

size_t Tree::slotOf(const QString& key, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Keyed& k = m_slots[i];
        if (!k.node || (k.hash == hash && static_cast<const Item*>(k.node)->key == key))
            return i;
    }
}

void Tree::roomFor(qsizetype keys)
{
    if (qsizetype(m_slots.size()) >= 2 * keys && !m_slots.empty())
        return;
    size_t size = 64;
    while (size < size_t(2 * keys))
        size *= 2;
    std::vector<Keyed> old(size);
    old.swap(m_slots);
    for (const Keyed& k : old)
        if (k.node)
            m_slots[slotOf(static_cast<const Item*>(k.node)->key, k.hash)] = k;
}

QString Tree::key(Node n)
{
    const Item* i = item(n);
    return i ? i->key : QString();
}

QString Tree::text(Node n) { return n ? n->text(0) : QString(); }

void Tree::setText(Node n, const QString& text)
{
    if (n)
        n->setText(0, text);
}

Tree::Node Tree::parentNode(Node n) { return n ? n->parent() : nullptr; }

int Tree::childCount(Node n) { return n ? n->childCount() : 0; }

Tree::Node Tree::child(Node n, int position)
{
    return n && position >= 1 && position <= n->childCount() ? n->child(position - 1) : nullptr;
}

int Tree::indexInParent(Node n)
{
    if (!n)
        return 0;
    if (n->parent())
        return n->parent()->indexOfChild(n) + 1;
    return n->treeWidget() ? n->treeWidget()->indexOfTopLevelItem(n) + 1 : 0;
}

int Tree::image(Node n) const
{
    const Item* i = item(n);
    return i ? i->image : -1;
}

void Tree::setImage(Node n, int image, int selectedImage)
{
    Item* i = item(n);
    if (!i)
        return;
    i->image = image;
    i->selectedImage = selectedImage;
    showImage(n, n == m_tree->currentItem());
}

bool Tree::expanded(Node n) { return n && n->isExpanded(); }

void Tree::setExpanded(Node n, bool on)
{
    if (n)
        n->setExpanded(on);
}

int Tree::rootCount() const { return m_tree->topLevelItemCount(); }

Tree::Node Tree::root(int position) const
{
    return position >= 1 && position <= rootCount() ? m_tree->topLevelItem(position - 1) : nullptr;
}

Tree::Node Tree::selected() const
{
    QTreeWidgetItem* cur = m_tree->currentItem();
    return cur && cur->isSelected() ? cur : nullptr;
}

void Tree::select(Node n)
{
    ++m_programmatic;
    if (n) {
        m_tree->setCurrentItem(n);
        m_tree->scrollToItem(n);
    } else {
        m_tree->clearSelection();
        m_tree->setCurrentItem(nullptr);
    }
    --m_programmatic;
}

void Tree::setHideSelection(bool hide)
{
    QPalette p = m_tree->palette();
    const QPalette base = palette();
    const QPalette::ColorGroup from = hide ? QPalette::Inactive : QPalette::Active;
    p.setColor(QPalette::Inactive, QPalette::Highlight, base.color(from, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, base.color(from, QPalette::HighlightedText));
    m_tree->setPalette(p);
}

void Tree::setImageSource(ImageSource source)
{
    m_images = std::move(source);
    for (Node n : std::as_const(m_added))
        showImage(n, n == m_tree->currentItem());
}

void Tree::showImage(Node n, bool selected, bool fresh) const
{
    const Item* i = item(n);
    if (!i)
        return;
    const int number = selected && i->selectedImage >= 0 ? i->selectedImage : i->image;
    const QIcon icon = number >= 0 && m_images ? m_images(number) : QIcon();
    // A node without a picture keeps no empty one either; a node just made has none to drop.
    if (!icon.isNull() || (!fresh && !n->icon(0).isNull()))
        n->setIcon(0, icon);
}

bool Tree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_mouseDown = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_mouseDown = false;
    }
    if (handOn(m_tree, watched, event))
        return true;
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    return QWidget::eventFilter(watched, event);
}

} // namespace ym::ui
