#include "platform/fonts/FontIndex.h"

#include <QHash>

#include "platform/core/Cp932.h"
#include "platform/core/NameOrder.h"
#include "platform/fonts/FaceFile.h"

namespace {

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

} // namespace

struct FontIndex::Impl
{
    InstalledFonts installed;
    std::unique_ptr<FontSource> given; // in place of the installed fonts
    bool built = false;
    int buildCount = 0;
    std::vector<IndexedFamily> families;
    QHash<QString, int> byName; // folded face name → families
    QStringList sortedNames;
    // Files checkFaceFile() found gone or changed since the last build.
    QSet<QByteArray> staleFiles;

    FontSource &source() { return given ? *given : installed; }
    void ensureBuilt()
    {
        if (!built)
            build();
    }
    void build();
    const IndexedFamily *find(const QString &name)
    {
        ensureBuilt();
        const auto it = byName.constFind(foldName(name));
        return it == byName.constEnd() ? nullptr : &families[size_t(*it)];
    }
};

void FontIndex::Impl::build()
{
    built = true;
    ++buildCount;
    FontSource::Listing listing = source().list(staleFiles);
    staleFiles.clear();
    families = std::move(listing.families);
    families.shrink_to_fit(); // kept until the fonts change: without the listing's spare room
    byName.clear();
    sortedNames.clear();
    QStringList names;
    names.reserve(qsizetype(families.size()));
    for (size_t i = 0; i < families.size(); ++i) {
        byName.insert(foldName(families[i].name), int(i));
        names.append(families[i].name);
    }
    sortedNames.reserve(names.size());
    for (const qsizetype i : sortedOrder(names))
        sortedNames.append(names[i]);
}

FontIndex::FontIndex() : d(std::make_unique<Impl>()) {}

FontIndex::~FontIndex() = default;

void FontIndex::refreshIfChanged()
{
    if (d->built && d->source().changed(!d->staleFiles.isEmpty()))
        d->built = false;
}

bool FontIndex::checkFaceFile(const QString &faceName)
{
    const IndexedFamily *f = d->find(faceName);
    if (!f || f->drawing.file.isEmpty())
        return true;
    if (d->staleFiles.contains(f->drawing.file))
        return false;
    if (FileStamp::of(f->drawing.file) == f->drawing.stamp)
        return true;
    d->staleFiles.insert(f->drawing.file);
    return false;
}

int FontIndex::buildCount() const
{
    return d->buildCount;
}

std::vector<EnumEntry> FontIndex::families()
{
    d->ensureBuilt();
    std::vector<EnumEntry> result;
    result.reserve(d->families.size());
    for (const IndexedFamily &f : d->families)
        result.push_back(f.entries.front());
    return result;
}

std::vector<EnumEntry> FontIndex::family(const QByteArray &faceNameCp932)
{
    const IndexedFamily *f = d->find(Cp932::toUnicode(faceNameCp932));
    return f ? f->entries : std::vector<EnumEntry>();
}

QStringList FontIndex::screenFontNames()
{
    d->ensureBuilt();
    return d->sortedNames;
}

FaceInfo FontIndex::faceInfo(const QString &faceName)
{
    FaceInfo info;
    const IndexedFamily *f = d->find(faceName);
    if (!f) {
        describeInterfaceFace(faceName, info);
        return info;
    }
    const LOGFONT &primary = f->entries.front().elf.elfLogFont;
    info.installed = true;
    info.charSet = primary.lfCharSet;
    info.pitch = primary.lfPitchAndFamily & 3;
    info.metrics = f->drawing.metrics;
    info.file = f->drawing.file;
    info.faceIndex = f->drawing.index;
    info.fileSize = f->drawing.stamp.size;
    info.fileModifiedNs = f->drawing.stamp.modifiedNs;
    return info;
}

QString FontIndex::proportionalInterfaceFace()
{
    return QStringLiteral("ＭＳ Ｐゴシック");
}

QString FontIndex::fixedInterfaceFace()
{
    return QStringLiteral("ＭＳ ゴシック");
}

void FontIndex::setSource(std::unique_ptr<FontSource> source)
{
    d->given = std::move(source);
    d->built = false;
}

FontSource &FontIndex::installedFonts()
{
    return d->installed;
}
