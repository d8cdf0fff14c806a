#pragma once
// What the product windows share: the settings section named after the product window's
// caption and its grids' columns with their width settings.
#include <QSize>
#include <QString>
#include <QVector>

class QFontMetrics;

// The product window's caption, which names its settings section.
inline const QString Prod_Section = QStringLiteral("Продукты");

QString Prod_Setting(const QString& key, const QString& def = {});
void Prod_Save_Setting(const QString& key, const QString& value);

// The product window's size before a placement is stored: every column of its grids readable.
inline constexpr QSize Prod_Window_Size{1180, 600};

// One column of the product window's grids.
struct Prod_Column {
    const char* grid;     // "sgrPrice", "sgrMeh", "sgrNac"
    QString key;          // "pro01", ...
    QString caption;
    QString widthKey;     // the setting of its width: "col1", "pcl1", "ncl1", ...
    int width;            // the default width
    bool shown;
    bool number;          // numbers: right-aligned
    bool decimals;        // shown with two decimals
};
// The columns in their order; the losses' value column is captioned by the display mode.
QVector<Prod_Column> Prod_Columns(bool yield);
// The stored width of a column, or its default widened to its caption.
int Prod_Column_Width(const Prod_Column& c, const QFontMetrics& fm);


