/*
 * Sums nutrients and weights up a recipe tree that is held as flat lines linked by keys. HS_Summ
 * gets an element for the dish and for each semi-finished header, and products are added to the
 * element they name as parent. Elements are then folded into their parents from the leaves upward,
 * after scaling by the percentages of their own header line. An element waits until its count of
 * unfolded children falls to 0. The loop ends when the dish is ready, and a last correction may
 * then reduce the dish's SV.
 */
#include "costing/rollup.h"

#include "core/errbox.h"
#include "core/keys.h"
#include "core/texts.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <vector>

namespace {

const QString kModule = QStringLiteral("Блюдо_ХС");
const QString kProc = QStringLiteral("Summ_Rec_New");
// "Invalid procedure call": a list the roll-up cannot finish.
constexpr int kErrCannotRoll = 5;

// Hol stays as each element has it: neither the sums nor the factors touch it.
bool isSummed(HsField f)
{
    return f != HsField::Hol;
}

// Factors scale every summed value but UG_SV and Gir_SV; SV has a rule of its own.
bool isPlainFactor(HsField f)
{
    return isSummed(f) && f != HsField::UG_SV && f != HsField::Gir_SV && f != HsField::SV;
}

double add(double a, double b)
{
    return ym::checkedResult(a + b);
}

// An empty parent key and "0" both mean that the element is folded into nothing.
bool hasParent(const clsProds& e)
{
    return !e.ID_Prod().isEmpty() && e.ID_Prod() != QLatin1String("0");
}

// Number of children still to be folded in. It is kept as text in Num_In_Base, which addHeader
// sets to "0" so that counting starts afresh.
int pending(const clsProds& e)
{
    return ym::clng(e.Num_In_Base());
}

void setPending(clsProds& e, qint64 n)
{
    e.Num_In_Base(QString::number(ym::checkInt32(n)));
}

void addSummed(clsProds& to, const clsProds& from)
{
    for (int i = 0; i < HsFieldCount; ++i) {
        const auto f = static_cast<HsField>(i);
        if (isSummed(f))
            to.setHs(f, add(to.hs(f), from.hs(f)));
    }
}

class Rollup {
public:
    Rollup(qint32 slot) : m_slot(slot), m_list(Bl_List.at(slot)) {}

    void run();

private:
    std::shared_ptr<clsProds> line(int i) const { return m_list->Item(i)->clsProds(); }
    std::shared_ptr<clsProds> element(int i) const { return HS_Summ.at(i); }
    // First element whose Kod is the key, or null.
    std::shared_ptr<clsProds> findElement(const QString& key) const;

    void addHeader(const clsProds& h, clsProds& e) const;
    void addProduct(const clsProds& p) const;
    void applyOwnFactors(clsProds& e) const;
    void foldIntoParent(clsProds& c) const;
    void finalStep(int lastBld) const;

    qint32 m_slot;
    std::shared_ptr<colBludo> m_list;
};

// When keys repeat, only the first element is found, so products and children do not reach the
// later ones.
std::shared_ptr<clsProds> Rollup::findElement(const QString& key) const
{
    for (int i = 1; i <= HS_Summ.UBound(); ++i) {
        auto e = element(i);
        if (e->KodText() == key)
            return e;
    }
    return nullptr;
}

// Brutto, Netto and out start from the header's own values, and products add to them. The header's
// nutrient values are not copied, because they are percentages for applyOwnFactors. TN_Vid of an
// element carries the slot, unlike that of a line, which finalStep tests.
void Rollup::addHeader(const clsProds& h, clsProds& e) const
{
    e.Kod(h.Kod());
    e.ID_Prod(h.ID_Prod());
    e.Num_In_Base(QStringLiteral("0"));
    e.FullName(h.FullName());
    e.ShortName(h.ShortName());
    e.out(h.out());
    e.Brutto(h.Brutto());
    e.Netto(h.Netto());
    e.Expand(h.Expand());
    e.HS_Full(false);
    e.ID(h.ID());
    e.ID_MB(h.ID_MB());
    e.ID_Price(h.ID_Price());
    e.NameND(h.NameND());
    e.ND(h.ND());
    e.Num_Norm(h.Num_Norm());
    e.Oform(h.Oform());
    e.TN_Vid(m_slot);
}

// A product whose parent is not found is reported and stays out of the totals. An empty yield
// leaves the parent's text as it is; otherwise both yields are added as numbers and written back
// as text.
void Rollup::addProduct(const clsProds& p) const
{
    auto e = findElement(p.ID_Prod());
    if (!e) {
        Err_Message(QStringLiteral("Не обнаружен полуфабрикат (") + p.ID_Prod() + QStringLiteral(")") +
                        QStringLiteral(" к которому подчинен продукт: ") + p.FullName(),
                    QString(), QString(), 0);
        return;
    }
    e->Brutto(add(e->Brutto(), p.Brutto()));
    e->Netto(add(e->Netto(), p.Netto()));
    if (!p.out().isEmpty())
        e->out(ym::numberText(add(Summ_Out(p.out()), Summ_Out(e->out()))));
    addSummed(*e, p);
}

void Rollup::applyOwnFactors(clsProds& e) const
{
    std::shared_ptr<clsProds> h;
    for (int i = 1; i <= m_list->Count() && !h; ++i) {
        auto l = line(i);
        if (l->KodText() == e.KodText())
            h = l;
    }
    if (!h) {
        Err_Message(QStringLiteral("Не обнаружен полуфабрикат: ") + e.FullName() + QStringLiteral(" (") +
                        e.KodText() + QStringLiteral(")"),
                    kModule, kProc, 0);
        return;
    }
    for (int i = 0; i < HsFieldCount; ++i) {
        const auto f = static_cast<HsField>(i);
        // The header's value is a percentage: a sum of 20 with a factor of 90 becomes 20 / 100 *
        // 90 = 18.
        if (isPlainFactor(f))
            e.setHs(f, ym::checkedResult(e.hs(f) / 100 * h->hs(f)));
    }
    // With NameND filled and a factor of 100, a nonzero SV sum is replaced by the header's yield
    // times its brutto over 100: yield 150 and brutto 20 give 30. A zero sum stays 0.
    if (!e.NameND().isEmpty() && h->SV() == 100) {
        if (e.SV() != 0)
            e.SV(ym::checkedResult(Summ_Out(h->out()) * h->Brutto() / 100));
    } else {
        e.SV(ym::checkedResult(e.SV() / 100 * h->SV()));
    }
}

// The child must have had its own factors applied before this. The parent's netto grows by the
// child's yield, not by the child's netto.
void Rollup::foldIntoParent(clsProds& c) const
{
    auto e = findElement(c.ID_Prod());
    if (!e) {
        Err_Message(QStringLiteral("Не нашли 'родительский' п/ф - ") + c.ID_Prod(), kModule, kProc, 0);
        return;
    }
    setPending(*e, qint64(pending(*e)) - 1);
    if (c.out().isEmpty())
        c.out(QStringLiteral("0"));
    e->Netto(add(e->Netto(), Summ_Out(c.out())));
    addSummed(*e, c);
}

// Applies only when the last dish line has TN_Vid 5. AM is a percentage taken off: SV 50 with AM
// 10 becomes (100 - 10) / 100 * 50 = 45.
void Rollup::finalStep(int lastBld) const
{
    if (line(lastBld)->TN_Vid() != 5)
        return;
    for (int i = 1; i <= m_list->Count(); ++i) {
        auto h = line(i);
        if (!Key_Is_Bld(h->KodText()) || h->AM() == 0)
            continue;
        for (int j = 1; j <= HS_Summ.UBound(); ++j) {
            auto e = element(j);
            if (e->KodText() == h->KodText())
                e->SV(ym::checkedResult((100 - h->AM()) / 100 * e->SV()));
        }
    }
}

void Rollup::run()
{
    const int n = m_list->Count();
    int lastBld = 0;
    for (int i = 1; i <= n; ++i)
        if (Key_Is_Bld(line(i)->KodText()))
            lastBld = i;

    HS_Summ.ReDim(1);
    // Each dish line overwrites element 1, so the last one in the list wins.
    for (int i = 1; i <= n; ++i) {
        auto l = line(i);
        if (Key_Is_Bld(l->KodText()))
            addHeader(*l, *element(1));
    }
    if (lastBld == 0)
        ym::raise(kErrCannotRoll,
                  QStringLiteral("В рецептуре нет строки блюда: состав не рассчитан"));
    // The headers get their elements before any product is added, so a product may stand above its
    // header in the list.
    for (int i = 1; i <= n; ++i) {
        auto l = line(i);
        if (Key_Is_Pfx(l->KodText())) {
            HS_Summ.ReDimPreserve(HS_Summ.UBound() + 1);
            addHeader(*l, *element(HS_Summ.UBound()));
        }
    }
    for (int i = 1; i <= n; ++i) {
        auto l = line(i);
        if (Key_Is_Pro(l->KodText()))
            addProduct(*l);
    }

    const int m = HS_Summ.UBound();
    for (int i = 1; i <= m; ++i) {
        auto c = element(i);
        if (!hasParent(*c))
            continue;
        // Every element with the parent's key is counted up, but foldIntoParent counts down only
        // the first. A later one with the same key therefore never becomes ready, which can end in
        // the error raised below.
        for (int j = 1; j <= m; ++j) {
            auto e = element(j);
            if (e->KodText() == c->ID_Prod())
                setPending(*e, qint64(pending(*e)) + 1);
        }
    }

    // Each element gets its own factors once, when it first is ready.
    std::vector<bool> factored(static_cast<size_t>(m) + 1, false);
    for (;;) {
        // Readiness is fixed before this pass folds anything. A parent whose last child is folded
        // now waits for the next pass, where it gets its factors before being folded itself.
        std::vector<bool> ready(static_cast<size_t>(m) + 1, false);
        for (int i = 1; i <= m; ++i) {
            auto e = element(i);
            ready[i] = pending(*e) == 0 && !e->HS_Full();
        }
        bool dishReady = false;
        // The dish is element 1, so it is tried first; once ready, it gets its factors and ends
        // the loop.
        for (int i = 1; i <= m && !dishReady; ++i) {
            if (!ready[i])
                continue;
            auto e = element(i);
            if (!factored[i]) {
                applyOwnFactors(*e);
                factored[i] = true;
            }
            dishReady = Key_Is_Bld(e->KodText());
        }
        if (dishReady)
            break;

        int folded = 0;
        for (int i = 1; i <= m; ++i) {
            auto e = element(i);
            if (ready[i] && hasParent(*e) && !e->HS_Full()) {
                foldIntoParent(*e);
                // Also marks an element whose parent was not found, so that it is reported once
                // and not tried again.
                e->HS_Full(true);
                ++folded;
            }
        }
        if (folded == m)
            break;
        // Nothing changed, and so nothing would in any later pass: the dish can never be ready.
        if (folded == 0)
            ym::raise(kErrCannotRoll,
                      QStringLiteral("Состав блюда не рассчитан: ключи полуфабрикатов образуют цикл "
                                     "или повторяются (") +
                          element(1)->KodText() + QStringLiteral(")"));
    }
    finalStep(lastBld);
}

} // namespace

void Summ_Rec_New(qint32 slot)
{
    Rollup(slot).run();
}
