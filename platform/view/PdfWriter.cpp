#include "platform/view/PdfWriter.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/view/BookFormat.h"
#include "platform/view/BookLayout.h"
#include "platform/view/FaceCache.h"
#include "platform/view/GlyphCache.h"
#include "platform/view/LineBuilder.h"
#include "platform/view/LineShaper.h"
#include "platform/view/PdfObjectPacker.h"

namespace {

struct SurfaceDeleter
{
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter
{
    void operator()(cairo_t *c) const { cairo_destroy(c); }
};
struct FontFaceDeleter
{
    void operator()(cairo_font_face_t *f) const { cairo_font_face_destroy(f); }
};
struct PatternDeleter
{
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using FontFace = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;

struct GlyphKeyHash
{
    size_t operator()(const GlyphCache::Key &key) const { return qHash(key, 0); }
};

// The processor time this thread has used, in nanoseconds: what a glyph's rendering costs,
// however loaded the machine.
qint64 threadProcessorNs()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return 0;
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Glyphs drawn as images are rendered at this resolution, in dots per inch.
constexpr qreal imageDpi = 300;
// The glyph images kept for reuse, in bytes, before they are let go.
constexpr qint64 maxGlyphImageBytes = 32 << 20;
// The opacity of text kept under images: above what cairo drops as wholly transparent
// (1/65535), far below what any device shows.
constexpr double hiddenAlpha = 1.0 / 200;

// Characters a Japanese line may not start with: closing brackets and quotes, small
// kana, the prolonged sound mark, iteration marks and punctuation (as code points: they
// are no text the program shows).
constexpr char16_t notAtLineStart[] = {
    0x0029, 0x005d, 0x007d, 0x003e, 0x002c, 0x002e, 0x003a, 0x003b, 0x0021, 0x003f, 0x0025,
    0xff09, 0xff3d, 0xff5d, 0x3015, 0x3009, 0x300b, 0x300d, 0x300f, 0x3011, 0x3019, 0x3017,
    0x301f, 0x2019, 0x201d, 0xff60, 0x00bb, 0x2010, 0x30a0, 0x2013, 0x301c, 0xff5e, 0xff1f,
    0xff01, 0x203c, 0x2047, 0x2048, 0x2049, 0x30fb, 0xff1a, 0xff1b, 0x3001, 0x3002, 0xff0c,
    0xff0e, 0xff05, 0x30fd, 0x30fe, 0x309d, 0x309e, 0x3005, 0x303b, 0x30fc, 0x30a1, 0x30a3,
    0x30a5, 0x30a7, 0x30a9, 0x30c3, 0x30e3, 0x30e5, 0x30e7, 0x30ee, 0x30f5, 0x30f6, 0x3041,
    0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308e, 0x3095, 0x3096,
    0x31f0, 0x31f1, 0x31f2, 0x31f3, 0x31f4, 0x31f5, 0x31f6, 0x31f7, 0x31f8, 0x31f9, 0x31fa,
    0x31fb, 0x31fc, 0x31fd, 0x31fe, 0x31ff, 0xff61, 0xff63, 0xff64, 0xff65, 0xff70, 0xff67,
    0xff68, 0xff69, 0xff6a, 0xff6b, 0xff6c, 0xff6d, 0xff6e, 0xff6f, 0xff9e, 0xff9f,
};
// Characters a Japanese line may not end with: opening brackets and quotes.
constexpr char16_t notAtLineEnd[] = {
    0x0028, 0x005b, 0x007b, 0x003c, 0xff08, 0xff3b, 0xff5b, 0x3014, 0x3008, 0x300a, 0x300c,
    0x300e, 0x3010, 0x3018, 0x3016, 0x301d, 0x2018, 0x201c, 0xff5f, 0x00ab, 0xff62,
};

bool inSet(const char16_t *begin, const char16_t *end, char32_t c)
{
    return c < 0x10000 && std::find(begin, end, char16_t(c)) != end;
}

bool mayNotStartLine(char32_t c)
{
    return inSet(std::begin(notAtLineStart), std::end(notAtLineStart), c);
}

bool mayNotEndLine(char32_t c)
{
    return inSet(std::begin(notAtLineEnd), std::end(notAtLineEnd), c);
}

char32_t codePointAt(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

char32_t codePointBefore(const QString &text, int i)
{
    const QChar c = text.at(i - 1);
    if (c.isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2), c);
    return c.unicode();
}

// Where a line of text may break: Unicode's line-break opportunities less those the
// Japanese line-start and line-end rules forbid; mandatory breaks do not occur (a block
// holds no line break).
std::vector<int> breakOpportunities(const QString &text)
{
    std::vector<int> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype p = finder.toNextBoundary(); p > 0 && p < text.size();
         p = finder.toNextBoundary()) {
        if (!(finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity))
            continue;
        const int at = int(p);
        if (mayNotStartLine(codePointAt(text, at)) || mayNotEndLine(codePointBefore(text, at)))
            continue;
        result.push_back(at);
    }
    return result;
}

std::vector<int> graphemeBoundaries(const QString &text, int from, int to)
{
    std::vector<int> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(from);
    for (qsizetype p = finder.toNextBoundary(); p > 0 && p < to; p = finder.toNextBoundary())
        result.push_back(int(p));
    return result;
}

struct Segment
{
    int from = 0; // characters of the block's text
    int to = 0;
};

// Splits a line set at caret positions into pieces of at most the widths given (the
// first line's and the following lines'), at break opportunities; a piece no opportunity
// makes narrow enough breaks between characters.
std::vector<Segment> wrap(const QString &text, const std::vector<float> &caret, qreal firstWidth,
                          qreal otherWidth)
{
    const int length = int(text.size());
    std::vector<Segment> segments;
    auto trimmedEnd = [&](int from, int to) {
        while (to > from && text.at(to - 1).isSpace())
            --to;
        return to;
    };
    auto width = [&](int from, int to) {
        return qreal(caret[size_t(trimmedEnd(from, to))] - caret[size_t(from)]);
    };
    if (width(0, length) <= firstWidth) {
        segments.push_back({0, length});
        return segments;
    }
    std::vector<int> breaks = breakOpportunities(text);
    breaks.push_back(length);
    int start = 0;
    size_t next = 0;
    while (start < length) {
        const qreal available = segments.empty() ? firstWidth : otherWidth;
        int fit = -1;
        int over = length;
        for (; next < breaks.size(); ++next) {
            if (breaks[next] <= start)
                continue;
            if (width(start, breaks[next]) > available) {
                over = breaks[next];
                break;
            }
            fit = breaks[next];
        }
        if (fit < 0) {
            // Not even the first opportunity fits: break between characters, at least one.
            const std::vector<int> graphemes = graphemeBoundaries(text, start, over);
            fit = over;
            for (auto it = graphemes.rbegin(); it != graphemes.rend(); ++it) {
                if (width(start, *it) <= available || it + 1 == graphemes.rend()) {
                    fit = *it;
                    break;
                }
            }
        }
        // Spaces before a break stay at the end of the line they end, out of its width.
        segments.push_back({start, fit});
        start = fit;
    }
    return segments;
}

// Where the PDF's bytes go. Once the sink has failed, or the export was cancelled, the
// rest is dropped but reported written: cairo 1.16 crashes finishing a surface whose
// stream has failed.
// cairo's PDF goes through the packer, which compresses its dictionaries, to the sink.
struct Output
{
    explicit Output(const Pdf::Sink &sink) : packer(sink) {}
    PdfObjectPacker packer;
    bool failed = false;
    bool muted = false;
};

cairo_status_t writeToSink(void *closure, const unsigned char *data, unsigned int length)
{
    auto *out = static_cast<Output *>(closure);
    if (out->failed || out->muted)
        return CAIRO_STATUS_SUCCESS;
    if (!out->packer.write(reinterpret_cast<const char *>(data), size_t(length)))
        out->failed = true;
    return CAIRO_STATUS_SUCCESS;
}

class Writer
{
public:
    Writer(const QTextDocument &document, const Pdf::Source &source, cairo_surface_t *surface,
           cairo_t *cr, const Output &output)
        : m_document(document), m_surface(surface), m_cr(cr), m_output(output), m_builder(m_faces)
    {
        m_builder.setDpi(72); // one unit a point, the PDF's own
        m_builder.setDefaultFace(source.defaultFile, source.defaultIndex);
        m_builder.setFaceCheck(source.faceCheck);
        // The view's rule: every glyph of a line must render at its size. A glyph that
        // renders at one size renders at every smaller one (damage does not depend on the
        // size, and the limits on a glyph's box grow relative to a smaller em), and one
        // that fails fails at every larger one; so each glyph is tried first at the
        // largest size its face has in the book, and mostly only there.
        largestSizes(document);
        m_builder.setGlyphCheck([this](const LineBuilder::Run &run, FaceCache::Face &face,
                                       const ShapedGlyph &g, LineBuilder::Ink &) {
            if (m_glyphsTried.size() > 500000)
                m_glyphsTried.clear();
            // The view's rule for a slow face too: one glyph that takes too long sends all
            // its lines to the default face, before cairo pays for each glyph again.
            if (m_slowFaces.contains(run.faceId))
                return false;
            Tried &tried = m_glyphsTried[GlyphKey{run.faceId, g.glyph}];
            if (tried.passed >= run.pixels)
                return true;
            if (tried.failed <= run.pixels)
                return false;
            const auto renders = [&](qreal pixels) {
                GlyphBitmap bitmap;
                const qint64 start = threadProcessorNs();
                const bool drawn =
                    FaceCache::setSize(face, pixels) &&
                    renderGlyph(face.ft, g.glyph, bitmap, face.strikeScale, qRgb(0, 0, 0));
                if (threadProcessorNs() - start >= BookLayout::slowGlyphNs) {
                    m_slowFaces.insert(run.faceId);
                    return false;
                }
                return drawn;
            };
            const qreal largest = m_largest.value(FaceKey{run.file, run.index});
            if (largest > run.pixels && tried.failed > largest) {
                if (renders(largest)) {
                    tried.passed = float(largest);
                    return true;
                }
                tried.failed = float(largest);
            }
            if (renders(run.pixels)) {
                tried.passed = std::max(tried.passed, float(run.pixels));
                return true;
            }
            tried.failed = std::min(tried.failed, float(run.pixels));
            return false;
        });
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(m_cr, options);
        cairo_font_options_destroy(options);
    }

    bool run(const Pdf::Progress &progress)
    {
        const int total = m_document.blockCount();
        QTextBlock block = m_document.begin();
        // The book ends with a line break: its last, empty block is no line of the book.
        QTextBlock end = m_document.lastBlock();
        if (end.isValid() && end.length() > 1)
            end = QTextBlock();
        std::optional<Placed> next;
        if (block.isValid() && block != end)
            next = place(block);
        int done = 0;
        while (next) {
            Placed current = std::move(*next);
            next.reset();
            QTextBlock following = current.block.next();
            if (following.isValid() && following != end)
                next = place(following);
            // A block that fits on a page is kept whole, so a heading needs room for all
            // of the block after it; for one taller than a page, for its first line.
            const qreal nextNeeds = !current.heading || !next ? 0
                                    : next->height() <= bottom() - Pdf::pageMargin
                                        ? next->height()
                                        : next->firstHeight();
            const qreal needed = current.height() + nextNeeds;
            // A heading never stands alone at the foot of a page.
            if (m_y > Pdf::pageMargin && m_y + needed > bottom())
                newPage();
            draw(current);
            if (m_output.failed)
                return true; // nothing more can be written; the caller reports it
            if (++done % 64 == 0 && progress && !progress(done, total))
                return false;
        }
        finishPage();
        if (progress)
            progress(total, total);
        return true;
    }

private:
    struct Placed
    {
        QTextBlock block;
        LineBuilder::Line line;
        std::vector<float> caret;
        std::vector<Segment> segments;
        qreal firstIndent = 0; // points from the margin
        qreal otherIndent = 0;
        bool heading = false;
        qreal height() const { return line.height * qreal(std::max<size_t>(1, segments.size())); }
        qreal firstHeight() const { return line.height; }
    };
    struct GlyphKey
    {
        int face;
        quint32 glyph;
        bool operator==(const GlyphKey &o) const { return face == o.face && glyph == o.glyph; }
        friend size_t qHash(const GlyphKey &k, size_t seed)
        {
            return qHashMulti(seed, k.face, k.glyph);
        }
    };
    // The largest em a glyph rendered at, and the smallest it failed at.
    struct Tried
    {
        float passed = -1;
        float failed = std::numeric_limits<float>::infinity();
    };
    using FaceKey = FaceCache::Key;

    // The largest em, at the PDF's resolution, of each face in the book; the default
    // face's is the largest of all, since any line may fall back to it.
    void largestSizes(const QTextDocument &document)
    {
        qreal all = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                const qreal points = format.hasProperty(QTextFormat::FontPointSize)
                                         ? format.fontPointSize()
                                         : document.defaultFont().pointSizeF();
                const qreal pixels = FaceCache::pixelSize(points > 0 ? points : 12, 72);
                all = std::max(all, pixels);
                const FaceKey key{format.property(BookFormat::FontFile).toByteArray(),
                                  format.intProperty(BookFormat::FaceIndex)};
                qreal &largest = m_largest[key];
                largest = std::max(largest, pixels);
            }
        }
        qreal &fallback = m_largest[FaceKey{m_builder.defaultFile(), m_builder.defaultIndex()}];
        fallback = std::max(fallback, all);
    }

    qreal bottom() const { return Pdf::pageHeight - Pdf::pageMargin; }
    qreal textWidth() const { return Pdf::pageWidth - 2 * Pdf::pageMargin; }

    Placed place(const QTextBlock &block)
    {
        Placed p;
        p.block = block;
        m_builder.build(block, p.line);
        const QString text = block.text();
        p.caret = LineBuilder::caretStops(int(text.size()), p.line);
        const QTextBlockFormat format = block.blockFormat();
        const qreal first = format.doubleProperty(BookFormat::FirstIndent);
        const qreal left = format.doubleProperty(BookFormat::LeftIndent);
        // As a word processor sets the saved book: the first line at the first indent,
        // the lines it wraps into at the left indent further in.
        p.firstIndent = std::max<qreal>(0, first);
        p.otherIndent = std::max<qreal>(0, first + left);
        p.heading = first == 0 && left == 0 && !text.isEmpty();
        p.segments = wrap(text, p.caret, std::max<qreal>(1, textWidth() - p.firstIndent),
                          std::max<qreal>(1, textWidth() - p.otherIndent));
        return p;
    }

    void newPage()
    {
        finishPage();
        m_y = Pdf::pageMargin;
    }

    void startPage()
    {
        if (m_pageOpen)
            return;
        m_pageOpen = true;
        ++m_page;
    }

    void finishPage()
    {
        if (!m_pageOpen) {
            if (m_page > 0)
                return;
            startPage(); // an empty book is one empty page
        }
        drawPageNumber();
        cairo_show_page(m_cr);
        m_pageOpen = false;
    }

    cairo_font_face_t *fontFace(const QByteArray &file, int index)
    {
        const FaceKey key{file, index};
        if (auto it = m_fontFaces.constFind(key); it != m_fontFaces.constEnd())
            return it->get();
        // Made from the file's name, cairo opens the face only while it needs it, so the
        // faces of a big book are not all open at once.
        std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
        if (!pattern ||
            !FcPatternAddString(pattern.get(), FC_FILE,
                                reinterpret_cast<const FcChar8 *>(file.constData())) ||
            !FcPatternAddInteger(pattern.get(), FC_INDEX, index))
            return nullptr;
        FontFace face(cairo_ft_font_face_create_for_pattern(pattern.get()));
        if (!face || cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS)
            return nullptr;
        cairo_font_face_t *raw = face.get();
        m_fontFaces.insert(
            key, std::shared_ptr<cairo_font_face_t>(
                     face.release(), [](cairo_font_face_t *f) { cairo_font_face_destroy(f); }));
        return raw;
    }

    void setFont(const LineBuilder::Run &run, bool turned)
    {
        cairo_set_font_face(m_cr, fontFace(run.file, run.index));
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, run.points, run.points);
        // Turned a quarter counter-clockwise, its top to the left, as the view turns it.
        if (turned)
            cairo_matrix_rotate(&matrix, -M_PI / 2);
        cairo_set_font_matrix(m_cr, &matrix);
        if (run.hasColour) {
            cairo_set_source_rgba(m_cr, qRed(run.colour) / 255.0, qGreen(run.colour) / 255.0,
                                  qBlue(run.colour) / 255.0, qAlpha(run.colour) / 255.0);
        } else {
            cairo_set_source_rgb(m_cr, 0, 0, 0);
        }
    }

    // Glyphs [first, last) of the line, of one run and one orientation, with the text
    // [textFrom, textTo) they show, so that the text can be extracted and searched.
    void showChunk(const QString &text, const LineBuilder::Line &line, size_t first, size_t last,
                   int textFrom, int textTo, qreal x0, qreal baseline, qreal shift)
    {
        const LineBuilder::Glyph &head = line.glyphs[first];
        const LineBuilder::Run &run = line.runs[size_t(head.run)];
        if (!fontFace(run.file, run.index))
            return;
        m_glyphs.clear();
        for (size_t i = first; i < last; ++i) {
            const LineBuilder::Glyph &g = line.glyphs[i];
            m_glyphs.push_back(
                cairo_glyph_t{g.glyph, x0 + g.x - shift + g.dx, baseline + qreal(g.dy)});
        }
        const QByteArray utf8 = text.mid(textFrom, textTo - textFrom).toUtf8();
        makeClusters(text, line, first, last, textFrom, textTo, utf8);
        const bool images = drawsAsImages(run);
        if (images || head.turned) {
            if (images) {
                drawImages(run, head.turned);
            } else {
                // The turned glyphs as drawn, marked as showing no text: a reader takes
                // a turned glyph as text running down the page, and would set the run
                // apart from the line, in a block of its own.
                setFont(run, true);
                const cairo_text_cluster_t none{0, int(m_glyphs.size())};
                cairo_show_text_glyphs(m_cr, "", 0, m_glyphs.data(), int(m_glyphs.size()), &none, 1,
                                       cairo_text_cluster_flags_t(0));
            }
            // The text goes at the pen positions, on the baseline: where the glyphs' boxes
            // lie along the line, whatever offsets draw them turned.
            for (size_t i = first; i < last; ++i) {
                m_glyphs[i - first].x = x0 + line.glyphs[i].x - shift;
                m_glyphs[i - first].y = baseline;
            }
            const qreal end = last < line.glyphs.size() ? qreal(line.glyphs[last].x) : line.width;
            showHiddenText(run, utf8, x0 + end - shift);
            return;
        }
        setFont(run, false);
        showGlyphs(utf8);
    }

    // The clusters of glyphs [first, last) in text order: the glyphs of each cluster with
    // its characters; glyphs out of text order make one cluster, which cairo marks with its
    // text (ActualText).
    void makeClusters(const QString &text, const LineBuilder::Line &line, size_t first, size_t last,
                      int textFrom, int textTo, const QByteArray &utf8)
    {
        m_clusters.clear();
        bool ordered = textTo > textFrom;
        for (size_t i = first; i < last && ordered; ++i) {
            if (line.glyphs[i].cluster < (i == first ? textFrom : line.glyphs[i - 1].cluster) ||
                line.glyphs[i].cluster >= textTo)
                ordered = false;
        }
        if (ordered) {
            size_t i = first;
            while (i < last) {
                const int from = i == first ? textFrom : line.glyphs[i].cluster;
                size_t j = i + 1;
                while (j < last && line.glyphs[j].cluster == line.glyphs[i].cluster)
                    ++j;
                const int to = j < last ? line.glyphs[j].cluster : textTo;
                const int bytes = int(text.mid(from, to - from).toUtf8().size());
                m_clusters.push_back(cairo_text_cluster_t{bytes, int(j - i)});
                i = j;
            }
        } else if (!utf8.isEmpty()) {
            m_clusters.push_back(cairo_text_cluster_t{int(utf8.size()), int(last - first)});
        }
    }

    // m_glyphs with their text, in the font and ink set.
    void showGlyphs(const QByteArray &utf8)
    {
        if (m_clusters.empty()) {
            cairo_show_glyphs(m_cr, m_glyphs.data(), int(m_glyphs.size()));
            return;
        }
        cairo_show_text_glyphs(m_cr, utf8.constData(), int(utf8.size()), m_glyphs.data(),
                               int(m_glyphs.size()), m_clusters.data(), int(m_clusters.size()),
                               cairo_text_cluster_flags_t(0));
    }

    // The text of glyphs drawn as images or turned, upright at the places in m_glyphs (the
    // chunk ending at end), so that a reader extracts it in line with the upright text
    // around it and a search finds it: for each cluster the default face's empty glyph,
    // marked with the cluster's characters, in ink that neither shows nor prints (cairo
    // leaves out what is wholly transparent). The face's own glyphs would bring back cairo's
    // 72 dpi pictures of image faces. Each empty glyph is as wide as its cluster's advance:
    // a gap between two would read as a space, an overlap as a new line.
    void showHiddenText(const LineBuilder::Run &run, const QByteArray &utf8, qreal end)
    {
        if (utf8.isEmpty() || m_glyphs.empty() || m_clusters.empty())
            return;
        LineBuilder::Run hidden = run;
        hidden.file = m_builder.defaultFile();
        hidden.index = m_builder.defaultIndex();
        if (!fontFace(hidden.file, hidden.index))
            return;
        setFont(hidden, false);
        cairo_glyph_t empty{0, 0, 0};
        cairo_text_extents_t extents;
        cairo_glyph_extents(m_cr, &empty, 1, &extents);
        if (!(extents.x_advance > 0))
            return;
        const qreal emptyEm = extents.x_advance / run.points;
        cairo_set_source_rgba(m_cr, 0, 0, 0, hiddenAlpha);
        // One glyph a cluster, where the cluster's first glyph stands: m_glyphs and
        // m_clusters are rewritten in place (a cluster's first glyph is never before its
        // place in the rewritten list), each cluster's advance into m_advances.
        const qreal baseline = m_glyphs.front().y;
        m_advances.clear();
        size_t at = 0;
        for (size_t k = 0; k < m_clusters.size(); ++k) {
            const qreal x = m_glyphs[std::min(at, m_glyphs.size() - 1)].x;
            at += size_t(m_clusters[k].num_glyphs);
            const qreal next = at < m_glyphs.size() ? m_glyphs[at].x : end;
            m_glyphs[k] = cairo_glyph_t{0, x, baseline};
            m_clusters[k].num_glyphs = 1;
            m_advances.push_back(std::max<qreal>(next - x, 0.01));
        }
        m_glyphs.resize(m_clusters.size());
        // Clusters of one advance go together, in one font widened to it.
        const char *bytes = utf8.constData();
        for (size_t i = 0; i < m_glyphs.size();) {
            size_t j = i + 1;
            int length = m_clusters[i].num_bytes;
            while (j < m_glyphs.size() && std::abs(m_advances[j] - m_advances[i]) < 0.01)
                length += m_clusters[j++].num_bytes;
            cairo_matrix_t matrix;
            cairo_matrix_init_scale(&matrix, m_advances[i] / emptyEm, run.points);
            cairo_set_font_matrix(m_cr, &matrix);
            cairo_show_text_glyphs(m_cr, bytes, length, m_glyphs.data() + i, int(j - i),
                                   m_clusters.data() + i, int(j - i),
                                   cairo_text_cluster_flags_t(0));
            bytes += length;
            i = j;
        }
    }

    // A bitmap-only face, or one with colour glyphs: cairo 1.16 sets their glyphs as
    // Type 3 glyphs at the PDF's 72 dpi (colours dropped, or one bit a pixel), so they
    // are drawn as the view draws them, as images, at imageDpi.
    bool drawsAsImages(const LineBuilder::Run &run)
    {
        if (auto it = m_imageFaces.constFind(run.faceId); it != m_imageFaces.constEnd())
            return *it;
        FaceCache::Face *face = m_faces.open(run.file, run.index);
        const bool images = face && (FT_HAS_COLOR(face->ft) || !FT_IS_SCALABLE(face->ft));
        m_imageFaces.insert(run.faceId, images);
        return images;
    }

    // The glyphs in m_glyphs, of run, each as an image rendered at imageDpi.
    void drawImages(const LineBuilder::Run &run, bool turned)
    {
        const qreal pixels = FaceCache::pixelSize(run.points, imageDpi);
        const QRgb colour = run.hasColour ? run.colour : qRgb(0, 0, 0);
        for (const cairo_glyph_t &g : m_glyphs) {
            GlyphCache::Key key;
            key.face = run.faceId;
            key.size = int(std::lround(pixels * 64));
            key.glyph = quint32(g.index);
            key.turned = turned;
            key.colour = colour;
            cairo_surface_t *image = glyphImage(run, key, pixels);
            if (!image)
                continue;
            const GlyphImage &placed = m_glyphImages[key];
            cairo_save(m_cr);
            cairo_translate(m_cr, g.x, g.y);
            cairo_scale(m_cr, 72 / imageDpi, 72 / imageDpi);
            cairo_set_source_surface(m_cr, image, placed.left, placed.top);
            cairo_rectangle(m_cr, placed.left, placed.top, cairo_image_surface_get_width(image),
                            cairo_image_surface_get_height(image));
            cairo_fill(m_cr);
            cairo_restore(m_cr);
        }
    }

    // The glyph's image as the view makes it, kept so that each glyph image goes into the
    // PDF once (cairo writes a surface it has seen as the same image); nullptr for a
    // glyph that draws nothing or fails.
    cairo_surface_t *glyphImage(const LineBuilder::Run &run, const GlyphCache::Key &key,
                                qreal pixels)
    {
        if (auto it = m_glyphImages.find(key); it != m_glyphImages.end())
            return it->second.surface.get();
        if (m_glyphImageBytes > maxGlyphImageBytes) {
            m_glyphImages.clear();
            m_glyphImageBytes = 0;
        }
        GlyphImage &made = m_glyphImages[key];
        FaceCache::Face *face = m_faces.open(run.file, run.index);
        GlyphBitmap bitmap;
        if (!face || !FaceCache::setSize(*face, pixels) ||
            !renderGlyph(face->ft, key.glyph, bitmap, face->strikeScale, key.colour))
            return nullptr;
        if (key.turned)
            bitmap = turnedGlyph(bitmap);
        const GlyphCache::Image image = GlyphCache::makeImage(key, bitmap);
        if (image.image.isNull())
            return nullptr;
        // cairo's own copy: it may keep the surface past this call.
        const int width = image.image.width();
        const int height = image.image.height();
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return nullptr;
        cairo_surface_flush(surface.get());
        unsigned char *data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < height; ++y)
            std::memcpy(data + qsizetype(y) * stride, image.image.constScanLine(y),
                        size_t(width) * 4);
        cairo_surface_mark_dirty(surface.get());
        made.left = image.left;
        made.top = image.top;
        made.surface = std::move(surface);
        m_glyphImageBytes += qint64(stride) * height;
        return made.surface.get();
    }

    void drawSegment(const Placed &p, const Segment &segment, qreal x0, qreal baseline)
    {
        const QString text = p.block.text();
        const LineBuilder::Line &line = p.line;
        const qreal shift = p.caret[size_t(segment.from)];
        size_t first = 0;
        while (first < line.glyphs.size() && line.glyphs[first].cluster < segment.from)
            ++first;
        size_t end = first;
        while (end < line.glyphs.size() && line.glyphs[end].cluster < segment.to)
            ++end;
        int textFrom = segment.from;
        for (size_t i = first; i < end;) {
            size_t j = i + 1;
            while (j < end && line.glyphs[j].run == line.glyphs[i].run &&
                   line.glyphs[j].turned == line.glyphs[i].turned)
                ++j;
            const int textTo = j < end ? std::max(textFrom, line.glyphs[j].cluster) : segment.to;
            showChunk(text, line, i, j, textFrom, textTo, x0, baseline, shift);
            textFrom = textTo;
            i = j;
        }
    }

    void draw(const Placed &p)
    {
        startPage();
        if (p.heading)
            addOutline(p.block.text());
        for (size_t i = 0; i < p.segments.size() || i == 0; ++i) {
            if (i > 0 && m_y + p.line.height > bottom()) {
                newPage();
                startPage();
            }
            const qreal indent = i == 0 ? p.firstIndent : p.otherIndent;
            if (i < p.segments.size())
                drawSegment(p, p.segments[i], Pdf::pageMargin + indent, m_y + p.line.ascent);
            m_y += p.line.height;
        }
    }

    void addOutline(const QString &title)
    {
        const QByteArray link = QStringLiteral("page=%1 pos=[%2 %3]")
                                    .arg(m_page)
                                    .arg(Pdf::pageMargin, 0, 'f', 2)
                                    .arg(m_y, 0, 'f', 2)
                                    .toUtf8();
        cairo_pdf_surface_add_outline(m_surface, CAIRO_PDF_OUTLINE_ROOT, title.toUtf8().constData(),
                                      link.constData(), cairo_pdf_outline_flags_t(0));
    }

    void drawPageNumber()
    {
        const QString number = QString::number(m_page);
        FaceCache::Face *face = m_faces.open(m_builder.defaultFile(), m_builder.defaultIndex());
        if (!face || !FaceCache::setSize(*face, FaceCache::pixelSize(Pdf::pageNumberSize, 72)))
            return;
        std::vector<ShapedGlyph> shaped;
        if (!shapeLine(*face, number, 0, int(number.size()), false, shaped) || shaped.empty())
            return;
        LineBuilder::Line line;
        LineBuilder::Run run;
        run.file = m_builder.defaultFile();
        run.index = m_builder.defaultIndex();
        run.points = Pdf::pageNumberSize;
        run.to = int(number.size());
        line.runs.push_back(run);
        qreal width = 0;
        for (const ShapedGlyph &g : shaped) {
            line.glyphs.push_back(LineBuilder::Glyph{g.glyph, g.cluster, float(g.x), float(g.dx),
                                                     float(g.dy), 0, false});
            width = std::max(width, g.x + g.advance);
        }
        // Centred in the foot margin, a little below its middle.
        const qreal x = (Pdf::pageWidth - width) / 2;
        const qreal baseline = Pdf::pageHeight - Pdf::pageMargin / 2 + Pdf::pageNumberSize / 3;
        showChunk(number, line, 0, line.glyphs.size(), 0, int(number.size()), x, baseline, 0);
    }

    const QTextDocument &m_document;
    cairo_surface_t *m_surface;
    cairo_t *m_cr;
    const Output &m_output;
    FaceCache m_faces;
    LineBuilder m_builder;
    QHash<GlyphKey, Tried> m_glyphsTried;
    QSet<int> m_slowFaces; // by the writer's face ids
    QHash<FaceKey, qreal> m_largest;
    QHash<FaceKey, std::shared_ptr<cairo_font_face_t>> m_fontFaces;
    struct GlyphImage
    {
        Surface surface; // null: the glyph draws nothing
        int left = 0;
        int top = 0;
    };
    QHash<int, bool> m_imageFaces; // by face id
    std::unordered_map<GlyphCache::Key, GlyphImage, GlyphKeyHash> m_glyphImages;
    qint64 m_glyphImageBytes = 0;
    std::vector<cairo_glyph_t> m_glyphs;
    std::vector<cairo_text_cluster_t> m_clusters;
    std::vector<qreal> m_advances; // of the clusters of hidden text
    qreal m_y = Pdf::pageMargin;
    int m_page = 0;
    bool m_pageOpen = false;
};

} // namespace

namespace Pdf {

Result write(const QTextDocument &document, const Source &source, const Sink &sink,
             const Progress &progress)
{
    Output output(sink);
    Surface surface(
        cairo_pdf_surface_create_for_stream(writeToSink, &output, pageWidth, pageHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Result::WriteFailed;
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "見本帳");
    QString creator = source.creator;
    if (creator.isEmpty()) {
        creator = QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                              QCoreApplication::applicationVersion());
    }
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                   creator.trimmed().toUtf8().constData());
    Context cr(cairo_create(surface.get()));
    bool finished = false;
    {
        Writer writer(document, source, surface.get(), cr.get(), output);
        finished = writer.run(progress);
        if (!finished || output.failed)
            output.muted = true; // a cancelled or failed export writes nothing more
        cr.reset();
        // The fonts go out here, while the writer's faces still stand.
        cairo_surface_finish(surface.get());
    }
    if (!finished)
        return Result::Cancelled;
    if (output.failed || !output.packer.finished() ||
        cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Result::WriteFailed;
    return Result::Written;
}

} // namespace Pdf
