#include "platform/view/GlyphCache.h"

#include <cstring>

bool renderGlyph(FT_Face face, FT_UInt glyph, GlyphBitmap &out)
{
    out = GlyphBitmap();
    if (!face || glyph >= FT_UInt(face->num_glyphs))
        return false;
    // Light hinting moves outlines only vertically: the glyphs keep the advances the
    // shaper gave them.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0)
        return false;
    const FT_Bitmap &bitmap = slot->bitmap;
    const int width = int(bitmap.width);
    const int height = int(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = -slot->bitmap_top;
    if (width == 0 || height == 0)
        return true;
    if (!bitmap.buffer || width > 4096 || height > 4096)
        return false;
    out.width = width;
    out.height = height;
    out.coverage.resize(qsizetype(width) * height);
    uchar *to = reinterpret_cast<uchar *>(out.coverage.data());
    const int pitch = bitmap.pitch;
    for (int y = 0; y < height; ++y) {
        const uchar *row =
            bitmap.buffer + (pitch >= 0 ? qsizetype(y) : qsizetype(y) - (height - 1)) * pitch;
        uchar *dest = to + qsizetype(y) * width;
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
        default:
            out = GlyphBitmap();
            return false;
        }
    }
    return true;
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
    if (glyph.width == 0 || glyph.height == 0)
        return out;
    out.coverage.resize(qsizetype(out.width) * out.height);
    const uchar *from = reinterpret_cast<const uchar *>(glyph.coverage.constData());
    uchar *to = reinterpret_cast<uchar *>(out.coverage.data());
    for (int r = 0; r < glyph.height; ++r) {
        for (int c = 0; c < glyph.width; ++c)
            to[qsizetype(glyph.width - 1 - c) * out.width + r] =
                from[qsizetype(r) * glyph.width + c];
    }
    return out;
}

const GlyphCache::Image *GlyphCache::find(const Key &key)
{
    auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return &m_entries.front().image;
}

const GlyphCache::Image *GlyphCache::insert(const Key &key, const GlyphBitmap &bitmap,
                                            qreal devicePixelRatio)
{
    if (const Image *known = find(key))
        return known;
    Entry entry;
    entry.key = key;
    entry.image.left = bitmap.left;
    entry.image.top = bitmap.top;
    if (bitmap.width > 0 && bitmap.height > 0) {
        QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return nullptr;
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
        image.setDevicePixelRatio(devicePixelRatio);
        entry.image.image = std::move(image);
    }
    entry.bytes = qint64(entry.image.image.sizeInBytes()) + 96;
    m_bytes += entry.bytes;
    m_entries.push_front(std::move(entry));
    m_index.insert(key, m_entries.begin());
    // Keep the one just made even when it alone is over the bound.
    while (m_bytes > m_maxBytes && m_entries.size() > 1) {
        m_bytes -= m_entries.back().bytes;
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
    return &m_entries.front().image;
}

void GlyphCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}
