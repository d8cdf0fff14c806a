#include "costing/ui/fcalcmini.h"

#include "core/dbconn.h"
#include "core/ui/qtentry.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/ui/gridlayout.h"
#include "core/keys.h"
#include "core/ui/mdimain.h"
#include "core/options.h"
#include "prices/prices.h"
#include "costing/addbludo.h"
#include "outlets/ui/realist.h"
#include "platform/settings/settings.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree.h"
#include "platform/values/values.h"
#include "recipes/ui/bltree.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <optional>

using ym::ui::Grid;
using ym::ui::Tree;

namespace {

const QString kSection = QStringLiteral("fCalcMini");
const QString kYieldMark = QStringLiteral("     [");

int px(double twips)
{
    return int(twips / Twips_Per_Pixel);
}

} // namespace

fCalcMini::fCalcMini(QWidget* parent)
    : QWidget(parent), m_bases(nullptr, [this](Dop_Kind) {
          Run_Guarded(kSection, QStringLiteral("Form_Load"), [this] { Form_Load(); });
      })
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Предварительная сметрия"));
    resize(sizeHint());

    lblReal = new QLabel(QStringLiteral("Сметрия д&ля"), this);
    lblReal->setObjectName("lblReal");
    cboReal = new QComboBox(this);
    cboReal->setObjectName("cboReal");
    cboReal->setEditable(false);
    cboReal->setToolTip(QStringLiteral("Для кого составляется меню"));
    lblReal->setBuddy(cboReal);
    lblBl = new QLabel(QStringLiteral("База &изделий (блюд) \"Яствомера...\""), this);
    lblBl->setObjectName("lblBl");
    tvBases = new Tree(this);
    tvBases->setObjectName("tvBases");
    lblBl->setBuddy(tvBases);
    lOut = new QLabel(QStringLiteral("Выход:"), this);
    lOut->setObjectName("lOut");
    tOut = new QLineEdit(this);
    tOut->setObjectName("tOut");
    ym::entry::numKeysOnly(tOut, true);
    ym::entry::selectAllOnFocus(tOut);
    sCalc = new Grid(this);
    sCalc->setObjectName("sCalc");
    sCalc->setRowMode(true);

    // Designed places; Form_Resize lays out the rest.
    lblReal->adjustSize();
    lblReal->move(px(120), px(165));
    cboReal->setGeometry(lblReal->geometry().right() + px(90), px(120), px(3600), cboReal->sizeHint().height());
    lblReal->move(lblReal->x(), cboReal->y() + (cboReal->height() - lblReal->height()) / 2);
    lblBl->adjustSize();
    lOut->adjustSize();
    tOut->resize(px(1200), tOut->sizeHint().height());

    connect(tvBases, &Tree::nodeClick, this, [this](QTreeWidgetItem* n) { tvBases_NodeClick(Tree::key(n)); });
    connect(tvBases, &Tree::doubleClicked, this, &fCalcMini::tvBases_DblClick);
    connect(tvBases, &Tree::keyDown, this, [this](QKeyEvent* e) {
        if (ym::entry::keyAscii(*e) == 13)
            tvBases_DblClick();
    });
    connect(sCalc, &Grid::columnWidthChanged, this, [this](int col, int width) {
        Run_Guarded(kSection, QStringLiteral("sCalc_ColumnWidthChanged"),
                    [&] { SGR_Save_Width(sCalc, kSection, sCalc->columnKey(col), width); });
    });
    connect(sCalc, &Grid::columnOrderChanged, this, [this] {
        Run_Guarded(kSection, QStringLiteral("sCalc_ColumnOrderChanged"), [&] { SGR_Save_Order(sCalc); });
    });
}

// Wide enough for the tree and every column of the grid at their first widths.
QSize fCalcMini::sizeHint() const
{
    return QSize(px(15600), px(7800));
}

void fCalcMini::Form_Load()
{
    trShowBases(tvBases);
    if (Tree::Node n = tvBases->selected())
        tvBases_NodeClick(Tree::key(n));
    Form_SGR_Calc();
    Fill_Real_List(cboReal);
    Form_Resize();
}

void fCalcMini::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void fCalcMini::Form_Resize()
{
    // Sizes too small for the controls leave them empty rather than negative.
    const double w = width() * Twips_Per_Pixel, h = height() * Twips_Per_Pixel;
    const double left = lblReal->x() * Twips_Per_Pixel;
    lblBl->move(lblReal->x(), cboReal->geometry().bottom() + 1 + px(70));
    const double treeTop = (lblBl->y() + lblBl->height()) * Twips_Per_Pixel + 100;
    const double treeW = std::clamp((w - 200) / 4, 0.0, 4800.0);
    const double treeH = std::max(0.0, h - lblBl->y() * Twips_Per_Pixel - lblBl->height() * Twips_Per_Pixel - 750);
    tvBases->setGeometry(px(left), px(treeTop), px(treeW), px(treeH));
    lOut->move(tvBases->geometry().right() + 1 + px(100), tvBases->y() + (tOut->height() - lOut->height()) / 2);
    tOut->move(lOut->geometry().right() + 1 + px(100), tvBases->y());
    sCalc->setGeometry(lOut->x(), tOut->geometry().bottom() + 1 + px(50),
                       std::max(0, px(w - 120) - lOut->x()),
                       std::max(0, px(treeH - tOut->height() * Twips_Per_Pixel - 100)));
}

void fCalcMini::tvBases_NodeClick(const QString& key)
{
    if (!Key_Is_Lst(key))
        return;
    try {
        trShowDishes(tvBases, key);
    } catch (...) {
        // A collection that cannot be listed now may be clicked again later.
    }
}

void fCalcMini::Form_SGR_Calc()
{
    sCalc->clear(true);
    sCalc->setRedraw(false);
    const QString number = QStringLiteral("0.000");
    // Numbers right-aligned; the headers say what they are in (set from the settings at each
    // costing): the norm (for 100 dishes) in units of the price factor's grams, the price of that
    // many grams or of the recalculation unit, the sum in roubles.
    Costing_Units units = Costing_Units_Of(1);
    try {
        units = readView().units;
    } catch (const ym::VbError&) {
        // the costing reads them again and reports what fails
    }
    SGR_Add_Column(sCalc, QStringLiteral("ном"), QStringLiteral("№"), 40, -1, 0, false, false, QString(), QString());
    SGR_Add_Column(sCalc, QStringLiteral("сыр"), QStringLiteral("Сырье"), 370, -1, 0, true, false, QString(), QString());
    SGR_Add_Column(sCalc, QStringLiteral("нор"), QString(), 110, -1, 2, true, false, number, QString());
    SGR_Add_Column(sCalc, QStringLiteral("цен"), QString(), 130, -1, 2, true, false, number, QString());
    showUnits(units);
    SGR_Add_Column(sCalc, QStringLiteral("сум"), QStringLiteral("Сумма, руб."), 120, -1, 2, true, false, number,
                   QString());
    SGR_Load_Order(sCalc);
    const QString sortKey = sCalc->objectName() + QStringLiteral("@SortCol");
    if (!ym::settings::GetSetting(Reg_App_Name, kSection, sortKey).isEmpty()) {
        int col = 1;
        try {
            col = ym::clng(ym::settings::GetSetting(Reg_App_Name, kSection, sortKey, QStringLiteral("1")));
        } catch (const ym::VbError&) {
        }
        SGR_Sort(sCalc, col);
    }
    sCalc->setRedraw(true);
}

void fCalcMini::tvBases_DblClick()
{
    Run_Guarded(kSection, QStringLiteral("tvBases_DblClick"), [this] {
        try {
            costSelected();
        } catch (...) {
            // A costing that failed shows nothing of it, nor of the one before.
            sCalc->clear();
            sCalc->setRedraw(true);
            throw;
        }
    });
}

void fCalcMini::costSelected()
{
    Tree::Node node = tvBases->selected();
    if (!node || !Key_Is_Bld(Tree::key(node)))
        return;
    m_composition.Menu_Sostav.ReDim(1);
    m_composition.Menu_Rations.ReDim(1);

    const QString text = Tree::text(node);
    const qsizetype mark = text.indexOf(kYieldMark);
    const QString dish = mark < 0 ? text : text.left(mark);

    // The collection is found by the name its node shows, passed as a value.
    Base_Select(QStringLiteral("3"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_BlBases) + QStringLiteral(" WHERE BD_Name = ?"),
             {Tree::text(Tree::parentNode(node))});
    if (Rec_Count() == 0)
        return;
    const QString table = Fld(QStringLiteral("BD_Table")).text();

    // What the grid needs is read first: settings that cannot be read leave no costing behind,
    // and no register row.
    const View view = readView();
    QString yield = tOut->text().isEmpty() ? QStringLiteral("0") : tOut->text();
    const qint32 outlet = Get_Real_ID(cboReal);
    double markup = 0;
    if (!Add_Bludo_To_Menu(m_composition, dish, table, yield, 1, outlet, true, markup, 0)) {
        sCalc->clear();
        return;
    }
    fill(view);
}

fCalcMini::View fCalcMini::readView()
{
    View v;
    v.factor = ym::roundEven(Opt_Value(opt::dKoefPrice, 1));
    const QString unit = Opt_Get(opt::lCodeReCalc);
    std::optional<EdI_Row> recalc;
    if (Opt_Get(opt::bReCalcPrice) != QLatin1String("0") && unit != QLatin1String("0"))
        recalc = Get_Unit(ym::clng(unit));
    if (recalc)
        v.unitKoef = recalc->koef;
    v.units = Costing_Units_Of(v.factor, recalc);
    v.total = Opt_Get(opt::summ100bl);
    v.sale = Opt_Get(opt::sale1bl);
    v.vatCaption = Opt_Get(opt::sale1bl_Vat);
    v.yield = Opt_Get(opt::out);
    v.vat = Vat_Percent();
    return v;
}

void fCalcMini::Show_Calc()
{
    fill(readView());
}

void fCalcMini::showUnits(const Costing_Units& units)
{
    sCalc->setColumnHeader("нор", QStringLiteral("Норма, ") + units.norm);
    sCalc->setColumnHeader("цен", QStringLiteral("Цена за ") + units.price() + QStringLiteral(", руб."));
}

void fCalcMini::fill(const View& v)
{
    const double a = v.factor;
    sCalc->setRedraw(false);
    sCalc->clear();
    showUnits(v.units);
    const auto lines = m_composition.Menu_Sostav.at(1);
    double t = 0;
    for (int i = 1; i <= lines->Count(); ++i) {
        const auto p = lines->Item(i)->clsProds();
        const int r = sCalc->addRow();
        sCalc->setCell(r, "ном", i);
        sCalc->setCell(r, "сыр", p->FullName());
        // A piece-counted product shows its norm in pieces and the price of a piece, and sums
        // as the dish's price counts it.
        std::optional<double> pieces;
        double cost = p->En();
        try {
            pieces = Line_Pieces(*p);
            cost = Line_Cost(*p);
        } catch (const ym::VbError&) {
            // a piece-counted line without brutto: no price, its cost as it stands
        }
        if (pieces) {
            // The headers speak of grams: the line says it counts in pieces.
            sCalc->setCell(r, "сыр", p->FullName() + QStringLiteral(" (шт.)"));
            sCalc->setCell(r, "нор", *pieces * 100);
            if (p->Brutto() != 0)
                sCalc->setCell(r, "цен", p->En() / p->Brutto());
        } else {
            // A factor or brutto of 0 leaves the cells that divide by it empty.
            if (a != 0)
                sCalc->setCell(r, "нор", p->Brutto() * 100 / a);
            if (a != 0 && p->Brutto() != 0) {
                double price = p->En() / p->Brutto() * a;
                if (v.unitKoef != 0)
                    price /= v.unitKoef; // the factor is in the price once already
                sCalc->setCell(r, "цен", price);
            }
        }
        sCalc->setCell(r, "сум", cost * 100);
        t += cost;
    }

    auto summary = [this](const QString& caption, const QVariant& value) {
        const int r = sCalc->addRow();
        sCalc->setCell(r, "сыр", caption);
        sCalc->setCellBold(r, "сыр", true);
        sCalc->setCell(r, "сум", value);
    };
    summary(v.total, 100 * t);
    // The sale price carries the mark-up the insertion settled on the dish line.
    const auto dishes = m_composition.Menu_Rations.at(1)->colBludo();
    const double m = dishes->Count() > 0 ? dishes->Item(1)->clsProds()->SV() : 0;
    const double s = t * (100 + m) / 100;
    summary(v.sale, s);
    if (v.vat != 0)
        summary(v.vatCaption, s * (v.vat + 100) / 100);
    summary(v.yield, lines->Count() > 0 ? lines->Item(1)->clsProds()->out() : QString());
    sCalc->setRedraw(true);
}

void Register_fCalcMini()
{
    Register_Window(QStringLiteral("mnuCalcMini"), [] {
        auto w = std::make_unique<fCalcMini>();
        w->Form_Load();
        return w.release();
    });
}
