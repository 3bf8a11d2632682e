#include "FabricatedFonts.h"

#include <QHash>
#include <QSet>

#include "platform/core/Cp932.h"
#include "platform/core/NameOrder.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontSource.h"
#include "platform/seams/Seams.h"

namespace {

// The given entries, each name drawn as the installed face of that name.
class ListedFonts : public FontSource
{
public:
    ListedFonts(std::vector<FabricatedFont> fonts, FontSource &drawnWith);

    Listing list(const QSet<QByteArray> &staleFiles) override;
    bool changed(bool filesStale) override;

private:
    std::vector<FabricatedFont> m_fonts;
    FontSource &m_drawnWith;
};

ListedFonts::ListedFonts(std::vector<FabricatedFont> fonts, FontSource &drawnWith)
    : m_fonts(std::move(fonts)), m_drawnWith(drawnWith)
{}

FontSource::Listing ListedFonts::list(const QSet<QByteArray> &staleFiles)
{
    Listing installed = m_drawnWith.list(staleFiles);
    QHash<QString, const IndexedFamily *> installedByName;
    for (const IndexedFamily &f : installed.families)
        installedByName.insert(foldName(f.name), &f);

    Listing listing;
    listing.faces = std::move(installed.faces);
    QHash<QString, size_t> byName;
    for (const FabricatedFont &f : m_fonts) {
        const QString name = Cp932::toUnicode(f.faceName);
        const QString key = foldName(name);
        auto it = byName.constFind(key);
        if (it == byName.constEnd()) {
            it = byName.insert(key, listing.families.size());
            IndexedFamily family;
            family.name = name;
            if (const IndexedFamily *drawn = installedByName.value(key))
                family.drawing = drawn->drawing;
            listing.families.push_back(std::move(family));
        }
        listing.families[*it].entries.push_back(
            makeEntry(f.faceName, f.fullName, f.charSet, f.pitchAndFamily, f.fontType));
    }
    return listing;
}

bool ListedFonts::changed(bool filesStale)
{
    return m_drawnWith.changed(filesStale);
}

} // namespace

void installFabricatedFonts(std::vector<FabricatedFont> fonts)
{
    FontIndex &index = FontIndex::instance();
    Seams::setFontSource(index,
                         std::make_unique<ListedFonts>(std::move(fonts), index.installedFonts()));
}

void removeFabricatedFonts()
{
    Seams::setFontSource(FontIndex::instance(), nullptr);
}
