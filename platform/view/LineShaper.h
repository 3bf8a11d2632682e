#pragma once

#include <QString>

#include <vector>

#include "platform/view/FaceCache.h"

// One glyph of a shaped run, in pixels at the run's size.
struct ShapedGlyph
{
    quint32 glyph = 0;
    int cluster = 0;   // index (UTF-16) in the text of the first character it shows
    qreal x = 0;       // pen position from the run's start, where its advance begins
    qreal dx = 0;      // where it is drawn from the pen: right
    qreal dy = 0;      // and down from the baseline
    qreal advance = 0; // how far the pen moves after it
    // Drawn turned 90 degrees counter-clockwise about where it is drawn (pen + dx, the
    // baseline + dy), its top to the left: the shaper places it in its em cell.
    bool turned = false;
};

// The one place where the view turns text into glyphs: text[from, from + length) in
// face, whose size is set already. verticalFace tells an "@" face (drawn from its
// horizontal twin's file): the characters that stand upright in vertical text take
// their vertical forms and turn. Appends to out in visual order; false when shaping
// failed.
bool shapeLine(FaceCache::Face &face, const QString &text, int from, int length, bool verticalFace,
               std::vector<ShapedGlyph> &out);
