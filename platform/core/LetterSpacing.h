#pragma once

#include <QtGlobal>

#include <functional>

// Setting letters closer where a text is a little too wide for its control, as the status
// bar's count panel and the dialogs' labels do: never closer than this, where letters
// touch.
namespace LetterSpacing {

constexpr qreal tightest = -3.0; // pixels
constexpr qreal step = 0.05;

// The first spacing from one step below 0 down to the tightest at which fits(spacing) is
// true; the tightest when none is.
qreal closestThatFits(const std::function<bool(qreal spacing)> &fits);

} // namespace LetterSpacing
