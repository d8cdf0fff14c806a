/*
 * Shows one product at a time, with its names, prices, mark-up rules and processing losses, beside
 * the list of products. The current product lives in the catalogue, not here: the list, the
 * navigation commands and the picker move that position, then Show_Act_Prod redraws the window and
 * Button sets the commands to match. m_shown remembers which product the boxes hold, so saving and
 * deleting act on that one. Form_Load has to follow the constructor. Base switches arrive through
 * m_bases and reload what depends on them, and handlers run inside guarded, which reports their
 * failures.
 */
#include "products/ui/frmprodnew.h"

#include "core/errbox.h"
#include "core/globals.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/ui/gridlayout.h"
#include "core/ui/mdimain.h"
#include "core/ui/popuplook.h"
#include "core/ui/qtentry.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/ui/find.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"
#include "products/ui/basepopup.h"
#include "products/ui/cboprod.h"
#include "products/ui/grideditor.h"
#include "products/ui/prodwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <limits>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <memory>

using ym::ui::Grid;
using ym::ui::Popup;

namespace {

// Serves as the window's object name and as the module name in failure reports.
const char* const kModule = "frmProdNew";
const QString kNoAssoc = QStringLiteral("Для данной функции нет ассоциаций");

// Positions of the navigation popup's items.
enum Nav_Item { navList = 1, navFirst, navBack, navForw, navEnd, navSep1, navAdd, navDel, navSep2, navSave };

// Rounds to the nearest pixel: at 15 twips a pixel, 375 twips are 25 pixels and 50 twips are 3.
int px(double twips)
{
    return int(std::lround(twips / Twips_Per_Pixel));
}

// The layout is reckoned in twips with fractions, so rounding happens when a control is placed and
// not at each step between.
double tw(int pixels)
{
    return double(pixels) * Twips_Per_Pixel;
}

// A button made with shown false stays out of sight, but its command can still be reached through
// the window's popup menu.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip, bool shown)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->resize(px(375), px(375));
    b->setVisible(shown);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    // Form_Resize places other controls by the label's real width and height, so the label takes
    // the size of its text here.
    l->adjustSize();
    return l;
}

Grid* grid(QWidget* parent, const char* name)
{
    auto* g = new Grid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditable(true);
    g->setColumnsMovable(false); // the price and mark-up grids' columns move, and keep their order
    g->table()->setTabKeyNavigation(false); // Tab leaves the grid
    return g;
}

// A key as the old key codes numbered it, for the type-ahead search's key releases.
int keyCode(const QKeyEvent& e)
{
    // Up, Down and Enter get the numbers the search expects; other keys pass on with Qt's own
    // number.
    switch (e.key()) {
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: return e.key();
    }
}

bool ctrlOnly(const QKeyEvent& e)
{
    // The keypad flag is masked out, because arrow keys may carry it; Ctrl together with Shift or
    // Alt does not count.
    return (e.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

void frmProdNew::guarded(const char* procedure, const std::function<void()>& f)
{
    Run_Guarded(QString::fromLatin1(kModule), QString::fromLatin1(procedure), f);
}

// The watch m_bases reports base switches made elsewhere in the program too, so the window follows
// them without asking.
frmProdNew::frmProdNew(QWidget* parent)
    : QWidget(parent), m_bases(nullptr, [this](Dop_Kind kind) { Bases_Switched(kind); })
{
    setObjectName(QString::fromLatin1(kModule));
    setWindowTitle(Prod_Section);
    resize(sizeHint());

    cmdAdd = button(this, "cmdAdd", QStringLiteral("+"), QStringLiteral("добавить новый продукт"), true);
    cmdDel = button(this, "cmdDel", QStringLiteral("-"), QStringLiteral("удалить выделенный продукт из базы"), true);
    cmdSpis = button(this, "cmdSpis", QStringLiteral("..."), QStringLiteral("Поиск продуктов"), false);
    cmdSpis->move(px(120), px(120));
    cmdFirst = button(this, "cmdFirst", QStringLiteral("<<"), QStringLiteral("к первому продукту базы"), false);
    cmdBack = button(this, "cmdBack", QStringLiteral("<"), QStringLiteral("к предыдущему продукту базы"), false);
    cmdForw = button(this, "cmdForw", QStringLiteral(">"), QStringLiteral("к следующему продукту базы"), false);
    cmdEnd = button(this, "cmdEnd", QStringLiteral(">>"), QStringLiteral("к последнему продукту базы"), false);
    cmdUpdate = button(this, "cmdUpdate", QStringLiteral("#"), QStringLiteral("запомнить введенные изменения"), false);

    lProds = new QListWidget(this);
    lProds->setObjectName(QStringLiteral("lProds"));
    lProds->setToolTip(QStringLiteral("Список продуктов, имеющихся в системе (ctrl+up, down - перемещение по списку из "
                                      "других элементов управления)"));
    lProds->setUniformItemSizes(true);
    // The tag is the object name of the label placed under the list, so the two spellings have to
    // agree.
    ym::ui::setControlTag(lProds, QStringLiteral("lFind"));
    lFind = label(this, "lFind", QString());
    lFind->setFixedHeight(lFind->fontMetrics().height() + 4); // shown while empty too

    // Access letters the main menu does not use (Б, Д, О, Н, П are its own).
    lblFN = label(this, "lblFN", QStringLiteral("Продукт (по&лное наименование)"));
    lblSN = label(this, "lblSN", QStringLiteral("Продукт (&сокращенное наименование)"));
    txtFN = new QLineEdit(this);
    txtFN->setObjectName(QStringLiteral("txtFN"));
    txtSN = new QLineEdit(this);
    txtSN->setObjectName(QStringLiteral("txtSN"));
    // A longer name than the limit arrives whole and is refused in words, never cut by the box.
    for (QLineEdit* b : {txtFN, txtSN})
        b->setMaxLength(std::numeric_limits<int>::max());
    lblFN->setBuddy(txtFN);
    lblSN->setBuddy(txtSN);
    lblCodeActProd = label(this, "lblCodeActProd", QStringLiteral("Код текущего продукта"));
    lblCodeActProd->hide();

    lblPrice = label(this, "lblPrice", QStringLiteral("&Цены"));
    lblNac = label(this, "lblNac", QStringLiteral("Правила н&аценки"));
    lblMeh = label(this, "lblMeh", QStringLiteral("&Мех. обработка"));
    chkSez = new QCheckBox(QStringLiteral("Се&зонный продукт"), this);
    chkSez->setObjectName(QStringLiteral("chkSez"));
    chkSez->adjustSize();
    sgrPrice = grid(this, "sgrPrice");
    sgrNac = grid(this, "sgrNac");
    sgrMeh = grid(this, "sgrMeh");
    sgrMeh->setToolTip(QStringLiteral("список вариантов потерь при механической обработке продукта"));
    lblPrice->setBuddy(sgrPrice);
    lblNac->setBuddy(sgrNac);
    lblMeh->setBuddy(sgrMeh);

    txtEdit2 = new QLineEdit;
    txtEdit2->setObjectName(QStringLiteral("txtEdit2"));
    m_edMeh = new Grid_Editor(txtEdit2, sgrMeh);
    txtEdit = new QLineEdit;
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    cboEdit = new QComboBox;
    cboEdit->setObjectName(QStringLiteral("cboEdit"));
    txtEditPrice = new QLineEdit;
    txtEditPrice->setObjectName(QStringLiteral("txtEditPrice"));
    cboEDI = new QComboBox;
    cboEDI->setObjectName(QStringLiteral("cboEDI"));
    cboPostav = new QComboBox;
    cboPostav->setObjectName(QStringLiteral("cboPostav"));
    // The mark-up grid has one text box and one drop-down as editors, the price grid one text box
    // and two drop-downs; an editor is bound to its grid here, once.
    m_edNac = new Grid_Editor(txtEdit, sgrNac);
    m_edNacOutlet = new Grid_Editor(cboEdit, sgrNac);
    m_edNacOutlet->setEnterNeedsChoice(true);
    m_edPrice = new Grid_Editor(txtEditPrice, sgrPrice);
    m_edPriceUnit = new Grid_Editor(cboEDI, sgrPrice);
    m_edPriceSupplier = new Grid_Editor(cboPostav, sgrPrice);

    cPMe = new Popup(this);
    cPMeh = new Popup(this);
    cPNac = new Popup(this);
    cPPrice = new Popup(this);

    // The frame's commands.
    connect(cmdAdd, &QPushButton::clicked, this, &frmProdNew::cmdAdd_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmProdNew::cmdDel_Click);
    connect(cmdSpis, &QPushButton::clicked, this, &frmProdNew::cmdSpis_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmProdNew::cmdUpdate_Click);
    connect(cmdFirst, &QPushButton::clicked, this, [this] { Navigate(Prod_Step::First); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { Navigate(Prod_Step::Previous); });
    connect(cmdForw, &QPushButton::clicked, this, [this] { Navigate(Prod_Step::Next); });
    connect(cmdEnd, &QPushButton::clicked, this, [this] { Navigate(Prod_Step::Last); });
    // This signal also comes from arrow keys and from changes made in code, not just from clicks.
    // That is why the methods that set the row themselves block it or raise m_showing.
    connect(lProds, &QListWidget::currentRowChanged, this, &frmProdNew::lProds_Click);
    // textEdited is sent for the user's typing and not for setText, so showing a product does not
    // offer to save it.
    connect(txtFN, &QLineEdit::textEdited, this, [this] { Set_Save_Enabled(true); });
    connect(txtSN, &QLineEdit::textEdited, this, [this] { Set_Save_Enabled(true); });
    connect(cPMe, &Popup::clicked, this, &frmProdNew::cPMe_Click);
    ym::ui::onContextPopup(this, [this](const QPoint& pos) { cPMe->showAt(pos); });
    ym::ui::onContextPopup(lProds, [this](const QPoint& pos) { lProds_Popup(pos); });
    ym::entry::selectAllOnFocus(txtFN);
    ym::entry::selectAllOnFocus(txtSN);

    // The losses grid.
    connect(chkSez, &QCheckBox::clicked, this, &frmProdNew::chkSez_Click);
    connect(sgrMeh, &Grid::editRequested, this, &frmProdNew::sgrMeh_StartEdit);
    connect(sgrMeh, &Grid::editConfirmed, this, &frmProdNew::sgrMeh_AfterEdit);
    connect(sgrMeh, &Grid::editEnded, this, [this] { m_edMeh->hide(); });
    connect(sgrMeh, &Grid::keyUp, this, &frmProdNew::sgrMeh_KeyUp);
    connect(sgrMeh, &Grid::gotFocus, this, [this] { grid_GotFocus(sgrMeh); });
    connect(sgrMeh, &Grid::columnWidthChanged, this,
            [this](int col, int width) { Save_Width(QStringLiteral("pcl"), col, width); });
    connect(cPMeh, &Popup::clicked, this, &frmProdNew::cPMeh_Click);
    ym::ui::onContextPopup(sgrMeh, [this](const QPoint& pos) { sgrMeh_Popup(pos); });

    Connect_Price_Grids();

    // The window previews its controls' keys (Ctrl+Up and Ctrl+Down move through the list).
    for (QWidget* w : {static_cast<QWidget*>(lProds), static_cast<QWidget*>(txtFN), static_cast<QWidget*>(txtSN),
                       static_cast<QWidget*>(chkSez), static_cast<QWidget*>(sgrPrice->table()),
                       static_cast<QWidget*>(sgrNac->table()), static_cast<QWidget*>(sgrMeh->table())})
        w->installEventFilter(this);


}

// The picker deletes itself on closing, so a caller should test the result and not keep it.
cboProd* frmProdNew::Picker() const
{
    return m_picker;
}

frmProdNew::~frmProdNew()
{
    // An open picker goes first, while this window's own members still exist; left to the QWidget
    // base class, it would be destroyed after them.
    if (m_picker)
        delete m_picker.data();
}

QSize frmProdNew::sizeHint() const
{
    return Prod_Window_Size;
}

// The order matters. The popups need their items before Show_Act_Prod and Button enable or disable
// them, and the grids need their columns before Show_Act_Prod fills in rows.
void frmProdNew::Form_Load()
{
    // The product connection is opened at start-up on no rows: the list is filled first.
    LoadProds();
    Load_Menu_Meh();
    Load_Menu_Price();
    Load_Menu_Nac();
    Load_Menu_Form();
    Form_SGR();
    Show_Act_Prod();
    Button();
}


void frmProdNew::Popup_Style(Popup* p) const
{
    Popup_Look(*p, Prod_Section);
}

void frmProdNew::Load_Menu_Form()
{
    // The captions follow Nav_Item one for one, and the separators take positions as well: "-" is
    // item 6, so adding is item 7 and saving item 10.
    cPMe->clear();
    cPMe->setOwner(this);
    for (const char* caption : {"&Список", "В &начало", "&Предыдущий", "С&ледующий", "В &конец", "-", "&Добавить...",
                                "&Удалить", "-", "&Запомнить"})
        cPMe->addItem(QString::fromUtf8(caption));
    Popup_Style(cPMe);
}

void frmProdNew::Load_Menu_Meh()
{
    cPMeh->clear();
    cPMeh->setOwner(sgrMeh);
    cPMeh->addItem(QStringLiteral("&Добавить"), QStringLiteral("Добавление механической обработки"));
    cPMeh->addItem(QStringLiteral("&Удалить"), QStringLiteral("Удаление механической обработки"));
    cPMeh->addItem(QStringLiteral("&По-умолчанию"), QStringLiteral("Установка механической обработки по-умолчанию"));
    Popup_Style(cPMeh);
}

void frmProdNew::Form_SGR()
{
    const bool yield = Meh_Yield_Mode();
    for (const Prod_Column& c : Prod_Columns(yield)) {
        // The grid is looked up by object name, so the names in the column table have to match
        // those given in the constructor.
        Grid* g = findChild<Grid*>(c.grid);
        const int width = Prod_Column_Width(c, g->fontMetrics());
        g->addColumn(c.key, c.caption, c.number ? 2 : 0, -1, width, c.shown, false, {}, true,
                     c.decimals ? QStringLiteral("0.00") : QString());
    }
    // A stored order can be applied once the columns exist, hence after the loop.
    Load_Grid_Col_Order(sgrPrice);
    Load_Grid_Col_Order(sgrNac);
}

void frmProdNew::Save_Width(const QString& prefix, int col, int width)
{
    // Prefix and column number together form the setting's key: "pcl" and column 3 give "pcl3".
    guarded("ColumnWidthChange", [&] { Prod_Save_Setting(prefix + QString::number(col), QString::number(width)); });
}

void frmProdNew::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Places the controls from the top left onward. A position is read from controls already placed,
// so moving a line up would use the sizes of the previous layout.
void frmProdNew::Form_Resize()
{
    if (isMinimized())
        return;
    // Sizes of a window too small for the layout stay at 0 rather than going negative.
    auto size = [](double twips) { return std::max(0, px(twips)); };
    const double SW = tw(width()), SH = tw(height());
    auto right = [](QWidget* w) { return tw(w->x() + w->width()); };
    auto bottom = [](QWidget* w) { return tw(w->y() + w->height()); };
    auto place = [&](QWidget* w, double left, double top) { w->move(px(left), px(top)); };
    auto geometry = [&](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(px(left), px(top), size(width), size(height));
    };
    auto h = [](QWidget* w) { return tw(w->sizeHint().height()); };

    place(cmdAdd, 50, 50);
    place(cmdDel, right(cmdAdd) + 100, 50);
    // The 200 twips are two gaps of 50 above the list and 100 left free below the search label.
    geometry(lProds, 50, bottom(cmdAdd) + 50, SW / 3, SH - tw(lFind->height()) - tw(cmdAdd->height()) - 200);
    geometry(lFind, tw(lProds->x()), bottom(lProds), tw(lProds->width()), tw(lFind->height()));
    place(lblFN, right(lProds) + 100, tw(lProds->y()));
    // In a window 12000 twips wide the list takes 4000 and a box (12000 - 4000 - 200) / 2 = 3900.
    // The first box runs from 4150 to 8050; the second starts at 8150 and is cut to 3800, so that
    // it ends 50 short of the edge.
    const double boxW = (SW - tw(lProds->width()) - 200) / 2;
    geometry(txtFN, tw(lblFN->x()), bottom(lblFN), boxW, h(txtFN));
    place(lblSN, right(txtFN) + 100, tw(lblFN->y()));
    // As wide as the full name's box, short of the window's right edge.
    geometry(txtSN, tw(lblSN->x()), bottom(lblSN), std::min(tw(txtFN->width()), SW - 50 - tw(lblSN->x())), h(txtSN));
    place(lblPrice, tw(txtFN->x()), bottom(txtFN) + 100);
    // At the same 12000 twips W is 7800: the price grid gets 5200 and the losses grid 2600 - 100 =
    // 2500, from 9450 to 11950.
    const double W = std::round(SW - tw(lProds->width()) - 200);
    // H is the height that the price and mark-up grids share equally, after their two labels and
    // the gaps are taken off.
    const double H = std::round(SH - tw(lblPrice->y()) - 2 * tw(lblPrice->height()) - 200);
    geometry(sgrPrice, tw(lblFN->x()), bottom(lblPrice), 2 * W / 3, H / 2);
    place(lblNac, tw(txtFN->x()), bottom(sgrPrice) + 50);
    geometry(sgrNac, tw(txtFN->x()), bottom(lblNac), tw(sgrPrice->width()), H / 2);
    place(chkSez, right(sgrNac) + 100, tw(lblPrice->y()));
    place(lblMeh, tw(chkSez->x()), bottom(chkSez));
    geometry(sgrMeh, tw(chkSez->x()), bottom(lblMeh), W / 3 - 100, H - tw(chkSez->height()));
}

void frmProdNew::LoadProds()
{
    const QStringList names = Prod_Load();
    // Without the blocker, clearing and refilling could report a new current row, and lProds_Click
    // would move the catalogue in the middle of the reload. Callers show or select a product
    // afterwards.
    const QSignalBlocker quiet(lProds);
    lProds->clear();
    lProds->addItems(names);
}

// Selects a row and shows its product exactly once. The list's signal is blocked and the handler
// called directly, because the signal stays silent when the row number does not change, as when
// row 0 is deleted and the next product takes its place.
void frmProdNew::Select_Entry(int row)
{
    {
        const QSignalBlocker quiet(lProds);
        lProds->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    lProds_Click(row);
}

void frmProdNew::lProds_Click(int row)
{
    // m_showing is set while Show_Act_Prod moves the selection itself; going on would show the
    // same product again from within. Row -1 means the list has no current item.
    if (m_showing || row < 0)
        return;
    guarded("lProds_Click", [&] {
        Prod_Move_To(row + 1);
        Show_Act_Prod();
        Button();
    });
}

// Called when there is no valid current product. m_shown takes that invalid key, so cmdDel_Click
// stops at its first test.
void frmProdNew::Show_Empty()
{
    m_shown = Prod_Current();
    for (QLineEdit* b : {txtFN, txtSN}) {
        const QSignalBlocker quiet(b);
        b->clear();
    }
    chkSez->setChecked(false);
    // Text that is no number makes Show_Kod_Act_Prod return -1.
    lblCodeActProd->setText(QStringLiteral("Код текущего продукта"));
}

// Redraws the window from the catalogue's current product. The grids are emptied before the key is
// tested, so rows of the former product cannot stay behind when there is none to show.
void frmProdNew::Show_Act_Prod()
{
    sgrPrice->clear();
    sgrNac->clear();
    sgrMeh->clear();
    const Prod_Key key = Prod_Current();
    const bool any = key.valid();
    txtFN->setEnabled(any);
    txtSN->setEnabled(any);
    txtFN->setPlaceholderText(any || Prod_Count() > 0 ? QString()
                                                      : QStringLiteral("Продуктов нет: добавьте продукт кнопкой «+»"));
    if (!any) {
        // An empty table shows an empty window; a lost record says so.
        if (Prod_Count() > 0)
            ym::ui::MsgBox(QStringLiteral("Продукт не обнаружен"), ym::ui::vbOKOnly);
        Show_Empty();
        return;
    }
    // From here on saving and deleting refer to this key, even if the catalogue's position moves
    // later.
    m_shown = key;
    Set_Save_Enabled(false);
    const Prod_Names names = Prod_Read();
    txtFN->setText(names.full);
    txtSN->setText(names.brief);
    chkSez->setChecked(names.seasonal);
    Show_Meh();
    // Has to come before Show_Price, since Show_Kod_Act_Prod reads the code back from this label.
    lblCodeActProd->setText(QString::number(key.code));
    Show_Price(Show_Kod_Act_Prod());
    // Brings the list in step when the move came from elsewhere, such as a navigation command or
    // the picker: position 5 selects row 4. The signal still goes out, but m_showing makes
    // lProds_Click return at once.
    const int row = Prod_Pos() - 1;
    if (row >= 0 && row < lProds->count() && lProds->currentRow() != row) {
        m_showing = true;
        lProds->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        m_showing = false;
    }
}

void frmProdNew::Set_Save_Enabled(bool on)
{
    // The button and the popup's item are switched together, so the two ways to save agree.
    cmdUpdate->setEnabled(on);
    cPMe->setEnabled(navSave, on);
}

void frmProdNew::sgr_Enabed(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(sgrMeh), static_cast<QWidget*>(sgrPrice),
                       static_cast<QWidget*>(sgrNac), static_cast<QWidget*>(chkSez)})
        w->setEnabled(enabled);
}

// Sets the commands from position and count. Of 5 products, position 1 allows forward moves alone,
// position 3 both ways and position 5 backward moves alone; with no products neither way is open.
// It also turns saving off, so it belongs after a product is shown and not after typing.
void frmProdNew::Button()
{
    const qint32 pos = Prod_Pos(), count = Prod_Count();
    sgr_Enabed(count > 0);
    const bool back = count > 0 && pos != 1, forw = count > 0 && pos != count;
    cmdFirst->setEnabled(back);
    cmdBack->setEnabled(back);
    cPMe->setEnabled(navFirst, back);
    cPMe->setEnabled(navBack, back);
    cmdForw->setEnabled(forw);
    cmdEnd->setEnabled(forw);
    cPMe->setEnabled(navForw, forw);
    cPMe->setEnabled(navEnd, forw);
    Set_Save_Enabled(false);
    cmdDel->setEnabled(count > 0);
    cPMe->setEnabled(navDel, count > 0);
}

// The label is the store for the code; its opening text is no number and gives -1.
int frmProdNew::Show_Kod_Act_Prod() const
{
    bool ok = false;
    const int code = lblCodeActProd->text().toInt(&ok);
    return ok ? code : -1;
}

void frmProdNew::select_All_Str()
{
    Select_All_Active();
}

void frmProdNew::Navigate(Prod_Step step)
{
    guarded("Navigate", [&] {
        // The catalogue moves first, then the window is redrawn, then the commands are set; the
        // last two both read the new position.
        Prod_Move(step);
        Show_Act_Prod();
        Button();
    });
}

void frmProdNew::cmdAdd_Click()
{
    guarded("cmdAdd_Click", [&] {
        const qint32 code = Prod_Add();
        LoadProds();
        // The list is read again so that the new product stands in its place, and its position is
        // then found by code. Position 1 is row 0, hence the subtraction.
        Select_Entry(Prod_Pos_Of(code) - 1);
        txtFN->setFocus(Qt::OtherFocusReason);
        txtFN->selectAll();
    });
}

void frmProdNew::cmdDel_Click()
{
    guarded("cmdDel_Click", [&] {
        // Prod_Read reads the current record while m_shown says what is on screen. Unless they are
        // the same product, the question could name one and the deletion hit another.
        if (!m_shown.valid() || Prod_Current() != m_shown)
            return;
        const QString question = Prod_Delete_Question(Prod_Read().full, Prod_Usage(m_shown.code));
        if (ym::ui::MsgBox(question, ym::ui::vbQuestion | ym::ui::vbYesNo) != ym::ui::vbYes)
            return;
        const int row = lProds->currentRow();
        // A refused deletion leaves the list and the boxes as they are.
        if (!Prod_Delete(m_shown))
            return;
        if (row >= 0) {
            // Removing the current item makes the list pick a neighbour and signal it; blocked,
            // because Show_First chooses the next product. takeItem hands over the item, so it has
            // to be deleted here.
            const QSignalBlocker quiet(lProds);
            delete lProds->takeItem(row);
        }
        Set_Save_Enabled(false);
        Show_First();
    });
}

void frmProdNew::cmdUpdate_Click()
{
    guarded("cmdUpdate_Click", [&] { Save_Names(nullptr); });
}

// Stores the names when the focus leaves one of the two boxes; box tells Save_Names which one it
// was.
void frmProdNew::Names_Leave(QLineEdit* box)
{
    guarded("txtFN_Validate", [&] { Save_Names(box); });
}

void frmProdNew::Save_Names(QLineEdit* left)
{
    // Stores under m_shown, the product whose names were loaded into the boxes. When the call
    // returns false, the list entry and the commands stay unchanged, so saving is still on offer.
    if (!Prod_Save_Names(m_shown, txtFN->text(), txtSN->text()))
        return;
    // Leaving the full name's box renames the list entry.
    if (left == txtFN)
        if (QListWidgetItem* entry = lProds->currentItem())
            entry->setText(txtFN->text());
    Set_Save_Enabled(false);
    sgr_Enabed(true);
    cmdDel->setEnabled(true);
    cPMe->setEnabled(navDel, true);
}

void frmProdNew::Show_First()
{
    // With an empty list there is no row to select, so the empty window is drawn and the commands
    // are set directly.
    if (lProds->count() > 0) {
        Select_Entry(0);
    } else {
        Show_Act_Prod();
        Button();
    }
}

void frmProdNew::cmdSpis_Click()
{
    guarded("cmdSpis_Click", [&] {
        // An earlier picker is closed first, so that one at most is open.
        if (m_picker)
            m_picker->close();
        m_picker = new cboProd(this);
        // The search button is hidden but keeps its position, which serves as the anchor for the
        // picker.
        const QPoint at = mapToGlobal(cmdSpis->pos()) + QPoint(px(50), 2 * cmdSpis->height() + px(50));
        m_picker->Form_Load();
        m_picker->move(at);
        m_picker->show();
        m_picker->activateWindow();
        m_picker->list->setFocus(Qt::PopupFocusReason);
    });
}

void frmProdNew::cPMe_Click(int item)
{
    switch (item) {
    case navList: cmdSpis_Click(); break;
    case navFirst: Navigate(Prod_Step::First); break;
    case navBack: Navigate(Prod_Step::Previous); break;
    case navForw: Navigate(Prod_Step::Next); break;
    case navEnd: Navigate(Prod_Step::Last); break;
    case navAdd: cmdAdd_Click(); break;
    case navDel: cmdDel_Click(); break;
    case navSave: cmdUpdate_Click(); break;
    // Reached by a position without a command, such as a separator.
    default: ym::ui::MsgBox(kNoAssoc, ym::ui::vbOKOnly); break;
    }
}

void frmProdNew::lProds_Popup(const QPoint& pos)
{
    guarded("lProds_MouseUp", [&] {
        Popup p;
        Load_Menu_BasePr(p, lProds);
        const int chosen = p.showAt(pos);
        // A result below 1 means the popup was closed without a choice.
        if (chosen < 1)
            return;
        // The window shows the new base's products when it is told of the switch.
        Set_Base_Of_Item(Dop_Kind::Prod, p, chosen, Prod_Section);
    });
}

void frmProdNew::Bases_Switched(Dop_Kind kind)
{
    guarded("Bases_Switched", [&] {
        // A new product base replaces the list, so the window starts again at its first product. A
        // new costing base keeps the product and refills its grids. A switch of the recipe base
        // changes nothing here.
        if (kind == Dop_Kind::Prod) { // its products, never the old base's
            LoadProds();
            Show_First();
        } else if (kind == Dop_Kind::Calc) { // the price rows and rules of the new costing base
            Show_Act_Prod();
        }
    });
}

void frmProdNew::Form_Activate()
{
    guarded("Form_Activate", [&] {
        // A product base chosen elsewhere: its products are shown, never written as the old ones.
        if (Prod_Current().base == m_shown.base)
            return;
        LoadProds();
        Show_First();
    });
}

// Returns true for Ctrl+Up and Ctrl+Down even when nothing moves, so that the list does not act on
// them as well.
bool frmProdNew::Form_KeyDown(QKeyEvent* e)
{
    if (!ctrlOnly(*e) || (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down))
        return false;
    const int row = lProds->currentRow();
    // -1 stands for no move: Up in row 0 gives it, and so does Down in the last row. With 3
    // products, Down in row 1 gives 2 and in row 2 gives -1.
    const int to = e->key() == Qt::Key_Up ? (row > 0 ? row - 1 : -1) : (row < lProds->count() - 1 ? row + 1 : -1);
    if (to < 0)
        return true;
    // The names typed are stored before another product fills the boxes, as leaving them does.
    QWidget* typing = QApplication::focusWidget();
    // Has to run before Select_Entry: Save_Names renames the list's current entry, which is still
    // the one being left.
    if (typing == txtFN || typing == txtSN)
        Names_Leave(static_cast<QLineEdit*>(typing));
    Select_Entry(to);
    return true;
}

bool frmProdNew::lProds_KeyPress(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Menu:
        return true; // handled when released
    default: break;
    }
    int code = ym::entry::keyAscii(*e);
    // Ctrl+Backspace is passed to the search as code 127, as in the product picker.
    if (code == 8 && (e->modifiers() & Qt::ControlModifier))
        code = 127;
    if (code == 0)
        return false;
    QString label;
    ym::ui::Find_KeyPress(code, 0, label);
    // The search sets the code to 0 when it has used the key; the list then does not get it for
    // its own search.
    return code == 0;
}

void frmProdNew::lProds_KeyUp(QKeyEvent* e)
{
    // A key held down sends repeated releases; skipping them lets a long press of Delete ask its
    // question once.
    if (e->isAutoRepeat())
        return;
    switch (e->key()) {
    case Qt::Key_Menu: return; // the product-base popup
    case Qt::Key_Delete: cmdDel_Click(); return;
    case Qt::Key_Insert: cmdAdd_Click(); return;
    default: break;
    }
    int code = keyCode(*e);
    QString label;
    ym::ui::Find_KeyUp(code, 0, label);
}

// Watches the keys and the focus of the window's controls. Ctrl+Up and Ctrl+Down are tried first
// for the watched controls, then the list's own search keys. Events not taken here go on to the
// control.
bool frmProdNew::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        bool taken = false;
        guarded("Form_KeyDown", [&] { taken = Form_KeyDown(e); });
        if (taken && watched == lProds)
            return true; // the list itself would move once more
        if (watched == lProds) {
            guarded("lProds_KeyPress", [&] { taken = lProds_KeyPress(e); });
            return taken;
        }
    } else if (type == QEvent::KeyRelease && watched == lProds) {
        guarded("lProds_KeyUp", [&] { lProds_KeyUp(static_cast<QKeyEvent*>(event)); });
    } else if (type == QEvent::FocusIn && watched == lProds) {
        QString label;
        // Returning to the list starts a new search instead of adding to the text typed earlier.
        ym::ui::Find_Reset(label);
    } else if (type == QEvent::FocusOut && (watched == txtFN || watched == txtSN)) {
        // Only a move to another control of this window saves the names.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Opening a popup or switching to another window is left out by the reason. The new focus
        // widget must also lie within this window, which is not so when the focus leaves the
        // program.
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next && isAncestorOf(next))
            Names_Leave(static_cast<QLineEdit*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void Register_frmProdNew()
{
    Register_Window(QStringLiteral("base_prod"), []() -> QWidget* {
        // Without a product base there is nothing to list, so the command ends before a window is
        // made.
        if (Conn_Prod == -1) {
            ym::ui::MsgBox(QStringLiteral("Не обнаружена база продуктов в системе!"), ym::ui::vbOKOnly);
            return nullptr;
        }
        // If Form_Load throws, the half-built window is freed; otherwise the pointer is released
        // to the caller.
        auto w = std::make_unique<frmProdNew>();
        w->Form_Load();
        return w.release();
    });
}
