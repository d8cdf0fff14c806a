#include "menu/menutree.h"

#include "core/errbox.h"
#include "core/options.h"
#include "core/perevod.h"
#include "prices/prices.h"
#include "core/texts.h"
#include "menu/menumodel.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QStringBuilder>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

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

// The texts and keys are made in one piece, the numbers on the stack: a rebuild makes thousands
// of them. The Latin-1 parts, a few characters each, are widened a character at a time, which
// costs less than the general conversion.
qsizetype sizeOf(const QString& s) { return s.size(); }
qsizetype sizeOf(QLatin1String s) { return s.size(); }
template <qsizetype N>
constexpr qsizetype sizeOf(const char (&)[N]) { return N - 1; }

QChar* put(QChar* to, const QString& s) { return std::copy_n(s.constData(), s.size(), to); }
QChar* put(QChar* to, QLatin1String s)
{
    for (const char c : s)
        *to++ = QLatin1Char(c);
    return to;
}
template <qsizetype N>
QChar* put(QChar* to, const char (&s)[N])
{
    for (qsizetype i = 0; i + 1 < N; ++i)
        *to++ = QLatin1Char(s[i]);
    return to;
}

template <class... Parts>
QString joined(const Parts&... parts)
{
    QString s((sizeOf(parts) + ...), Qt::Uninitialized);
    QChar* to = s.data();
    ((to = put(to, parts)), ...);
    return s;
}

template <class Amount>
QString productTextOf(const QString& name, double cost, const Amount& amount)
{
    const ym::FixedText costText(cost, 3);
    return joined(name, "   [", costText.view(), "]   [", amount, "]");
}

// The text of a line of a known cost, counted in pieces or by weight.
QString productText(const clsProds& line, double cost, bool pieces)
{
    if (!pieces)
        return productTextOf(line.FullName(), cost, ym::FixedText(line.Brutto(), 3).view());
    const QString amount = Perevod_Str(line.Brutto(), codeOf(line), true);
    return productTextOf(line.FullName(), cost, amount);
}

QString productText(const clsProds& line)
{
    const qint32 code = codeOf(line);
    if (!Is_Perevod(code))
        return productText(line, line.En(), false);
    const double cost = line.Brutto() == 0 ? 0 : Perevod_Val(line.Brutto(), code) * ym::vbDiv(line.En(), line.Brutto());
    return productText(line, cost, true);
}

} // namespace

QString Menu_Dish_Text(const QString& name, double price, const QString& yield)
{
    const ym::FixedText priceText(price, 2);
    return joined(name, " [", priceText.view(), "] [", yield, "]");
}

QString Menu_Product_Text(const QString& name, double cost, const QString& amount)
{
    return productTextOf(name, cost, amount);
}

namespace {

// One build: the settings it reads once, and the tree it fills.
struct Build {
    Build(Composition& comp, Menu_Tree& t)
        : c(comp), tree(t), totals(Opt_On(opt::bShowPriceMenu)), roundYield(Opt_On(opt::bOutInMenu)),
          last(comp.Menu_Sostav.UBound())
    {
    }
    Composition& c;
    Menu_Tree& tree;
    // One pass that changes no setting: the VAT and the piece rules are read once.
    const Price_Session prices;
    const Perevod_Session pieces;
    const bool totals;
    const bool roundYield;
    const int last;
    QVector<QString> positions; // Key_Four of the product lines' positions, made once a build
    // The product lines of the dish line at hand with their costs, read once for its price and
    // its lines' texts; empty when a line has no cost or the price is out of range.
    struct Line {
        const clsProds* line;
        double cost;
        bool pieces;
    };
    std::vector<Line> costed;

    const QString& position(int k)
    {
        while (positions.size() <= k)
            positions.append(Key_Four(int(positions.size())));
        return positions[k];
    }

    // The sale price of dish line n, its lines kept in costed. A line without a cost or a price
    // out of range takes the price as salePrice makes it, with its own errors.
    double price(int n, const colBludo& lines, double markup)
    {
        costed.clear();
        if (lines.Count() > 0) {
            try {
                double sum = 0;
                for (int k = 1; k <= lines.Count(); ++k) {
                    const clsProds& line = *lines.Item(k)->clsProds();
                    const std::optional<double> pieces = Line_Pieces(line);
                    const double cost = Line_Cost(line, pieces);
                    sum += cost;
                    costed.push_back({&line, cost, pieces.has_value()});
                }
                return Sale_Price(sum, markup);
            } catch (const ym::VbError&) {
                costed.clear();
            }
        }
        return salePrice(c, n, markup);
    }

    QString caption(const Menu_Branch& b) const
    {
        return totals ? b.name + QStringLiteral(" [") + ym::formatNumber(b.total, 2) + QLatin1Char(']') : b.name;
    }

    // The dish lines of menu after the branch's, under the menu's node and its groups' nodes
    // (indexes in tree.nodes, one per group of the branch).
    void dishes(int i, Menu_Branch& b, int menuNode, QVector<int>& groupNodes)
    {
        QVector<Menu_Tree_Node>& nodes = tree.nodes;
        const QString menu = Key_Four(i);
        const auto list = c.Menu_Rations(i).colBludo();
        for (int j = b.dishes + 1; j <= list->Count(); ++j) {
            b.dishes = j;
            try {
                const clsProds& dish = *list->Item(j)->clsProds();
                b.lastId = dish.ID();
                const int n = Menu_Line_ID(dish);
                colBludo& lines = c.Menu_Sostav(n);
                if (lines.Count() > 0)
                    b.group = lines.Item(1)->clsProds()->ID();
                else
                    ++b.empty;
                const double price = this->price(n, lines, dish.SV());
                const QString yield = roundYield ? ym::formatNumber(Summ_Out(dish.out()), 0) : dish.out();
                QString text = Menu_Dish_Text(dish.FullName(), price, yield);
                qsizetype g = b.groups.indexOf(b.group);
                if (g < 0) {
                    g = b.groups.size();
                    b.groups.append(b.group);
                    groupNodes.append(int(nodes.size()));
                    nodes.append({joined("smn", menu, Key_Four(int(g) + 1)), b.group, Img_Group, menuNode});
                }
                b.total += ym::FixedText(price, 2).value();
                const int dishNode = int(nodes.size());
                const QString dishKey = joined("blu", menu, Key_Four(n));
                nodes.append({dishKey, std::move(text), Img_Dish, groupNodes[g]});
                if (n == last)
                    tree.lastDishKey = dishKey;
                if (lines.Count() == 0) {
                    Err_Message(QStringLiteral("В рецептуре: ") + dish.FullName() + QStringLiteral(" нет продуктов!"),
                                QString(), QString(), 0);
                    continue;
                }
                const QString four = Key_Four(n);
                for (int k = 1; k <= lines.Count(); ++k) {
                    try {
                        QString product = costed.empty() ? productText(*lines.Item(k)->clsProds())
                                                         : productText(*costed[size_t(k - 1)].line,
                                                                       costed[size_t(k - 1)].cost,
                                                                       costed[size_t(k - 1)].pieces);
                        nodes.append({joined("pro", four, position(k)), std::move(product), Img_Page, dishNode});
                    } catch (const ym::VbError&) {
                        // This line is left out; the others are shown.
                    }
                }
            } catch (const ym::VbError&) {
                // This dish line is left out; the rest of the tree is built.
            }
        }
    }
};

} // namespace

Menu_Tree Menu_Tree_Build(Composition& c)
{
    Menu_Tree tree;
    Menu_Tree_Build(c, tree);
    return tree;
}

void Menu_Tree_Build(Composition& c, Menu_Tree& tree)
{
    tree.nodes.clear();
    tree.lastDishKey.clear();
    tree.branches.clear();
    tree.inputs = Menu_Tree_Inputs();
    Build build(c, tree);
    QVector<Menu_Tree_Node>& nodes = tree.nodes;
    qsizetype expected = Menu_Count(c);
    for (int n = 1; n <= build.last; ++n)
        expected += 2 + c.Menu_Sostav(n).Count(); // a dish, its lines and at most one group
    nodes.reserve(expected);
    for (int i = 1; i <= Menu_Count(c); ++i) {
        const int menuNode = int(nodes.size());
        Menu_Branch b;
        b.name = Menu_Name(c, i);
        nodes.append({Menu_Key(i), b.name, Img_Page, -1});
        QVector<int> groupNodes;
        build.dishes(i, b, menuNode, groupNodes);
        nodes[menuNode].text = build.caption(b);
        tree.branches.append(b);
    }
}

Menu_Tree Menu_Tree_Append(Composition& c, int menu, Menu_Branch& branch)
{
    Menu_Tree tree;
    Build build(c, tree);
    const QString four = Key_Four(menu);
    tree.nodes.append({Menu_Key(menu), branch.name, Img_Page, -1});
    QVector<int> groupNodes;
    for (int g = 0; g < branch.groups.size(); ++g) {
        groupNodes.append(int(tree.nodes.size()));
        tree.nodes.append({joined("smn", four, Key_Four(g + 1)), branch.groups[g], Img_Group, 0});
    }
    build.dishes(menu, branch, 0, groupNodes);
    tree.nodes[0].text = build.caption(branch);
    return tree;
}

QString Menu_Tree_Inputs()
{
    QString s = QString::number(int(Opt_On(opt::bShowPriceMenu))) % QLatin1Char(';') %
                QString::number(int(Opt_On(opt::bOutInMenu))) % QLatin1Char(';') %
                QString::number(Vat_Percent(), 'g', 17);
    // The rules in force: the store's while it holds any, from the copy loaded.
    const auto add = [&s](const QList<QPair<QString, QString>>& rules) {
        for (const auto& [code, rule] : rules)
            s += QLatin1Char(';') % code % QLatin1Char('=') % rule;
    };
    add(Perevod_Section());
    add(Perevod_Rules);
    s += QLatin1Char(';') % QString::number(int(Perevod_Loaded));
    return s;
}
