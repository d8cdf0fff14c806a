#include "menu/menutree.h"

#include "core/errbox.h"
#include "core/options.h"
#include "core/perevod.h"
#include "core/prices/prices.h"
#include "core/texts.h"
#include "menu/menumodel.h"
#include "platform/values/values.h"
#include "recipes/model/composition.h"

#include <QStringBuilder>

namespace {

const QLatin1String kThree("   [");

qint32 codeOf(const clsProds& line)
{
    return ym::clng(line.KodNumber());
}

// A piece-counted line without brutto has no cost per piece; it counts 0.
bool piecesWithoutBrutto(const clsProds& line)
{
    return line.Brutto() == 0 && Is_Perevod(codeOf(line));
}

// The sale price of dish line n; the piece-counted lines without brutto count 0, so one such
// line does not take the price of the whole dish with it.
double salePrice(Composition& c, int n, double markup)
{
    try {
        return Get_Price_Bludo(c, n, markup);
    } catch (const ym::VbError& e) {
        if (e.number() != ym::errDivByZero)
            throw;
    }
    Composition rest;
    rest.Menu_Sostav.ReDim(1);
    colBludo& lines = c.Menu_Sostav(n);
    for (int k = 1; k <= lines.Count(); ++k) {
        const auto line = lines.Item(k)->clsProds();
        if (!piecesWithoutBrutto(*line))
            *rest.Menu_Sostav(1).Add()->clsProds() = *line;
    }
    return Get_Price_Bludo(rest, 1, markup);
}

QString productText(const clsProds& line)
{
    const qint32 code = codeOf(line);
    if (!Is_Perevod(code))
        return Menu_Product_Text(line.FullName(), line.En(), ym::formatNumber(line.Brutto(), 3));
    const double cost = line.Brutto() == 0 ? 0 : Perevod_Val(line.Brutto(), code) * ym::vbDiv(line.En(), line.Brutto());
    return Menu_Product_Text(line.FullName(), cost, Perevod_Str(line.Brutto(), code, true));
}

} // namespace

// The texts are made in one piece (QStringBuilder): a rebuild makes thousands of them.
QString Menu_Dish_Text(const QString& name, double price, const QString& yield)
{
    return name % QLatin1String(" [") % ym::formatNumber(price, 2) % QLatin1String("] [") % yield % QLatin1Char(']');
}

QString Menu_Product_Text(const QString& name, double cost, const QString& amount)
{
    return name % kThree % ym::formatNumber(cost, 3) % QLatin1Char(']') % kThree % amount % QLatin1Char(']');
}

Menu_Tree Menu_Tree_Build(Composition& c)
{
    // One pass that changes no setting: the VAT and the piece rules are read once.
    const Price_Session prices;
    const Perevod_Session pieces;
    Menu_Tree tree;
    QVector<Menu_Tree_Node>& nodes = tree.nodes;
    const bool totals = Opt_On(opt::bShowPriceMenu);
    const bool roundYield = Opt_On(opt::bOutInMenu);
    const int last = c.Menu_Sostav.UBound();
    qsizetype expected = Menu_Count(c);
    for (int n = 1; n <= last; ++n)
        expected += 2 + c.Menu_Sostav(n).Count(); // a dish, its lines and at most one group
    nodes.reserve(expected);
    for (int i = 1; i <= Menu_Count(c); ++i) {
        const int menuNode = int(nodes.size());
        const QString name = Menu_Name(c, i);
        nodes.append({Menu_Key(i), name, Img_Page, -1});
        const QString menu = Key_Four(i);
        // Groups of this menu: names and node indexes, in the order of their first dish.
        QStringList groups;
        QVector<int> groupNodes;
        QString group; // a dish line without product lines joins the group of the one before
        double total = 0;
        const auto list = c.Menu_Rations(i).colBludo();
        for (int j = 1; j <= list->Count(); ++j) {
            try {
                const clsProds& dish = *list->Item(j)->clsProds();
                const int n = Menu_Line_ID(dish);
                colBludo& lines = c.Menu_Sostav(n);
                if (lines.Count() > 0)
                    group = lines.Item(1)->clsProds()->ID();
                const double price = salePrice(c, n, dish.SV());
                const QString yield = roundYield ? ym::formatNumber(Summ_Out(dish.out()), 0) : dish.out();
                const QString text = Menu_Dish_Text(dish.FullName(), price, yield);
                qsizetype g = groups.indexOf(group);
                if (g < 0) {
                    g = groups.size();
                    groups.append(group);
                    groupNodes.append(int(nodes.size()));
                    nodes.append({QLatin1String("smn") % menu % Key_Four(int(g) + 1), group, Img_Group, menuNode});
                }
                double rounded = 0;
                ym::parseNumber(ym::formatNumber(price, 2), rounded);
                total += rounded;
                const int dishNode = int(nodes.size());
                const QString dishKey = QLatin1String("blu") % menu % Key_Four(n);
                nodes.append({dishKey, text, Img_Dish, groupNodes[g]});
                if (n == last)
                    tree.lastDishKey = dishKey;
                if (lines.Count() == 0) {
                    Err_Message(QStringLiteral("В рецептуре: ") + dish.FullName() + QStringLiteral(" нет продуктов!"),
                                QString(), QString(), 0);
                    continue;
                }
                const QString prefix = QLatin1String("pro") % Key_Four(n);
                for (int k = 1; k <= lines.Count(); ++k) {
                    try {
                        const QString product = productText(*lines.Item(k)->clsProds());
                        nodes.append({prefix % Key_Four(k), product, Img_Page, dishNode});
                    } catch (const ym::VbError&) {
                        // This line is left out; the others are shown.
                    }
                }
            } catch (const ym::VbError&) {
                // This dish line is left out; the rest of the tree is built.
            }
        }
        if (totals)
            nodes[menuNode].text += QStringLiteral(" [") + ym::formatNumber(total, 2) + QLatin1Char(']');
    }
    return tree;
}
