#include "platform/core/LetterSpacing.h"

#include <cmath>

qreal LetterSpacing::closestThatFits(const std::function<bool(qreal spacing)> &fits)
{
    // Counted in whole steps: a sum of 0.05s drifts from the tightest spacing.
    const int steps = int(std::lround(-tightest / step));
    for (int i = 1; i < steps; ++i) {
        if (fits(-i * step))
            return -i * step;
    }
    fits(tightest);
    return tightest;
}
