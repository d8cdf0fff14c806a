/*
 * Turns text typed into a cell into a price, a mark-up or a date. An empty cell is accepted with a
 * default, while a refused one shows a box and gives nullopt, so the caller can tell the two
 * apart. The price and the mark-up share one number parser and add their own ranges.
 */
#include "products/numbers.h"

#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QDate>
#include <cmath>

namespace {

void refuse(const QString& text, const QString& title)
{
    ym::ui::MsgBox(text, ym::ui::vbExclamation, title);
}

QString number(double x)
{
    return ym::numberText(x);
}

} // namespace

bool Typed_Number(const QString& text, double& out)
{
    double x = 0;
    // The finite test matters to the callers: NaN fails both of their range comparisons and would
    // pass as a price. On failure out keeps its old value.
    if (!ym::parseStoredNumber(text, x) || !std::isfinite(x))
        return false;
    out = x;
    return true;
}

std::optional<double> Price_Typed(const QString& text, const QString& title)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    double x = 0;
    // The upper bound is exclusive here, whereas Nac_Typed accepts Nac_Limit itself.
    if (!Typed_Number(text, x) || x < 0 || x >= Price_Limit) {
        refuse(QStringLiteral("Цена должна быть числом от 0 до ") + number(Price_Limit) +
                   QStringLiteral(", например 38,5"),
               title);
        return std::nullopt;
    }
    return x;
}

std::optional<double> Nac_Typed(const QString& text, double lowest, const QString& title)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    double x = 0;
    if (!Typed_Number(text, x) || x < lowest || x > Nac_Limit) {
        refuse(QStringLiteral("Наценка должна быть числом процентов от ") + number(lowest) + QStringLiteral(" до ") +
                   number(Nac_Limit) + QStringLiteral(", например 12,5"),
               title);
        return std::nullopt;
    }
    return x;
}

std::optional<QVariant> Date_Typed(const QString& text, const QString& title)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return QVariant();
    const QDate d = QDate::fromString(s, QStringLiteral("d.M.yyyy"));
    // A text such as 31.02.2026 fits the pattern but is no calendar day, so it is refused here.
    if (!d.isValid()) {
        refuse(QStringLiteral("Дата должна быть в виде дд.мм.гггг, например 01.12.2026"), title);
        return std::nullopt;
    }
    // Rec_Postav writes a date only when it is a QDateTime; a bare QDate would be left out.
    return QVariant(QDateTime(d, QTime(0, 0)));
}
