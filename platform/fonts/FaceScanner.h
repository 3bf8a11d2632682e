#pragma once

#include <QByteArray>
#include <QString>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <vector>

#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FaceMetrics.h"
#include "platform/fonts/FontEnum.h"

// What the index keeps of one face of one font file.
struct ScannedFace
{
    QByteArray file; // as fontconfig gives it (bytes of the file system)
    int index = 0;   // face index inside the file
    FileStamp stamp; // the file as it was read (unopened faces: not yet known)

    // The font index keeps one of these for every installed face: what is read from
    // fontconfig only to choose the names is not kept.
    QString faceName; // not yet cut to the field's length
    QString fullName;

    std::vector<BYTE> charsets; // ascending bit order, never empty
    BYTE pitch = VARIABLE_PITCH;
    bool sfnt = false;
    bool scalable = false;
    bool outlines = false; // sfnt with glyf, CFF or CFF2 outlines

    double weight = 400; // OpenType scale
    bool upright = true;

    FaceMetrics metrics;

    // False while only fontconfig's facts are known (see describeUnopened()).
    bool opened = false;

    bool trueType() const { return sfnt && outlines; }
};

// A face of a format that has no sfnt tables (Type 1, the bitmap formats), described from
// fontconfig alone: everything that decides whether it stands for its family, so that
// such a file is opened only when nothing better carries its face name. Returns nothing
// for a face that has to be opened to be known.
std::optional<ScannedFace> describeUnopened(const FcPattern *pattern);

// Reads one face that fontconfig listed (an unopened description is completed), through
// a FaceFile. Returns nothing when FreeType cannot open or parse it.
std::optional<ScannedFace> scanFace(FT_Library library, const FcPattern *pattern);

// The same for a face FreeType has opened already; the fontconfig pattern supplies the
// names of last resort, the style and the spacing (it may be null).
std::optional<ScannedFace> scanOpenFace(FT_Face face, const FcPattern *pattern);
