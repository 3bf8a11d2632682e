#pragma once

#include <QByteArray>

#include <vector>

#include "platform/fonts/FontHandles.h"

// The book's configuration and fonts (every installed font) loaded afresh, as FcInit() and
// FcInitReinitialize() do, but safe against font folders that hold files that are not
// regular files: fontconfig opens every name a folder lists when it rescans it, and the
// open() of a named pipe with no writer never returns. Such pipes are found first; while
// fontconfig rescans, each is opened for writing now and then and closed at once, so that
// its reader sees an empty file and goes on. Start-up calls it before anything reads
// fontconfig (which would load it unguarded), a refresh when the fonts changed. It is made
// current too, unless the interface's configuration is (useInterfaceFontconfig()). False,
// with the old configuration kept (or none yet), when loading failed.
bool loadFontconfig();

// A reference to the book's configuration as loadFontconfig() last loaded it; null where it
// never did, and fontconfig's current configuration then serves. The program's own
// questions to fontconfig name it: once the interface's configuration is current, a
// question that names none sees the interface's few faces.
FontHandles::Config bookFontconfig();

// Lets the book's configuration go once start-up no longer needs it, while the interface's
// is current: with tens of thousands of fonts its caches are tens of megabytes, every page
// of them read in building it, and nothing needs them again before the first run or the
// first list of fonts shown. bookFontconfig() then loads it afresh (with the pipe guard)
// when it is next asked for, fonts changed meanwhile included.
void releaseBookFontconfig();

// How often the book's configuration has been loaded: a listing made from an older one is
// stale, since a configuration loaded afresh holds the fonts' changes without reporting them.
unsigned bookFontconfigLoads();

// Qt lists and registers every face fontconfig's current configuration holds when its font
// database is first used, and each new interface font costs it a pass over every family;
// the book's faces never reach Qt (the view draws them itself). This makes current the
// same configuration files again (the same rules: hinting, antialiasing, aliases) with only
// the faces of the given files accepted, built from fontconfig's caches, so that Qt, and
// whatever else asks fontconfig without naming a configuration, sees those alone. Call it
// before Qt's font database is first used. False, with the book's configuration left
// current, where there are no files or the configuration kept none of them.
bool useInterfaceFontconfig(const std::vector<QByteArray> &files);

// Whether the interface's configuration is current.
bool interfaceFontconfigInUse();

// The interval, in seconds, at which the loaded configuration asks for font folders to be
// checked for changes (0: never); where fontconfig loaded itself, its own. loadFontconfig() turns
// fontconfig's own checks off: it would rescan inside any later question a library asks
// (FcFontList), without the guard. The program checks at this interval itself and reloads through
// loadFontconfig().
int configuredRescanInterval();

// The entries below the folders (and their subfolders, links followed) that are neither
// regular files nor folders, as fontconfig would try to read them.
std::vector<QByteArray> irregularFontFiles(const std::vector<QByteArray> &folders);
