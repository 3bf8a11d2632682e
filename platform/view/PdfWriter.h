#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QTextDocument;

// The book on A4 paper as a PDF: every line set by the view's own line builder (the same
// faces from the same files, the same shaping, "@" lines turned, the same fallbacks to
// the default face), glyphs as outlines in embedded subset fonts with their text, lines
// wider than the page wrapped at line-break opportunities, a heading kept with the line
// after it, page numbers at the foot and one outline entry per heading.
namespace Pdf {

struct Source
{
    // The face text without a face of its own, and every line that cannot draw in its
    // own face, is set in (the view's default face).
    QByteArray defaultFile;
    int defaultIndex = 0;
    // False for a face whose file is gone or changed: its lines go to the default face.
    std::function<bool(const QString &faceName)> faceCheck;
    // The document's creator; empty: the application's name and version.
    QString creator;
};

// Takes the PDF's bytes as they are made; false when they could not be written.
using Sink = std::function<bool(const char *data, size_t size)>;
// Told the blocks set so far and the book's block count, now and then; false cancels.
using Progress = std::function<bool(int done, int total)>;

enum class Result { Written, WriteFailed, Cancelled };

// Writes the document as a PDF into sink. Pages go out as they are finished; the fonts
// follow at the end.
Result write(const QTextDocument &document, const Source &source, const Sink &sink,
             const Progress &progress = {});

// Page geometry in points.
constexpr double pageWidth = 595.2756;  // A4, 210 mm
constexpr double pageHeight = 841.8898; // 297 mm
constexpr double pageMargin = 56.6929;  // 20 mm
constexpr double pageNumberSize = 9;

} // namespace Pdf
