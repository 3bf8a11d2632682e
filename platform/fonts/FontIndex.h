#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/fonts/FaceMetrics.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontSource.h"

// What the view needs to know of a face name.
struct FaceInfo
{
    bool installed = false;         // some delivered entry carries this face name
    BYTE charSet = DEFAULT_CHARSET; // that of the first entry delivered under the name
    BYTE pitch = DEFAULT_PITCH;     // FIXED_PITCH, VARIABLE_PITCH or DEFAULT_PITCH
    // For the height of a line not yet laid out; unitsPerEm 0: use the view's default font.
    FaceMetrics metrics;
    // The face's font file ("@X": X's) as the index read it: its path (bytes of the file
    // system), the face's index in it, and the file's size and modification time then.
    // An empty path for a name the index has no file for.
    QByteArray file;
    int faceIndex = 0;
    qint64 fileSize = -1;
    qint64 fileModifiedNs = 0;
};

// The index of the fonts a FontSource lists (the installed fonts, through fontconfig and
// FreeType, unless told otherwise), built once and rebuilt when the source reports a
// change.
class FontIndex
{
public:
    FontIndex();
    ~FontIndex();
    FontIndex(const FontIndex &) = delete;
    FontIndex &operator=(const FontIndex &) = delete;

    // The program's index, built on first use; the application object keeps it and it
    // ends with it.
    static FontIndex &instance();

    // Rebuilds the index (at its next use) when fontconfig reports that the installed
    // fonts changed since it was built. Cheap: the font folders are looked at no more
    // than once per fontconfig rescan interval, and never when that interval is 0.
    void refreshIfChanged();
    // Whether the named face's file ("@X": X's) is still the file the index read: one
    // stat compared with what was recorded. A file found gone or changed answers false
    // from then on, and the next refreshIfChanged() rebuilds the index with every such
    // file read afresh, though fontconfig, which looks at folders only, saw no change.
    // True for a name that has no file in the index (nothing of it can change).
    bool checkFaceFile(const QString &faceName);
    // How many times the index has been built.
    int buildCount() const;

    // One entry per family, in no particular order.
    std::vector<EnumEntry> families();
    // One entry per character set of the named family, the primary first; empty for a
    // name no family has (compared case-insensitively).
    std::vector<EnumEntry> family(const QByteArray &faceNameCp932);

    // Every face name the enumeration delivers, of any type, "@" faces included, each
    // once, sorted by lessName(): the screen's list of installed font names.
    QStringList screenFontNames();

    // What the view needs of a face name. The two Japanese interface faces, where no
    // installed font carries them, answer as the Japanese faces the program draws them
    // with: SHIFTJIS_CHARSET, variable or fixed pitch (still not installed).
    FaceInfo faceInfo(const QString &faceName);
    // The windows' Japanese faces, which the program stands in for with installed faces;
    // the first is also the view's default face.
    static QString proportionalInterfaceFace(); // "ＭＳ Ｐゴシック"
    static QString fixedInterfaceFace();        // "ＭＳ ゴシック"

    // Lists the given source's fonts from the next query on; null: the installed fonts
    // again. Test seam (Seams::setFontSource()).
    void setSource(std::unique_ptr<FontSource> source);
    // The installed fonts, which a given source may draw with.
    FontSource &installedFonts();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
