#include "platform/core/Contrast.h"

#include <QtMath>

namespace {

qreal luminance(const QColor &c)
{
    auto channel = [](qreal v) {
        return v <= 0.04045 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor withContrast(const QColor &colour, const QColor &background, qreal minContrast)
{
    if (contrastRatio(colour, background) >= minContrast)
        return colour;
    const QColor target =
        contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    // In small steps, so that the colour keeps as much of its hue as the contrast allows.
    constexpr int steps = 40;
    for (int step = 1; step <= steps; ++step) {
        const qreal t = qreal(step) / steps;
        const QColor mixed =
            QColor::fromRgbF(colour.redF() + (target.redF() - colour.redF()) * t,
                             colour.greenF() + (target.greenF() - colour.greenF()) * t,
                             colour.blueF() + (target.blueF() - colour.blueF()) * t);
        if (contrastRatio(mixed, background) >= minContrast)
            return mixed;
    }
    return target;
}
