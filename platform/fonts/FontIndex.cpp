#include "platform/fonts/FontIndex.h"

#include <QDateTime>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fontconfig/fcfreetype.h> // needs the two above

#include "platform/core/Cp932.h"
#include "platform/core/NameOrder.h"
#include "platform/fonts/Charsets.h"
#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FaceScanner.h"
#include "platform/fonts/FontHandles.h"

namespace {

// One face name the enumeration delivers, with the font it stands for.
struct IndexedFamily
{
    QString name; // as the program reads it back from lfFaceName
    QByteArray nameBytes;
    QByteArray fullNameBytes;
    std::vector<BYTE> charsets; // enumeration order, the primary first
    BYTE pitch = VARIABLE_PITCH;
    int fontType = 0;
    // The font itself, as Qt knows it.
    QString fcFamily;
    QString fcStyle;
    QString fcFoundry;
    QByteArray file;
    int index = 0;
    FileStamp stamp; // the file when the index read it
    int ascender = 0;
    int descender = 0;
    int lineGap = 0;
    int unitsPerEm = 0;
};

QString foldName(const QString &name)
{
    return name.toCaseFolded();
}

// A name as it is written into the CP932 field: each character CP932 cannot encode is
// the one "?" written for it, and the cut counts those written bytes, never splitting a
// double-byte character.
QByteArray fieldBytes(const QString &name, int maxBytes)
{
    QByteArray out;
    for (char32_t cp : name.toUcs4()) {
        char bytes[2];
        const int n = Cp932::encode(cp, bytes);
        if (out.size() + std::max(n, 1) > maxBytes)
            break;
        if (n == 0)
            out.append('?');
        else
            out.append(bytes, n);
    }
    return out;
}

// Where no installed font has the name: the interface faces are Japanese faces.
void describeInterfaceFace(const QString &faceName, FaceInfo &info)
{
    if (info.installed)
        return;
    const QString key = foldName(faceName);
    if (key == foldName(FontIndex::proportionalInterfaceFace())) {
        info.charSet = SHIFTJIS_CHARSET;
        info.pitch = VARIABLE_PITCH;
    } else if (key == foldName(FontIndex::fixedInterfaceFace())) {
        info.charSet = SHIFTJIS_CHARSET;
        info.pitch = FIXED_PITCH;
    }
}

void copyField(char *field, int size, const QByteArray &bytes)
{
    const int n = std::min<int>(int(bytes.size()), size - 1);
    std::memcpy(field, bytes.constData(), size_t(n));
    field[n] = '\0';
}

FontEntry makeEntry(const QByteArray &faceName, const QByteArray &fullName, BYTE charSet,
                    BYTE pitchAndFamily, int fontType)
{
    FontEntry entry;
    entry.elf.elfLogFont.lfCharSet = charSet;
    entry.elf.elfLogFont.lfPitchAndFamily = pitchAndFamily;
    copyField(entry.elf.elfLogFont.lfFaceName, LF_FACESIZE, faceName);
    copyField(entry.elf.elfFullName, LF_FULLFACESIZE, fullName);
    entry.fontType = fontType;
    return entry;
}

int fontTypeOf(const ScannedFace &face)
{
    if (face.trueType())
        return TRUETYPE_FONTTYPE;
    // An sfnt without outlines has bitmap glyphs only; Type 1 and other outline formats
    // are vector fonts.
    return (face.sfnt || !face.scalable) ? RASTER_FONTTYPE : 0;
}

// Which of two faces with the same face name stands for it: an sfnt with outlines, then
// any sfnt; upright; the weight nearest regular; then the lowest file path.
bool betterRepresentative(const ScannedFace &a, const ScannedFace &b)
{
    const auto rank = [](const ScannedFace &f) {
        return std::make_tuple(f.trueType() ? 0 : (f.sfnt ? 1 : 2), f.upright ? 0 : 1,
                               std::abs(f.weight - 400.0));
    };
    const auto ra = rank(a);
    const auto rb = rank(b);
    if (ra != rb)
        return ra < rb;
    if (a.file != b.file)
        return a.file < b.file;
    return a.index < b.index;
}

} // namespace

struct FontIndex::Impl
{
    FontHandles::Library library;
    bool built = false;
    int buildCount = 0;
    qint64 lastCheck = 0; // seconds since the epoch
    std::vector<IndexedFamily> families;
    QHash<QString, int> byName; // folded face name → families
    QStringList sortedNames;
    std::optional<std::vector<FabricatedFont>> fabricated;
    // The faces fontconfig listed at the first build, which are those Qt's font database
    // holds, and the files of later faces that were handed to Qt since.
    QSet<QPair<QByteArray, int>> qtFaces;
    QSet<QByteArray> qtAddedFiles;
    // Files checkFaceFile() found gone or changed since the last build.
    QSet<QByteArray> staleFiles;
    // Files once found changed, as the index read them itself: fontconfig's cache keeps
    // what it read of a file until the file's folder changes, which a file rewritten or
    // truncated in place does not do.
    struct Requeried
    {
        FileStamp stamp;
        FontHandles::FontSet fonts;
    };
    std::map<QByteArray, Requeried> requeried;
    // Every face read at the last build, by file and index: a rebuild reads again only
    // the files whose stamp changed since (one stat each for the others).
    // Each with the hash of the fontconfig pattern it was read with, which supplies names,
    // style and spacing.
    struct Scanned
    {
        ScannedFace face;
        FcChar32 patternHash = 0;
    };
    QHash<QPair<QByteArray, int>, Scanned> scanned;
    QHash<QPair<QByteArray, int>, Scanned> rescanned;

    void ensureBuilt()
    {
        if (!built)
            build();
    }
    void build();
    void requery(const QByteArray &file, Requeried &into);
    std::optional<ScannedFace> scan(const FcPattern *pattern);
    void addFamily(IndexedFamily family)
    {
        const QString key = foldName(family.name);
        if (byName.contains(key))
            return;
        byName.insert(key, int(families.size()));
        families.push_back(std::move(family));
    }
    const IndexedFamily *find(const QString &name)
    {
        ensureBuilt();
        const auto it = byName.constFind(foldName(name));
        return it == byName.constEnd() ? nullptr : &families[size_t(*it)];
    }
};

// Describes every face of the file afresh, each opened through a FaceFile.
void FontIndex::Impl::requery(const QByteArray &file, Requeried &into)
{
    into.fonts.reset(FcFontSetCreate());
    into.stamp = FileStamp();
    FaceFile first(library.get(), file, 0);
    if (!first || !into.fonts) {
        // Gone, unreadable or no longer a font: no face of it is listed until it changes.
        into.stamp = FileStamp::of(file);
        return;
    }
    into.stamp = first.stamp();
    const FT_Long count = first.face()->num_faces;
    for (FT_Long i = 0; i < count; ++i) {
        FaceFile other = i == 0 ? std::move(first) : FaceFile(library.get(), file, i);
        if (!other || other.stamp() != into.stamp)
            continue;
        FcPattern *pattern =
            FcFreeTypeQueryFace(other.face(), reinterpret_cast<const FcChar8 *>(file.constData()),
                                unsigned(i), nullptr);
        if (pattern && !FcFontSetAdd(into.fonts.get(), pattern))
            FcPatternDestroy(pattern);
    }
}

// The face as read before where its file has not changed since, else read now.
std::optional<ScannedFace> FontIndex::Impl::scan(const FcPattern *pattern)
{
    FcChar8 *file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    const auto key = qMakePair(QByteArray(reinterpret_cast<const char *>(file)), index & 0xFFFF);
    const FcChar32 hash = FcPatternHash(pattern);
    std::optional<ScannedFace> face;
    const auto it = scanned.constFind(key);
    if (it != scanned.constEnd() && it->patternHash == hash && it->face.stamp.exists() &&
        FileStamp::of(key.first) == it->face.stamp)
        face = it->face;
    else
        face = scanFace(library.get(), pattern);
    if (face)
        rescanned.insert(key, Scanned{*face, hash});
    return face;
}

void FontIndex::Impl::build()
{
    built = true;
    ++buildCount;
    lastCheck = QDateTime::currentSecsSinceEpoch();
    families.clear();
    byName.clear();
    sortedNames.clear();

    if (!library) {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0)
            return;
        library.reset(raw);
    }

    FontHandles::Pattern all(FcPatternCreate());
    FontHandles::ObjectSet objects(FcObjectSetBuild(
        FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FOUNDRY, FC_FONTFORMAT, FC_WEIGHT,
        FC_SLANT, FC_SPACING, static_cast<char *>(nullptr)));
    if (!all || !objects)
        return;
    FontHandles::FontSet set(FcFontList(nullptr, all.get(), objects.get()));
    if (!set)
        return;

    // Every face, grouped by the face name it gives, in the order first seen. A face of
    // a format without sfnt tables is opened only if it has to stand for its name.
    struct Candidate
    {
        ScannedFace face;
        const FcPattern *pattern = nullptr;
    };
    std::vector<std::vector<Candidate>> groups;
    QHash<QString, size_t> groupByName;
    QSet<QPair<QByteArray, int>> seenFaces;

    // The files found changed are read again; those read before are read again if they
    // changed since. A file fontconfig no longer lists is forgotten.
    for (const QByteArray &file : std::as_const(staleFiles))
        requery(file, requeried[file]);
    for (auto &[file, entry] : requeried) {
        if (!staleFiles.contains(file) && FileStamp::of(file) != entry.stamp)
            requery(file, entry);
    }
    staleFiles.clear();
    QSet<QByteArray> requeriedListed;

    std::vector<const FcPattern *> patterns;
    patterns.reserve(size_t(set->nfont));
    for (int i = 0; i < set->nfont; ++i) {
        const FcPattern *pattern = set->fonts[i];
        FcChar8 *file = nullptr;
        if (!requeried.empty() && FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch &&
            file) {
            const QByteArray path(reinterpret_cast<const char *>(file));
            const auto it = requeried.find(path);
            if (it != requeried.end()) {
                // In place of fontconfig's faces of that file, what it holds now.
                if (!requeriedListed.contains(path)) {
                    requeriedListed.insert(path);
                    if (const FcFontSet *fresh = it->second.fonts.get()) {
                        for (int j = 0; j < fresh->nfont; ++j)
                            patterns.push_back(fresh->fonts[j]);
                    }
                }
                continue;
            }
        }
        patterns.push_back(pattern);
    }
    for (auto it = requeried.begin(); it != requeried.end();)
        it = requeriedListed.contains(it->first) ? std::next(it) : requeried.erase(it);

    for (const FcPattern *pattern : patterns) {
        int index = 0;
        if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch && (index >> 16))
            continue; // a named instance of a variable font: its family is the base face's
        FcChar8 *file = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const auto faceKey = qMakePair(QByteArray(reinterpret_cast<const char *>(file)), index);
        if (seenFaces.contains(faceKey))
            continue;
        seenFaces.insert(faceKey);

        std::optional<ScannedFace> face = describeUnopened(pattern);
        if (!face)
            face = scan(pattern);
        if (!face)
            continue; // FreeType cannot read it: leave it out, go on with the others
        const QString key = foldName(Cp932::toUnicode(fieldBytes(face->faceName, LF_FACESIZE - 1)));
        auto it = groupByName.constFind(key);
        if (it == groupByName.constEnd()) {
            it = groupByName.insert(key, groups.size());
            groups.emplace_back();
        }
        groups[*it].push_back({std::move(*face), pattern});
    }

    if (buildCount == 1)
        qtFaces = seenFaces;

    std::vector<ScannedFace> chosen;
    chosen.reserve(groups.size());
    for (std::vector<Candidate> &group : groups) {
        std::sort(group.begin(), group.end(), [](const Candidate &a, const Candidate &b) {
            return betterRepresentative(a.face, b.face);
        });
        for (Candidate &c : group) {
            if (!c.face.opened) {
                std::optional<ScannedFace> face = scan(c.pattern);
                if (!face)
                    continue;
                c.face = std::move(*face);
            }
            chosen.push_back(std::move(c.face));
            break;
        }
    }

    families.reserve(chosen.size() * 2);
    std::vector<std::pair<size_t, size_t>> vertical; // (family, its face in chosen)
    for (size_t i = 0; i < chosen.size(); ++i) {
        const ScannedFace &face = chosen[i];
        IndexedFamily family;
        family.nameBytes = fieldBytes(face.faceName, LF_FACESIZE - 1);
        family.name = Cp932::toUnicode(family.nameBytes);
        family.fullNameBytes = fieldBytes(face.fullName, LF_FULLFACESIZE - 1);
        family.charsets = Charsets::enumerationOrder(face.charsets);
        family.pitch = face.pitch;
        family.fontType = fontTypeOf(face);
        family.fcFamily = face.fcFamily;
        family.fcStyle = face.fcStyle;
        family.fcFoundry = face.fcFoundry;
        family.file = face.file;
        family.index = face.index;
        family.stamp = face.stamp;
        family.ascender = face.ascender;
        family.descender = face.descender;
        family.lineGap = face.lineGap;
        family.unitsPerEm = face.unitsPerEm;
        if (face.trueType() && Charsets::hasVerticalFace(face.charsets))
            vertical.emplace_back(families.size(), i);
        addFamily(std::move(family));
    }
    // The vertical twins come after every horizontal face, so a font whose own name
    // begins with "@" keeps it.
    for (const auto &[familyIndex, faceIndex] : vertical) {
        IndexedFamily twin = families[familyIndex];
        const ScannedFace &face = chosen[faceIndex];
        // "@" and the whole name, then cut: the cut may fall elsewhere than the
        // horizontal face's.
        const QString name = QLatin1Char('@') + face.faceName;
        const QString full = QLatin1Char('@') + face.fullName;
        twin.nameBytes = fieldBytes(name, LF_FACESIZE - 1);
        twin.name = Cp932::toUnicode(twin.nameBytes);
        twin.fullNameBytes = fieldBytes(full, LF_FULLFACESIZE - 1);
        addFamily(std::move(twin));
    }

    for (const IndexedFamily &f : families)
        sortedNames.append(f.name);
    std::sort(sortedNames.begin(), sortedNames.end(), &lessName);
    // What this build read is what the next one may reuse; faces gone are forgotten.
    scanned.swap(rescanned);
    rescanned.clear();
}

FontIndex::FontIndex() : d(std::make_unique<Impl>()) {}

FontIndex::~FontIndex() = default;

void FontIndex::refreshIfChanged()
{
    if (!d->built)
        return;
    // A rescan interval of 0 turns the check off, as it does for fontconfig itself; a
    // file found changed is read again all the same.
    const int interval = FcConfigGetRescanInterval(nullptr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool rebuild = !d->staleFiles.isEmpty();
    if (!rebuild) {
        if (interval <= 0 || now - d->lastCheck < interval)
            return;
        // The files read again before: fontconfig would not notice their next change
        // either. Few, and one stat each.
        for (const auto &[file, entry] : d->requeried) {
            if (FileStamp::of(file) != entry.stamp) {
                rebuild = true;
                break;
            }
        }
    }
    d->lastCheck = now;
    if (interval > 0 && !FcConfigUptoDate(nullptr)) {
        if (FcInitReinitialize())
            rebuild = true;
        // else the old configuration stays, and so does the index
    }
    if (rebuild)
        d->built = false;
}

bool FontIndex::checkFaceFile(const QString &faceName)
{
    const IndexedFamily *f = d->find(faceName);
    if (!f || f->file.isEmpty())
        return true;
    if (d->staleFiles.contains(f->file))
        return false;
    if (FileStamp::of(f->file) == f->stamp)
        return true;
    d->staleFiles.insert(f->file);
    return false;
}

int FontIndex::buildCount() const
{
    return d->buildCount;
}

std::vector<FontEntry> FontIndex::families()
{
    std::vector<FontEntry> result;
    if (d->fabricated) {
        QSet<QString> seen;
        for (const FabricatedFont &f : *d->fabricated) {
            const QString key = foldName(Cp932::toUnicode(f.faceName));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            result.push_back(
                makeEntry(f.faceName, f.fullName, f.charSet, f.pitchAndFamily, f.fontType));
        }
        return result;
    }
    d->ensureBuilt();
    result.reserve(d->families.size());
    for (const IndexedFamily &f : d->families)
        result.push_back(
            makeEntry(f.nameBytes, f.fullNameBytes, f.charsets.front(), f.pitch, f.fontType));
    return result;
}

std::vector<FontEntry> FontIndex::family(const QByteArray &faceNameCp932)
{
    std::vector<FontEntry> result;
    const QString key = foldName(Cp932::toUnicode(faceNameCp932));
    if (d->fabricated) {
        for (const FabricatedFont &f : *d->fabricated) {
            if (foldName(Cp932::toUnicode(f.faceName)) == key)
                result.push_back(
                    makeEntry(f.faceName, f.fullName, f.charSet, f.pitchAndFamily, f.fontType));
        }
        return result;
    }
    const IndexedFamily *f = d->find(Cp932::toUnicode(faceNameCp932));
    if (!f)
        return result;
    for (BYTE cs : f->charsets)
        result.push_back(makeEntry(f->nameBytes, f->fullNameBytes, cs, f->pitch, f->fontType));
    return result;
}

QStringList FontIndex::screenFontNames()
{
    if (d->fabricated) {
        QStringList names;
        QSet<QString> seen;
        for (const FabricatedFont &f : *d->fabricated) {
            const QString name = Cp932::toUnicode(f.faceName);
            if (seen.contains(foldName(name)))
                continue;
            seen.insert(foldName(name));
            names.append(name);
        }
        std::sort(names.begin(), names.end(), &lessName);
        return names;
    }
    d->ensureBuilt();
    return d->sortedNames;
}

FaceInfo FontIndex::faceInfo(const QString &faceName)
{
    FaceInfo info;
    if (d->fabricated) {
        const QString key = foldName(faceName);
        for (const FabricatedFont &f : *d->fabricated) {
            if (foldName(Cp932::toUnicode(f.faceName)) == key) {
                info.installed = true;
                info.charSet = f.charSet;
                info.pitch = f.pitchAndFamily & 3;
                break;
            }
        }
        if (!info.installed) {
            describeInterfaceFace(faceName, info);
            return info;
        }
        // Metrics, where a real font carries the name.
        if (const IndexedFamily *real = d->find(faceName)) {
            info.ascender = real->ascender;
            info.descender = real->descender;
            info.lineGap = real->lineGap;
            info.unitsPerEm = real->unitsPerEm;
            info.file = real->file;
            info.faceIndex = real->index;
            info.fileSize = real->stamp.size;
            info.fileModifiedNs = real->stamp.modifiedNs;
        }
        return info;
    }
    const IndexedFamily *f = d->find(faceName);
    if (!f) {
        describeInterfaceFace(faceName, info);
        return info;
    }
    info.installed = true;
    info.charSet = f->charsets.front();
    info.pitch = f->pitch;
    info.ascender = f->ascender;
    info.descender = f->descender;
    info.lineGap = f->lineGap;
    info.unitsPerEm = f->unitsPerEm;
    info.file = f->file;
    info.faceIndex = f->index;
    info.fileSize = f->stamp.size;
    info.fileModifiedNs = f->stamp.modifiedNs;
    return info;
}

QFont FontIndex::drawFont(const QString &faceName, qreal pointSize)
{
    QFont font;
    const IndexedFamily *f = d->find(faceName);
    if (f && !checkFaceFile(faceName))
        f = nullptr; // Qt would read a file that is not what the index knows: the default
    if (f && !f->fcFamily.isEmpty() && !d->qtFaces.contains(qMakePair(f->file, f->index)) &&
        !d->qtAddedFiles.contains(f->file)) {
        // Installed after Qt read the font list: Qt would not know the family and would
        // go through its whole fallback list.
        d->qtAddedFiles.insert(f->file);
        QFontDatabase::addApplicationFont(QFile::decodeName(f->file));
    }
    if (f && !f->fcFamily.isEmpty()) {
        // Name the foundry too: where a family comes in several formats (Type 1 and
        // OpenType) Qt keeps one entry per foundry and might pick the other file.
        const bool withFoundry = !f->fcFoundry.isEmpty() &&
                                 !f->fcFamily.contains(QLatin1Char('[')) &&
                                 !f->fcFoundry.contains(QLatin1Char(']'));
        font.setFamilies({withFoundry
                              ? f->fcFamily + QLatin1String(" [") + f->fcFoundry + QLatin1Char(']')
                              : f->fcFamily});
        if (!f->fcStyle.isEmpty())
            font.setStyleName(f->fcStyle);
    } else if (const QStringList substitutes = QFont::substitutes(faceName);
               !substitutes.isEmpty()) {
        // A face the program maps to installed ones (the Japanese interface faces the
        // standard headings ask for): drawn as the windows draw it, with the first alone
        // (several families make Qt work out a fallback list over every font at once).
        font.setFamilies({substitutes.first()});
    } else {
        font = QGuiApplication::font();
        // Qt looks a family it does not know (the generic default) up afresh for every
        // script, through its whole fallback list; the family it resolved it to once is
        // one it knows.
        const QString resolved = QFontInfo(font).family();
        if (!resolved.isEmpty())
            font.setFamilies({resolved});
    }
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

QString FontIndex::proportionalInterfaceFace()
{
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QString FontIndex::fixedInterfaceFace()
{
    return QStringLiteral("ＭＳ ゴシック");
}

void FontIndex::setFabricated(std::optional<std::vector<FabricatedFont>> fonts)
{
    d->fabricated = std::move(fonts);
}
