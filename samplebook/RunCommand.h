#pragma once

#include <QString>

#include <functional>

// The Run command's work without its progress dialog showing, for the command line.

// The same listing pass as the Run command; then the families keep refuses are taken
// out of the family list.
void listFamiliesWithoutDialog(const std::function<bool(const QString &family)> &keep);

// The same generation run over the family list as it stands, on the hidden dialog.
// Errors propagate. The view is never drawn: it is left in update mode, so the book is
// never laid out.
void runWithoutDialog();
