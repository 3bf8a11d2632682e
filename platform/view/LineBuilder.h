#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>

#include <functional>
#include <vector>

#include "platform/fonts/FaceMetrics.h"
#include "platform/view/FaceCache.h"
#include "platform/view/LineShaper.h"

// Turns a block of the book into one line of shaped glyphs: each run in its face, from
// the face's own file, at its size, "@" faces turned; a line whose face cannot be opened,
// whose file changed, or one of whose glyphs fails the caller's check, in the default
// face instead. The view lays out its lines with it and the PDF of the book sets its
// lines with it, at their own resolutions, so that screen and paper show the same line.
class LineBuilder
{
public:
    struct Run
    {
        QByteArray file;
        int index = 0;
        int faceId = 0;
        qreal points = 0;
        qreal pixels = 0; // the em it is set at
        int from = 0;     // characters of the block's text
        int to = 0;
        bool hasColour = false;
        QRgb colour = 0;
    };
    struct Glyph
    {
        quint32 glyph;
        int cluster; // in the block's text
        float x;     // pen position from the line's start
        float dx;
        float dy;
        int run;
        bool turned;
    };
    struct Line
    {
        std::vector<Run> runs;
        std::vector<Glyph> glyphs;
        std::vector<QString> faces; // the book faces the line draws in
        qreal ascent = 0;
        qreal height = 0;
        qreal width = 0;
        // How far the glyphs' ink passes the line's top and its bottom.
        qreal inkAbove = 0;
        qreal inkBelow = 0;
        bool fallback = false;
    };
    // Where a glyph's ink lies, when the glyph check knows: its top from the glyph's
    // origin (down positive) and its height, in pixels.
    struct Ink
    {
        bool known = false;
        qreal top = 0;
        qreal height = 0;
    };
    struct Metrics
    {
        qint64 ascent = 0; // 1/64 pixel
        qint64 below = 0;  // descent and line gap
    };

    // Whether glyph, shaped in face at the run's size, draws; a glyph that does not
    // sends the line to the default face.
    using GlyphCheck = std::function<bool(const Run &run, FaceCache::Face &face,
                                          const ShapedGlyph &glyph, Ink &ink)>;
    using FaceCheck = std::function<bool(const QString &faceName)>;

    explicit LineBuilder(FaceCache &faces) : m_faces(faces) {}

    void setDefaultFace(const QByteArray &file, int index);
    const QByteArray &defaultFile() const { return m_defaultFile; }
    int defaultIndex() const { return m_defaultIndex; }
    void setFaceCheck(FaceCheck check) { m_faceCheck = std::move(check); }
    const FaceCheck &faceCheck() const { return m_faceCheck; }
    void setGlyphCheck(GlyphCheck check) { m_glyphCheck = std::move(check); }
    // Pixels per inch the lines are built at (72: one unit a point).
    void setDpi(qreal dpi);
    qreal dpi() const { return m_dpi; }

    // The block's line in its own faces, or, when that fails, in the default face.
    void build(const QTextBlock &block, Line &line, bool forceDefault = false);
    // The block's height from its faces' metrics, in 1/64 pixel, without shaping.
    qint64 estimate(const QTextBlock &block);
    // The x of each position of a text of length characters set as line, from the line's
    // start: where the caret stands before it.
    static std::vector<float> caretStops(int length, const Line &line);
    // Forgets the metrics kept by format index (the document's formats started afresh).
    // With its room: a book's formats run to tens of thousands.
    void resetMetrics() { std::vector<Metrics>().swap(m_formatMetrics); }

    static constexpr qreal unitsPerPixel = 64.0;

private:
    bool buildLine(const QTextBlock &block, bool useDefault, Line &line);
    Metrics formatMetrics(int formatIndex, const QTextCharFormat &format,
                          const QTextDocument &document);
    Metrics scaled(const FaceMetrics &units, qreal points) const;
    static qreal pointsOf(const QTextCharFormat &format, const QTextDocument &document);
    const FaceMetrics &defaultUnits();

    FaceCache &m_faces;
    QByteArray m_defaultFile;
    int m_defaultIndex = 0;
    FaceMetrics m_defaultUnits;
    bool m_defaultUnitsKnown = false;
    FaceCheck m_faceCheck;
    GlyphCheck m_glyphCheck;
    qreal m_dpi = 96;
    std::vector<Metrics> m_formatMetrics; // by format index; ascent -1: not yet known
};
