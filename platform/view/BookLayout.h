#pragma once

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>

#include <vector>

#include "platform/view/HeightIndex.h"

// The view's document layout. Qt's own layout lays out every block and resolves every
// face at every size, which takes seconds for a book of thousands of faces. This one
// lays out and draws only the blocks in sight and those a caret or hit test asks for;
// every other block counts with a height estimated from its face's metrics. Lines never
// wrap.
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

    // For tests and measurements: blocks laid out so far.
    int laidOutBlockCount() const;
    // The top of a block in document coordinates, from the current heights.
    qreal blockTop(int blockNumber) const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void flush();
    void rebuild(int first, int last);
    void resetCaches();
    qint64 estimate(const QTextBlock &block);
    qint64 formatHeight(int formatIndex, const QTextCharFormat &format);
    qreal dpi() const;
    // Lays block out unless it is; returns whether its height changed.
    bool layOut(const QTextBlock &block, int number);
    void layOutAround(const QTextBlock &block, int number);
    void heightsChanged(int fromBlock);
    qreal margin() const;

    HeightIndex m_heights; // 1/64 pixel units
    std::vector<char> m_laid;
    std::vector<qint64> m_formatHeights; // by format index; -1: not yet estimated
    QHash<int, qint64> m_defaultHeights; // default font height by size in 1/64 pt
    qreal m_maxWidth = 0;
    qreal m_viewportHeight = 600;
    bool m_deferred = false;
    bool m_pending = false;
    int m_pendingFrom = 0;
    int m_pendingTo = 0;
    bool m_inDraw = false;
    bool m_sizeSignalQueued = false;
    qreal m_changedTop = 0;
};
