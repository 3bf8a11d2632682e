#include "platform/view/BookLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintDevice>
#include <QScreen>
#include <QSet>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/view/BookFormat.h"
#include "platform/view/LineShaper.h"

namespace {

// Qt's largest line width: a line this wide never breaks.
constexpr qreal noWrapWidth = INT_MAX / 256.0;
constexpr qreal unitsPerPixel = LineBuilder::unitsPerPixel; // heights in 1/64 pixel

qint64 toUnits(qreal pixels)
{
    return std::max<qint64>(1, std::llround(pixels * unitsPerPixel));
}

} // namespace

BookLayout::BookLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document), m_renderer(
                                                 [this] {
                                                     // From the renderer's thread: the glyphs are
                                                     // taken in on the interface thread, and the
                                                     // view repainted with them.
                                                     QMetaObject::invokeMethod(
                                                         this,
                                                         [this] {
                                                             if (takeRendered())
                                                                 emit update(QRectF());
                                                         },
                                                         Qt::QueuedConnection);
                                                 },
                                                 slowGlyphNs)
{
    // QTextEdit then leaves the page width alone on every resize: lines never wrap and
    // nothing is aligned, so a resize needs no relayout.
    setProperty("contentHasAlignment", false);
    // Laying a line out renders none of its glyphs (a paint renders those in sight), but
    // a glyph known to fail, or a face known to be slow, sends it to the default face.
    m_builder.setGlyphCheck(
        [this](const Run &run, FaceCache::Face &, const ShapedGlyph &g, LineBuilder::Ink &ink) {
            const GlyphCache::Key key{run.faceId, int(std::lround(run.pixels * 64)), g.glyph,
                                      g.turned, run.hasColour ? run.colour : m_textColour};
            if (m_slowFaces.contains(run.faceId) || m_glyphCache.hasFailed(key))
                return false;
            if (const GlyphCache::Image *image = m_glyphCache.find(key);
                image && !image->image.isNull()) {
                ink.known = true;
                ink.top = image->top;
                ink.height = image->image.height();
            }
            return true;
        });
    // A face file the view drops (it changed) is dropped by the renderer too.
    m_faceCache.setDropHook([this](const QByteArray &file) { m_renderer.drop(file); });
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
    return margin() + m_blocks.prefix(blockNumber) / unitsPerPixel;
}

int BookLayout::blockAt(qreal y) const
{
    const_cast<BookLayout *>(this)->flush();
    return m_blocks.find(std::llround(std::max<qreal>(0, y - margin()) * unitsPerPixel));
}

int BookLayout::laidOutBlockCount() const
{
    const_cast<BookLayout *>(this)->flush();
    return int(m_lines.size());
}

bool BookLayout::drawsInDefaultFace(int blockNumber) const
{
    const auto it = m_lines.find(blockNumber);
    return it != m_lines.end() && it->second.fallback;
}

void BookLayout::setDefaultFace(const QByteArray &file, int index)
{
    if (file == m_builder.defaultFile() && index == m_builder.defaultIndex())
        return;
    m_builder.setDefaultFace(file, index);
    // Every height and line that used the old default face is stale.
    m_lines.clear();
    m_pending = false;
    m_blocks.clear();
    if (!m_deferred) {
        flush();
        emit update(QRectF());
        emit documentSizeChanged(documentSize());
    }
}

void BookLayout::releaseCaches()
{
    m_lines.clear();
    m_blocks.clearLaidOut();
    // The face ids start again: nothing asked under the old ones may come back.
    m_renderer.clear();
    m_pendingGlyphs.clear();
    m_slowFaces.clear();
    m_failingFaces.clear();
    m_faceCache.clear();
    m_glyphCache.clear();
}

void BookLayout::resetCaches()
{
    m_builder.resetMetrics();
}

void BookLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int length = doc->characterCount();
    // A cleared document starts its formats afresh; a change of the default font or of
    // the page size reports the whole document as added.
    if (length <= 1 || (from == 0 && charsRemoved == 0 && charsAdded == length))
        resetCaches();
    if (length <= 1) {
        m_maxWidth = 0;
        m_inkAbove = 0;
        m_inkBelow = 0;
        releaseCaches();
    }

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
    emit update(QRectF(0, blockTop(std::max(0, first)), noWrapWidth, noWrapWidth));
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
        if (m_blocks.size() == n)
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
    const int oldCount = m_blocks.size();
    // Blocks after the changed ones are the old ones, shifted by the change in count.
    int oldLast = last - (n - oldCount);
    if (first < 0 || last < first || first > oldCount || oldLast < first - 1 ||
        oldLast >= oldCount) {
        first = 0;
        last = n - 1;
        oldLast = oldCount - 1;
    }

    // Lines of the changed blocks go; those after them move with their blocks.
    if (!m_lines.empty()) {
        std::unordered_map<int, Line> kept;
        for (auto &[number, line] : m_lines) {
            if (number < first)
                kept.emplace(number, std::move(line));
            else if (number > oldLast)
                kept.emplace(number + (n - oldCount), std::move(line));
        }
        m_lines = std::move(kept);
    }

    std::vector<qint64> heights;
    heights.reserve(size_t(std::max(0, last - first + 1)));
    QTextBlock block = doc->findBlockByNumber(first);
    m_builder.setDpi(dpi());
    for (int i = first; i <= last && block.isValid(); ++i, block = block.next())
        heights.push_back(m_builder.estimate(block));
    m_blocks.replace(first, oldLast - first + 1, heights);
}

void BookLayout::placeCarets(const QTextBlock &block, Line &line)
{
    line.caret = LineBuilder::caretStops(int(block.text().size()), line);
    const QTextBlockFormat format = block.blockFormat();
    line.x = format.leftMargin() + format.textIndent();
}

bool BookLayout::layOut(const QTextBlock &block, int number, bool forceDefault)
{
    if (m_blocks.isLaidOut(number) && !forceDefault)
        return false;
    Line line;
    m_builder.setDpi(dpi());
    m_builder.build(block, line, forceDefault);
    placeCarets(block, line);
    m_maxWidth = std::max(m_maxWidth, line.x + line.width);
    m_inkAbove = std::max(m_inkAbove, line.inkAbove);
    m_inkBelow = std::max(m_inkBelow, line.inkBelow);
    const qint64 height = toUnits(line.height);
    m_lines[number] = std::move(line);
    m_blocks.setLaidOut(number, true);
    if (height == m_blocks.at(number))
        return false;
    m_blocks.set(number, height);
    return true;
}

const BookLayout::Line *BookLayout::lineOf(const QTextBlock &block, int number)
{
    if (!m_blocks.isLaidOut(number)) {
        if (layOut(block, number))
            heightsChanged(number);
    }
    const auto it = m_lines.find(number);
    return it == m_lines.end() ? nullptr : &it->second;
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
        covered += m_blocks.at(i) / unitsPerPixel;
        top = i;
    }
    covered = 0;
    b = block.next();
    for (int i = number + 1; i < m_blocks.size() && b.isValid() && covered < m_viewportHeight;
         ++i, b = b.next()) {
        changed = layOut(b, i) || changed;
        covered += m_blocks.at(i) / unitsPerPixel;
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
                    emit update(QRectF(0, m_changedTop, noWrapWidth, noWrapWidth));
                    emit heightsChangedByDrawing();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0, top, noWrapWidth, noWrapWidth));
}

void BookLayout::releaseFarLines(int first, int last)
{
    // Lines far from those in sight go, so that memory stays with what is on screen.
    const int shown = std::max(1, last - first + 1);
    const size_t limit = 4 * size_t(shown) + 64;
    if (m_lines.size() <= limit)
        return;
    const int keepFrom = first - 2 * shown;
    const int keepTo = last + 2 * shown;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it->first < keepFrom || it->first > keepTo) {
            m_blocks.setLaidOut(it->first, false);
            it = m_lines.erase(it);
        } else {
            ++it;
        }
    }
}

QSizeF BookLayout::documentSize() const
{
    const_cast<BookLayout *>(this)->flush();
    return QSizeF(m_maxWidth + 2 * margin(), m_blocks.total() / unitsPerPixel + 2 * margin());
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
    if (number < 0 || number >= m_blocks.size())
        return QRectF();
    // While deferred (a run writing the book) nothing is laid out: the estimate serves.
    if (!m_blocks.isLaidOut(number) && !m_deferred)
        self->layOutAround(block, number);
    const QPointF topLeft(margin(), blockTop(number));
    qreal width = m_maxWidth;
    if (const auto it = m_lines.find(number); it != m_lines.end())
        width = std::max(width, it->second.x + it->second.width);
    return QRectF(topLeft, QSizeF(width, m_blocks.at(number) / unitsPerPixel));
}

QRectF BookLayout::caretRect(int position) const
{
    auto *self = const_cast<BookLayout *>(this);
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return QRectF();
    self->flush();
    const int number = block.blockNumber();
    if (number < 0 || number >= m_blocks.size())
        return QRectF();
    const Line *line = self->lineOf(block, number);
    bool ok = false;
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;
    const qreal top = blockTop(number);
    if (!line)
        return QRectF(margin(), top, cursorWidth, m_blocks.at(number) / unitsPerPixel);
    const int at = std::clamp(position - block.position(), 0, int(line->caret.size()) - 1);
    return QRectF(margin() + line->x + line->caret[size_t(at)], top, cursorWidth, line->height);
}

int BookLayout::positionInBlock(const QTextBlock &block, qreal x) const
{
    auto *self = const_cast<BookLayout *>(this);
    self->flush();
    const int number = block.blockNumber();
    if (number < 0 || number >= m_blocks.size())
        return block.position();
    const Line *line = self->lineOf(block, number);
    if (!line || line->caret.size() <= 1)
        return block.position();
    const qreal local = x - margin() - line->x;
    QTextLayout *layout = block.layout();
    const int length = int(line->caret.size()) - 1;
    // The nearest position the cursor may stand at (not inside a character).
    int best = 0;
    qreal bestDistance = std::numeric_limits<qreal>::max();
    const auto start = std::lower_bound(line->caret.begin(), line->caret.end(), float(local));
    const int around = int(start - line->caret.begin());
    for (int i = std::max(0, around - 4); i <= std::min(length, around + 4); ++i) {
        if (i != 0 && i != length && !layout->isValidCursorPosition(i))
            continue;
        const qreal distance = std::abs(line->caret[size_t(i)] - local);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return block.position() + best;
}

int BookLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    return hitTestDocument(point + QPointF(0, m_viewShift), accuracy);
}

int BookLayout::hitTestDocument(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    auto *self = const_cast<BookLayout *>(this);
    self->flush();
    const int n = m_blocks.size();
    if (n == 0)
        return -1;
    const qreal y = point.y() - margin();
    if (y < 0 && accuracy == Qt::ExactHit)
        return -1;
    int number = m_blocks.find(std::llround(std::max<qreal>(0, y) * unitsPerPixel));
    int changedFrom = -1;
    QTextBlock block;
    // Laying a block out changes its height, and with it where y falls.
    for (int guard = 0; guard < n && number < n; ++guard) {
        block = document()->findBlockByNumber(number);
        if (!self->layOut(block, number))
            break;
        changedFrom = changedFrom < 0 ? number : std::min(changedFrom, number);
        const int again = m_blocks.find(std::llround(std::max<qreal>(0, y) * unitsPerPixel));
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
    const auto it = m_lines.find(number);
    if (it == m_lines.end())
        return block.position();
    const Line &line = it->second;
    const qreal localX = point.x() - margin();
    if (accuracy == Qt::ExactHit && (localX < line.x || localX > line.x + line.width))
        return -1;
    return positionInBlock(block, point.x());
}

GlyphCache::Key BookLayout::glyphKey(const Run &run, const Glyph &glyph, QRgb colour,
                                     qreal scale) const
{
    // On a device of more pixels than logical units the glyph is rendered at its pixels,
    // from the em rounded to whole logical pixels, as the line was laid out.
    const qreal pixels = FaceCache::pixelSize(run.points, dpi()) * scale;
    return GlyphCache::Key{run.faceId, int(std::lround(pixels * 64)), glyph.glyph, glyph.turned,
                           colour,     int(std::lround(scale * 64))};
}

bool BookLayout::requestGlyph(const Run &run, const GlyphCache::Key &key,
                              std::vector<GlyphRenderer::Request> &requests)
{
    if (m_glyphCache.find(key) || m_glyphCache.hasFailed(key) || m_slowFaces.contains(run.faceId))
        return false;
    if (m_pendingGlyphs.contains(key))
        return true;
    m_pendingGlyphs.insert(key);
    requests.push_back(
        GlyphRenderer::Request{key, run.file, run.index, key.size / 64.0, key.ratio / 64.0});
    return true;
}

bool BookLayout::takeRendered()
{
    std::vector<GlyphRenderer::Result> results = m_renderer.take();
    for (GlyphRenderer::Result &result : results) {
        m_pendingGlyphs.remove(result.key);
        switch (result.outcome) {
        case GlyphRenderer::Outcome::Drawn:
            m_glyphCache.insert(result.key, std::move(result.image));
            break;
        case GlyphRenderer::Outcome::Failed:
            m_glyphCache.noteFailed(result.key);
            m_failingFaces.insert(result.key.face);
            break;
        case GlyphRenderer::Outcome::Slow:
            // FreeType cannot be stopped inside a glyph: a face that took this long for
            // one draws no more glyphs of its own, and its lines draw in the default face.
            m_slowFaces.insert(result.key.face);
            break;
        }
    }
    return !results.empty();
}

bool BookLayout::settle(qint64 timeoutNs)
{
    m_renderer.waitUntil(GlyphRenderer::monotonicNs() + timeoutNs);
    return takeRendered();
}

void BookLayout::draw(QPainter *painter, const PaintContext &context)
{
    flush();
    const int n = m_blocks.size();
    QRectF clip = context.clip;
    if (!clip.isValid())
        clip = QRectF(QPointF(0, 0), documentSize());
    else
        clip.translate(0, m_viewShift); // the painter's own clip is in device pixels
    m_inDraw = true;
    // Every glyph image this paint uses stays until it is done, whatever their bytes.
    m_glyphCache.beginPaint();
    m_textColour = context.palette.color(QPalette::Text).rgba();
    // Device pixels per logical unit (a scaled screen or image); glyphs are rendered at
    // the device's own pixels.
    const QTransform device = painter->deviceTransform();
    const qreal scale = device.type() == QTransform::TxScale && device.m11() == device.m22() &&
                                device.m11() >= 1 && device.m11() <= 8
                            ? device.m11()
                            : 1;
    bool ok = false;
    int cursorWidth = property("cursorWidth").toInt(&ok);
    if (!ok)
        cursorWidth = 1;
    const auto blockAtY = [this](qreal y) {
        return m_blocks.find(std::llround(std::max<qreal>(0, y - margin()) * unitsPerPixel));
    };
    const int firstNumber = blockAtY(clip.top());
    // Lines whose ink passes their row's top or bottom may reach into the area from above
    // or below it: those as far away as the furthest ink seen are drawn too, up to a
    // screen away (a crafted glyph taller than that must not make every paint lay out
    // the lines of many screens).
    int number = blockAtY(clip.top() - std::min(m_inkBelow, m_viewportHeight));
    int lastInSight = firstNumber;
    int changedFrom = -1;
    const auto fallBack = [&](const QTextBlock &block, int at) {
        if (layOut(block, at, true) && changedFrom < 0)
            changedFrom = at;
    };

    // The range of a selection's text colour in a line.
    struct Span
    {
        int from;
        int to;
        bool hasColour;
        QRgb colour;
    };
    struct Shown
    {
        int number;
        QTextBlock block;
        qreal top;
        QVarLengthArray<Span, 2> spans;
    };
    std::vector<Shown> shown;
    QHash<QString, bool> checked; // one look at each face's file per paint
    QTextBlock block = document()->findBlockByNumber(number);
    for (; block.isValid() && number < n; block = block.next(), ++number) {
        const qreal top = blockTop(number);
        if (top > clip.bottom() + std::min(m_inkAbove, m_viewportHeight))
            break;
        if (top <= clip.bottom())
            lastInSight = number;
        if (layOut(block, number) && changedFrom < 0)
            changedFrom = number;
        auto found = m_lines.find(number);
        if (found == m_lines.end())
            continue;
        const FaceCheck &faceCheck = m_builder.faceCheck();
        if (!found->second.fallback && faceCheck) {
            bool gone = false;
            for (const QString &face : found->second.faces) {
                auto c = checked.constFind(face);
                if (c == checked.constEnd())
                    c = checked.insert(face, faceCheck(face));
                gone = gone || !*c;
            }
            if (gone) {
                for (const Run &run : found->second.runs)
                    m_faceCache.drop(run.file);
                fallBack(block, number);
            }
        }
        Shown row{number, block, top, {}};
        const int position = block.position();
        const int length = block.length();
        for (const Selection &selection : context.selections) {
            const int start = std::max(0, selection.cursor.selectionStart() - position);
            const int end = std::min(length, selection.cursor.selectionEnd() - position);
            if (end <= start)
                continue;
            const bool hasColour = selection.format.hasProperty(QTextFormat::ForegroundBrush);
            row.spans.append(Span{start, end, hasColour,
                                  hasColour ? selection.format.foreground().color().rgba() : 0});
        }
        shown.push_back(std::move(row));
    }

    // Calls each(run, glyph, key, x) for the glyphs of a shown line that may reach into
    // the area: only those are rendered and drawn.
    const auto forGlyphsInSight = [&](const Shown &row, const Line &line, auto &&each) {
        const qreal x0 = margin() + line.x;
        for (const Glyph &g : line.glyphs) {
            const Run &run = line.runs[size_t(g.run)];
            const qreal gx = x0 + g.x + g.dx;
            // A glyph's ink lies within a few ems of where it is drawn, turned or not.
            const qreal reach = 3 * run.pixels + 16;
            if (gx > clip.right() + reach || gx < clip.left() - reach)
                continue;
            QRgb colour = run.hasColour ? run.colour : m_textColour;
            for (const Span &span : row.spans) {
                if (span.hasColour && g.cluster >= span.from && g.cluster < span.to)
                    colour = span.colour;
            }
            each(run, g, glyphKey(run, g, colour, scale), gx);
        }
    };
    // The glyphs in sight are rendered off this thread, and waited for a little: what
    // has not come by then is drawn when it comes. A line one of whose glyphs failed,
    // or whose face was found slow, is laid out again in the default face, whose glyphs
    // are asked for in turn.
    const qint64 deadline = GlyphRenderer::monotonicNs() + glyphWaitNs;
    bool fellBack = false;
    for (int round = 0; round < 3; ++round) {
        std::vector<GlyphRenderer::Request> requests;
        bool missing = false;
        for (const Shown &row : shown) {
            forGlyphsInSight(row, m_lines[row.number],
                             [&](const Run &run, const Glyph &, const GlyphCache::Key &key, qreal) {
                                 missing = requestGlyph(run, key, requests) || missing;
                             });
        }
        m_renderer.submit(std::move(requests));
        if (missing)
            m_renderer.waitUntil(deadline);
        takeRendered();
        fellBack = false;
        for (const Shown &row : shown) {
            const Line &line = m_lines[row.number];
            if (line.fallback)
                continue;
            // Only a face with a glyph that failed, or a slow one, has lines to look at.
            bool slow = false;
            bool failing = false;
            for (const Run &run : line.runs) {
                slow = slow || m_slowFaces.contains(run.faceId);
                failing = failing || m_failingFaces.contains(run.faceId);
            }
            bool fails = slow;
            if (!fails && failing) {
                forGlyphsInSight(row, line,
                                 [&](const Run &, const Glyph &, const GlyphCache::Key &key,
                                     qreal) { fails = fails || m_glyphCache.hasFailed(key); });
            }
            if (fails) {
                fallBack(row.block, row.number);
                fellBack = true;
            }
        }
        if (!fellBack)
            break;
    }

    painter->save();
    painter->translate(0, -m_viewShift);
    bool inkGrew = false;
    for (const Shown &row : shown) {
        Line &line = m_lines[row.number];
        const qreal top = row.top;
        const qreal x0 = margin() + line.x;
        const qreal baseline = top + line.ascent;
        const int position = row.block.position();
        const int length = row.block.length();

        // Selection backgrounds.
        for (const Selection &selection : context.selections) {
            const int start = std::max(0, selection.cursor.selectionStart() - position);
            const int end = std::min(length, selection.cursor.selectionEnd() - position);
            if (end <= start)
                continue;
            const int last = int(line.caret.size()) - 1;
            qreal left = line.caret[size_t(std::min(start, last))];
            qreal right = line.caret[size_t(std::min(end, last))];
            if (end > last)
                right += std::max<qreal>(2, line.height / 4); // the line break
            const QBrush background = selection.format.background();
            if (background.style() != Qt::NoBrush)
                painter->fillRect(QRectF(x0 + left, top, right - left, line.height), background);
        }

        forGlyphsInSight(
            row, line, [&](const Run &, const Glyph &g, const GlyphCache::Key &key, qreal gx) {
                const GlyphCache::Image *image = m_glyphCache.find(key);
                if (!image || image->image.isNull())
                    return;
                // Whole device pixels, so that glyph bitmaps are never resampled.
                const QPointF where((std::round(gx * scale) + image->left) / scale,
                                    (std::round((baseline + g.dy) * scale) + image->top) / scale);
                painter->drawImage(where, image->image);
                // Ink that passes the line's row: lines this far away draw from now on.
                const qreal above = top - where.y();
                const qreal below = where.y() + image->image.height() / scale - (top + line.height);
                if (above > m_inkAbove || below > m_inkBelow) {
                    m_inkAbove = std::max(m_inkAbove, above);
                    m_inkBelow = std::max(m_inkBelow, below);
                    inkGrew = true;
                }
            });

        if (context.cursorPosition >= position && context.cursorPosition < position + length) {
            const int at =
                std::clamp(context.cursorPosition - position, 0, int(line.caret.size()) - 1);
            painter->fillRect(QRectF(x0 + line.caret[size_t(at)], top, cursorWidth, line.height),
                              context.palette.color(QPalette::Text));
        }
    }
    painter->restore();
    releaseFarLines(firstNumber, lastInSight);
    if (changedFrom >= 0)
        heightsChanged(changedFrom);
    m_inDraw = false;
    // Lines that fell back after the last round, and ink reaching further than known,
    // want another paint.
    if ((fellBack || inkGrew) && !m_repaintQueued) {
        m_repaintQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_repaintQueued = false;
                emit update(QRectF());
            },
            Qt::QueuedConnection);
    }
}
