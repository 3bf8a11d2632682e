#pragma once

class QWidget;

// Keeps a modal window from being minimised. Window managers offer to minimise a dialog
// whatever hints it sets, and a minimised modal window leaves the windows it blocks
// without a way back short of switching windows: the window is restored at once, in front.
void refuseMinimizing(QWidget *window);
