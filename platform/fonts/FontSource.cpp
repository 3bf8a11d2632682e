#include "platform/fonts/FontSource.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include <fontconfig/fcfreetype.h> // needs fontconfig.h and FreeType's headers

#include "platform/core/Cp932.h"
#include "platform/fonts/Charsets.h"
#include "platform/fonts/FontconfigLoad.h"

namespace {

void copyField(char *field, int size, const QByteArray &bytes)
{
    const int n = std::min<int>(int(bytes.size()), size - 1);
    std::memcpy(field, bytes.constData(), size_t(n));
    field[n] = '\0';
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

// Keeps the first family of each face name.
class FamilyList
{
public:
    explicit FamilyList(std::vector<IndexedFamily> &families) : m_families(families)
    {
        for (size_t i = 0; i < families.size(); ++i)
            m_byName.insert(foldName(families[i].name));
    }
    void add(IndexedFamily family)
    {
        const QString key = foldName(family.name);
        if (m_byName.contains(key))
            return;
        m_byName.insert(key);
        m_families.push_back(std::move(family));
    }

private:
    std::vector<IndexedFamily> &m_families;
    QSet<QString> m_byName;
};

} // namespace

EnumEntry makeEntry(const QByteArray &faceName, const QByteArray &fullName, BYTE charSet,
                    BYTE pitchAndFamily, int fontType)
{
    EnumEntry entry;
    entry.elf.elfLogFont.lfCharSet = charSet;
    entry.elf.elfLogFont.lfPitchAndFamily = pitchAndFamily;
    copyField(entry.elf.elfLogFont.lfFaceName, LF_FACESIZE, faceName);
    copyField(entry.elf.elfFullName, LF_FULLFACESIZE, fullName);
    entry.fontType = fontType;
    return entry;
}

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

InstalledFonts::InstalledFonts() = default;

InstalledFonts::~InstalledFonts() = default;

FontSource::Listing InstalledFonts::list(const QSet<QByteArray> &staleFiles)
{
    Listing listing = listAll(staleFiles);
    // What the index and the next listing keep was made among what the listing needed only
    // while it ran (fontconfig's list, each face as read): tens of thousands of small pieces
    // spread over its pages, which kept them resident once the book was deleted. Copied now
    // that the rest is gone, they lie together.
    QHash<FaceKey, Scanned> kept;
    kept.reserve(m_scanned.size());
    for (auto it = m_scanned.cbegin(); it != m_scanned.cend(); ++it) {
        Scanned copy = it.value(); // the charsets copied with it; the strings only shared
        const QByteArray file(it.key().first.constData(), it.key().first.size());
        copy.face.file = file;
        copy.face.faceName = QString(copy.face.faceName.constData(), copy.face.faceName.size());
        copy.face.fullName = QString(copy.face.fullName.constData(), copy.face.fullName.size());
        kept.emplace(qMakePair(file, it.key().second), std::move(copy));
    }
    for (IndexedFamily &family : listing.families) {
        family.name = QString(family.name.constData(), family.name.size());
        family.entries = std::vector<EnumEntry>(family.entries);
        // One copy of the path, as before.
        const auto face = kept.constFind(qMakePair(family.drawing.file, family.drawing.index));
        if (face != kept.cend())
            family.drawing.file = face->face.file;
    }
    m_scanned.swap(kept);
    return listing;
}

FontSource::Listing InstalledFonts::listAll(const QSet<QByteArray> &staleFiles)
{
    Listing listing;
    m_lastCheck = QDateTime::currentSecsSinceEpoch();
    if (!m_library) {
        FT_Library raw = nullptr;
        if (FT_Init_FreeType(&raw) != 0)
            return listing;
        m_library.reset(raw);
    }

    FontHandles::Pattern all(FcPatternCreate());
    FontHandles::ObjectSet objects(FcObjectSetBuild(
        FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FOUNDRY, FC_FONTFORMAT, FC_WEIGHT,
        FC_SLANT, FC_SPACING, static_cast<char *>(nullptr)));
    if (!all || !objects)
        return listing;
    const FontHandles::Config book = bookFontconfig(&m_listedFolders);
    FontHandles::FontSet set(FcFontList(book.get(), all.get(), objects.get()));
    if (!set)
        return listing;

    Groups groups = scan(patternsOf(*set, staleFiles), listing.faces);
    const std::vector<ScannedFace> chosen = choosePerName(groups);
    listing.families = entries(chosen);
    addTwins(listing.families, chosen);
    // What this listing read is what the next one may reuse; faces gone are forgotten.
    m_scanned.swap(m_rescanned);
    m_rescanned.clear();
    return listing;
}

// Fontconfig's faces, those of the files found changed as they are now.
std::vector<const FcPattern *> InstalledFonts::patternsOf(const FcFontSet &set,
                                                          const QSet<QByteArray> &staleFiles)
{
    // The files found changed are read again; those read before are read again if they
    // changed since. A file fontconfig no longer lists is forgotten.
    for (const QByteArray &file : staleFiles)
        requery(file, m_requeried[file]);
    for (auto &[file, entry] : m_requeried) {
        if (!staleFiles.contains(file) && FileStamp::of(file) != entry.stamp)
            requery(file, entry);
    }
    QSet<QByteArray> requeriedListed;

    std::vector<const FcPattern *> patterns;
    patterns.reserve(size_t(set.nfont));
    for (int i = 0; i < set.nfont; ++i) {
        const FcPattern *pattern = set.fonts[i];
        FcChar8 *file = nullptr;
        if (!m_requeried.empty() &&
            FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file) {
            const QByteArray path(reinterpret_cast<const char *>(file));
            const auto it = m_requeried.find(path);
            if (it != m_requeried.end()) {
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
    for (auto it = m_requeried.begin(); it != m_requeried.end();)
        it = requeriedListed.contains(it->first) ? std::next(it) : m_requeried.erase(it);
    return patterns;
}

// Every face, grouped by the face name it gives, in the order first seen. A face of a
// format without sfnt tables is opened only if it has to stand for its name (see
// choosePerName()).
InstalledFonts::Groups InstalledFonts::scan(const std::vector<const FcPattern *> &patterns,
                                            QSet<FaceKey> &faces)
{
    Groups groups;
    QHash<QString, size_t> groupByName;
    for (const FcPattern *pattern : patterns) {
        int index = 0;
        if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch && (index >> 16))
            continue; // a named instance of a variable font: its family is the base face's
        FcChar8 *file = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const FaceKey faceKey = qMakePair(QByteArray(reinterpret_cast<const char *>(file)), index);
        if (faces.contains(faceKey))
            continue;
        faces.insert(faceKey);

        std::optional<ScannedFace> face = describeUnopened(pattern);
        if (!face)
            face = read(pattern);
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
    return groups;
}

// The face that stands for each name: the best that can be read.
std::vector<ScannedFace> InstalledFonts::choosePerName(Groups &groups)
{
    std::vector<ScannedFace> chosen;
    chosen.reserve(groups.size());
    for (std::vector<Candidate> &group : groups) {
        std::sort(group.begin(), group.end(), [](const Candidate &a, const Candidate &b) {
            return betterRepresentative(a.face, b.face);
        });
        for (Candidate &c : group) {
            if (!c.face.opened) {
                std::optional<ScannedFace> face = read(c.pattern);
                if (!face)
                    continue;
                c.face = std::move(*face);
            }
            chosen.push_back(std::move(c.face));
            break;
        }
    }
    return chosen;
}

// The enumeration's entries of each chosen face, under the name as the field holds it.
std::vector<IndexedFamily> InstalledFonts::entries(const std::vector<ScannedFace> &chosen)
{
    std::vector<IndexedFamily> families;
    families.reserve(chosen.size() * 2);
    FamilyList list(families);
    for (const ScannedFace &face : chosen) {
        IndexedFamily family;
        const QByteArray nameBytes = fieldBytes(face.faceName, LF_FACESIZE - 1);
        const QByteArray fullNameBytes = fieldBytes(face.fullName, LF_FULLFACESIZE - 1);
        family.name = Cp932::toUnicode(nameBytes);
        const int fontType = fontTypeOf(face);
        for (BYTE charSet : Charsets::enumerationOrder(face.charsets))
            family.entries.push_back(
                makeEntry(nameBytes, fullNameBytes, charSet, face.pitch, fontType));
        family.drawing = {face.file, face.index, face.stamp, face.metrics};
        list.add(std::move(family));
    }
    return families;
}

// The "@" twin of each face with a vertical form, drawn by the same face. The twins come
// after every horizontal face, so a font whose own name begins with "@" keeps it.
void InstalledFonts::addTwins(std::vector<IndexedFamily> &families,
                              const std::vector<ScannedFace> &chosen)
{
    std::vector<IndexedFamily> twins;
    QHash<QString, size_t> horizontal; // folded name → families
    for (size_t i = 0; i < families.size(); ++i)
        horizontal.insert(foldName(families[i].name), i);
    for (const ScannedFace &face : chosen) {
        if (!face.trueType() || !Charsets::hasVerticalFace(face.charsets))
            continue;
        // The family this face stands for: another face may have taken the name first.
        const auto it = horizontal.constFind(
            foldName(Cp932::toUnicode(fieldBytes(face.faceName, LF_FACESIZE - 1))));
        if (it == horizontal.constEnd())
            continue;
        IndexedFamily twin = families[*it];
        // "@" and the whole name, then cut: the cut may fall elsewhere than the
        // horizontal face's.
        const QByteArray nameBytes = fieldBytes(QLatin1Char('@') + face.faceName, LF_FACESIZE - 1);
        const QByteArray fullNameBytes =
            fieldBytes(QLatin1Char('@') + face.fullName, LF_FULLFACESIZE - 1);
        twin.name = Cp932::toUnicode(nameBytes);
        for (EnumEntry &entry : twin.entries) {
            copyField(entry.elf.elfLogFont.lfFaceName, LF_FACESIZE, nameBytes);
            copyField(entry.elf.elfFullName, LF_FULLFACESIZE, fullNameBytes);
        }
        twins.push_back(std::move(twin));
    }
    FamilyList list(families);
    for (IndexedFamily &twin : twins)
        list.add(std::move(twin));
}

bool InstalledFonts::changed(bool filesStale)
{
    // The configuration's rescan interval (fontconfig's own checks are off); 0 turns the
    // check off, as it does for fontconfig itself; a file found changed is read again all
    // the same.
    const int interval = configuredRescanInterval();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    bool rebuild = filesStale;
    if (!rebuild) {
        if (interval <= 0 || now - m_lastCheck < interval)
            return false;
        // The files read again before: fontconfig would not notice their next change
        // either. Few, and one stat each.
        for (const auto &[file, entry] : m_requeried) {
            if (FileStamp::of(file) != entry.stamp) {
                rebuild = true;
                break;
            }
        }
    }
    m_lastCheck = now;
    // The folders against the load the listing came from, whether that configuration is
    // still held or was let go (one loaded afresh since shows no change made in between).
    if (interval > 0 && m_listedFolders.changed()) {
        if (loadFontconfig())
            rebuild = true;
        // else the old configuration stays, and so does the index
    }
    return rebuild;
}

// Describes every face of the file afresh, each opened through a FaceFile.
void InstalledFonts::requery(const QByteArray &file, Requeried &into)
{
    into.fonts.reset(FcFontSetCreate());
    into.stamp = FileStamp();
    FaceFile first(m_library.get(), file, 0);
    if (!first || !into.fonts) {
        // Gone, unreadable or no longer a font: no face of it is listed until it changes.
        into.stamp = FileStamp::of(file);
        return;
    }
    into.stamp = first.stamp();
    const FT_Long count = first.face()->num_faces;
    for (FT_Long i = 0; i < count; ++i) {
        // The first face is moved on the first round only.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        FaceFile other = i == 0 ? std::move(first) : FaceFile(m_library.get(), file, i);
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
std::optional<ScannedFace> InstalledFonts::read(const FcPattern *pattern)
{
    FcChar8 *file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    const FaceKey key = qMakePair(QByteArray(reinterpret_cast<const char *>(file)), index & 0xFFFF);
    const FcChar32 hash = FcPatternHash(pattern);
    std::optional<ScannedFace> face;
    const auto it = m_scanned.constFind(key);
    if (it != m_scanned.constEnd() && it->patternHash == hash && it->face.stamp.exists() &&
        FileStamp::of(key.first) == it->face.stamp)
        face = it->face;
    else
        face = scanFace(m_library.get(), pattern);
    if (face) {
        face->file = key.first; // one copy of the path for the key and the face
        m_rescanned.insert(key, Scanned{*face, hash});
    }
    return face;
}
