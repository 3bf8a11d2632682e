#pragma once

#include <QSize>

class QWidget;

// Centres the window on its screen by its whole frame, title bar included, at every
// showing (or at the first one only). The window manager tells a window's frame only once
// the window is on the screen: until then the frame another window of the program was
// given stands in, and the window is centred again as soon as its own frame is known.
//
// With outerSize, the window's frame is made that size when it is first shown where the
// window manager reports the frame; where it does not, the client area keeps its size.
void centreByFrame(QWidget *window, bool everyShowing, QSize outerSize = QSize());
