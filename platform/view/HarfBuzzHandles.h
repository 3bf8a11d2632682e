#pragma once

#include <hb.h>

#include <memory>

// Owning handles for the HarfBuzz objects the view shapes with.
namespace HarfBuzzHandles {

struct FaceDeleter
{
    void operator()(hb_face_t *face) const { hb_face_destroy(face); }
};
struct FontDeleter
{
    void operator()(hb_font_t *font) const { hb_font_destroy(font); }
};
struct BufferDeleter
{
    void operator()(hb_buffer_t *buffer) const { hb_buffer_destroy(buffer); }
};

using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using Font = std::unique_ptr<hb_font_t, FontDeleter>;
using Buffer = std::unique_ptr<hb_buffer_t, BufferDeleter>;

} // namespace HarfBuzzHandles
