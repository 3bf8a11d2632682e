#include "platform/view/LineBuilder.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>

#include "platform/view/BookFormat.h"

namespace {

qint64 toUnits(qreal pixels)
{
    return std::max<qint64>(1, std::llround(pixels * LineBuilder::unitsPerPixel));
}

// A line reaches at most this many ems above its baseline and below it, whatever its
// face's metrics claim: a hostile font's lines of thousands of ems would bury the book's
// next families and, thousands of them, pass the height a scroll bar can count.
constexpr qreal tallestSide = 4;

qint64 sideUnits(qreal pixels, qreal em)
{
    return toUnits(std::min(pixels, tallestSide * em));
}

} // namespace

void LineBuilder::setDefaultFace(const QByteArray &file, int index)
{
    m_defaultFile = file;
    m_defaultIndex = index;
    m_defaultUnitsKnown = false;
    m_formatMetrics.clear();
}

void LineBuilder::setDpi(qreal dpi)
{
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    m_formatMetrics.clear();
}

const FaceMetrics &LineBuilder::defaultUnits()
{
    if (!m_defaultUnitsKnown) {
        m_defaultUnitsKnown = true;
        m_defaultUnits = FaceMetrics();
        if (FaceCache::Face *face = m_faces.open(m_defaultFile, m_defaultIndex))
            m_defaultUnits = FaceMetrics::ofScalable(face->ft);
    }
    return m_defaultUnits;
}

qreal LineBuilder::pointsOf(const QTextCharFormat &format, const QTextDocument &document)
{
    qreal points = format.hasProperty(QTextFormat::FontPointSize)
                       ? format.fontPointSize()
                       : document.defaultFont().pointSizeF();
    return points > 0 ? points : 12;
}

LineBuilder::Metrics LineBuilder::scaled(const FaceMetrics &units, qreal points) const
{
    Metrics m;
    const qreal em = FaceCache::pixelSize(points, m_dpi);
    const qreal scale = em / units.unitsPerEm;
    m.ascent = sideUnits(std::ceil(units.ascender * scale), em);
    m.below = sideUnits(std::ceil(units.descender * scale) +
                            std::max<qreal>(0, std::round(units.lineGap * scale)),
                        em);
    return m;
}

LineBuilder::Metrics LineBuilder::formatMetrics(int formatIndex, const QTextCharFormat &format,
                                                const QTextDocument &document)
{
    if (formatIndex >= 0 && size_t(formatIndex) < m_formatMetrics.size() &&
        m_formatMetrics[size_t(formatIndex)].ascent >= 0)
        return m_formatMetrics[size_t(formatIndex)];
    const qreal points = pointsOf(format, document);
    Metrics metrics;
    FaceMetrics units;
    units.unitsPerEm = format.intProperty(BookFormat::UnitsPerEm);
    if (units.unitsPerEm > 0 && !format.property(BookFormat::FontFile).toByteArray().isEmpty()) {
        units.ascender = format.intProperty(BookFormat::Ascender);
        units.descender = format.intProperty(BookFormat::Descender);
        units.lineGap = format.intProperty(BookFormat::LineGap);
        metrics = scaled(units, points);
    } else if (const FaceMetrics &d = defaultUnits(); d.unitsPerEm > 0) {
        metrics = scaled(d, points);
    } else {
        // No default face to measure: what Qt says of the view's font.
        QFont font = document.defaultFont();
        font.setPointSizeF(points);
        const QFontMetricsF fm(font);
        metrics.ascent = toUnits(fm.ascent());
        metrics.below = toUnits(fm.descent() + std::max<qreal>(0, fm.leading()));
    }
    if (formatIndex >= 0) {
        if (size_t(formatIndex) >= m_formatMetrics.size())
            m_formatMetrics.resize(size_t(formatIndex) + 1, Metrics{-1, -1});
        m_formatMetrics[size_t(formatIndex)] = metrics;
    }
    return metrics;
}

qint64 LineBuilder::estimate(const QTextBlock &block)
{
    const QTextDocument &document = *block.document();
    qint64 ascent = 0;
    qint64 below = 0;
    bool any = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const Metrics m =
            formatMetrics(fragment.charFormatIndex(), fragment.charFormat(), document);
        ascent = std::max(ascent, m.ascent);
        below = std::max(below, m.below);
        any = true;
    }
    if (!any) {
        const Metrics m = formatMetrics(block.charFormatIndex(), block.charFormat(), document);
        ascent = m.ascent;
        below = m.below;
    }
    return std::max<qint64>(1, ascent + below);
}

void LineBuilder::build(const QTextBlock &block, Line &line, bool forceDefault)
{
    line = Line();
    if (forceDefault || !buildLine(block, false, line)) {
        line = Line();
        buildLine(block, true, line);
    }
}

bool LineBuilder::buildLine(const QTextBlock &block, bool useDefault, Line &line)
{
    const QTextDocument &document = *block.document();
    const QString text = block.text();
    bool ok = true;
    std::vector<ShapedGlyph> shaped;
    qreal pen = 0;
    qreal inkAbove = 0; // how far the glyphs' ink reaches above and below the baseline
    qreal inkBelow = 0;
    qint64 ascent = 0;
    qint64 below = 0;
    struct Piece
    {
        int from;
        int to;
        QTextCharFormat format;
        int formatIndex;
    };
    std::vector<Piece> pieces;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int from = fragment.position() - block.position();
        pieces.push_back(
            {from, from + fragment.length(), fragment.charFormat(), fragment.charFormatIndex()});
    }
    if (pieces.empty())
        pieces.push_back({0, 0, block.charFormat(), block.charFormatIndex()});

    for (const Piece &piece : pieces) {
        const Metrics own = formatMetrics(piece.formatIndex, piece.format, document);
        ascent = std::max(ascent, own.ascent);
        below = std::max(below, own.below);
        Run run;
        run.points = pointsOf(piece.format, document);
        run.from = piece.from;
        run.to = piece.to;
        if (piece.format.hasProperty(QTextFormat::ForegroundBrush)) {
            run.hasColour = true;
            run.colour = piece.format.foreground().color().rgba();
        }
        const QString faceName = piece.format.stringProperty(BookFormat::FaceName);
        const QByteArray file = piece.format.property(BookFormat::FontFile).toByteArray();
        const bool ownFace = !useDefault && !file.isEmpty();
        if (ownFace) {
            run.file = file;
            run.index = piece.format.intProperty(BookFormat::FaceIndex);
            line.faces.push_back(faceName);
            if (m_faceCheck && !m_faceCheck(faceName)) {
                m_faces.drop(run.file);
                return false;
            }
        } else {
            run.file = m_defaultFile;
            run.index = m_defaultIndex;
            if (useDefault) {
                const FaceMetrics &d = defaultUnits();
                if (d.unitsPerEm > 0) {
                    const Metrics m = scaled(d, run.points);
                    ascent = std::max(ascent, m.ascent);
                    below = std::max(below, m.below);
                }
            }
        }
        FaceCache::Face *face = m_faces.open(run.file, run.index);
        run.pixels = FaceCache::pixelSize(run.points, m_dpi);
        if (!face || !FaceCache::setSize(*face, run.pixels)) {
            if (ownFace)
                return false;
            ok = false;
            continue;
        }
        run.faceId = face->id;
        FT_Face ft = face->ft;
        if (!FT_IS_SCALABLE(ft) && ft->size) {
            // A bitmap face has no outline metrics in the book's formats: its strike's,
            // scaled as its glyphs are, make the line high enough for it.
            const FT_Size_Metrics &m = ft->size->metrics;
            ascent = std::max(
                ascent, sideUnits(std::ceil(m.ascender / 64.0 * face->strikeScale), run.pixels));
            below = std::max(
                below, sideUnits(std::ceil(-m.descender / 64.0 * face->strikeScale), run.pixels));
        }
        shaped.clear();
        const bool vertical = faceName.startsWith(QLatin1Char('@'));
        // A vertical face drawn in the default face is still a vertical line, turned as
        // the family's other "@" lines are.
        if (!shapeLine(*face, text, piece.from, piece.to - piece.from, vertical, shaped)) {
            if (ownFace)
                return false;
            ok = false;
            continue;
        }
        const int runIndex = int(line.runs.size());
        // Every glyph the line will draw must pass, or the line draws in the default face.
        for (const ShapedGlyph &g : shaped) {
            Ink ink;
            if (m_glyphCheck && !m_glyphCheck(run, *face, g, ink)) {
                if (ownFace)
                    return false;
                ok = false;
                continue;
            }
            if (ink.known) {
                // From the baseline, which lies at the line's ascent once the line's faces
                // are all in.
                inkAbove = std::max(inkAbove, -(g.dy + ink.top));
                inkBelow = std::max(inkBelow, g.dy + ink.top + ink.height);
            }
            line.glyphs.push_back(Glyph{g.glyph, g.cluster, float(pen + g.x), float(g.dx),
                                        float(g.dy), runIndex, g.turned});
        }
        qreal runWidth = 0;
        for (const ShapedGlyph &g : shaped)
            runWidth = std::max(runWidth, g.x + g.advance);
        pen += runWidth;
        line.runs.push_back(std::move(run));
    }

    line.ascent = ascent / unitsPerPixel;
    line.height = std::max<qint64>(1, ascent + below) / unitsPerPixel;
    line.inkAbove = std::max<qreal>(0, inkAbove - line.ascent);
    line.inkBelow = std::max<qreal>(0, inkBelow - (line.height - line.ascent));
    line.width = pen;
    line.fallback = useDefault;
    return ok || useDefault;
}

std::vector<float> LineBuilder::caretStops(int length, const Line &line)
{
    // The start of each cluster; characters inside one share its width.
    std::vector<float> caret(size_t(length) + 1, -1.0f);
    for (const Glyph &g : line.glyphs) {
        if (g.cluster >= 0 && g.cluster < length) {
            float &x = caret[size_t(g.cluster)];
            x = x < 0 ? g.x : std::min(x, g.x);
        }
    }
    caret[0] = std::max(0.0f, caret[0] < 0 ? 0.0f : caret[0]);
    caret[size_t(length)] = float(line.width);
    for (int i = 1; i < length;) {
        if (caret[size_t(i)] >= 0) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (caret[size_t(j)] < 0)
            ++j;
        const float a = caret[size_t(i - 1)];
        const float b = caret[size_t(j)];
        for (int k = i; k < j; ++k)
            caret[size_t(k)] = a + (b - a) * float(k - i + 1) / float(j - i + 1);
        i = j;
    }
    for (int i = 1; i <= length; ++i)
        caret[size_t(i)] = std::max(caret[size_t(i)], caret[size_t(i - 1)]);
    return caret;
}
