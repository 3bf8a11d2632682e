#pragma once

#include <QString>

#include <vector>

// The least work that lays the book out: every face opened with FreeType, and its
// heading line and sample lines shaped with HarfBuzz; to draw it as well, every glyph of
// those lines loaded and rendered at its line's size.
namespace Limit {

struct Face
{
    QString file;
    QString family;        // the heading line's text
    QString sampleText;    // the text of each sample line
    bool vertical = false; // an "@" face: its lines shaped with the vertical forms
};

enum class Work {
    Shape,        // open and shape: what laying out the book needs
    ShapeAndDraw, // and load and render every glyph: what drawing it needs
};

struct Result
{
    qint64 nanoseconds = 0;
    qint64 glyphs = 0;   // shaped, all lines together
    qint64 rendered = 0; // glyphs rendered into a non-empty bitmap
};

// The heading lines are shaped with the font in headingFile at headingSize; every face's
// sample lines at each of the sizes. Throws std::runtime_error when a file does not open
// or a glyph does not load or render.
Result measure(const std::vector<Face> &faces, const QString &headingFile, int headingSize,
               const std::vector<int> &sizes, Work work = Work::Shape);

// The file fontconfig draws a face name with.
QString matchFile(const QString &faceName);

} // namespace Limit
