#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

// A face's vertical metrics in font units, for the height of a line not yet laid out.
struct FaceMetrics
{
    int ascender = 0;
    int descender = 0; // positive, below the baseline
    int lineGap = 0;
    int unitsPerEm = 0; // 0: unknown

    // Those of a scalable face, from its own tables; unknown (all 0) for a bitmap face.
    static FaceMetrics ofScalable(FT_Face face)
    {
        FaceMetrics m;
        if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0)
            return m;
        m.ascender = face->ascender;
        m.descender = -face->descender;
        m.lineGap = std::max(0, face->height - m.ascender - m.descender);
        m.unitsPerEm = face->units_per_EM;
        return m;
    }
};
