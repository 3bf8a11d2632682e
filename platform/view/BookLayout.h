#pragma once

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QTextBlock>

#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/fonts/FaceMetrics.h"
#include "platform/view/FaceCache.h"
#include "platform/view/GlyphCache.h"
#include "platform/view/GlyphRenderer.h"
#include "platform/view/HeightIndex.h"
#include "platform/view/LineBuilder.h"

// The view's document layout. It lays out and draws only the blocks in sight and those a
// caret or hit test asks for; every other block counts with the height its faces'
// metrics give. Lines never wrap. Each line is shaped with HarfBuzz and drawn from
// glyphs FreeType renders from the face's own file, so that no book face ever reaches
// Qt's font machinery; a line whose face cannot be opened, whose file changed, or one of
// whose glyphs fails to load or render, draws in the view's default face instead. Only
// the glyphs in sight are rendered, on the renderer's thread: a paint waits for them a
// little and draws those that come later when they come.
class BookLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit BookLayout(QTextDocument *document);
    ~BookLayout() override;

    void draw(QPainter *painter, const PaintContext &context) override;
    // Qt's text control asks at its own coordinates: the view's shift added, below.
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    // The same at document coordinates.
    int hitTestDocument(const QPointF &point, Qt::HitTestAccuracy accuracy) const;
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
    // How far below the scroll bar's value the view's top really lies: Qt's text control
    // scrolls its painting and its hit tests by that int value, which cannot reach the
    // bottom of a book taller than an int's pixels; the view then scales its bar and the
    // layout adds the rest. Whole pixels; 0 for any shorter book.
    void setViewShift(qreal shift) { m_viewShift = shift; }
    qreal viewShift() const { return m_viewShift; }

    // The face text without a face of its own draws in, and every line that cannot draw
    // in its own face.
    void setDefaultFace(const QByteArray &file, int index);
    // Asked once per face in sight before its lines are laid out or drawn: false when the
    // face's file is gone or changed; its lines then draw in the default face.
    using FaceCheck = LineBuilder::FaceCheck;
    void setFaceCheck(FaceCheck check) { m_builder.setFaceCheck(std::move(check)); }
    // The default face and the face check, for whoever sets the book's lines elsewhere.
    const QByteArray &defaultFile() const { return m_builder.defaultFile(); }
    int defaultIndex() const { return m_builder.defaultIndex(); }
    const FaceCheck &faceCheck() const { return m_builder.faceCheck(); }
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
    // How long one glyph may take to render, in processor time of the thread that
    // renders, before its face is taken for hostile.
    static constexpr qint64 slowGlyphNs = 50'000'000;
    // How long a paint waits for the glyphs in sight to be rendered before it draws
    // without those still missing; they are drawn as they come.
    static constexpr qint64 glyphWaitNs = 60'000'000;
    // For tests: another bound (0 takes every face for slow).
    void setSlowGlyphLimit(qint64 ns) { m_renderer.setSlowGlyphLimit(ns); }
    // Whether a face of a file was found too slow to draw.
    bool isSlowFace(const QByteArray &file, int index)
    {
        return m_slowFaces.contains(m_faceCache.idOf(file, index));
    }
    // How many glyphs were handed to FreeType to render, for tests and measurements.
    qint64 glyphsRendered() const { return m_renderer.rendered(); }
    // For tests and measurements: waits (at most timeoutNs) until every glyph asked for
    // is rendered and takes them in, so that the next paint draws them all without
    // waiting. True when it took any in.
    bool settle(qint64 timeoutNs = 60'000'000'000);
    // Glyphs asked for and not yet rendered.
    int glyphsPending() const { return int(m_pendingGlyphs.size()); }
    // The top of a block in document coordinates, from the current heights.
    qreal blockTop(int blockNumber) const;
    // Heights changed while drawing and not yet told (heightsChangedByDrawing is to come).
    bool heightsChangePending() const { return m_sizeSignalQueued; }

signals:
    // Lines that drew changed their heights (they fell back to the default face once
    // their glyphs came): told after the size, outside the paint.
    void heightsChangedByDrawing();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    using Run = LineBuilder::Run;
    using Glyph = LineBuilder::Glyph;
    struct Line : LineBuilder::Line
    {
        std::vector<float> caret; // x of each position, from the line's start
        qreal x = 0;              // the line's start from the margin
    };

    void flush();
    void resetCaches();
    qreal dpi() const;
    // Lays block out unless it is; returns whether its height changed.
    bool layOut(const QTextBlock &block, int number, bool forceDefault = false);
    static void placeCarets(const QTextBlock &block, Line &line);
    const Line *lineOf(const QTextBlock &block, int number);
    void layOutAround(const QTextBlock &block, int number);
    void heightsChanged(int fromBlock);
    void releaseFarLines(int first, int last);
    GlyphCache::Key glyphKey(const Run &run, const Glyph &glyph, QRgb colour, qreal scale) const;
    // Asks the renderer for the glyph unless it is drawn, failed, slow or asked for
    // already; true when it is yet to come.
    bool requestGlyph(const Run &run, const GlyphCache::Key &key,
                      std::vector<GlyphRenderer::Request> &requests);
    // Takes in what the renderer has done; true when anything came.
    bool takeRendered();
    qreal margin() const;

    HeightIndex m_blocks; // heights in 1/64 pixel units
    std::unordered_map<int, Line> m_lines;
    FaceCache m_faceCache;
    GlyphCache m_glyphCache;
    LineBuilder m_builder{m_faceCache};
    QRgb m_textColour = qRgb(0, 0, 0);
    qreal m_maxWidth = 0;
    // The most ink of any line laid out so far passes its top or its bottom by.
    qreal m_inkAbove = 0;
    qreal m_inkBelow = 0;
    qreal m_viewportHeight = 600;
    qreal m_viewShift = 0;
    bool m_deferred = false;
    bool m_pending = false;
    int m_pendingFrom = 0;
    int m_pendingTo = 0;
    bool m_inDraw = false;
    bool m_sizeSignalQueued = false;
    qreal m_changedTop = 0;
    qint64 m_glyphsRendered = 0;
    // Faces (FaceCache ids) one of whose glyphs took longer than the slow limit.
    QSet<int> m_slowFaces;
    QSet<GlyphCache::Key> m_pendingGlyphs; // asked of the renderer, not yet come
    bool m_repaintQueued = false;
    QSet<int> m_failingFaces; // faces with a glyph that failed to render
    // Last: its thread stops before anything it reports to goes.
    GlyphRenderer m_renderer;
};
