// Fuzzes the drawing path with the fuzzer's bytes as a font file: the face opened through
// FaceFile, set at 8, 12, 30 and 60 pt, shaped horizontally and as an "@" face, each
// glyph rendered (turned where the shaper says) into the glyph cache; then a book of
// lines in that face, drawn by the view's layout (its glyphs rendered on the renderer's
// thread) into an image with a caret and a selection, and hit-tested. Whatever the bytes, nothing
// may crash or leak, a glyph is never larger than the view draws, the glyph slot holds nothing
// after a render, and carets and hits stay in the book.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookLayout.h"
#include "platform/view/FaceCache.h"
#include "platform/view/GlyphCache.h"
#include "platform/view/LineShaper.h"

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_drawing: violated: %s\n", what);
        std::abort();
    }
}

const QString sample = QStringLiteral("Hamburg AZaz09 あいう日本ーー（縦）");
constexpr int sizes[] = {8, 12, 30, 60};

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QByteArray fontPath()
{
    return QFile::encodeName(folder().filePath(QStringLiteral("fuzz.ttf")));
}

// The glyph path alone: every glyph of the sample at every size, both ways.
void renderEveryGlyph(const QByteArray &file, int index)
{
    FaceCache faces;
    GlyphCache glyphs(1 << 20);
    FaceCache::Face *face = faces.open(file, index);
    if (!face)
        return;
    for (int points : sizes) {
        const qreal pixels = FaceCache::pixelSize(points, 96);
        if (!FaceCache::setSize(*face, pixels))
            continue;
        for (bool vertical : {false, true}) {
            std::vector<ShapedGlyph> shaped;
            if (!shapeLine(*face, sample, 0, int(sample.size()), vertical, shaped))
                continue;
            for (const ShapedGlyph &g : shaped) {
                check(std::isfinite(g.x) && std::isfinite(g.dx) && std::isfinite(g.dy),
                      "finite glyph positions");
                GlyphBitmap bitmap;
                const bool drawn = renderGlyph(face->ft, g.glyph, bitmap, face->strikeScale);
                check(!face->ft->glyph->bitmap.buffer, "the slot released after a render");
                if (!drawn)
                    continue;
                check(bitmap.width >= 0 && bitmap.height >= 0 && bitmap.width <= 4096 &&
                          bitmap.height <= 4096,
                      "glyph within the limit");
                check(bitmap.coverage.size() ==
                          qsizetype(bitmap.width) * bitmap.height * (bitmap.colour ? 4 : 1),
                      "coverage of the glyph's size");
                const GlyphCache::Key key{face->id, int(std::lround(pixels * 64)), g.glyph,
                                          g.turned, qRgb(0, 0, 0)};
                // Each glyph as a paint of its own: the cache keeps past its bound only
                // what the paint in progress uses, so older images must make room.
                glyphs.beginPaint();
                glyphs.insert(key, g.turned ? turnedGlyph(bitmap) : bitmap);
                check(glyphs.bytes() <= glyphs.maxBytes() || glyphs.count() == 1,
                      "glyph cache within its bound");
            }
        }
    }
}

TRichEdit::FaceData resolve(const QString &faceName)
{
    if (faceName == QLatin1String("Fuzz") || faceName == QLatin1String("@Fuzz"))
        return fileFace(faceName, fontPath());
    return fileFace(faceName, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// The layout path: a small book in the face, drawn into an image with a caret and a
// selection, hit-tested at points across it.
void drawBook()
{
    TRichEdit view;
    Seams::setFaceResolverHook(view, resolve);
    view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    view.resize(600, 400);
    for (const char *face : {"Fuzz", "@Fuzz"}) {
        writeLine(view, QString::fromLatin1(face), QStringLiteral("Sans"), 12, 0);
        for (int points : sizes)
            writeLine(view, sample, QString::fromLatin1(face), points, 20);
    }
    BookLayout *layout = view.bookLayout();
    QTextDocument *document = view.document();
    const QSizeF size = layout->documentSize();
    check(std::isfinite(size.width()) && std::isfinite(size.height()) && size.height() > 0,
          "a finite book");
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = document->findBlockByNumber(3).position() + 4;
    context.palette = view.palette();
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(document);
    selection.cursor.setPosition(document->findBlockByNumber(2).position() + 2);
    selection.cursor.setPosition(document->findBlockByNumber(7).position() + 5,
                                 QTextCursor::KeepAnchor);
    selection.format.setBackground(Qt::darkBlue);
    selection.format.setForeground(Qt::white);
    context.selections.append(selection);
    for (qreal top : {0.0, size.height() / 2, std::max<qreal>(0, size.height() - 400)}) {
        // Drawn as the glyphs come from the renderer's thread, then with every one in.
        for (bool settled : {false, true}) {
            if (settled)
                layout->settle();
            painter.save();
            painter.translate(0, -top);
            context.clip = QRectF(0, top, 600, 400);
            layout->draw(&painter, context);
            painter.restore();
        }
    }
    painter.end();
    const int length = document->characterCount();
    for (int position = 0; position < length; position += 7) {
        const QRectF caret = layout->caretRect(position);
        check(std::isfinite(caret.x()) && std::isfinite(caret.y()), "a finite caret");
    }
    for (qreal y = -10; y < size.height() + 20; y += std::max<qreal>(7, size.height() / 40)) {
        for (qreal x : {-5.0, 30.0, 200.0, 5000.0}) {
            const int hit = layout->hitTest(QPointF(x, y), Qt::FuzzyHit);
            check(hit >= 0 && hit < length, "a hit inside the book");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static TApplication app(*argc, *argv);
    check(folder().isValid(), "a scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        QFile file(QFile::decodeName(fontPath()));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the font written");
        check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
              "the font written whole");
    }
    renderEveryGlyph(fontPath(), 0);
    // A collection's last face as well.
    renderEveryGlyph(fontPath(), 1);
    drawBook();
    return 0;
}
