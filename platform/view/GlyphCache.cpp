#include "platform/view/GlyphCache.h"

#include FT_COLOR_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A glyph is never drawn larger than this many pixels a side, nor larger than ten ems and
// a little: a box beyond it is a hostile font's, and rendering it would take gigabytes.
constexpr int largestSide = 4096;
// A bitmap glyph is decoded at its strike's own size, before it is scaled: no larger.
constexpr int largestStrikeSide = 2048;

int sideLimit(qreal em)
{
    return int(std::min<qreal>(largestSide, 10 * std::max<qreal>(0, em) + 64));
}

// Frees what the face's glyph slot holds (a rendered bitmap, a decoded image): FreeType
// clears the slot at the start of every load, even one that then fails for its glyph
// index, as this one does.
void releaseSlot(FT_Face face)
{
    FT_Load_Glyph(face, FT_UInt(face->num_glyphs), FT_LOAD_DEFAULT);
}

int faceLimit(FT_Face face, qreal scale)
{
    return sideLimit(face->size ? face->size->metrics.y_ppem * scale : 0);
}

bool boxWithinLimit(const FT_BBox &box, int limit)
{
    const qint64 width = ((qint64(box.xMax) + 63) >> 6) - (qint64(box.xMin) >> 6);
    const qint64 height = ((qint64(box.yMax) + 63) >> 6) - (qint64(box.yMin) >> 6);
    return width <= limit && height <= limit;
}

// A colour glyph made of layers is rendered by FreeType into one picture as large as all
// its layers together: every layer's outline must stay within the limit, and their union
// too (layers far apart make a huge picture of small ones). A glyph of more layers than
// any real colour font uses is refused. Leaves the slot loaded with something else.
constexpr int mostLayers = 1024;

bool layersWithinLimits(FT_Face face, FT_UInt glyph, qreal scale)
{
    const int limit = faceLimit(face, scale);
    FT_LayerIterator iterator{};
    FT_UInt layer = 0;
    FT_UInt colour = 0;
    FT_BBox all{0, 0, 0, 0};
    bool any = false;
    int count = 0;
    while (FT_Get_Color_Glyph_Layer(face, glyph, &layer, &colour, &iterator)) {
        if (++count > mostLayers)
            return false;
        if (layer >= FT_UInt(face->num_glyphs))
            continue; // FreeType skips it too
        if (FT_Load_Glyph(face, layer, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue; // a layer that does not load draws nothing
        if (face->glyph->outline.n_points == 0)
            continue;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        if (!any) {
            all = box;
            any = true;
        } else {
            all.xMin = std::min(all.xMin, box.xMin);
            all.yMin = std::min(all.yMin, box.yMin);
            all.xMax = std::max(all.xMax, box.xMax);
            all.yMax = std::max(all.yMax, box.yMax);
        }
        if (!boxWithinLimit(all, limit))
            return false;
    }
    return true;
}

// Whether the glyph just loaded into the slot stays within the limits once rendered and
// scaled, judged from its outline's box or its bitmap's header alone.
bool withinLimits(FT_Face face, qreal scale)
{
    const FT_GlyphSlot slot = face->glyph;
    const int limit = faceLimit(face, scale);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        return boxWithinLimit(box, limit);
    }
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        const qint64 width = slot->bitmap.width;
        const qint64 height = slot->bitmap.rows;
        return width <= largestStrikeSide && height <= largestStrikeSide &&
               width * scale <= limit && height * scale <= limit;
    }
    return false; // a format this view does not draw
}

// The bitmap scaled by scale, smoothly; its origin scales with it.
GlyphBitmap scaledGlyph(const GlyphBitmap &glyph, qreal scale)
{
    GlyphBitmap out;
    out.colour = glyph.colour;
    out.left = int(std::lround(glyph.left * scale));
    out.top = int(std::lround(glyph.top * scale));
    const int width = std::max(1, int(std::lround(glyph.width * scale)));
    const int height = std::max(1, int(std::lround(glyph.height * scale)));
    if (glyph.width == 0 || glyph.height == 0 || width > 4096 || height > 4096)
        return out;
    const int depth = glyph.colour ? 4 : 1;
    const QImage from(reinterpret_cast<const uchar *>(glyph.coverage.constData()), glyph.width,
                      glyph.height, glyph.width * depth,
                      glyph.colour ? QImage::Format_ARGB32_Premultiplied
                                   : QImage::Format_Grayscale8);
    const QImage to = from.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (to.isNull() || to.width() != width || to.height() != height)
        return out;
    out.width = width;
    out.height = height;
    out.coverage.resize(qsizetype(width) * height * depth);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.coverage.data() + qsizetype(y) * width * depth, to.constScanLine(y),
                    size_t(width) * depth);
    return out;
}

// The slot's bitmap as coverage or colours, scaled by scale.
bool copyBitmap(FT_GlyphSlot slot, GlyphBitmap &out, qreal scale)
{
    const FT_Bitmap &bitmap = slot->bitmap;
    const int width = int(bitmap.width);
    const int height = int(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = -slot->bitmap_top;
    if (width == 0 || height == 0) {
        out.left = int(std::lround(out.left * scale));
        out.top = int(std::lround(out.top * scale));
        return true;
    }
    if (!bitmap.buffer || width > largestSide || height > largestSide)
        return false;
    out.width = width;
    out.height = height;
    out.colour = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    const int depth = out.colour ? 4 : 1;
    out.coverage.resize(qsizetype(width) * height * depth);
    uchar *to = reinterpret_cast<uchar *>(out.coverage.data());
    const int pitch = bitmap.pitch;
    for (int y = 0; y < height; ++y) {
        const uchar *row =
            bitmap.buffer + (pitch >= 0 ? qsizetype(y) : qsizetype(y) - (height - 1)) * pitch;
        uchar *dest = to + qsizetype(y) * width * depth;
        switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
            if (bitmap.num_grays == 256) {
                std::memcpy(dest, row, size_t(width));
            } else {
                const int top = std::max(1, int(bitmap.num_grays) - 1);
                for (int x = 0; x < width; ++x)
                    dest[x] = uchar(std::min(255, row[x] * 255 / top));
            }
            break;
        case FT_PIXEL_MODE_MONO:
            for (int x = 0; x < width; ++x)
                dest[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_BGRA:
            // FreeType's order and premultiplication are those of a QRgb in memory.
            std::memcpy(dest, row, size_t(width) * 4);
            break;
        default:
            out = GlyphBitmap();
            return false;
        }
    }
    if (std::abs(scale - 1) > 1e-6) {
        out = scaledGlyph(out, scale);
        return out.width > 0;
    }
    return true;
}

} // namespace

bool renderGlyph(FT_Face face, FT_UInt glyph, GlyphBitmap &out, qreal scale, QRgb foreground)
{
    out = GlyphBitmap();
    if (!face || glyph >= FT_UInt(face->num_glyphs))
        return false;
    if (FT_HAS_COLOR(face)) {
        const FT_Color colour{FT_Byte(qBlue(foreground)), FT_Byte(qGreen(foreground)),
                              FT_Byte(qRed(foreground)), FT_Byte(qAlpha(foreground))};
        // Fails only for a face without colour layers, which then has none to colour.
        FT_Palette_Set_Foreground_Color(face, colour);
    }
    // Light hinting moves outlines only vertically: the glyphs keep the advances the
    // shaper gave them. Colour glyphs come in their colours.
    const FT_Int32 flags = FT_LOAD_TARGET_LIGHT | FT_LOAD_COLOR;
    if (FT_HAS_COLOR(face) && !layersWithinLimits(face, glyph, scale)) {
        releaseSlot(face);
        return false;
    }
    // First the outline, or only the bitmap's metrics (a PNG's header) in a face with
    // strikes, so that a glyph too large is refused before its bitmap is allocated.
    const bool strikes = FT_HAS_FIXED_SIZES(face);
    if (FT_Load_Glyph(face, glyph, strikes ? flags | FT_LOAD_BITMAP_METRICS_ONLY : flags) != 0 ||
        !withinLimits(face, scale)) {
        releaseSlot(face);
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    // Loaded again in full where only metrics were: a bitmap's picture, or an outline
    // whose colour layers the renderer loads with the slot's flags.
    const bool reload = strikes;
    const FT_Glyph_Format format = slot->format;
    const bool rendered =
        (!reload || (FT_Load_Glyph(face, glyph, flags) == 0 && slot->format == format)) &&
        (format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) == 0);
    if (!rendered) {
        releaseSlot(face);
        return false;
    }
    const bool copied = copyBitmap(slot, out, scale);
    releaseSlot(face);
    if (!copied)
        out = GlyphBitmap();
    return copied;
}

GlyphBitmap turnedGlyph(const GlyphBitmap &glyph)
{
    // A point (x, y) from the origin (y down) goes to (y, -x): pixel (c, r) of the glyph
    // becomes column r and row width - 1 - c, its top row at the left, its left column
    // at the bottom.
    GlyphBitmap out;
    out.width = glyph.height;
    out.height = glyph.width;
    out.left = glyph.top;
    out.top = -glyph.left - glyph.width;
    out.colour = glyph.colour;
    if (glyph.width == 0 || glyph.height == 0)
        return out;
    const int depth = glyph.colour ? 4 : 1;
    out.coverage.resize(qsizetype(out.width) * out.height * depth);
    const uchar *from = reinterpret_cast<const uchar *>(glyph.coverage.constData());
    uchar *to = reinterpret_cast<uchar *>(out.coverage.data());
    for (int r = 0; r < glyph.height; ++r) {
        for (int c = 0; c < glyph.width; ++c)
            std::memcpy(to + (qsizetype(glyph.width - 1 - c) * out.width + r) * depth,
                        from + (qsizetype(r) * glyph.width + c) * depth, size_t(depth));
    }
    return out;
}

const GlyphCache::Image *GlyphCache::find(const Key &key)
{
    auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, *it);
    m_entries.front().paint = m_paint;
    return &m_entries.front().image;
}

GlyphCache::Image GlyphCache::makeImage(const Key &key, const GlyphBitmap &bitmap,
                                        qreal devicePixelRatio)
{
    Image made;
    made.left = bitmap.left;
    made.top = bitmap.top;
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return made;
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return made;
    if (bitmap.colour) {
        // A colour glyph keeps its own colours, whatever the text colour.
        for (int y = 0; y < bitmap.height; ++y)
            std::memcpy(image.scanLine(y),
                        bitmap.coverage.constData() + qsizetype(y) * bitmap.width * 4,
                        size_t(bitmap.width) * 4);
    } else {
        // The colour at each coverage, premultiplied, once per image.
        QRgb shades[256];
        const int r = qRed(key.colour), g = qGreen(key.colour), b = qBlue(key.colour);
        const int a = qAlpha(key.colour);
        for (int cover = 0; cover < 256; ++cover) {
            const int alpha = cover * a / 255;
            shades[cover] = qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha);
        }
        const uchar *from = reinterpret_cast<const uchar *>(bitmap.coverage.constData());
        for (int y = 0; y < bitmap.height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            const uchar *row = from + qsizetype(y) * bitmap.width;
            for (int x = 0; x < bitmap.width; ++x)
                line[x] = shades[row[x]];
        }
    }
    image.setDevicePixelRatio(devicePixelRatio);
    made.image = std::move(image);
    return made;
}

const GlyphCache::Image *GlyphCache::insert(const Key &key, const GlyphBitmap &bitmap,
                                            qreal devicePixelRatio)
{
    if (const Image *known = find(key))
        return known;
    Image image = makeImage(key, bitmap, devicePixelRatio);
    if (bitmap.width > 0 && bitmap.height > 0 && image.image.isNull())
        return nullptr;
    return insert(key, std::move(image));
}

const GlyphCache::Image *GlyphCache::insert(const Key &key, Image image)
{
    if (const Image *known = find(key))
        return known;
    Entry entry;
    entry.key = key;
    entry.image = std::move(image);
    entry.bytes = qint64(entry.image.image.sizeInBytes()) + 96;
    m_bytes += entry.bytes;
    m_entries.push_front(std::move(entry));
    m_index.insert(key, m_entries.begin());
    m_entries.front().paint = m_paint;
    // Keep the one just made even when it alone is over the bound, and those the paint
    // in progress uses (the least recently used are last: the first of those ends it).
    while (m_bytes > m_maxBytes && m_entries.size() > 1 && m_entries.back().paint != m_paint) {
        m_bytes -= m_entries.back().bytes;
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
    return &m_entries.front().image;
}

void GlyphCache::noteFailed(const Key &key)
{
    // A few bytes each; a font that fails everywhere starts the list again rather than
    // growing it without end.
    if (m_failed.size() >= 1 << 16)
        m_failed.clear();
    m_failed.insert(Failed{key.face, key.size, key.glyph});
}

bool GlyphCache::hasFailed(const Key &key) const
{
    return m_failed.contains(Failed{key.face, key.size, key.glyph});
}

void GlyphCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_failed.clear();
    m_bytes = 0;
}
