#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The order of every sorted list of names the program shows (the list boxes, the font
// index's lists): Japanese collation, case ignored, ties broken by code point (not by
// UTF-16 unit, which would put characters beyond the BMP before U+E000..U+FFFF).
bool lessName(const QString &a, const QString &b);

// The positions of names in lessName()'s order, equal names in their given order. One
// collation key per name, where sorting by lessName() collates at every comparison.
std::vector<qsizetype> sortedOrder(const QStringList &names);
