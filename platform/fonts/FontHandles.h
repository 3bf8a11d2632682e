#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

// Owning handles for the fontconfig and FreeType objects the font index uses.
namespace FontHandles {

struct PatternDeleter
{
    void operator()(FcPattern *p) const
    {
        if (p)
            FcPatternDestroy(p);
    }
};
struct ObjectSetDeleter
{
    void operator()(FcObjectSet *s) const
    {
        if (s)
            FcObjectSetDestroy(s);
    }
};
struct FontSetDeleter
{
    void operator()(FcFontSet *s) const
    {
        if (s)
            FcFontSetDestroy(s);
    }
};
struct ConfigDeleter
{
    void operator()(FcConfig *c) const
    {
        if (c)
            FcConfigDestroy(c);
    }
};
struct LibraryDeleter
{
    void operator()(FT_Library lib) const
    {
        if (lib)
            FT_Done_FreeType(lib);
    }
};
struct FaceDeleter
{
    void operator()(FT_Face face) const
    {
        if (face)
            FT_Done_Face(face);
    }
};

using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using ObjectSet = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;
// A reference to a configuration (FcConfigReference), let go when the handle goes.
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

} // namespace FontHandles
