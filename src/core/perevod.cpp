#include "core/perevod.h"

#include "core/registry.h"
#include "core/texts.h"
#include "platform/settings/settings.h"
#include "platform/values/values.h"

#include <optional>
#include <utility>
#include <vector>

QVector<Unit_Row> Units_Table;
QList<QPair<QString, QString>> Perevod_Rules;
bool Perevod_Loaded = false;

namespace {

const QString kSection = QStringLiteral("Перевод");

QList<QPair<QString, QString>> sectionValues()
{
    return ym::settings::GetAllSettings(Reg_App_Name, kSection);
}

struct Rule {
    qint32 weight; // of one piece, in the rule's unit
    int unit;      // row of Units_Table
};

// Whole-number field of a rule, rounded half to even; nullopt when it is no number.
std::optional<qint32> field(const QString& text)
{
    double v = 0;
    if (!ym::parseNumber(text, v) || !(v > -2147483648.5 && v < 2147483647.5))
        return std::nullopt;
    return qint32(ym::roundEven(v));
}

// The well-formed rules of the loaded copy, in order, with their codes; a malformed one
// ("101;40", "x;40;1", unit 7) counts as no rule at all.
using Rules = std::vector<std::pair<qint32, Rule>>;
Rules parsedRules()
{
    Rules rules;
    for (const auto& kv : std::as_const(Perevod_Rules)) {
        const QStringList f = kv.second.split(QLatin1Char(';'));
        if (f.size() < 3)
            continue;
        const auto c = field(f[0]), w = field(f[1]), u = field(f[2]);
        if (!c || !w || !u || *u < 1 || *u > 4)
            continue;
        rules.emplace_back(*c, Rule{*w, *u});
    }
    return rules;
}

// Inside a Perevod_Session: whether the section was found empty, and the rules, once read.
int g_sessions = 0;
std::optional<bool> g_sectionEmpty;
std::optional<Rules> g_rules;

bool sectionEmpty()
{
    if (g_sessions == 0)
        return sectionValues().isEmpty();
    if (!g_sectionEmpty)
        g_sectionEmpty = sectionValues().isEmpty();
    return *g_sectionEmpty;
}

// The first rule of the code.
std::optional<Rule> ruleOf(qint32 code)
{
    const auto find = [code](const Rules& rules) -> std::optional<Rule> {
        for (const auto& [c, rule] : rules)
            if (c == code)
                return rule;
        return std::nullopt;
    };
    // A session's rules once read: the section was found to hold some, and they stay loaded.
    if (g_sessions > 0 && g_rules && Perevod_Loaded)
        return find(*g_rules);
    if (sectionEmpty())
        return std::nullopt;
    if (!Perevod_Loaded)
        Load_Perevod();
    if (g_sessions == 0)
        return find(parsedRules());
    if (!g_rules)
        g_rules = parsedRules();
    return find(*g_rules);
}

// The weight of one piece in grams.
double gramsPerPiece(const Rule& r)
{
    if (Units_Table.isEmpty())
        Fill_Units_Table();
    return r.weight / Units_Table[r.unit].Koef;
}

} // namespace

void Fill_Units_Table()
{
    Units_Table = {
        Unit_Row{},
        Unit_Row{QStringLiteral("Стандартные (г)"), 1, QStringLiteral("г")},
        Unit_Row{QStringLiteral("Килограмм (кг)"), 0.001, QStringLiteral("кг")},
        Unit_Row{QStringLiteral("Центнер (ц)"), 0.00001, QStringLiteral("ц")},
        Unit_Row{QStringLiteral("Тонна (т)"), 0.000001, QStringLiteral("т")},
    };
}

void Load_Perevod()
{
    const auto values = sectionValues();
    if (values.isEmpty())
        return;
    Perevod_Rules = values;
    Perevod_Loaded = true;
}

QList<QPair<QString, QString>> Perevod_Section()
{
    return sectionValues();
}

void Reset_Perevod()
{
    Perevod_Rules.clear();
    Perevod_Loaded = false;
}

Perevod_Session::Perevod_Session()
{
    ++g_sessions;
}

Perevod_Session::~Perevod_Session()
{
    if (--g_sessions == 0) {
        g_sectionEmpty.reset();
        g_rules.reset();
    }
}

bool Is_Perevod(qint32 code)
{
    return ruleOf(code).has_value();
}

bool Has_Perevod(qint32 code)
{
    return Is_Perevod(code);
}

double Perevod_Val(double grams, qint32 code)
{
    const auto r = ruleOf(code);
    if (!r || r->weight == 0) // a zero piece weight gives no usable count
        return grams;
    return grams / gramsPerPiece(*r);
}

QString Perevod_Str(double grams, qint32 code, bool addWord)
{
    const auto r = ruleOf(code);
    if (!r)
        return ym::numberText(grams);
    const double piece = ym::roundEven(gramsPerPiece(*r));
    const qint32 d = piece < 2147483647.5 ? qint32(piece) : 0;
    const QString text = Fraction_Str(ym::clng(grams), d);
    return addWord ? text + QStringLiteral(" шт.") : text;
}
