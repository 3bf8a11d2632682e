#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

#include "platform/fonts/FontHandles.h"

// Both ask the book's configuration (bookFontconfig()).

// A fontconfig request for family (for text in lang and with spacing, where given), with
// the configuration's substitutions (its aliases for that family) and defaults applied;
// null on failure.
FontHandles::Pattern fontconfigRequest(const QString &family, const char *lang = nullptr,
                                       int spacing = -1);

// The file and face index fontconfig draws family from; an empty file where it matches
// nothing.
std::pair<QByteArray, int> fontconfigFile(const QString &family);
