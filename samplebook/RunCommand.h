#pragma once

#include <QString>

#include <functional>

#include "settings/RunSettings.h"

// The Run command's work, for the main window's handler and for the command line, with
// the settings read from the windows once for the run. The book goes into the window
// the progress dialog writes into (the main window).

// The Run command: a fresh family list and an empty view, then the progress dialog,
// whose showing writes the book.
void runBookCommand(const RunSettings &settings);

// Without the progress dialog showing, for the command line:

// The same listing pass as the Run command; then the families keep refuses are taken
// out of the family list.
void listFamiliesWithoutDialog(const RunSettings &settings,
                               const std::function<bool(const QString &family)> &keep);

// The same generation run over the family list as it stands, on the hidden dialog.
// Errors propagate. The view is never drawn: it is left in update mode, so the book is
// never laid out.
void runWithoutDialog(const RunSettings &settings);
