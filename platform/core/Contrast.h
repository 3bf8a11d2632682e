#pragma once

#include <QColor>

// The contrast ratio of two colours, 1 to 21, by their relative luminance.
qreal contrastRatio(const QColor &a, const QColor &b);

// The colour nearest to colour that stands out from background by at least minContrast:
// colour itself where it does, else colour moved towards white on a dark background or
// towards black on a light one, as little as that takes.
QColor withContrast(const QColor &colour, const QColor &background, qreal minContrast);
