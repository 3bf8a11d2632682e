#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QRgb>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <list>

// A glyph as FreeType rendered it: 8-bit coverage, or its own colours for a colour
// glyph, and where its top-left pixel lies from the pen position on the baseline (x
// right, y down).
struct GlyphBitmap
{
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    // Colour: 4 bytes a pixel, premultiplied blue, green, red, alpha (a QRgb in memory);
    // otherwise 1 byte of coverage a pixel.
    bool colour = false;
    QByteArray coverage; // width * height pixels, rows top to bottom
};

// Loads and renders one glyph of face at its current size (grey anti-aliasing; colour
// glyphs, CBDT, sbix and COLR, in their colours), its bitmap scaled by scale (a bitmap
// strike brought to the size asked); the layers of a colour glyph drawn in the text's
// colour take foreground. False when FreeType fails to load or render it, or gives a
// bitmap it cannot be read as.
bool renderGlyph(FT_Face face, FT_UInt glyph, GlyphBitmap &out, qreal scale = 1,
                 QRgb foreground = qRgb(0, 0, 0));

// The glyph turned 90 degrees counter-clockwise about its origin: its top to the left.
GlyphBitmap turnedGlyph(const GlyphBitmap &glyph);

// Glyph images in the colour they are drawn in, ready for the painter, in a cache
// bounded by its bytes: the least recently used go first.
class GlyphCache
{
public:
    struct Key
    {
        int face = 0; // FaceCache id
        int size = 0; // the em in device pixels, 1/64
        quint32 glyph = 0;
        bool turned = false;
        QRgb colour = 0;
        // Device pixels per logical unit, in 1/64: the same pixel size at another ratio
        // is another image (its logical size differs).
        int ratio = 64;
        bool operator==(const Key &o) const
        {
            return face == o.face && size == o.size && glyph == o.glyph && turned == o.turned &&
                   colour == o.colour && ratio == o.ratio;
        }
    };
    struct Image
    {
        QImage image; // premultiplied ARGB; null for a glyph that draws nothing
        int left = 0;
        int top = 0;
    };

    explicit GlyphCache(qint64 maxBytes = 12 << 20) : m_maxBytes(maxBytes) {}

    // A paint begins: the images it finds or inserts from now on stay until the next
    // paint begins, even past the bound (a line of huge glyphs is not rendered again
    // glyph by glyph while it is on screen).
    void beginPaint() { ++m_paint; }
    const Image *find(const Key &key);
    // The bitmap as the image drawn for key, in key's colour unless it has its own;
    // devicePixelRatio: how many of the bitmap's pixels make one logical unit. A null
    // image for a bitmap of pixels when there was no memory for it. Touches no cache:
    // any thread may make one.
    static Image makeImage(const Key &key, const GlyphBitmap &bitmap, qreal devicePixelRatio = 1);
    const Image *insert(const Key &key, const GlyphBitmap &bitmap, qreal devicePixelRatio = 1);
    const Image *insert(const Key &key, Image image);
    // Glyphs that failed to render (damaged, or refused as too large), by face, em and
    // glyph: no later layout or paint tries them again.
    void noteFailed(const Key &key);
    bool hasFailed(const Key &key) const;
    void clear();
    qint64 bytes() const { return m_bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    int count() const { return int(m_entries.size()); }

private:
    friend size_t qHash(const Key &k, size_t seed)
    {
        return qHashMulti(seed, k.face, k.size, k.glyph, k.turned, k.colour, k.ratio);
    }
    struct Entry
    {
        Key key;
        Image image;
        qint64 bytes = 0;
        quint64 paint = 0; // the last paint that used it
    };

    struct Failed
    {
        int face;
        int size;
        quint32 glyph;
        bool operator==(const Failed &o) const
        {
            return face == o.face && size == o.size && glyph == o.glyph;
        }
    };
    friend size_t qHash(const Failed &k, size_t seed)
    {
        return qHashMulti(seed, k.face, k.size, k.glyph);
    }

    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    QSet<Failed> m_failed;
    quint64 m_paint = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<Key, std::list<Entry>::iterator> m_index;
};
