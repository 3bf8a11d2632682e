#pragma once

#include <QPointF>
#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <vector>

// Unicode's Vertical_Orientation of a character: how it stands in vertical text.
// U: upright; R: turned sideways like Latin text; Tu: upright, a vertical form where the
// font has one; Tr: a vertical form where the font has one, else turned sideways.
enum class VerticalOrientation : unsigned char { R, U, Tu, Tr };
VerticalOrientation verticalOrientation(char32_t codePoint);

// Shaping for a vertical ("@") face in a horizontal line: the line is a vertical column
// laid on its side. Characters that stand upright in vertical text take the font's
// vertical forms, advance by their vertical advances and are drawn turned 90° counter-
// clockwise; the others (Latin letters, digits…) are shaped and drawn as by the
// horizontal face.
class VerticalShaper
{
public:
    struct Glyph
    {
        unsigned glyph = 0; // glyph index in the face
        int cluster = 0;    // UTF-16 index of the first character the glyph draws
        // The glyph's own origin, in pixels from the line's start on its baseline, y down.
        QPointF position;
        qreal advance = 0; // along the line, pixels
        // Drawn rotated 90° counter-clockwise about position: its top to the left.
        bool turned = false;
    };

    // face stays the caller's; the shaper holds a reference of its own. hbFace, when
    // given, is HarfBuzz's face of the same font, shared so that its tables are read once.
    explicit VerticalShaper(FT_Face face, hb_face_t *hbFace = nullptr);
    ~VerticalShaper();
    VerticalShaper(const VerticalShaper &) = delete;
    VerticalShaper &operator=(const VerticalShaper &) = delete;

    bool isValid() const;
    // The OpenType feature that gives the vertical forms: "vrt2", "vert" or empty when
    // the font has neither.
    QByteArray verticalFeature() const;

    // Shapes text[from, from + length) at pixelSize pixels to the em and appends the
    // glyphs in line order; clusters index text. The turned em cell's top lies
    // cellAscent pixels above the baseline; by default the cell is centred on the
    // face's ideographic em box. False when shaping failed (out of memory).
    bool shape(const QString &text, int from, int length, qreal pixelSize,
               std::vector<Glyph> &glyphs, qreal cellAscent = defaultCell) const;
    // The whole text, glyphs replaced.
    bool shape(const QString &text, qreal pixelSize, std::vector<Glyph> &glyphs) const
    {
        glyphs.clear();
        return shape(text, 0, int(text.size()), pixelSize, glyphs);
    }

    static constexpr qreal defaultCell = -1e9;

private:
    bool hasVerticalForm(char32_t codePoint) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};
