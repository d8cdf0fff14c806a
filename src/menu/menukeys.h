#pragma once
// Keys of the composed-menu tree: "mmn" + menu, "smn" + menu + group, "blu" + menu + dish line,
// "pro" + dish line + position, each number in four digits.
#include <QString>

// The menu number of a key: its characters 4 to 7 as a whole number ("blu00030017" gives 3,
// "mmn12" gives 12). Throws 13 when they are no whole number, a key shorter than four included.
qint32 FIndex(const QString& sKey);
