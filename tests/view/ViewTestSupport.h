#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

#include "platform/view/RichEdit.h"

// Faces the view tests use without depending on what is installed: the resolver gives
// each name a character set, a pitch, metrics and the file of an installed family to draw
// from.
TRichEdit::FaceData testFace(const QString &faceName);

// A face drawn from the given face of a file, its heights from the file's own metrics
// (none when it cannot be opened), otherwise as testFace() gives it.
TRichEdit::FaceData fileFace(const QString &faceName, const QByteArray &file, int index = 0);

// Faces by name for a test: the name says which file draws it.
QHash<QString, QByteArray> &faceFiles();

// A face resolver: the face drawn from its file in faceFiles(), as fileFace() gives it.
TRichEdit::FaceData resolveFaceFile(const QString &faceName);

// A 900 x 500 view, shown, whose faces resolveFaceFile() gives, its default face DejaVu
// Sans Mono 9 pt.
std::unique_ptr<TRichEdit> fileFaceView();

// The rectangle of pixels in rows [top, bottom) that differ from the background.
QRect ink(const QImage &image, int top, int bottom, QRgb background);

// The view's viewport freshly painted with every glyph in sight, as RGB32.
QImage grab(TRichEdit &view);

// Ink as grey coverage (0 nothing, 255 full), to hold what the view draws against what
// FreeType renders.
// The image cut to the rectangle of its non-zero pixels; null when it has none.
QImage trimmedInk(const QImage &coverage);
// The coverage FreeType gives the character c of the face at points, rendered as the
// view renders its glyphs (light hinting), trimmed; null when it cannot be rendered.
QImage freeTypeInk(const QByteArray &file, int index, char32_t c, int points, qreal dpi);
// The ink of rows [top, bottom) of a grab of the view (0 its background, 255 its text
// colour), trimmed.
QImage viewInk(const TRichEdit &view, const QImage &shot, int top, int bottom);
// Empty when the drawn ink is the expected one: the same size, give or take a pixel, and
// within a few levels of grey on average where they overlap best; else what differs.
QString sameInk(const QImage &drawn, const QImage &expected);

// Appends a line the way the sample book writer does: caret at the end, append, select
// the new text without its final break, size, face, both indents, collapse.
void writeLine(TRichEdit &view, const QString &text, const QString &face, int size, int indent);

// The view's text as the RTF reader gives it back: breaks as '\n'.
QString viewText(const TRichEdit &view);

// Permission checks do not hold for root: while it lives, this process acts as the
// ordinary user nobody (65534), unless it already is an ordinary user.
class AsUser
{
public:
    AsUser();
    ~AsUser();
    AsUser(const AsUser &) = delete;
    AsUser &operator=(const AsUser &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_dropped = false;
};

// Gives path to the user AsUser becomes, when running as root; false when that failed.
bool giveToUser(const QString &path);
