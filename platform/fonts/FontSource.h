#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FaceMetrics.h"
#include "platform/fonts/FaceScanner.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontconfigLoad.h"

// One delivered entry of the enumeration.
struct EnumEntry
{
    ENUMLOGFONT elf;
    int fontType = 0;
};

// The font file that draws a face name, as the index read it. Empty for a name no file
// stands behind.
struct FaceDrawing
{
    QByteArray file; // bytes of the file system
    int index = 0;   // the face's index in the file
    FileStamp stamp; // the file when the index read it
    FaceMetrics metrics;
};

// One face name the enumeration delivers: its entries and the face that draws it.
struct IndexedFamily
{
    QString name;                   // as the program reads it back from lfFaceName
    std::vector<EnumEntry> entries; // one per character set, the primary first; never empty
    FaceDrawing drawing;
};

// A face of a font file: its path and its index in the file.
using FaceKey = QPair<QByteArray, int>;

// Where the font index's fonts come from.
class FontSource
{
public:
    virtual ~FontSource() = default;

    struct Listing
    {
        // In the enumeration's order, each face name (compared case-insensitively) once.
        std::vector<IndexedFamily> families;
        // Every face of an installed file that was listed, whether it stands for a name or
        // not.
        QSet<FaceKey> faces;
    };
    // The families as they are now; the files in staleFiles were found changed since the
    // last listing and are read afresh.
    virtual Listing list(const QSet<QByteArray> &staleFiles) = 0;
    // Whether a new listing would differ from the last (always when filesStale). Cheap:
    // called before every enumeration.
    virtual bool changed(bool filesStale) = 0;
};

// The installed fonts: fontconfig's list, each face read by FreeType.
class InstalledFonts : public FontSource
{
public:
    InstalledFonts();
    ~InstalledFonts() override;

    Listing list(const QSet<QByteArray> &staleFiles) override;
    bool changed(bool filesStale) override;

private:
    struct Candidate
    {
        ScannedFace face;
        const FcPattern *pattern = nullptr;
    };
    using Groups = std::vector<std::vector<Candidate>>;

    // The steps of a listing.
    Listing listAll(const QSet<QByteArray> &staleFiles);
    std::vector<const FcPattern *> patternsOf(const FcFontSet &set,
                                              const QSet<QByteArray> &staleFiles);
    Groups scan(const std::vector<const FcPattern *> &patterns, QSet<FaceKey> &faces);
    std::vector<ScannedFace> choosePerName(Groups &groups);
    static std::vector<IndexedFamily> entries(const std::vector<ScannedFace> &chosen);
    static void addTwins(std::vector<IndexedFamily> &families,
                         const std::vector<ScannedFace> &chosen);

    struct Requeried
    {
        FileStamp stamp;
        FontHandles::FontSet fonts;
    };
    void requery(const QByteArray &file, Requeried &into);
    std::optional<ScannedFace> read(const FcPattern *pattern);

    FontHandles::Library m_library;
    qint64 m_lastCheck = 0;           // seconds since the epoch
    FontFolderStamps m_listedFolders; // as the last listing's configuration found them
    // Files once found changed, as the index read them itself: fontconfig's cache keeps
    // what it read of a file until the file's folder changes, which a file rewritten or
    // truncated in place does not do.
    std::map<QByteArray, Requeried> m_requeried;
    // Every face read at the last listing, by file and index: a new listing reads again
    // only the files whose stamp changed since (one stat each for the others). Each with
    // the hash of the fontconfig pattern it was read with, which supplies names, style
    // and spacing.
    struct Scanned
    {
        ScannedFace face;
        FcChar32 patternHash = 0;
    };
    QHash<FaceKey, Scanned> m_scanned;
    QHash<FaceKey, Scanned> m_rescanned;
};

// One entry of the enumeration, its name fields filled from CP932 bytes (cut to fit).
EnumEntry makeEntry(const QByteArray &faceName, const QByteArray &fullName, BYTE charSet,
                    BYTE pitchAndFamily, int fontType);

// A name as it is written into a CP932 field of maxBytes: each character CP932 cannot
// encode is the one "?" written for it, and the cut counts those written bytes, never
// splitting a double-byte character.
QByteArray fieldBytes(const QString &name, int maxBytes);

// The key face names are compared by.
inline QString foldName(const QString &name)
{
    return name.toCaseFolded();
}
