#include "platform/view/ViewFaces.h"

#include <QFont>

#include "platform/core/Application.h"
#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontMatch.h"

namespace {

ViewFaces::Face faceFromFontIndex(const QString &faceName)
{
    ViewFaces::Face data;
    if (!Application())
        return data;
    FontIndex &fonts = FontIndex::instance();
    const FaceInfo info = fonts.faceInfo(faceName);
    data.charSet = info.charSet;
    data.pitch = info.pitch;
    data.metrics = info.metrics;
    data.file = info.file;
    data.faceIndex = info.faceIndex;
    return data;
}

// The vertical metrics of data's file, for a face the index has none for.
void readMetrics(ViewFaces::Face &data)
{
    FT_Library raw = nullptr;
    if (data.file.isEmpty() || FT_Init_FreeType(&raw) != 0)
        return;
    const FontHandles::Library library(raw);
    const FaceFile face(raw, data.file, data.faceIndex);
    if (const FaceMetrics m = FaceMetrics::ofScalable(face.face()); m.unitsPerEm > 0)
        data.metrics = m;
}

} // namespace

void ViewFaces::setResolver(Resolver resolver)
{
    m_resolver = std::move(resolver);
    m_faces.clear();
}

const ViewFaces::Face &ViewFaces::face(const QString &faceName)
{
    auto it = m_faces.constFind(faceName);
    if (it == m_faces.constEnd()) {
        Face data = m_resolver ? m_resolver(faceName) : faceFromFontIndex(faceName);
        // A face the program maps to installed ones (the Japanese interface faces the
        // standard headings name) draws from its stand-in's file.
        if (const QStringList standIns = QFont::substitutes(faceName);
            data.file.isEmpty() && !standIns.isEmpty()) {
            const auto [file, index] = fontconfigFile(standIns.first());
            data.file = file;
            data.faceIndex = index;
            if (data.metrics.unitsPerEm <= 0)
                readMetrics(data);
        }
        it = m_faces.insert(faceName, data);
    }
    return *it;
}
