#pragma once

#include <QByteArray>

#include <vector>

// Fontconfig's configuration and fonts loaded afresh and made current, as FcInit() and
// FcInitReinitialize() do, but safe against font folders that hold files that are not
// regular files: fontconfig opens every name a folder lists when it rescans it, and the
// open() of a named pipe with no writer never returns. Such pipes are found first; while
// fontconfig rescans, each is opened for writing now and then and closed at once, so that
// its reader sees an empty file and goes on. Start-up calls it before anything reads
// fontconfig (which would load it unguarded), a refresh when the fonts changed. False,
// with the old configuration kept (or none yet), when loading failed.
bool loadFontconfig();

// The interval, in seconds, at which the loaded configuration asks for font folders to be
// checked for changes (0: never); where fontconfig loaded itself, its own. loadFontconfig() turns
// fontconfig's own checks off: it would rescan inside any later question a library asks
// (FcFontList), without the guard. The program checks at this interval itself and reloads through
// loadFontconfig().
int configuredRescanInterval();

// The entries below the folders (and their subfolders, links followed) that are neither
// regular files nor folders, as fontconfig would try to read them.
std::vector<QByteArray> irregularFontFiles(const std::vector<QByteArray> &folders);
