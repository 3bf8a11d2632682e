#include "Limit.h"

#include <QElapsedTimer>

#include <hb-ft.h>

#include <stdexcept>

#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontconfigLoad.h"
#include "platform/view/HarfBuzzHandles.h"

namespace Limit {

namespace {

FontHandles::Face openFace(FT_Library library, const QString &file)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.toLocal8Bit().constData(), 0, &face) != 0)
        throw std::runtime_error("cannot open " + file.toStdString());
    return FontHandles::Face(face);
}

struct Line
{
    const QString &text;
    int points;
    bool vertical;
};

// Shapes one line at its size, renders its glyphs when asked, and counts into result.
void layOut(FT_Face face, hb_font_t *font, hb_buffer_t *buffer, const Line &line, Work work,
            Result &result)
{
    const QString &text = line.text;
    const int points = line.points;
    // 96 pixels per inch, as the view draws.
    if (FT_Set_Char_Size(face, 0, points * 64, 96, 96) != 0)
        throw std::runtime_error("cannot size a face");
    hb_ft_font_changed(font);
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()),
                        0, int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    static const hb_feature_t verticalForms = {HB_TAG('v', 'e', 'r', 't'), 1, 0, ~0u};
    hb_shape(font, buffer, line.vertical ? &verticalForms : nullptr, line.vertical ? 1 : 0);
    unsigned count = 0;
    const hb_glyph_info_t *glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    result.glyphs += count;
    if (work != Work::ShapeAndDraw)
        return;
    const FT_Int32 flags = line.vertical ? FT_LOAD_VERTICAL_LAYOUT : FT_LOAD_DEFAULT;
    for (unsigned i = 0; i < count; ++i) {
        if (FT_Load_Glyph(face, glyphs[i].codepoint, flags) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            throw std::runtime_error("a glyph does not load or render");
        if (face->glyph->bitmap.rows > 0)
            ++result.rendered;
    }
}

} // namespace

Result measure(const std::vector<Face> &faces, const QString &headingFile, int headingSize,
               const std::vector<int> &sizes, Work work)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        throw std::runtime_error("cannot start FreeType");
    const FontHandles::Library library(rawLibrary);
    const HarfBuzzHandles::Buffer buffer(hb_buffer_create());
    if (!hb_buffer_allocation_successful(buffer.get()))
        throw std::runtime_error("cannot make a HarfBuzz buffer");

    Result result;
    QElapsedTimer timer;
    timer.start();
    // The heading font is one and the same for every family.
    const FontHandles::Face heading = openFace(library.get(), headingFile);
    const HarfBuzzHandles::Font headingFont(hb_ft_font_create_referenced(heading.get()));
    for (const Face &f : faces) {
        layOut(heading.get(), headingFont.get(), buffer.get(), {f.family, headingSize, false}, work,
               result);
        const FontHandles::Face face = openFace(library.get(), f.file);
        const HarfBuzzHandles::Font font(hb_ft_font_create_referenced(face.get()));
        for (int points : sizes)
            layOut(face.get(), font.get(), buffer.get(), {f.sampleText, points, f.vertical}, work,
                   result);
    }
    result.nanoseconds = timer.nsecsElapsed();
    return result;
}

QString matchFile(const QString &faceName)
{
    const FontHandles::Pattern pattern(FcPatternCreate());
    if (!pattern)
        throw std::runtime_error("cannot make a fontconfig pattern");
    const QByteArray name = faceName.toUtf8();
    if (!FcPatternAddString(pattern.get(), FC_FAMILY,
                            reinterpret_cast<const FcChar8 *>(name.constData())))
        throw std::runtime_error("cannot fill a fontconfig pattern");
    // The book's faces, as the run draws them.
    const FontHandles::Config book = bookFontconfig();
    if (!FcConfigSubstitute(book.get(), pattern.get(), FcMatchPattern))
        throw std::runtime_error("fontconfig substitution failed");
    FcDefaultSubstitute(pattern.get());
    FcResult matchResult = FcResultNoMatch;
    const FontHandles::Pattern match(FcFontMatch(book.get(), pattern.get(), &matchResult));
    FcChar8 *file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw std::runtime_error("no font matches " + faceName.toStdString());
    return QString::fromUtf8(reinterpret_cast<const char *>(file));
}

} // namespace Limit
