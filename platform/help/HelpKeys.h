#pragma once

#include <QWidget>

// Installs the help keys on a window: F1 asks the help viewer for the help context of the
// focused control, or of its nearest enclosing control (or, while a menu item of the
// window is highlighted, of that item or its nearest enclosing menu) whose "HelpContext"
// property is not 0, with the given command (HELP_CONTEXT or HELP_CONTEXTPOPUP) and the
// number as data; nothing is sent when there is none. With HELP_CONTEXTPOPUP the window
// also gets the "what's this" mode (the caption's help button, or Shift+F1, then a click
// on a control asks for that control's context).
void installHelpKeys(QWidget *window, unsigned command);
