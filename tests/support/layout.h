#pragma once
// What a printed heading needs of its column, reckoned from the advance widths of the templates'
// sans-serif font (Arial's metrics) in widths of its digit, the unit of a column's width: small
// letters and digits about one, capitals and "%" a third more, "№" nearly two, blanks and stops
// half. A column keeps about one unit for the cell's margins.
#include <QString>
#include <QStringList>

namespace layout {

inline double Text_Width(const QString& text, double size = 10, bool bold = false)
{
    double w = 0;
    for (QChar ch : text) {
        if (ch.isSpace() || QStringLiteral(".,:;/()").contains(ch))
            w += 0.5;
        else if (ch == u'№')
            w += 1.8;
        else if (ch.isUpper() || ch == u'%' || ch == u'«' || ch == u'»')
            w += 1.3;
        else
            w += 1.05;
    }
    return w * size / 10 * (bold ? 1.1 : 1.0);
}

// The lines a heading takes in a column of that width: one when it is not wrapped and fits, its
// words laid out line by line when it wraps; 0 when a word (or the unwrapped text) is cut.
inline int Lines(const QString& text, double width, bool wrap, double size = 10, bool bold = false)
{
    const double room = width - 1;
    if (!wrap)
        return Text_Width(text, size, bold) <= room ? 1 : 0;
    int lines = 1;
    double line = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const double w = Text_Width(word, size, bold);
        if (w > room)
            return 0;
        const double with = line == 0 ? w : line + Text_Width(QStringLiteral(" "), size, bold) + w;
        if (with > room) {
            ++lines;
            line = w;
        } else {
            line = with;
        }
    }
    return lines;
}

// The height in points the lines take at the size, with the row's leading.
inline double Lines_Height(int lines, double size = 10)
{
    return lines * size * 1.2;
}

} // namespace layout
