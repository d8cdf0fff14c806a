/*
 * Collects a dish line's products into rows, one per code with the masses summed, and joins their
 * names from the last row back to the first. Because of that backward reading, the sort runs from
 * the smallest mass up, and an unsorted list starts with the product met last.
 */
#include "documents/prodlist.h"

#include "core/options.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <algorithm>
#include <vector>

namespace {

struct Row {
    QString code, name;
    double brutto = 0, netto = 0;
};

// The sums are kept as their general text and read back, so masses compare as the texts do.
double asText(double v)
{
    return ym::storedNumber(ym::numberText(v));
}

} // namespace

QString ShowProdsList(Composition& composition, qint32 lDishe)
{
    const bool byBrutto = Opt_Get(opt::bSortProdBrutto) == QLatin1String("1");
    colBludo& lines = composition.Menu_Sostav(lDishe);
    std::vector<Row> rows;
    const int count = lines.Count();
    for (int i = 1; i <= count; ++i) {
        const clsProds& p = *lines.Item(i)->clsProds();
        const QString code = p.KodText();
        // An empty code skips the search, so two lines without a code stay two rows.
        auto found = code.isEmpty() ? rows.end()
                                    : std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.code == code; });
        if (found != rows.end()) {
            found->brutto = asText(found->brutto + p.Brutto());
            found->netto = asText(found->netto + p.Netto());
        } else {
            rows.push_back({code, p.ShortName(), asText(p.Brutto()), asText(p.Netto())});
        }
    }
    if (Opt_Get(opt::bSortProd) == QLatin1String("1") && rows.size() > 1)
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            // Netto masses 5, 20, 5 sort to 5, 5, 20; read backwards that gives 20, the later 5,
            // then the earlier 5.
            return byBrutto ? a.brutto < b.brutto : a.netto < b.netto;
        });
    QString text;
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        // Taking name[0] below needs at least one character.
        if (r->name.isEmpty())
            continue;
        QString name = r->name;
        name[0] = name[0].toLower();
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += name;
    }
    return text + u'.';
}
