#pragma once

#include <QJsonObject>

// Looks through the finished book as the user does, on the real windows, in a
// 1,200 × 1,000 window: PageDown from the top of the book to its end; the same with
// PageDown held (autorepeat at 30 a second); or the scroll bar dragged from top to
// bottom. Then Delete all.
namespace BrowseMeasure {

enum class Walk { Pages, Held, Drag };

struct Budget
{
    double walkCpuSeconds = 60; // the PageDown walk stops there, "over budget"
    double behindSeconds = 10;  // a held walk or a drag stops this far behind
};

// Adds the figures of one walk to out. Returns false when the walk did not reach the end
// of the book, fell too far behind or was stopped over budget.
bool measureWalk(Walk walk, const Budget &budget, QJsonObject &out);

// Delete all through its command and confirmation box (OK pressed); adds the time the
// box took to open. Returns false when the book was not emptied.
bool deleteAll(QJsonObject &out);

} // namespace BrowseMeasure
