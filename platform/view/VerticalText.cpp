#include "platform/view/VerticalText.h"

#include <QByteArray>
#include <QChar>
#include <QHash>

#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/view/HarfBuzzHandles.h"

namespace {

struct OrientationRange
{
    char32_t first;
    char32_t last;
    VerticalOrientation value;
};

// Sorted, disjoint; every code point outside them is R.
constexpr OrientationRange ranges[] = {
#include "platform/view/VerticalOrientationData.inc"
};

bool hasGsubFeature(hb_face_t *face, hb_tag_t tag)
{
    hb_tag_t tags[64];
    unsigned start = 0;
    for (;;) {
        unsigned count = std::size(tags);
        const unsigned total =
            hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
        if (std::find(tags, tags + count, tag) != tags + count)
            return true;
        start += count;
        if (count == 0 || start >= total)
            return false;
    }
}

bool hasTable(hb_face_t *face, hb_tag_t tag)
{
    hb_blob_t *blob = hb_face_reference_table(face, tag);
    const bool has = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return has;
}

struct FontFuncsDeleter
{
    void operator()(hb_font_funcs_t *funcs) const { hb_font_funcs_destroy(funcs); }
};

// Marks and joiners stand as the character they belong to does.
bool followsBase(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return c == 0x200C || c == 0x200D;
    }
}

} // namespace

VerticalOrientation verticalOrientation(char32_t codePoint)
{
    const auto *end = std::end(ranges);
    const auto *it =
        std::upper_bound(std::begin(ranges), end, codePoint,
                         [](char32_t c, const OrientationRange &range) { return c < range.first; });
    if (it == std::begin(ranges))
        return VerticalOrientation::R;
    --it;
    return codePoint <= it->last ? it->value : VerticalOrientation::R;
}

struct VerticalShaper::Impl
{
    HarfBuzzHandles::Face face;
    HarfBuzzHandles::Font font;
    HarfBuzzHandles::Buffer buffer;
    std::unique_ptr<hb_font_funcs_t, FontFuncsDeleter> originFuncs;
    // The ideographic em box, font units.
    hb_position_t emTop = 0;
    hb_position_t emBottom = 0;
    unsigned upem = 1;
    hb_tag_t feature = 0;
    // Upright forms: the chosen feature alone.
    std::vector<hb_feature_t> features;
    mutable QHash<char32_t, bool> hasForm; // of Tr characters
};

VerticalShaper::VerticalShaper(FT_Face face, hb_face_t *hbFace) : d(std::make_unique<Impl>())
{
    if (!face)
        return;
    d->face.reset(hbFace ? hb_face_reference(hbFace) : hb_ft_face_create_referenced(face));
    // HarfBuzz's own OpenType functions read vmtx (the em where a font has none) and
    // the vertical origins; FreeType's would make up advances from the line height.
    HarfBuzzHandles::Font unscaled(hb_font_create(d->face.get()));
    d->buffer.reset(hb_buffer_create());
    if (!hb_buffer_allocation_successful(d->buffer.get()) || unscaled.get() == hb_font_get_empty())
        return;
    d->upem = std::max(1u, hb_face_get_upem(d->face.get()));
    hb_ot_layout_get_baseline_with_fallback(
        unscaled.get(), HB_OT_LAYOUT_BASELINE_TAG_IDEO_EMBOX_TOP_OR_RIGHT, HB_DIRECTION_LTR,
        HB_OT_TAG_DEFAULT_SCRIPT, HB_OT_TAG_DEFAULT_LANGUAGE, &d->emTop);
    hb_ot_layout_get_baseline_with_fallback(
        unscaled.get(), HB_OT_LAYOUT_BASELINE_TAG_IDEO_EMBOX_BOTTOM_OR_LEFT, HB_DIRECTION_LTR,
        HB_OT_TAG_DEFAULT_SCRIPT, HB_OT_TAG_DEFAULT_LANGUAGE, &d->emBottom);
    d->font.reset(hb_font_create_sub_font(unscaled.get()));
    if (d->font.get() == hb_font_get_empty()) {
        d->font.reset();
        return;
    }
    if (!hasTable(d->face.get(), HB_TAG('v', 'm', 't', 'x')) &&
        !hasTable(d->face.get(), HB_TAG('V', 'O', 'R', 'G'))) {
        // Without vertical metrics HarfBuzz centres each glyph's ink in its cell, which
        // moves the vertical forms of 、。 and the small kana off the places they are
        // drawn for: put the origin at the top of the em box instead.
        d->originFuncs.reset(hb_font_funcs_create());
        hb_font_funcs_set_glyph_v_origin_func(
            d->originFuncs.get(),
            [](hb_font_t *font, void *data, hb_codepoint_t glyph, hb_position_t *x,
               hb_position_t *y, void *) -> hb_bool_t {
                const auto *impl = static_cast<const Impl *>(data);
                int yScale = 0;
                hb_font_get_scale(font, nullptr, &yScale);
                *x = hb_font_get_glyph_h_advance(font, glyph) / 2;
                *y = hb_position_t(qint64(impl->emTop) * yScale / impl->upem);
                return true;
            },
            nullptr, nullptr);
        hb_font_funcs_make_immutable(d->originFuncs.get());
        hb_font_set_funcs(d->font.get(), d->originFuncs.get(), d.get(), nullptr);
    }
    const hb_tag_t vrt2 = HB_TAG('v', 'r', 't', '2');
    const hb_tag_t vert = HB_TAG('v', 'e', 'r', 't');
    if (hasGsubFeature(d->face.get(), vrt2)) {
        d->feature = vrt2;
        // vrt2 holds vert's forms; vert on top of it would substitute twice.
        d->features = {{vrt2, 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                       {vert, 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    } else if (hasGsubFeature(d->face.get(), vert)) {
        d->feature = vert;
        d->features = {{vert, 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    } else {
        d->features = {{vert, 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    }
}

VerticalShaper::~VerticalShaper() = default;

bool VerticalShaper::isValid() const
{
    return d->font != nullptr;
}

QByteArray VerticalShaper::verticalFeature() const
{
    if (!d->feature)
        return {};
    char tag[4];
    hb_tag_to_string(d->feature, tag);
    return QByteArray(tag, 4);
}

bool VerticalShaper::hasVerticalForm(char32_t codePoint) const
{
    if (!d->feature)
        return false;
    auto it = d->hasForm.constFind(codePoint);
    if (it != d->hasForm.constEnd())
        return *it;
    hb_font_t *font = d->font.get();
    hb_codepoint_t nominal = 0;
    bool substituted = false;
    if (hb_font_get_nominal_glyph(font, codePoint, &nominal)) {
        hb_buffer_t *buffer = d->buffer.get();
        hb_buffer_clear_contents(buffer);
        const uint32_t c = codePoint;
        hb_buffer_add_utf32(buffer, &c, 1, 0, 1);
        hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, d->features.data(), unsigned(d->features.size()));
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        substituted =
            hb_buffer_allocation_successful(buffer) && count == 1 && info[0].codepoint != nominal;
    }
    d->hasForm.insert(codePoint, substituted);
    return substituted;
}

bool VerticalShaper::shape(const QString &text, int from, int length, qreal pixelSize,
                           std::vector<Glyph> &glyphs, qreal cellAscent) const
{
    if (!isValid() || from < 0 || length < 0 || from + length > text.size())
        return false;
    const int end = from + length;
    hb_font_t *font = d->font.get();
    const int scale = int(std::lround(pixelSize * 64));
    hb_font_set_scale(font, scale, scale);

    // Which characters stand upright, by UTF-16 index into the piece.
    std::vector<char> upright(size_t(length), 0);
    bool previous = false;
    for (int i = from; i < end;) {
        char32_t c = text.at(i).unicode();
        int units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < end && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        bool up = previous;
        if (i == from || !followsBase(c)) {
            switch (verticalOrientation(c)) {
            case VerticalOrientation::U:
            case VerticalOrientation::Tu:
                up = true;
                break;
            case VerticalOrientation::Tr:
                up = hasVerticalForm(c);
                break;
            case VerticalOrientation::R:
                up = false;
                break;
            }
        }
        std::fill_n(upright.begin() + (i - from), units, char(up));
        previous = up;
        i += units;
    }

    // Where the column's centre line lies above the baseline once turned.
    qreal centre = cellAscent - scale / 128.0;
    if (cellAscent == defaultCell)
        centre = (d->emTop + d->emBottom) / 2.0 * scale / d->upem / 64.0;

    hb_buffer_t *buffer = d->buffer.get();
    const auto *utf16 = reinterpret_cast<const uint16_t *>(text.utf16());
    const size_t first = glyphs.size();
    qreal pen = 0;
    for (int start = from; start < end;) {
        const bool up = upright[size_t(start - from)];
        int stop = start + 1;
        while (stop < end && bool(upright[size_t(stop - from)]) == up)
            ++stop;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, utf16, int(text.size()), unsigned(start), stop - start);
        hb_buffer_set_direction(buffer, up ? HB_DIRECTION_TTB : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        if (up)
            hb_shape(font, buffer, d->features.data(), unsigned(d->features.size()));
        else
            hb_shape(font, buffer, nullptr, 0);
        if (!hb_buffer_allocation_successful(buffer)) {
            glyphs.resize(first);
            return false;
        }
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            Glyph g;
            g.glyph = info[i].codepoint;
            g.cluster = int(info[i].cluster);
            g.turned = up;
            if (up) {
                // The column runs down (HarfBuzz's y up, advances negative); laid on its
                // side it runs right, and a glyph's x in the column becomes its height.
                g.position =
                    QPointF(pen - pos[i].y_offset / 64.0, -(centre + pos[i].x_offset / 64.0));
                g.advance = -pos[i].y_advance / 64.0;
            } else {
                g.position = QPointF(pen + pos[i].x_offset / 64.0, -pos[i].y_offset / 64.0);
                g.advance = pos[i].x_advance / 64.0;
            }
            pen += g.advance;
            glyphs.push_back(g);
        }
        start = stop;
    }
    return true;
}
