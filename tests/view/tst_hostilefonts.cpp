// Fonts crafted to cost too much: glyph boxes of tens of thousands of pixels, bitmap
// strikes whose pictures claim as much. Each such glyph is refused from its box or its
// picture's header before anything is allocated, its line draws in the default face, and
// the failure is remembered, so that neither memory nor processor time grows with them.
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QWheelEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <atomic>
#include <functional>

#include <sys/resource.h>

#include "PdfTools.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookLayout.h"
#include "platform/view/FaceCache.h"
#include "platform/view/GlyphCache.h"
#include "platform/view/GlyphRenderer.h"
#include "platform/view/LineShaper.h"
#include "tests/fonts/ProcessorTime.h"

namespace {

const QString hostileDir = QStringLiteral(ORBELAIN_HOSTILE_DIR "/");
const QByteArray sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QByteArray hostile(const char *name)
{
    return QFile::encodeName(hostileDir + QLatin1String(name));
}

// The most this process has held resident so far, in MB.
qint64 peakResidentMb()
{
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss / 1024 : -1;
}

// A bound on resident growth: the address sanitizer keeps freed memory in quarantine
// (256 MB by default), so there the bound only tells a refused glyph (megabytes) from
// a rendered one (gigabytes).
constexpr qint64 growthLimitMb(qint64 normalMb)
{
    return ProcessorTime::underSanitizer ? 512 : normalMb;
}

// The processor time this thread (the interface thread) has spent, in ms: the renderer's
// thread does not count.
qint64 threadMs()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return -1;
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Every hostile face of the fixtures, by the name the tests give it, and its file.
const QList<std::pair<QString, const char *>> &everyHostileFace()
{
    static const QList<std::pair<QString, const char *>> faces{
        {QStringLiteral("Big Box"), "bigbox.ttf"},
        {QStringLiteral("Huge Strike"), "sbix-huge.ttf"},
        {QStringLiteral("4000 Strike"), "sbix-4000.ttf"},
        {QStringLiteral("Fine Strike"), "sbix-fine.ttf"},
        {QStringLiteral("Fine Bitmap"), "cbdt-fine.ttf"},
        {QStringLiteral("Huge Bitmap"), "cbdt-huge.ttf"},
        {QStringLiteral("Lying Bitmap"), "cbdt-lying.ttf"},
        {QStringLiteral("Slow Outline"), "slow-cff.otf"},
        {QStringLiteral("Many Points"), "many-points.otf"},
        {QStringLiteral("Tall"), "tall.ttf"},
        {QStringLiteral("Wide"), "wide.ttf"},
    };
    return faces;
}

} // namespace

class TestHostileFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        faceFiles().insert(QStringLiteral("Sans"), sans);
        faceFiles().insert(QStringLiteral("Big Box"), hostile("bigbox.ttf"));
        faceFiles().insert(QStringLiteral("Huge Strike"), hostile("sbix-huge.ttf"));
        faceFiles().insert(QStringLiteral("4000 Strike"), hostile("sbix-4000.ttf"));
        faceFiles().insert(QStringLiteral("Fine Strike"), hostile("sbix-fine.ttf"));
        faceFiles().insert(QStringLiteral("Fine Bitmap"), hostile("cbdt-fine.ttf"));
        faceFiles().insert(QStringLiteral("Huge Bitmap"), hostile("cbdt-huge.ttf"));
        faceFiles().insert(QStringLiteral("Lying Bitmap"), hostile("cbdt-lying.ttf"));
        faceFiles().insert(QStringLiteral("Slow Outline"), hostile("slow-cff.otf"));
        for (const QByteArray &file : faceFiles())
            QVERIFY2(QFile::exists(QFile::decodeName(file)), file.constData());
    }

    void init()
    {
        m_view = fileFaceView();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() { m_view.reset(); }

    void glyphBeyondTheLimit_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("refused");
        QTest::newRow("outline box of 46,000 units at 16 to the em")
            << hostile("bigbox.ttf") << 0 << true;
        QTest::newRow("the same, first face of a collection") << hostile("bigbox.ttc") << 0 << true;
        QTest::newRow("the same, last face of a collection") << hostile("bigbox.ttc") << 29 << true;
        QTest::newRow("strike picture claiming 23,000 x 23,000")
            << hostile("sbix-huge.ttf") << 0 << true;
        QTest::newRow("strike picture of 4,000 x 4,000") << hostile("sbix-4000.ttf") << 0 << true;
        QTest::newRow("strike picture of 14 x 14") << hostile("sbix-fine.ttf") << 0 << false;
        QTest::newRow("colour bitmap of 255 x 255 at 1 ppem")
            << hostile("cbdt-huge.ttf") << 0 << true;
        // FreeType takes the size from the metrics, refuses a picture of another size
        // and leaves the bitmap blank: 14 x 14, not 23,000 x 23,000.
        QTest::newRow("colour bitmap's PNG claiming 23,000 x 23,000")
            << hostile("cbdt-lying.ttf") << 0 << false;
        QTest::newRow("colour bitmap of 14 x 14") << hostile("cbdt-fine.ttf") << 0 << false;
        QTest::newRow("colour layer of 46,000 units on an ordinary base glyph")
            << hostile("colr-big.ttf") << 0 << true;
        QTest::newRow("colour layers of ordinary boxes 23,000 units apart")
            << hostile("colr-apart.ttf") << 0 << true;
        QTest::newRow("colour layers within the em") << hostile("colr-fine.ttf") << 0 << false;
        QTest::newRow("outline of 20,480 points") << hostile("many-points.otf") << 0 << false;
        QTest::newRow("ordinary box, line of 65,535 units") << hostile("tall.ttf") << 0 << false;
        QTest::newRow("ordinary box, advance of 30,000 units") << hostile("wide.ttf") << 0 << false;
        QTest::newRow("ordinary font") << sans << 0 << false;
    }
    // A glyph too large is refused at every size before FreeType allocates its bitmap,
    // and the face's glyph slot holds no bitmap afterwards, refused or drawn.
    void glyphBeyondTheLimit()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, index);
        QFETCH(bool, refused);
        FaceCache cache;
        FaceCache::Face *face = cache.open(file, index);
        QVERIFY(face);
        const qint64 peakBefore = peakResidentMb();
        for (int points : {8, 12, 30, 60}) {
            QVERIFY(FaceCache::setSize(*face, FaceCache::pixelSize(points, 96)));
            GlyphBitmap bitmap;
            const qint64 start = ProcessorTime::processorMs();
            const bool drawn =
                renderGlyph(face->ft, FT_Get_Char_Index(face->ft, 'A'), bitmap, face->strikeScale);
            const qint64 spent = ProcessorTime::processorMs() - start;
            QCOMPARE(drawn, !refused);
            QCOMPARE(bitmap.width > 0, !refused);
            QVERIFY2(spent <= ProcessorTime::limitMs(50), qPrintable(QString::number(spent)));
            QVERIFY(!face->ft->glyph->bitmap.buffer);
        }
        const qint64 grown = peakResidentMb() - peakBefore;
        QVERIFY2(grown < growthLimitMb(32), qPrintable(QStringLiteral("%1 MB").arg(grown)));
    }

    // A book whose every third family is set in a hostile face at all four sizes: those
    // lines draw in the default face, with ink; the fine strike draws in its own; paging
    // through it and back stays quick and small, and the second walk renders nothing
    // the first did not, failed glyphs included.
    void hostileLinesFallBack()
    {
        const QString hostileFaces[] = {QStringLiteral("Big Box"), QStringLiteral("Huge Strike"),
                                        QStringLiteral("4000 Strike")};
        const QString text = QStringLiteral("Hostile AZaz09");
        constexpr int Families = 60;
        m_view->beginUpdate();
        for (int i = 0; i < Families; ++i) {
            const QString face = i % 3 == 0   ? hostileFaces[(i / 3) % 3]
                                 : i % 3 == 1 ? QStringLiteral("Fine Strike")
                                              : QStringLiteral("Sans");
            writeLine(*m_view, QStringLiteral("Family %1").arg(i), "Sans", 12, 0);
            for (int points : {8, 12, 30, 60})
                writeLine(*m_view, text, face, points, 20);
        }
        endBook();
        const qint64 peakBefore = peakResidentMb();
        qint64 start = ProcessorTime::processorMs();
        const QImage image = grab(*m_view);
        const qint64 firstPaint = ProcessorTime::processorMs() - start;
        BookLayout *layout = m_view->bookLayout();
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        for (int line = 1; line <= 4; ++line) {
            QVERIFY2(layout->drawsInDefaultFace(line), qPrintable(QString::number(line)));
            const QRectF row =
                layout->blockBoundingRect(m_view->document()->findBlockByNumber(line));
            if (row.bottom() < image.height())
                QVERIFY(!ink(image, int(row.top()), int(row.bottom()), base).isNull());
            QVERIFY(!layout->drawsInDefaultFace(5 + line)); // the fine strike's
        }

        QScrollBar *bar = m_view->verticalScrollBar();
        qint64 slowest = firstPaint;
        qint64 afterFirstWalk = 0;
        for (int walk = 0; walk < 2; ++walk) {
            int pages = 0;
            while (bar->value() < bar->maximum() && pages < 1000) {
                start = ProcessorTime::processorMs();
                QTest::keyClick(m_view->viewport(), Qt::Key_PageDown);
                grab(*m_view);
                slowest = std::max(slowest, ProcessorTime::processorMs() - start);
                ++pages;
            }
            QCOMPARE(bar->value(), bar->maximum());
            QTest::keyClick(m_view->viewport(), Qt::Key_Home, Qt::ControlModifier);
            grab(*m_view);
            QCOMPARE(bar->value(), 0);
            if (walk == 0)
                afterFirstWalk = layout->glyphsRendered();
        }
        qInfo("slowest page %lld ms of processor time; %lld glyphs rendered", slowest,
              afterFirstWalk);
        QCOMPARE(layout->glyphsRendered(), afterFirstWalk);
        QVERIFY2(slowest <= ProcessorTime::limitMs(100), qPrintable(QString::number(slowest)));
        const qint64 grown = peakResidentMb() - peakBefore;
        QVERIFY2(grown < growthLimitMb(64), qPrintable(QStringLiteral("%1 MB").arg(grown)));

        // The PDF sets the hostile lines in the default face too: it is written, with
        // every line's text.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
        QVERIFY(m_view->saveToPdf(pdf));
        QCOMPARE(
            PdfTools::text(pdf).remove(QRegularExpression("\\s")).count(QString(text).remove(u' ')),
            Families * 4); // 60 pt lines wrap
    }

    // A vertical ("@") line that cannot draw in its own face draws in the default face
    // still as a column laid on its side: each 日, taller than wide upright, lies turned,
    // wider than tall.
    void fallenBackVerticalLineTurns()
    {
        faceFiles().insert(QStringLiteral("Gone"), "/nonexistent/gone.ttf");
        faceFiles().insert(QStringLiteral("@Gone"), "/nonexistent/gone.ttf");
        m_view->setFont(QFont(QStringLiteral("IPAGothic"), 9));
        const QString text = QStringLiteral("日日日日");
        writeLine(*m_view, text, QStringLiteral("Gone"), 30, 20);
        writeLine(*m_view, text, QStringLiteral("@Gone"), 30, 20);
        m_view->setCursorWidth(0); // no caret among the marks
        const QImage image = grab(*m_view);
        BookLayout *layout = m_view->bookLayout();
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        QRect marks[2];
        for (int line = 0; line < 2; ++line) {
            QVERIFY(layout->drawsInDefaultFace(line));
            const QRectF row =
                layout->blockBoundingRect(m_view->document()->findBlockByNumber(line));
            marks[line] = ink(image, int(row.top()), int(row.bottom()), base);
            QVERIFY(!marks[line].isNull());
        }
        qInfo("ink: horizontal %dx%d, vertical %dx%d", marks[0].width(), marks[0].height(),
              marks[1].width(), marks[1].height());
        QVERIFY(marks[1].height() * 8 < marks[0].height() * 7);
        faceFiles().remove(QStringLiteral("Gone"));
        faceFiles().remove(QStringLiteral("@Gone"));
    }

    // Lines of 65,535 units at 16 to the em: each line keeps to four ems above and below
    // its baseline, and a book of 4,004 such families (more than 2^31 pixels at the
    // heights the font claims) scrolls to its last family on Ctrl+End.
    void tallBookReachesItsEnd()
    {
        faceFiles().insert(QStringLiteral("Tall"), hostile("tall.ttf"));
        constexpr int Families = 4004;
        m_view->beginUpdate();
        for (int i = 0; i < Families; ++i) {
            writeLine(*m_view, QStringLiteral("Family %1").arg(i), "Sans", 12, 0);
            for (int points : {8, 12, 30, 60})
                writeLine(*m_view, QStringLiteral("Tall AZ"), QStringLiteral("Tall"), points, 20);
        }
        endBook();
        grab(*m_view);
        BookLayout *layout = m_view->bookLayout();
        QTextDocument *document = m_view->document();
        for (int line = 1; line <= 4; ++line) {
            const int points = QList<int>{8, 12, 30, 60}.at(line - 1);
            const qreal em = FaceCache::pixelSize(points, m_view->logicalDpiY());
            const qreal height =
                layout->blockBoundingRect(document->findBlockByNumber(line)).height();
            QVERIFY2(height <= 8 * em + 1, qPrintable(QStringLiteral("%1 px").arg(height)));
        }
        QTest::keyClick(m_view->viewport(), Qt::Key_End, Qt::ControlModifier);
        grab(*m_view);
        QScrollBar *bar = m_view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(m_view->textCursor().position(), m_view->textLength());
        QVERIFY(m_view->viewport()->rect().intersects(m_view->cursorRect()));
        // The last family's heading stands above the caret, in the last screens.
        const int lastHeading = document->blockCount() - 6;
        QCOMPARE(document->findBlockByNumber(lastHeading).text(),
                 QStringLiteral("Family %1").arg(Families - 1));
        const qreal headingTop =
            layout->blockBoundingRect(document->findBlockByNumber(lastHeading)).top();
        QVERIFY(headingTop > bar->value() - 2 * m_view->viewport()->height());
        faceFiles().remove(QStringLiteral("Tall"));
    }

    // A book more than 2^31 pixels tall (lines of 45,000 pt: each glyph refused, each
    // line some 70,000 pixels): the scroll bar, whose int would overflow, is scaled,
    // and the view still reaches, draws and hits every part of it. Ctrl+End shows the
    // last family, PageDown moves a screen, the bar's end is the book's end, the wheel
    // moves a little, and a click lands on the line drawn under it.
    void bookTallerThanAnIntScrolls()
    {
        m_view->setFont(QFont(QStringLiteral("DejaVu Sans"), 9)); // the lines' fallback
        m_view->setCursorWidth(0);
        constexpr int Families = 32000;
        m_view->beginUpdate();
        for (int i = 0; i < Families; ++i) {
            writeLine(*m_view, QStringLiteral("Family %1").arg(i), "Sans", 12, 0);
            // The last family's line is short, so that its heading shows at the end.
            writeLine(*m_view, QStringLiteral("AZ"), "Sans", i + 1 < Families ? 45000 : 12, 20);
        }
        endBook();
        grab(*m_view);
        BookLayout *layout = m_view->bookLayout();
        QTextDocument *document = m_view->document();
        QScrollBar *bar = m_view->verticalScrollBar();
        const qreal viewHeight = m_view->viewport()->height();
        const qreal bookHeight = layout->documentSize().height();
        qInfo("book %.0f px; bar 0..%d, a step %.2f px", bookHeight, bar->maximum(),
              m_view->scrollFactor());
        QVERIFY2(bookHeight > 2.1e9, qPrintable(QString::number(bookHeight)));
        QVERIFY(bar->maximum() > 0 && bar->maximum() <= TRichEdit::largestScrollRange);
        QCOMPARE(m_view->maxScrollTop(), std::ceil(bookHeight) - viewHeight);
        QCOMPARE(m_view->scrollTop(), 0.0);

        // Paging down from the top shows the line the caret went to, and back.
        QTest::keyClick(m_view->viewport(), Qt::Key_PageDown);
        QVERIFY(m_view->textCursor().blockNumber() > 0);
        QVERIFY(m_view->scrollTop() > viewHeight);
        QVERIFY(m_view->viewport()->rect().contains(m_view->cursorRect()));
        QTest::keyClick(m_view->viewport(), Qt::Key_PageUp);
        QCOMPARE(m_view->scrollTop(), 0.0);

        QTest::keyClick(m_view->viewport(), Qt::Key_End, Qt::ControlModifier);
        QImage image = grab(*m_view);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(m_view->scrollTop(), m_view->maxScrollTop());
        // Laying out the lines in sight may have changed the book's height: still the end.
        QCOMPARE(m_view->maxScrollTop(), std::ceil(layout->documentSize().height()) - viewHeight);
        QCOMPARE(m_view->textCursor().position(), m_view->textLength());
        QVERIFY(m_view->viewport()->rect().intersects(m_view->cursorRect()));
        const QTextBlock heading = document->findBlockByNumber(document->blockCount() - 3);
        QCOMPARE(heading.text(), QStringLiteral("Family %1").arg(Families - 1));
        const QRectF row = layout->blockBoundingRect(heading).translated(0, -m_view->scrollTop());
        QVERIFY2(row.top() >= 0 && row.bottom() <= viewHeight,
                 qPrintable(QStringLiteral("%1..%2").arg(row.top()).arg(row.bottom())));
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        QVERIFY(!ink(image, int(row.top()), int(row.bottom()), base).isNull());
        // Nothing drawn where the heading's row is not: the heading is drawn where it is.
        QVERIFY(ink(image, int(row.bottom()) + 1, int(row.bottom() + row.height()) - 1, base)
                    .isNull() ||
                layout->blockBoundingRect(heading.next()).height() > 0);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                          QPoint(20, int(row.center().y())));
        QCOMPARE(m_view->textCursor().block().blockNumber(), heading.blockNumber());

        // The thumb dragged half way: the book half way.
        bar->setValue(bar->maximum() / 2);
        const qreal half = m_view->scrollTop();
        QVERIFY2(std::abs(half - m_view->maxScrollTop() / 2) <= m_view->scrollFactor(),
                 qPrintable(QString::number(half)));
        image = grab(*m_view);
        // The line drawn at the top is the one there, and a click finds it.
        const int shown = layout->blockAt(half + viewHeight / 2);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(20, int(viewHeight / 2)));
        QCOMPARE(m_view->textCursor().block().blockNumber(), shown);
        // A turn of the wheel: a few lines of pixels, not a screen.
        const qreal before = m_view->scrollTop();
        QWheelEvent wheel(QPointF(50, 50), m_view->viewport()->mapToGlobal(QPointF(50, 50)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->viewport(), &wheel);
        const qreal moved = m_view->scrollTop() - before;
        QVERIFY2(moved > 0 && moved < viewHeight, qPrintable(QString::number(moved)));

        QTest::keyClick(m_view->viewport(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(m_view->scrollTop(), 0.0);

        // Deleted, and a short book written: the bar counts pixels again, from the end.
        bar->setValue(bar->maximum() / 3);
        m_view->clearAll();
        for (int i = 0; i < 200; ++i)
            writeLine(*m_view, QStringLiteral("Family %1").arg(i), "Sans", 12, 0);
        grab(*m_view);
        QCOMPARE(m_view->scrollFactor(), 1.0);
        QCOMPARE(m_view->maxScrollTop(), qreal(bar->maximum()));
        QTest::keyClick(m_view->viewport(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(m_view->scrollTop(), qreal(bar->value()));
        QCOMPARE(layout->viewShift(), 0.0);
    }

    void faceTablesBoundedInBytes_data()
    {
        QTest::addColumn<qint64>("maxTableBytes");
        QTest::addColumn<qint64>("largestTable");
        QTest::newRow("20 MB of tables") << qint64(20 << 20) << qint64(64 << 20);
        QTest::newRow("no table over 1 MB") << qint64(128 << 20) << qint64(1 << 20);
    }
    // HarfBuzz's copies of a face's tables (for an "@" face its outlines too: 6 MB of
    // IPA Gothic) count against the face cache's bytes: faces close once they pass the
    // bound, a table over the largest is not copied, and shaping goes on either way.
    void faceTablesBoundedInBytes()
    {
        QFETCH(qint64, maxTableBytes);
        QFETCH(qint64, largestTable);
        const QByteArray ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
        QVERIFY(QFile::exists(QFile::decodeName(ipa)));
        QTemporaryDir dir;
        FaceCache cache(16, maxTableBytes, largestTable);
        qint64 oneFace = 0;
        const QString text = QStringLiteral("日本語のかなAZ");
        for (int i = 0; i < 12; ++i) {
            // Each name another face to the cache, all of the same file.
            const QString link = dir.filePath(QStringLiteral("ipa%1.ttf").arg(i));
            QVERIFY(QFile::link(QFile::decodeName(ipa), link));
            FaceCache::Face *face = cache.open(QFile::encodeName(link), 0);
            QVERIFY(face);
            QVERIFY(FaceCache::setSize(*face, 40));
            for (bool vertical : {true, false}) {
                std::vector<ShapedGlyph> shaped;
                QVERIFY(shapeLine(*face, text, 0, int(text.size()), vertical, shaped));
                QCOMPARE(int(shaped.size()), int(text.size()));
            }
            if (i == 0)
                oneFace = cache.tableBytes();
            QVERIFY(oneFace > 0);
            QVERIFY2(cache.tableBytes() <= maxTableBytes + oneFace,
                     qPrintable(QString::number(cache.tableBytes())));
        }
        if (largestTable < (4 << 20))
            QVERIFY2(oneFace < 2 * largestTable, qPrintable(QString::number(oneFace)));
        else
            QVERIFY(cache.openCount() < 12);
        qInfo("one face: %lld bytes of tables; %d faces open, %lld bytes", oneFace,
              cache.openCount(), cache.tableBytes());
        cache.clear();
        QCOMPARE(cache.tableBytes(), 0);
    }

    // A face whose glyph takes longer than the bound draws no more glyphs: its lines,
    // laid out or not yet, fall back, and nothing of it is rendered again.
    void slowFaceFallsBack()
    {
        for (int i = 0; i < 6; ++i)
            writeLine(*m_view, QStringLiteral("Slow AZaz09"), "Big Box", 30, 20);
        BookLayout *layout = m_view->bookLayout();
        grab(*m_view);
        QVERIFY(layout->drawsInDefaultFace(0)); // too large, not slow: refused at once
        m_view->clearAll();
        for (int i = 0; i < 6; ++i)
            writeLine(*m_view, QStringLiteral("Slow AZaz09"), "Fine Strike", 30, 20);
        grab(*m_view);
        QVERIFY(!layout->drawsInDefaultFace(0));
        // Every glyph from now on counts as slow.
        layout->setSlowGlyphLimit(0);
        writeLine(*m_view, QStringLiteral("Slow 4321"), "Fine Strike", 60, 20);
        grab(*m_view);
        QVERIFY(layout->isSlowFace(hostile("sbix-fine.ttf"), 0));
        grab(*m_view);
        for (int line = 0; line < 7; ++line)
            QVERIFY2(layout->drawsInDefaultFace(line), qPrintable(QString::number(line)));
        const qint64 rendered = layout->glyphsRendered();
        grab(*m_view);
        grab(*m_view);
        QCOMPARE(layout->glyphsRendered(), rendered);
        // Delete all starts the faces afresh: none is slow in the next book.
        layout->setSlowGlyphLimit(BookLayout::slowGlyphNs);
        m_view->clearAll();
        for (const char *face : {"Sans", "Fine Strike", "Sans", "Fine Strike"})
            writeLine(*m_view, QStringLiteral("Quick AZaz09"), face, 30, 20);
        grab(*m_view);
        for (int line = 0; line < 4; ++line)
            QVERIFY2(!layout->drawsInDefaultFace(line), qPrintable(QString::number(line)));
    }

    void colourBitmapLines_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("ownFace");
        QTest::newRow("14 x 14 at 16 ppem, scaled") << QStringLiteral("Fine Bitmap") << true;
        QTest::newRow("255 x 255 at 1 ppem") << QStringLiteral("Huge Bitmap") << false;
    }
    // A colour bitmap face (CBDT) draws its lines in its own colours at every size, its
    // strike scaled to the size; one whose strike would scale past the limit draws them
    // in the default face, in the text's colour, with no red.
    void colourBitmapLines()
    {
        QFETCH(QString, face);
        QFETCH(bool, ownFace);
        const QList<int> sizes{8, 12, 30, 60};
        for (int points : sizes)
            writeLine(*m_view, QStringLiteral("AZaz"), face, points, 20);
        m_view->setCursorWidth(0);
        const QImage image = grab(*m_view);
        BookLayout *layout = m_view->bookLayout();
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        for (int line = 0; line < int(sizes.size()); ++line) {
            QCOMPARE(layout->drawsInDefaultFace(line), !ownFace);
            const QRectF row =
                layout->blockBoundingRect(m_view->document()->findBlockByNumber(line));
            const QRect marks = ink(image, int(row.top()), int(row.bottom()), base);
            QVERIFY2(!marks.isNull(), qPrintable(QString::number(line)));
            int red = 0;
            for (int y = marks.top(); y <= marks.bottom(); ++y) {
                for (int x = marks.left(); x <= marks.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    red += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
                }
            }
            if (ownFace) {
                // Four glyphs of about an em each.
                const qreal em = FaceCache::pixelSize(sizes.at(line), m_view->logicalDpiY());
                QVERIFY2(red > 2 * em * em,
                         qPrintable(QStringLiteral("%1: %2").arg(line).arg(red)));
            } else {
                QCOMPARE(red, 0);
            }
        }
    }

    // A face whose every glyph takes FreeType some 400 ms (CFF subroutines that move the
    // pen millions of times) is taken for slow at its first glyph: its lines at every
    // size fall back, and no paint after renders any more of it.
    void slowOutlineFallsBack()
    {
        const qint64 start = ProcessorTime::processorMs();
        for (int points : {8, 12, 30, 60})
            writeLine(*m_view, QStringLiteral("Slow AZaz09"), QStringLiteral("Slow Outline"),
                      points, 20);
        grab(*m_view);
        const qint64 firstPaint = ProcessorTime::processorMs() - start;
        BookLayout *layout = m_view->bookLayout();
        QVERIFY(layout->isSlowFace(hostile("slow-cff.otf"), 0));
        grab(*m_view);
        for (int line = 0; line < 4; ++line)
            QVERIFY2(layout->drawsInDefaultFace(line), qPrintable(QString::number(line)));
        const qint64 rendered = layout->glyphsRendered();
        QTest::keyClick(m_view->viewport(), Qt::Key_End, Qt::ControlModifier);
        grab(*m_view);
        QCOMPARE(layout->glyphsRendered(), rendered);
        qInfo("lines and first paint: %lld ms of processor time", firstPaint);
    }

    // The PDF takes the slow face for slow as the view does, at its first slow glyph: its
    // lines go to paper in the default face, with their text, instead of every glyph's
    // 400 ms being paid again and again on the interface thread (minutes for a book).
    // Saved before any paint, as the command line saves.
    void slowOutlineFallsBackOnPaper()
    {
        const QString text = QStringLiteral("Slow ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (int family = 0; family < 2; ++family) {
            writeLine(*m_view, QStringLiteral("Heading %1").arg(family), "Sans", 12, 0);
            for (int points : {8, 12, 30, 60})
                writeLine(*m_view, text, QStringLiteral("Slow Outline"), points, 20);
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
        const qint64 start = ProcessorTime::processorMs();
        QVERIFY(m_view->saveToPdf(pdf));
        const qint64 spent = ProcessorTime::processorMs() - start;
        qInfo("PDF of the slow face: %lld ms of processor time", spent);
        QVERIFY2(spent <= ProcessorTime::limitMs(2000), qPrintable(QString::number(spent)));
        QCOMPARE(
            PdfTools::text(pdf).remove(QRegularExpression("\\s")).count(QString(text).remove(u' ')),
            8);
        for (const PdfTools::Font &font : PdfTools::fonts(pdf))
            QVERIFY2(!font.name.contains(QStringLiteral("Slow")), qPrintable(font.name));
    }

    void keysAnswered_data()
    {
        QTest::addColumn<QStringList>("faces");
        QStringList every;
        for (const auto &[face, file] : everyHostileFace()) {
            QTest::newRow(qPrintable(face)) << QStringList{face};
            every << face;
        }
        QTest::newRow("every hostile face") << every;
    }
    // With hostile faces in the book, set at all four sizes, upright and as "@" faces,
    // the window answers each key (the key's handling and the paint that shows it) in
    // little of the interface thread's time, and so does each paint of glyphs that came
    // later: FreeType's slow glyphs are paid on the renderer's thread.
    void keysAnswered()
    {
        QFETCH(QStringList, faces);
        for (const auto &[face, file] : everyHostileFace()) {
            faceFiles().insert(face, hostile(file));
            faceFiles().insert(QLatin1Char('@') + face, hostile(file));
        }
        constexpr int Families = 24;
        m_view->beginUpdate();
        for (int i = 0; i < Families; ++i) {
            const QString &face = faces.at(i % faces.size());
            writeLine(*m_view, QStringLiteral("Family %1").arg(i), "Sans", 12, 0);
            for (const QString &name : {face, QLatin1Char('@') + face}) {
                for (int points : {8, 12, 30, 60})
                    writeLine(*m_view, QStringLiteral("Hostile AZaz09 日本"), name, points, 20);
            }
        }
        BookLayout *layout = m_view->bookLayout();
        QWidget *viewport = m_view->viewport();
        qint64 slowestKey = 0;
        qint64 slowestPaint = 0;
        // The step (a key), and the paint that shows it; then the paints of the glyphs
        // that were still being rendered. Each paint counts on its own too.
        const auto answer = [&](const std::function<void()> &step) {
            const qint64 start = threadMs();
            step();
            const qint64 paintStart = threadMs();
            viewport->repaint();
            slowestPaint = std::max(slowestPaint, threadMs() - paintStart);
            QCoreApplication::processEvents();
            slowestKey = std::max(slowestKey, threadMs() - start);
            for (int round = 0; round < 4 && layout->settle(); ++round) {
                const qint64 again = threadMs();
                viewport->repaint();
                QCoreApplication::processEvents(); // heights that changed with it
                slowestPaint = std::max(slowestPaint, threadMs() - again);
            }
        };
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            answer([&] { QTest::keyClick(viewport, key, modifiers); });
        };
        // The book shown as a run ends it.
        answer([&] { endBook(); });
        // Down to the last line (a face found slow late may still make lines above it
        // taller in the default face, and the book longer).
        QScrollBar *bar = m_view->verticalScrollBar();
        QTextDocument *document = m_view->document();
        const auto caretBlock = [&] {
            return document->findBlock(m_view->textCursor().position()).blockNumber();
        };
        for (int pages = 0; caretBlock() < document->blockCount() - 1 && pages < 200; ++pages)
            press(Qt::Key_PageDown);
        QCOMPARE(caretBlock(), document->blockCount() - 1);
        // Lines that fell back after they showed grew: the caret stays in sight all the same.
        QVERIFY2(viewport->rect().contains(m_view->cursorRect()),
                 qPrintable(QStringLiteral("caret at %1, viewport height %2")
                                .arg(m_view->cursorRect().bottom())
                                .arg(viewport->height())));
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Home, Qt::ControlModifier},
                                             {Qt::Key_Down, Qt::NoModifier},
                                             {Qt::Key_End, Qt::NoModifier},
                                             {Qt::Key_Right, Qt::ShiftModifier},
                                             {Qt::Key_End, Qt::ControlModifier},
                                             {Qt::Key_PageUp, Qt::NoModifier},
                                             {Qt::Key_Home, Qt::ControlModifier}})
            press(key, modifiers);
        QCOMPARE(bar->value(), 0);
        qInfo("slowest key %lld ms (with its paint), slowest paint %lld ms of the interface "
              "thread; "
              "%lld glyphs rendered",
              slowestKey, slowestPaint, layout->glyphsRendered());
        QVERIFY2(slowestKey <= ProcessorTime::limitMs(250),
                 qPrintable(QString::number(slowestKey)));
        QVERIFY2(slowestPaint <= ProcessorTime::limitMs(100),
                 qPrintable(QString::number(slowestPaint)));
    }

    // The renderer's thread: a slow glyph comes back slow, and its face's next glyphs
    // slow at once, unrendered; a dropped file's face is tried afresh; what was asked
    // before a clear never comes back (the face ids start again).
    void rendererThread()
    {
        std::atomic<int> readyCalls = 0;
        GlyphRenderer renderer([&] { ++readyCalls; }, BookLayout::slowGlyphNs);
        const QByteArray slow = hostile("slow-cff.otf");
        const auto ask = [&](quint32 glyph, const QByteArray &file) {
            renderer.submit(
                {GlyphRenderer::Request{GlyphCache::Key{1, 40 * 64, glyph}, file, 0, 40, 1}});
        };
        // What came of all asked so far; nothing when it did not all come in a minute.
        const auto outcomes = [&] {
            QList<GlyphRenderer::Outcome> out;
            if (!renderer.waitUntil(GlyphRenderer::monotonicNs() + 60'000'000'000))
                return out;
            for (const GlyphRenderer::Result &result : renderer.take())
                out << result.outcome;
            return out;
        };
        ask(5, slow);
        ask(6, slow);
        ask(36, sans);
        QCOMPARE(outcomes(), (QList<GlyphRenderer::Outcome>{GlyphRenderer::Outcome::Slow,
                                                            GlyphRenderer::Outcome::Slow,
                                                            GlyphRenderer::Outcome::Drawn}));
        QCOMPARE(renderer.rendered(), 2); // the second slow glyph was not tried
        QVERIFY(readyCalls > 0);
        // The file dropped (it changed), its face is tried again: begun, then cleared.
        renderer.drop(slow);
        ask(7, slow);
        QTRY_COMPARE(renderer.rendered(), 3);
        renderer.clear();
        ask(36, sans);
        QCOMPARE(outcomes(), QList<GlyphRenderer::Outcome>{GlyphRenderer::Outcome::Drawn});
        ask(8, slow); // the clear forgot the slow face too
        QCOMPARE(outcomes(), QList<GlyphRenderer::Outcome>{GlyphRenderer::Outcome::Slow});
        QCOMPARE(renderer.rendered(), 5);
    }

    // The glyph images a paint uses stay until it is done, past the cache's bound, and
    // go at the next paint's first insertion once they are over it.
    void paintKeepsItsGlyphs()
    {
        GlyphCache cache(1 << 20);
        GlyphBitmap big;
        big.width = big.height = 400; // 640,000 bytes as an image
        big.coverage = QByteArray(400 * 400, '\x80');
        cache.beginPaint();
        for (quint32 g = 1; g <= 4; ++g)
            QVERIFY(cache.insert(GlyphCache::Key{1, 64, g}, big));
        QCOMPARE(cache.count(), 4);
        QVERIFY(cache.bytes() > cache.maxBytes());
        cache.beginPaint();
        QVERIFY(cache.find(GlyphCache::Key{1, 64, 4})); // in sight again
        QVERIFY(cache.insert(GlyphCache::Key{1, 64, 5}, big));
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.find(GlyphCache::Key{1, 64, 4}));
        QVERIFY(cache.find(GlyphCache::Key{1, 64, 5}));
    }

private:
    // The book written since beginUpdate shown, as a run ends it: the caret at the start.
    void endBook()
    {
        m_view->setSelStart(0);
        m_view->endUpdate();
        m_view->setFocus();
    }

    std::unique_ptr<TRichEdit> m_view;
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestHostileFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilefonts.moc"
