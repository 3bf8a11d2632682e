#include "platform/view/BookLayout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPaintDevice>
#include <QScreen>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/view/BookFormat.h"

namespace {

// Qt's largest line width: a line this wide never breaks.
constexpr qreal NoWrapWidth = INT_MAX / 256.0;
constexpr qreal Unit = 64.0; // heights are kept in 1/64 pixel

qint64 toUnits(qreal pixels)
{
    return std::max<qint64>(1, std::llround(pixels * Unit));
}

} // namespace

BookLayout::BookLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document)
{
    // QTextEdit then leaves the page width alone on every resize: lines never wrap and
    // nothing is aligned, so a resize needs no relayout.
    setProperty("contentHasAlignment", false);
}

BookLayout::~BookLayout() = default;

qreal BookLayout::margin() const
{
    return document()->documentMargin();
}

qreal BookLayout::dpi() const
{
    if (QPaintDevice *device = paintDevice())
        return device->logicalDpiY();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96;
}

qreal BookLayout::blockTop(int blockNumber) const
{
    return margin() + m_heights.prefix(blockNumber) / Unit;
}

int BookLayout::laidOutBlockCount() const
{
    const_cast<BookLayout *>(this)->flush();
    return int(std::count(m_laid.begin(), m_laid.end(), 1));
}

void BookLayout::resetCaches()
{
    m_formatHeights.clear();
    m_defaultHeights.clear();
}

void BookLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int length = doc->characterCount();
    // A cleared document starts its formats afresh; a change of the default font or of
    // the page size reports the whole document as added.
    if (length <= 1 || (from == 0 && charsRemoved == 0 && charsAdded == length))
        resetCaches();
    if (length <= 1)
        m_maxWidth = 0;

    if (!m_pending) {
        m_pending = true;
        m_pendingFrom = from;
        m_pendingTo = from + charsAdded;
    } else {
        int to = m_pendingTo;
        if (to >= from)
            to = std::max(from + charsAdded, to + charsAdded - charsRemoved);
        m_pendingFrom = std::min(m_pendingFrom, from);
        m_pendingTo = std::max(to, from + charsAdded);
    }
    if (m_deferred)
        return;
    const int first = doc->findBlock(std::min(from, length - 1)).blockNumber();
    flush();
    emit update(QRectF(0, blockTop(std::max(0, first)), NoWrapWidth, NoWrapWidth));
    emit documentSizeChanged(documentSize());
}

void BookLayout::setDeferred(bool deferred)
{
    if (deferred == m_deferred)
        return;
    m_deferred = deferred;
    if (!deferred) {
        flush();
        emit update(QRectF());
        emit documentSizeChanged(documentSize());
    }
}

void BookLayout::flush()
{
    QTextDocument *doc = document();
    const int n = doc->blockCount();
    if (!m_pending) {
        if (m_heights.size() == n)
            return;
        m_pendingFrom = 0;
        m_pendingTo = doc->characterCount();
    }
    m_pending = false;
    const int length = doc->characterCount();
    const int from = std::clamp(m_pendingFrom, 0, length - 1);
    const int to = std::clamp(m_pendingTo, from, length - 1);
    int first = doc->findBlock(from).blockNumber();
    int last = doc->findBlock(to).blockNumber();
    const int oldCount = m_heights.size();
    // Blocks after the changed ones are the old ones, shifted by the change in count.
    int oldLast = last - (n - oldCount);
    if (first < 0 || last < first || first > oldCount || oldLast < first - 1 ||
        oldLast >= oldCount) {
        first = 0;
        last = n - 1;
        oldLast = oldCount - 1;
    }

    bool anyLaid = false;
    for (int i = first; i <= oldLast && i < oldCount; ++i)
        anyLaid = anyLaid || m_laid[size_t(i)];
    if (anyLaid) {
        QTextBlock block = doc->findBlockByNumber(first);
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next()) {
            if (n != oldCount || m_laid[size_t(i)])
                block.layout()->clearLayout();
        }
    }

    if (n == oldCount) {
        QTextBlock block = doc->findBlockByNumber(first);
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next()) {
            m_heights.set(i, estimate(block));
            m_laid[size_t(i)] = 0;
        }
        return;
    }
    std::vector<qint64> tailHeights;
    std::vector<char> tailLaid;
    for (int i = oldLast + 1; i < oldCount; ++i) {
        tailHeights.push_back(m_heights.at(i));
        tailLaid.push_back(m_laid[size_t(i)]);
    }
    m_heights.truncate(first);
    m_laid.resize(size_t(first));
    QTextBlock block = doc->findBlockByNumber(first);
    for (int i = first; i <= last && block.isValid(); ++i, block = block.next()) {
        m_heights.append(estimate(block));
        m_laid.push_back(0);
    }
    for (size_t i = 0; i < tailHeights.size(); ++i) {
        m_heights.append(tailHeights[i]);
        m_laid.push_back(tailLaid[i]);
    }
}

qint64 BookLayout::formatHeight(int formatIndex, const QTextCharFormat &format)
{
    if (formatIndex >= 0 && size_t(formatIndex) < m_formatHeights.size() &&
        m_formatHeights[size_t(formatIndex)] >= 0)
        return m_formatHeights[size_t(formatIndex)];

    const QFont defaultFont = document()->defaultFont();
    qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                  : defaultFont.pointSizeF();
    if (points <= 0)
        points = 12;
    qreal pixels = 0;
    const int unitsPerEm = format.intProperty(BookFormat::UnitsPerEm);
    if (unitsPerEm > 0) {
        const qreal scale = points * dpi() / 72 / unitsPerEm;
        pixels = std::ceil(format.intProperty(BookFormat::Ascender) * scale) +
                 std::ceil(format.intProperty(BookFormat::Descender) * scale) +
                 std::max<qreal>(0, std::round(format.intProperty(BookFormat::LineGap) * scale));
    } else {
        const int key = int(std::lround(points * 64));
        auto it = m_defaultHeights.constFind(key);
        if (it != m_defaultHeights.constEnd())
            return *it;
        QFont font = defaultFont;
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        pixels = metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading());
        const qint64 height = toUnits(pixels);
        m_defaultHeights.insert(key, height);
        return height;
    }
    const qint64 height = toUnits(pixels);
    if (formatIndex >= 0) {
        if (size_t(formatIndex) >= m_formatHeights.size())
            m_formatHeights.resize(size_t(formatIndex) + 1, -1);
        m_formatHeights[size_t(formatIndex)] = height;
    }
    return height;
}

qint64 BookLayout::estimate(const QTextBlock &block)
{
    qint64 height = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int index = fragment.charFormatIndex();
        if (index >= 0 && size_t(index) < m_formatHeights.size() &&
            m_formatHeights[size_t(index)] >= 0)
            height = std::max(height, m_formatHeights[size_t(index)]);
        else
            height = std::max(height, formatHeight(index, fragment.charFormat()));
    }
    if (height == 0)
        height = formatHeight(block.charFormatIndex(), block.charFormat());
    return height;
}

bool BookLayout::layOut(const QTextBlock &block, int number)
{
    if (m_laid[size_t(number)])
        return false;
    QTextLayout *layout = block.layout();
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    const QTextBlockFormat format = block.blockFormat();
    const qreal left = format.leftMargin();
    const qreal indent = format.textIndent();
    layout->beginLayout();
    qreal y = 0;
    bool firstLine = true;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(NoWrapWidth);
        const qreal x = left + (firstLine ? indent : 0);
        line.setPosition(QPointF(x, y));
        y += line.height();
        m_maxWidth = std::max(m_maxWidth, x + line.naturalTextWidth());
        firstLine = false;
    }
    layout->endLayout();
    m_laid[size_t(number)] = 1;
    const qint64 height = toUnits(y);
    if (height == m_heights.at(number))
        return false;
    m_heights.set(number, height);
    return true;
}

void BookLayout::layOutAround(const QTextBlock &block, int number)
{
    // A caret that lands on a block far from anything laid out (Ctrl+End) must see the
    // screen around it at its final heights, or scrolling to it would miss.
    bool changed = layOut(block, number);
    int top = number;
    qreal covered = 0;
    QTextBlock b = block.previous();
    for (int i = number - 1; i >= 0 && b.isValid() && covered < m_viewportHeight;
         --i, b = b.previous()) {
        changed = layOut(b, i) || changed;
        covered += m_heights.at(i) / Unit;
        top = i;
    }
    covered = 0;
    b = block.next();
    for (int i = number + 1; i < m_heights.size() && b.isValid() && covered < m_viewportHeight;
         ++i, b = b.next()) {
        changed = layOut(b, i) || changed;
        covered += m_heights.at(i) / Unit;
    }
    if (changed)
        heightsChanged(top);
}

void BookLayout::heightsChanged(int fromBlock)
{
    if (m_deferred)
        return;
    const qreal top = blockTop(fromBlock);
    if (m_inDraw) {
        // Drawing must not change the scroll bars under the painter: tell afterwards.
        m_changedTop = m_sizeSignalQueued ? std::min(m_changedTop, top) : top;
        if (!m_sizeSignalQueued) {
            m_sizeSignalQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_sizeSignalQueued = false;
                    emit documentSizeChanged(documentSize());
                    emit update(QRectF(0, m_changedTop, NoWrapWidth, NoWrapWidth));
                },
                Qt::QueuedConnection);
        }
        return;
    }
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0, top, NoWrapWidth, NoWrapWidth));
}

QSizeF BookLayout::documentSize() const
{
    const_cast<BookLayout *>(this)->flush();
    return QSizeF(m_maxWidth + 2 * margin(), m_heights.total() / Unit + 2 * margin());
}

QRectF BookLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF BookLayout::blockBoundingRect(const QTextBlock &block) const
{
    auto *self = const_cast<BookLayout *>(this);
    if (!block.isValid() || block.document() != document())
        return QRectF();
    self->flush();
    const int number = block.blockNumber();
    if (number < 0 || number >= m_heights.size())
        return QRectF();
    if (!m_laid[size_t(number)])
        self->layOutAround(block, number);
    const QPointF topLeft(margin(), blockTop(number));
    QTextLayout *layout = block.layout();
    layout->setPosition(topLeft);
    return QRectF(topLeft, QSizeF(std::max(m_maxWidth, layout->boundingRect().width()),
                                  m_heights.at(number) / Unit));
}

int BookLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    auto *self = const_cast<BookLayout *>(this);
    self->flush();
    const int n = m_heights.size();
    if (n == 0)
        return -1;
    const qreal y = point.y() - margin();
    if (y < 0 && accuracy == Qt::ExactHit)
        return -1;
    int number = m_heights.find(std::llround(std::max<qreal>(0, y) * Unit));
    int changedFrom = -1;
    QTextBlock block;
    // Laying a block out changes its height, and with it where y falls.
    for (int guard = 0; guard < n && number < n; ++guard) {
        block = document()->findBlockByNumber(number);
        if (!self->layOut(block, number))
            break;
        changedFrom = changedFrom < 0 ? number : std::min(changedFrom, number);
        const int again = m_heights.find(std::llround(std::max<qreal>(0, y) * Unit));
        if (again == number)
            break;
        number = again;
    }
    if (changedFrom >= 0)
        self->heightsChanged(changedFrom);
    if (number >= n) {
        if (accuracy == Qt::ExactHit)
            return -1;
        return document()->characterCount() - 1;
    }
    block = document()->findBlockByNumber(number);
    QTextLayout *layout = block.layout();
    layout->setPosition(QPointF(margin(), blockTop(number)));
    const qreal localY = std::max<qreal>(0, y) - m_heights.prefix(number) / Unit;
    const qreal localX = point.x() - margin();
    if (layout->lineCount() == 0)
        return block.position();
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine candidate = layout->lineAt(i);
        if (localY < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    if (accuracy == Qt::ExactHit &&
        (localX < line.x() || localX > line.x() + line.naturalTextWidth()))
        return -1;
    return block.position() + line.xToCursor(localX);
}

void BookLayout::draw(QPainter *painter, const PaintContext &context)
{
    flush();
    const int n = m_heights.size();
    QRectF clip = context.clip;
    if (!clip.isValid())
        clip = QRectF(QPointF(0, 0), documentSize());
    m_inDraw = true;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    bool ok = false;
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;
    int number = m_heights.find(std::llround(std::max<qreal>(0, clip.top() - margin()) * Unit));
    QTextBlock block = document()->findBlockByNumber(number);
    int changedFrom = -1;
    for (; block.isValid() && number < n; block = block.next(), ++number) {
        const qreal top = blockTop(number);
        if (top > clip.bottom())
            break;
        if (layOut(block, number) && changedFrom < 0)
            changedFrom = number;
        QTextLayout *layout = block.layout();
        layout->setPosition(QPointF(margin(), top));
        const int position = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &selection : context.selections) {
            const int start = selection.cursor.selectionStart() - position;
            const int end = selection.cursor.selectionEnd() - position;
            if (start < length && end > 0 && end > start) {
                QTextLayout::FormatRange range;
                range.start = start;
                range.length = end - start;
                range.format = selection.format;
                selections.append(range);
            }
        }
        layout->draw(painter, QPointF(), selections, clip);
        if (context.cursorPosition >= position && context.cursorPosition < position + length)
            layout->drawCursor(painter, QPointF(), context.cursorPosition - position, cursorWidth);
    }
    painter->restore();
    if (changedFrom >= 0)
        heightsChanged(changedFrom);
    m_inDraw = false;
}
