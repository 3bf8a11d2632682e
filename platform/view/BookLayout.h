#pragma once

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QTextBlock>

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/fonts/FaceMetrics.h"
#include "platform/view/FaceCache.h"
#include "platform/view/GlyphCache.h"
#include "platform/view/HeightIndex.h"

// The view's document layout. It lays out and draws only the blocks in sight and those a
// caret or hit test asks for; every other block counts with the height its faces'
// metrics give. Lines never wrap. Each line is shaped with HarfBuzz and drawn from
// glyphs FreeType renders from the face's own file, so that no book face ever reaches
// Qt's font machinery; a line whose face cannot be opened, whose file changed, or one of
// whose glyphs fails to load or render, draws in the view's default face instead.
class BookLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit BookLayout(QTextDocument *document);
    ~BookLayout() override;

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    // Lays the block out (and enough blocks around it to fill a screen) first.
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // While deferred, document changes are only noted; no signal is emitted. Ending it
    // brings the heights up to date and asks for one repaint.
    void setDeferred(bool deferred);
    bool isDeferred() const { return m_deferred; }
    // How much to lay out around a block that a caret asks for: a screen's height.
    void setViewportHeight(qreal height) { m_viewportHeight = height; }

    // The face text without a face of its own draws in, and every line that cannot draw
    // in its own face.
    void setDefaultFace(const QByteArray &file, int index);
    // Asked once per face in sight before its lines are laid out or drawn: false when the
    // face's file is gone or changed; its lines then draw in the default face.
    using FaceCheck = std::function<bool(const QString &faceName)>;
    void setFaceCheck(FaceCheck check) { m_faceCheck = std::move(check); }
    // Drops every laid-out line, open face and glyph image.
    void releaseCaches();

    // The caret of a position: its rectangle in document coordinates, from the glyphs.
    QRectF caretRect(int position) const;
    // The number of the block at document height y, from the current heights (no
    // layout); the block count when y lies below the last block.
    int blockAt(qreal y) const;
    // The position in block nearest to x (document coordinates).
    int positionInBlock(const QTextBlock &block, qreal x) const;

    // For tests and measurements: blocks laid out so far and held.
    int laidOutBlockCount() const;
    // Whether the block's line is laid out in the default face instead of its own.
    bool drawsInDefaultFace(int blockNumber) const;
    const FaceCache &faces() const { return m_faceCache; }
    const GlyphCache &glyphs() const { return m_glyphCache; }
    // How many glyphs were handed to FreeType to render, for tests and measurements.
    qint64 glyphsRendered() const { return m_glyphsRendered; }
    // The top of a block in document coordinates, from the current heights.
    qreal blockTop(int blockNumber) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Run
    {
        QByteArray file;
        int index = 0;
        int faceId = 0;
        qreal points = 0;
        int from = 0; // characters of the block's text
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
        std::vector<float> caret;   // x of each position, from the line's start
        std::vector<QString> faces; // the book faces the line draws in
        qreal x = 0;                // the line's start from the margin
        qreal ascent = 0;
        qreal height = 0;
        qreal width = 0;
        // How far the glyphs' ink passes the line's top and its bottom.
        qreal inkAbove = 0;
        qreal inkBelow = 0;
        bool fallback = false;
    };
    struct Metrics
    {
        qint64 ascent = 0; // 1/64 pixel
        qint64 below = 0;  // descent and line gap
    };
    using UnitMetrics = FaceMetrics;

    void flush();
    void resetCaches();
    qint64 estimate(const QTextBlock &block);
    Metrics formatMetrics(int formatIndex, const QTextCharFormat &format);
    Metrics scaled(const UnitMetrics &units, qreal points) const;
    qreal pointsOf(const QTextCharFormat &format) const;
    qreal dpi() const;
    // Lays block out unless it is; returns whether its height changed.
    bool layOut(const QTextBlock &block, int number, bool forceDefault = false);
    bool buildLine(const QTextBlock &block, bool useDefault, Line &line);
    const Line *lineOf(const QTextBlock &block, int number);
    void layOutAround(const QTextBlock &block, int number);
    void heightsChanged(int fromBlock);
    void releaseFarLines(int first, int last);
    void dropLine(int number);
    const GlyphCache::Image *glyphImage(const Run &run, const Glyph &glyph, QRgb colour,
                                        qreal scale);
    qreal margin() const;
    const UnitMetrics &defaultUnits();

    HeightIndex m_blocks; // heights in 1/64 pixel units
    std::unordered_map<int, Line> m_lines;
    std::vector<Metrics> m_formatMetrics; // by format index; ascent -1: not yet known
    FaceCache m_faceCache;
    GlyphCache m_glyphCache;
    QByteArray m_defaultFile;
    int m_defaultIndex = 0;
    UnitMetrics m_defaultUnits;
    bool m_defaultUnitsKnown = false;
    FaceCheck m_faceCheck;
    QRgb m_textColour = qRgb(0, 0, 0);
    qreal m_maxWidth = 0;
    // The most ink of any line laid out so far passes its top or its bottom by.
    qreal m_inkAbove = 0;
    qreal m_inkBelow = 0;
    qreal m_viewportHeight = 600;
    bool m_deferred = false;
    bool m_pending = false;
    int m_pendingFrom = 0;
    int m_pendingTo = 0;
    bool m_inDraw = false;
    bool m_sizeSignalQueued = false;
    qreal m_changedTop = 0;
    qint64 m_glyphsRendered = 0;
};
