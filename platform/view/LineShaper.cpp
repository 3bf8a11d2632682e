#include "platform/view/LineShaper.h"

#include "platform/view/HarfBuzzHandles.h"

namespace {

hb_buffer_t *sharedBuffer()
{
    // One buffer for the thread's whole life: creating one per line costs more than
    // shaping a short line.
    static thread_local HarfBuzzHandles::Buffer buffer(hb_buffer_create());
    return buffer.get();
}

// An "@" face: the line is a vertical column laid on its side.
bool shapeVertical(FaceCache::Face &face, const QString &text, int from, int length,
                   std::vector<ShapedGlyph> &out)
{
    FT_Face ft = face.ft;
    if (!ft || !ft->size || !face.hb)
        return false;
    if (!face.vertical)
        face.vertical = std::make_unique<VerticalShaper>(ft, hb_font_get_face(face.hb.get()));
    if (!face.vertical->isValid())
        return false;
    // The em in pixels as FreeType scales the outlines it renders.
    const qreal pixels = FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 64.0;
    std::vector<VerticalShaper::Glyph> glyphs;
    if (!face.vertical->shape(text, from, length, pixels, glyphs))
        return false;
    out.reserve(out.size() + glyphs.size());
    qreal pen = 0;
    for (const VerticalShaper::Glyph &v : glyphs) {
        ShapedGlyph g;
        g.glyph = v.glyph;
        g.cluster = v.cluster;
        g.x = pen;
        g.dx = v.position.x() - pen;
        g.dy = v.position.y();
        g.advance = v.advance;
        g.turned = v.turned;
        pen += v.advance;
        out.push_back(g);
    }
    return true;
}

} // namespace

bool shapeLine(FaceCache::Face &face, const QString &text, int from, int length, bool verticalFace,
               std::vector<ShapedGlyph> &out)
{
    // Bitmap strikes have no outlines to turn: they stand as in the horizontal face.
    if (verticalFace && face.ft && FT_IS_SCALABLE(face.ft))
        return shapeVertical(face, text, from, length, out);
    hb_buffer_t *buffer = sharedBuffer();
    if (!buffer || !hb_buffer_allocation_successful(buffer) || from < 0 || length < 0 ||
        from + length > text.size())
        return false;
    if (length == 0)
        return true;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()),
                        unsigned(from), length);
    hb_buffer_guess_segment_properties(buffer);
    // The book runs left to right whatever the script.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_shape(face.hb.get(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    if (count > 0 && (!info || !pos))
        return false;
    // A bitmap strike is shaped at its own size and scaled to the size asked.
    const qreal scale = face.strikeScale / 64.0;
    qreal pen = 0;
    out.reserve(out.size() + count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.glyph = info[i].codepoint;
        g.cluster = int(info[i].cluster);
        g.x = pen;
        g.dx = pos[i].x_offset * scale;
        g.dy = -pos[i].y_offset * scale;
        g.advance = pos[i].x_advance * scale;
        pen += g.advance;
        out.push_back(g);
    }
    return true;
}
