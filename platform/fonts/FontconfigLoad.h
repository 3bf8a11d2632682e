#pragma once

#include <QByteArray>

#include <vector>

#include "platform/fonts/FaceFile.h"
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

// The font folders and configuration files of one load of the book's configuration, as
// they were when it was loaded: the fonts changed once one of them has. Fontconfig's own
// check (FcConfigUptoDate) needs the configuration held; this one does not, so the
// configuration can be let go between runs.
class FontFolderStamps
{
public:
    // Each of paths as it is now; loadStartNs: when the load began (nanoseconds since the
    // epoch).
    FontFolderStamps(const std::vector<QByteArray> &paths, qint64 loadStartNs);
    FontFolderStamps() = default;

    // Whether one of them changed since (one stat each), or was changing while the
    // configuration loaded, so that the load may not have seen the change.
    bool changed() const;

private:
    struct Path
    {
        QByteArray path;
        FileStamp stamp;
    };
    std::vector<Path> m_paths;
    qint64 m_loadStartNs = 0;
    qint64 m_stampedNs = 0;
};

// A reference to the book's configuration as loadFontconfig() last loaded it; null where it
// never did, and fontconfig's current configuration then serves. The program's own
// questions to fontconfig name it: once the interface's configuration is current, a
// question that names none sees the interface's few faces. Where folders is given, it
// receives the folders of the load that configuration came from.
FontHandles::Config bookFontconfig(FontFolderStamps *folders = nullptr);

// Lets the book's configuration go while the interface's is current: with tens of thousands
// of fonts its caches are tens of megabytes, every page of them read in building it. Called
// once the windows exist and after each run, which have what they need of it then.
// bookFontconfig() then loads it afresh (with the pipe guard) when it is next asked for,
// fonts changed meanwhile included.
void releaseBookFontconfig();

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
