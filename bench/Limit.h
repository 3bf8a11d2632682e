#pragma once

#include <QString>

#include <vector>

// The least work that lays the book out: every face opened with FreeType, and its
// heading line and sample lines shaped with HarfBuzz.
namespace Limit {

struct Face
{
    QString file;
    QString family;     // the heading line's text
    QString sampleText; // the text of each sample line
};

struct Result
{
    qint64 nanoseconds = 0;
    qint64 glyphs = 0; // shaped, all lines together
};

// The heading lines are shaped with the font in headingFile at headingSize; every face's
// sample lines at each of the sizes. Throws std::runtime_error when a file does not open.
Result measure(const std::vector<Face> &faces, const QString &headingFile, int headingSize,
               const std::vector<int> &sizes);

// The file fontconfig draws a face name with.
QString matchFile(const QString &faceName);

} // namespace Limit
