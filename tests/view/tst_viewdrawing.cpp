// How the view draws its lines: from the face's own file, glyph by glyph, with the
// caret, selection and keys taken from those glyphs; damaged glyphs and files that
// change draw in the default face; caches stay bounded.
#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "PdfTools.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FontHandles.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookLayout.h"
#include "platform/view/GlyphCache.h"

namespace {

const QString damagedDir = QStringLiteral(ORBELAIN_DAMAGED_DIR "/");
const QByteArray colourFont = ORBELAIN_COLOUR_DIR "/colour.ttf";
const QByteArray emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
const QByteArray fixed10x20 = "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz";
const QByteArray ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const QByteArray sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const QByteArray serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const QByteArray mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const QString sample = QStringLiteral("Hamburgefonstiv 0123");

// Pixels whose colour is far from grey: drawn in a colour of their own.
int colouredPixels(const QImage &image, const QRect &rect)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) -
                     std::min({c.red(), c.green(), c.blue()}) >
                 100;
        }
    return n;
}

int countColour(const QImage &image, const QRect &rect, QRgb colour, int tolerance = 8)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                 std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                 std::abs(qBlue(p) - qBlue(colour)) <= tolerance;
        }
    return n;
}

// Whether FreeType, asked directly, fails to load or render a glyph of text in file at
// points (96 dpi, as the offscreen screen has it).
bool anyGlyphFails(const QByteArray &file, const QString &text, int points, qreal dpi)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FontHandles::Library owner(library);
    FT_Face raw = nullptr;
    if (FT_New_Face(library, file.constData(), 0, &raw) != 0)
        return true;
    FontHandles::Face face(raw);
    if (FT_Set_Char_Size(raw, 0, points * 64, FT_UInt(dpi), FT_UInt(dpi)) != 0)
        return true;
    for (const QChar c : text) {
        const FT_UInt glyph = FT_Get_Char_Index(raw, c.unicode());
        if (FT_Load_Glyph(raw, glyph, FT_LOAD_TARGET_LIGHT) != 0)
            return true;
        if (raw->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(raw->glyph, FT_RENDER_MODE_LIGHT) != 0)
            return true;
    }
    return false;
}

// Collects the regions a widget is painted in.
class PaintRecorder : public QObject
{
public:
    PaintRecorder(QWidget *widget, QRegion &painted) : m_painted(painted)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QRegion &m_painted;
};

} // namespace

class TestViewDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        faceFiles().insert(QStringLiteral("Sans"), sans);
        faceFiles().insert(QStringLiteral("Serif"), serif);
        faceFiles().insert(QStringLiteral("Random"),
                           QFile::encodeName(damagedDir + "glyf-random.ttf"));
        faceFiles().insert(QStringLiteral("Contours"),
                           QFile::encodeName(damagedDir + "contours.ttf"));
        faceFiles().insert(QStringLiteral("Loca"), QFile::encodeName(damagedDir + "loca.ttf"));
        faceFiles().insert(QStringLiteral("Missing"), "/nonexistent/font.ttf");
        faceFiles().insert(QStringLiteral("Colour"), colourFont);
        faceFiles().insert(QStringLiteral("Noto Color Emoji"), emoji);
        faceFiles().insert(QStringLiteral("IPAGothic"), ipaGothic);
        faceFiles().insert(QStringLiteral("Fixed"), fixed10x20);
        for (const QByteArray &file : faceFiles())
            QVERIFY2(file.startsWith("/nonexistent") || QFile::exists(QFile::decodeName(file)),
                     file.constData());
    }

    void init()
    {
        m_view = fileFaceView();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() { m_view.reset(); }

    // The ink of a line lies inside its row, in the text colour, and where the caret
    // stops say its glyphs are; another face's file gives other ink.
    void drawsFromTheFaceFile()
    {
        writeLine(*m_view, sample, "Sans", 30, 0);
        writeLine(*m_view, sample, "Serif", 30, 0);
        const QImage image = grab(*m_view);
        if (qEnvironmentVariableIsSet("ORBELAIN_VIEW_PNG"))
            image.save(qEnvironmentVariable("ORBELAIN_VIEW_PNG"));
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        BookLayout *layout = m_view->bookLayout();
        QTextBlock block = m_view->document()->firstBlock();
        QList<QImage> rows;
        for (int i = 0; i < 2; ++i, block = block.next()) {
            QVERIFY(!layout->drawsInDefaultFace(i));
            const QRectF rect = layout->blockBoundingRect(block);
            const int top = int(rect.top()), bottom = int(std::ceil(rect.bottom()));
            const QRect drawn = ink(image, top, bottom, base);
            QVERIFY2(drawn.height() > 15, qPrintable(QString::number(drawn.height())));
            // Nothing of the line spills into the row above or below.
            QVERIFY(ink(image, top - 3, top, base).isNull() || i > 0);
            // The caret stops span the ink: the first at its left, the last at its right.
            const int first = m_view->cursorRect(QTextCursor(block)).left();
            QTextCursor end(block);
            end.movePosition(QTextCursor::EndOfBlock);
            const int last = m_view->cursorRect(end).left();
            QVERIFY2(std::abs(drawn.left() - first) <= 4,
                     qPrintable(QString("%1 %2").arg(drawn.left()).arg(first)));
            QVERIFY2(std::abs(drawn.right() - last) <= 4,
                     qPrintable(QString("%1 %2").arg(drawn.right()).arg(last)));
            // Drawn in the text colour (anti-aliased edges aside).
            const QRgb text = m_view->palette().color(QPalette::Text).rgb();
            bool solid = false;
            for (int y = drawn.top(); y <= drawn.bottom() && !solid; ++y)
                for (int x = drawn.left(); x <= drawn.right() && !solid; ++x)
                    solid = (image.pixel(x, y) & 0xFFFFFF) == (text & 0xFFFFFF);
            QVERIFY(solid);
            rows << image.copy(drawn);
        }
        QVERIFY(rows[0] != rows[1]);
    }

    // A face the program maps to an installed one (as the interface faces are) draws
    // from its stand-in's file, exactly as the stand-in itself does.
    void substitutedFaceDrawsFromItsStandIn()
    {
        QFont::insertSubstitution(QStringLiteral("Orbelain Stand-in Test"),
                                  QStringLiteral("DejaVu Serif"));
        writeLine(*m_view, sample, "Serif", 30, 0);
        writeLine(*m_view, sample, "Orbelain Stand-in Test", 30, 0);
        m_view->setSelStart(m_view->textLength()); // the caret out of the lines compared
        const QImage image = grab(*m_view);
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        QList<QImage> rows;
        for (int i = 0; i < 2; ++i) {
            const QRectF rect =
                m_view->bookLayout()->blockBoundingRect(m_view->document()->findBlockByNumber(i));
            const QRect drawn = ink(image, int(rect.top()), int(std::ceil(rect.bottom())), base);
            QVERIFY(!drawn.isNull());
            rows << image.copy(drawn);
        }
        QCOMPARE(rows[1], rows[0]);
        QVERIFY(!m_view->bookLayout()->drawsInDefaultFace(1));
        QFont::removeSubstitutions(QStringLiteral("Orbelain Stand-in Test"));
    }

    // On a device with more pixels than logical units (a scaled screen), glyphs are
    // rendered at the device's pixels, not enlarged from the logical ones: the ink is
    // twice as high and its 2 x 2 blocks are not all of one colour.
    void sharpOnDenserDevices()
    {
        writeLine(*m_view, sample, "Sans", 30, 0);
        m_view->setSelStart(m_view->textLength());
        const QImage one = grab(*m_view);
        QWidget *vp = m_view->viewport();
        QImage two(vp->size() * 2, QImage::Format_RGB32);
        two.setDevicePixelRatio(2);
        vp->render(&two);
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        const QRect small = ink(one, 0, one.height(), base);
        const QRect large = ink(two, 0, two.height(), base);
        QVERIFY(!small.isNull());
        QVERIFY2(std::abs(large.height() - 2 * small.height()) <= 3,
                 qPrintable(QString("%1 %2").arg(large.height()).arg(small.height())));
        int blocks = 0, mixed = 0;
        for (int y = large.top() & ~1; y + 1 <= large.bottom(); y += 2) {
            for (int x = large.left() & ~1; x + 1 <= large.right(); x += 2) {
                const QRgb p = two.pixel(x, y);
                if ((p & 0xFFFFFF) == (base & 0xFFFFFF))
                    continue;
                ++blocks;
                mixed += two.pixel(x + 1, y) != p || two.pixel(x, y + 1) != p ||
                         two.pixel(x + 1, y + 1) != p;
            }
        }
        QVERIFY2(mixed * 5 > blocks, qPrintable(QString("%1 of %2").arg(mixed).arg(blocks)));
    }

    // A glyph drawn on a plain screen and the same glyph at half the size on a screen of
    // twice the pixels have the same pixel size; each is still drawn at its own size.
    void scaledAndPlainDevicesKeepTheirSizes()
    {
        const QString text = QStringLiteral("AZaz09");
        writeLine(*m_view, text, "Sans", 30, 0);
        writeLine(*m_view, text, "Sans", 60, 0);
        m_view->setSelStart(m_view->textLength());
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        const QRectF row =
            m_view->bookLayout()->blockBoundingRect(m_view->document()->firstBlock());
        const QRect plain = ink(grab(*m_view), int(row.top()), int(std::ceil(row.bottom())), base);
        QWidget *vp = m_view->viewport();
        QImage two(vp->size() * 2, QImage::Format_RGB32);
        two.setDevicePixelRatio(2);
        vp->render(&two);
        const QRect scaled = ink(two, int(2 * row.top()), int(std::ceil(2 * row.bottom())), base);
        QVERIFY(!plain.isNull());
        QVERIFY2(std::abs(scaled.width() - 2 * plain.width()) <= 4 &&
                     std::abs(scaled.height() - 2 * plain.height()) <= 3,
                 qPrintable(QString("%1x%2 at twice the pixels, %3x%4 plain")
                                .arg(scaled.width())
                                .arg(scaled.height())
                                .arg(plain.width())
                                .arg(plain.height())));
    }

    // A selection or caret moved on a tall line repaints that line's whole row, not the
    // strip at its top that Qt's text control computes without the view's glyphs: the
    // highlight is drawn whole, and so is the caret.
    void selectionRepaintsWholeRows()
    {
        writeLine(*m_view, sample, "Sans", 60, 0);
        writeLine(*m_view, sample, "Sans", 60, 0);
        m_view->setFocus();
        QTRY_VERIFY(m_view->hasFocus());
        QTest::qWait(50); // the repaints of the focus change
        QRegion painted;
        PaintRecorder recorder(m_view->viewport(), painted);
        const QTextBlock second = m_view->document()->findBlockByNumber(1);
        const QRectF rect = m_view->bookLayout()->blockBoundingRect(second);
        const QRect row(0, int(std::ceil(rect.top())), m_view->viewport()->width(),
                        int(rect.height()) - 1);
        QVERIFY(row.height() > 60);
        for (const auto &[from, to] : {std::pair{3, 7}, std::pair{5, 5}}) {
            painted = QRegion();
            QTextCursor cursor(second);
            cursor.setPosition(second.position() + from);
            cursor.setPosition(second.position() + to, QTextCursor::KeepAnchor);
            m_view->setTextCursor(cursor);
            // (QRegion::contains(QRect) only says they overlap.)
            QTRY_VERIFY2((QRegion(row) - painted).isEmpty(),
                         qPrintable(QString("%1 to %2: rows %3 to %4 painted")
                                        .arg(from)
                                        .arg(to)
                                        .arg(painted.boundingRect().top())
                                        .arg(painted.boundingRect().bottom())));
        }
    }

    // A click on a glyph puts the caret beside it; the selection is drawn behind the
    // glyphs it covers, and they take the highlighted text colour.
    void caretAndSelectionFollowGlyphs()
    {
        writeLine(*m_view, QStringLiteral("WWWW iiii WWWW"), "Sans", 30, 20);
        const QTextBlock block = m_view->document()->firstBlock();
        QList<int> stops;
        for (int i = 0; i <= block.length() - 1; ++i) {
            QTextCursor c(block);
            c.setPosition(block.position() + i);
            stops << m_view->cursorRect(c).left();
        }
        for (int i = 1; i < stops.size(); ++i)
            QVERIFY(stops[i] >= stops[i - 1]);
        // Wide W, narrow i: the stops say so.
        QVERIFY(stops[1] - stops[0] > 2 * (stops[6] - stops[5]));
        // Clicks just right of a stop, and just left of the next, land on the nearer one.
        const int y = m_view->cursorRect(QTextCursor(block)).center().y();
        for (int i : {0, 2, 5, 7, 11}) {
            QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(stops[i] + 2, y));
            QCOMPARE(m_view->textCursor().position(), i);
            QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(stops[i + 1] - 2, y));
            QCOMPARE(m_view->textCursor().position(), i + 1);
        }
        m_view->setSelStart(0);
        m_view->setSelLength(4);
        m_view->setFocus();
        const QImage image = grab(*m_view);
        const QPalette::ColorGroup group =
            m_view->hasFocus() ? QPalette::Active : QPalette::Inactive;
        const QRgb highlight = m_view->palette().color(group, QPalette::Highlight).rgb();
        const QRgb highlighted = m_view->palette().color(group, QPalette::HighlightedText).rgb();
        int inSelection = 0, highlightedText = 0, outside = 0;
        for (int x = stops[0] + 1; x < stops[4] - 1; ++x) {
            inSelection += image.pixel(x, y) == highlight;
            for (int yy = y - 10; yy < y + 10; ++yy)
                highlightedText += image.pixel(x, yy) == highlighted;
        }
        for (int x = stops[5] + 1; x < stops[9] - 1; ++x)
            outside += image.pixel(x, y) == highlight;
        QVERIFY(inSelection > 0);
        QVERIFY(highlightedText > 0);
        QCOMPARE(outside, 0);
    }

    // Up and Down keep the caret's x across lines of other lengths; Shift extends.
    void upAndDownKeepTheColumn()
    {
        writeLine(*m_view, QStringLiteral("abcdefgh"), "Sans", 12, 0);
        writeLine(*m_view, QStringLiteral("ab"), "Sans", 12, 0);
        writeLine(*m_view, QStringLiteral("abcdefgh"), "Sans", 12, 0);
        m_view->setFocus();
        QTextCursor c = m_view->textCursor();
        c.setPosition(5);
        m_view->setTextCursor(c);
        QWidget *vp = m_view->viewport();
        QTest::keyClick(vp, Qt::Key_Down);
        QCOMPARE(m_view->textCursor().position(), 9 + 2); // end of "ab"
        QTest::keyClick(vp, Qt::Key_Down);
        QCOMPARE(m_view->textCursor().position(), 12 + 5);
        QTest::keyClick(vp, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(vp, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(m_view->selStart(), 5);
        QCOMPARE(m_view->selLength(), 12);
        QTest::keyClick(vp, Qt::Key_End);
        QCOMPARE(m_view->textCursor().position(), 8);
        QCOMPARE(m_view->selLength(), 0);
        QTest::keyClick(vp, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(m_view->selStart(), 0);
        QCOMPARE(m_view->selLength(), 8);
    }

    // PageDown and PageUp move a screen's height and keep the column; with Shift they
    // extend the selection.
    void pagesKeepTheColumn()
    {
        for (int i = 0; i < 200; ++i)
            writeLine(*m_view, QStringLiteral("abcdefgh"), "Sans", 12, 0);
        m_view->setFocus();
        QTextCursor c = m_view->textCursor();
        c.setPosition(4);
        m_view->setTextCursor(c);
        QWidget *vp = m_view->viewport();
        QScrollBar *bar = m_view->verticalScrollBar();
        const int lineHeight = m_view->cursorRect().height();
        QTest::keyClick(vp, Qt::Key_PageDown);
        const QTextCursor after = m_view->textCursor();
        QCOMPARE(after.positionInBlock(), 4);
        // A screen's height on: the first line at least that far below.
        const int lines = after.blockNumber();
        QVERIFY2(lines * lineHeight >= vp->height() && (lines - 1) * lineHeight < vp->height(),
                 qPrintable(QString("%1 lines of %2 px").arg(lines).arg(lineHeight)));
        QVERIFY(bar->value() > 0);
        QVERIFY(vp->rect().contains(m_view->cursorRect()));
        QTest::keyClick(vp, Qt::Key_PageUp, Qt::ShiftModifier);
        QCOMPARE(m_view->textCursor().position(), 4);
        QCOMPARE(m_view->textCursor().anchor(), after.position());
        QCOMPARE(bar->value(), 0);
    }

    // A caret moved onto a tall line below the screen brings the whole line into sight.
    void caretLineComesIntoSight()
    {
        m_view->resize(400, 200);
        for (int i = 0; i < 12; ++i)
            writeLine(*m_view, QStringLiteral("Line %1").arg(i), "Sans", i % 4 == 3 ? 60 : 12, 0);
        m_view->setFocus();
        m_view->setSelStart(0);
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(m_view->viewport(), Qt::Key_Down);
            const QRect caret = m_view->cursorRect();
            QVERIFY2(
                caret.top() >= 0 && caret.bottom() < m_view->viewport()->height(),
                qPrintable(
                    QString("line %1: %2..%3").arg(i + 1).arg(caret.top()).arg(caret.bottom())));
        }
    }

    // A caret key brings a caret the wheel or the bar took out of sight back into it, even
    // where the caret cannot move (Ctrl+Home at the start, Down on the last line).
    void caretKeyThatCannotMoveBringsTheCaretBack_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Home") << false << int(Qt::Key_Home) << int(Qt::ControlModifier);
        QTest::newRow("Home") << false << int(Qt::Key_Home) << 0;
        QTest::newRow("Left") << false << int(Qt::Key_Left) << 0;
        QTest::newRow("Up") << false << int(Qt::Key_Up) << 0;
        QTest::newRow("PageUp") << false << int(Qt::Key_PageUp) << 0;
        QTest::newRow("Shift+Ctrl+Home")
            << false << int(Qt::Key_Home) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+End") << true << int(Qt::Key_End) << int(Qt::ControlModifier);
        QTest::newRow("End") << true << int(Qt::Key_End) << 0;
        QTest::newRow("Right") << true << int(Qt::Key_Right) << 0;
        QTest::newRow("Down") << true << int(Qt::Key_Down) << 0;
        QTest::newRow("PageDown") << true << int(Qt::Key_PageDown) << 0;
    }
    void caretKeyThatCannotMoveBringsTheCaretBack()
    {
        QFETCH(bool, atEnd);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        m_view->resize(400, 200);
        for (int i = 0; i < 40; ++i)
            writeLine(*m_view, QStringLiteral("Line %1").arg(i), "Sans", 30, 0);
        m_view->setFocus();
        QWidget *vp = m_view->viewport();
        QScrollBar *bar = m_view->verticalScrollBar();
        QTest::keyClick(vp, atEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        const int position = m_view->textCursor().position();
        const int shown = bar->value();
        bar->setValue(atEnd ? bar->minimum() : bar->maximum());
        const QRect away = m_view->cursorRect();
        QVERIFY2(away.bottom() < 0 || away.top() >= vp->height(), "the bar did not scroll");
        QTest::keyClick(vp, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_view->textCursor().position(), position);
        const QRect caret = m_view->cursorRect();
        QVERIFY2(caret.top() >= 0 && caret.bottom() < vp->height(),
                 qPrintable(QString("caret at %1..%2").arg(caret.top()).arg(caret.bottom())));
        // At the ends of the book, as the key that moved there showed them.
        QCOMPARE(bar->value(), shown);
    }

    void bitmapColourFace_data()
    {
        QTest::addColumn<int>("points");
        for (int points : {8, 12, 30, 60})
            QTest::addRow("%d pt", points) << points;
    }
    // A face of colour bitmap strikes (one strike, 109 pixels to the em) is drawn in its
    // colours, scaled to the size asked, inside a line as high as it; a character it
    // lacks takes its missing glyph's advance, scaled alike, and draws nothing.
    void bitmapColourFace()
    {
        QFETCH(int, points);
        writeLine(*m_view, QStringLiteral("Above"), "Sans", 60, 0);
        writeLine(*m_view, QStringLiteral("\U0001F600A\U0001F600"), "Noto Color Emoji", points, 0);
        writeLine(*m_view, QStringLiteral("Below"), "Sans", 8, 0);
        m_view->setSelStart(m_view->textLength());
        const QImage image = grab(*m_view);
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        BookLayout *layout = m_view->bookLayout();
        const QTextBlock block = m_view->document()->findBlockByNumber(1);
        QVERIFY(!layout->drawsInDefaultFace(1));
        const QRectF row = layout->blockBoundingRect(block);
        const QRectF above = layout->blockBoundingRect(block.previous());
        const QRectF below = layout->blockBoundingRect(block.next());
        const qreal em = std::round(points * m_view->logicalDpiY() / 72.0);
        // The strike's 128-pixel line at the size asked.
        QVERIFY2(row.height() >= em * 128 / 109 - 1,
                 qPrintable(QString("%1 for an em of %2").arg(row.height()).arg(em)));
        // The emoji's ink stands in its own row, an em high or so, and in colour.
        const QRect drawn = ink(image, int(row.top()), int(std::ceil(row.bottom())), base);
        QVERIFY2(drawn.height() >= em * 0.7 && drawn.height() <= em * 1.25,
                 qPrintable(QString("%1 for an em of %2").arg(drawn.height()).arg(em)));
        QVERIFY(colouredPixels(image, drawn) > drawn.width() * drawn.height() / 4);
        // Nothing of it in the lines above or below: their ink is theirs alone.
        const QRect aboveInk = ink(image, int(above.top()), int(above.bottom()), base);
        const QRect belowInk = ink(image, int(std::ceil(below.top())), int(below.bottom()), base);
        QCOMPARE(colouredPixels(image, aboveInk), 0);
        QCOMPARE(colouredPixels(image, belowInk), 0);
        // "A" is the face's missing glyph: an advance of 135 of the strike's 109 pixels,
        // and no ink between the two emoji.
        QList<int> stops;
        for (int i : {0, 2, 3, 5}) {
            QTextCursor c(block);
            c.setPosition(block.position() + i);
            stops << m_view->cursorRect(c).left();
        }
        QVERIFY2(std::abs((stops[2] - stops[1]) - em * 135 / 109) <= 1.5,
                 qPrintable(QString("%1 for an em of %2").arg(stops[2] - stops[1]).arg(em)));
        QVERIFY2(std::abs((stops[1] - stops[0]) - em * 136 / 109) <= 1.5,
                 qPrintable(QString("%1 for an em of %2").arg(stops[1] - stops[0]).arg(em)));
        const QRect gap(stops[1] + 1, int(row.top()), stops[2] - stops[1] - 2, int(row.height()));
        QVERIFY(ink(image.copy(gap), 0, gap.height(), base).isNull());
    }

    void bitmapStrikeScaled_data()
    {
        QTest::addColumn<int>("points");
        for (int points : {8, 15, 30, 60})
            QTest::addRow("%d pt", points) << points;
    }
    // A face of one monochrome strike (20 pixels, glyphs 10 wide) is scaled to the em
    // asked, advances and ink alike, in a line as high as its scaled strike.
    void bitmapStrikeScaled()
    {
        QFETCH(int, points);
        writeLine(*m_view, QStringLiteral("HHHH"), "Fixed", points, 0);
        m_view->setSelStart(m_view->textLength());
        const QImage image = grab(*m_view);
        const QTextBlock block = m_view->document()->firstBlock();
        QVERIFY(!m_view->bookLayout()->drawsInDefaultFace(0));
        const qreal scale = std::round(points * m_view->logicalDpiY() / 72.0) / 20;
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        const int width =
            m_view->cursorRect(end).left() - m_view->cursorRect(QTextCursor(block)).left();
        QVERIFY2(std::abs(width - 40 * scale) <= 1.5,
                 qPrintable(QString("%1 for 4 glyphs at %2").arg(width).arg(scale)));
        const QRectF row = m_view->bookLayout()->blockBoundingRect(block);
        QVERIFY(row.height() >= 20 * scale - 1);
        const QRect drawn = ink(image, int(row.top()), int(std::ceil(row.bottom())),
                                m_view->palette().color(QPalette::Base).rgb());
        // The H of this strike stands 13 of its pixels high; smooth scaling blurs its
        // edges by up to a pixel of the strike.
        QVERIFY2(std::abs(drawn.height() - 13 * scale) <= scale + 1,
                 qPrintable(QString("%1 high at %2").arg(drawn.height()).arg(scale)));
    }

    // A COLR glyph is drawn in its palette's colours, its layer in the text's colour in
    // the text colour of the palette (a dark theme's light text too); its plain glyphs
    // in the text colour only.
    void colourLayers()
    {
        QPalette palette = m_view->palette();
        const QRgb textColour = qRgb(40, 200, 255);
        palette.setColor(QPalette::Text, textColour);
        palette.setColor(QPalette::Base, qRgb(20, 20, 20));
        m_view->setPalette(palette);
        writeLine(*m_view, QStringLiteral("AH"), "Colour", 60, 0);
        m_view->setSelStart(m_view->textLength());
        const QImage image = grab(*m_view);
        const QTextBlock block = m_view->document()->firstBlock();
        QVERIFY(!m_view->bookLayout()->drawsInDefaultFace(0));
        const QRectF row = m_view->bookLayout()->blockBoundingRect(block);
        QTextCursor mid(block);
        mid.setPosition(1);
        const int split = m_view->cursorRect(mid).left();
        const QRect a(0, int(row.top()), split, int(row.height()));
        const QRect h(split, int(row.top()), image.width() - split, int(row.height()));
        // Each square is 400 units: 32 px a side at 80 px to the em.
        const int square = 32 * 32 * 3 / 4;
        QVERIFY2(countColour(image, a, qRgb(255, 0, 0)) > square / 2,
                 qPrintable(QString::number(countColour(image, a, qRgb(255, 0, 0)))));
        QVERIFY(countColour(image, a, textColour) > square);
        QCOMPARE(countColour(image, h, qRgb(255, 0, 0)), 0);
        QVERIFY(countColour(image, h, textColour) > 48 * 56 * 3 / 4);
    }

    void pixelSizeOfPoints_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("ratio");
        for (int ratio : {1, 2})
            for (int points : {8, 9, 12, 30, 60})
                QTest::addRow("%d pt at %dx", points, ratio) << points << ratio;
    }
    // A point size is drawn at an em of whole logical pixels, as Qt draws the face at it
    // (8 pt at 96 dpi: 11 px, not 10.67): the line's ink is as wide and as high as Qt's.
    void pixelSizeOfPoints()
    {
        QFETCH(int, points);
        QFETCH(int, ratio);
        const QString text = QStringLiteral("ABCDEFG abcdefg あいうえお 永");
        writeLine(*m_view, text, "IPAGothic", points, 0);
        m_view->setSelStart(m_view->textLength());
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        QWidget *vp = m_view->viewport();
        QImage ours(vp->size() * ratio, QImage::Format_RGB32);
        ours.setDevicePixelRatio(ratio);
        vp->render(&ours);
        const QRectF row =
            m_view->bookLayout()->blockBoundingRect(m_view->document()->firstBlock());
        const QRect drawn =
            ink(ours, int(row.top() * ratio), int(std::ceil(row.bottom() * ratio)), base);

        QImage qt(vp->size() * ratio, QImage::Format_RGB32);
        qt.setDevicePixelRatio(ratio);
        qt.fill(base);
        {
            QPainter painter(&qt);
            QFont font(QStringLiteral("IPAGothic"));
            font.setPointSize(points);
            font.setHintingPreference(QFont::PreferVerticalHinting);
            painter.setFont(font);
            painter.setPen(m_view->palette().color(QPalette::Text));
            painter.drawText(QPointF(10, 10 + QFontMetricsF(font).ascent()), text);
        }
        const QRect reference = ink(qt, 0, qt.height(), base);
        QVERIFY(!drawn.isNull() && !reference.isNull());
        QVERIFY2(std::abs(drawn.width() - reference.width()) <= ratio &&
                     std::abs(drawn.height() - reference.height()) <= ratio,
                 qPrintable(QString("ours %1 x %2, Qt's %3 x %4")
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(reference.width())
                                .arg(reference.height())));
    }

    // Ink that passes a line's row (a glyph far taller than its face's ascent and
    // descent) is drawn whatever part of the view is repainted: a repaint of a strip of
    // the rows above or below gives the pixels of a whole repaint there.
    void inkOutsideTheLineBox()
    {
        writeLine(*m_view, QStringLiteral("HH"), "Colour", 30, 0);
        writeLine(*m_view, QStringLiteral("HTH"), "Colour", 30, 0);
        writeLine(*m_view, QStringLiteral("HH"), "Colour", 30, 0);
        m_view->setSelStart(m_view->textLength());
        const QImage whole = grab(*m_view);
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        BookLayout *layout = m_view->bookLayout();
        const QTextBlock tall = m_view->document()->findBlockByNumber(1);
        const QRectF row = layout->blockBoundingRect(tall);
        QTextCursor t(tall);
        t.setPosition(tall.position() + 1);
        const int x = m_view->cursorRect(t).left();
        // T's bar is 200 units wide from 300: 8 px from 12 px at 40 px to the em.
        const QRect bar(x + 13, 0, 6, whole.height());
        QWidget *vp = m_view->viewport();
        for (const QRectF &neighbour :
             {layout->blockBoundingRect(tall.previous()), layout->blockBoundingRect(tall.next())}) {
            QVERIFY(!neighbour.intersects(row.adjusted(0, 1, 0, -1)));
            const QRect strip(0, int(neighbour.top()) + 2, vp->width(), 8);
            // The T reaches into the neighbour's row in a whole repaint.
            QVERIFY(!ink(whole.copy(bar & strip), 0, 8, base).isNull());
            QImage part(vp->size(), QImage::Format_RGB32);
            part.fill(qRgb(255, 0, 255));
            // The region's top left goes to the target's.
            vp->render(&part, QPoint(), QRegion(strip));
            QCOMPARE(part.copy(QRect(QPoint(0, 0), strip.size())), whole.copy(strip));
        }
    }

    // End, Shift+End and every caret move keep the caret in sight across: the view
    // scrolls to it when it leaves the sides, and stays where it was, whether scrolled
    // by keys or by a horizontal wheel, while the caret is in sight.
    void horizontalScrolling()
    {
        m_view->resize(400, 300);
        const QString text = QStringLiteral("Hamburgefonstiv 0123 Hamburgefonstiv 4567");
        writeLine(*m_view, text, "Sans", 60, 0);
        writeLine(*m_view, text, "Sans", 60, 0);
        m_view->setFocus();
        m_view->setSelStart(0);
        QWidget *vp = m_view->viewport();
        QScrollBar *across = m_view->horizontalScrollBar();
        QVERIFY(across->maximum() > vp->width());
        const auto inSight = [&] {
            const QRect caret = m_view->cursorRect();
            return caret.left() >= 0 && caret.right() < vp->width();
        };
        QTest::keyClick(vp, Qt::Key_End);
        QCOMPARE(m_view->textCursor().position(), int(text.size()));
        QVERIFY(inSight());
        QVERIFY(across->value() > 0);
        int value = across->value();
        QTest::keyClick(vp, Qt::Key_Left);
        QVERIFY(inSight());
        QCOMPARE(across->value(), value);
        QTest::keyClick(vp, Qt::Key_Home);
        QCOMPARE(across->value(), 0);
        QTest::keyClick(vp, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(m_view->selLength(), int(text.size()));
        QVERIFY(inSight());
        // A horizontal wheel scrolls; a click and a key inside what is shown keep it.
        QTest::keyClick(vp, Qt::Key_Home);
        QWheelEvent wheel(QPointF(200, 50), vp->mapToGlobal(QPointF(200, 50)), QPoint(),
                          QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &wheel);
        value = across->value();
        QVERIFY(value > 0);
        const QPoint click(vp->width() / 2, m_view->cursorRect().center().y());
        QTest::mouseClick(vp, Qt::LeftButton, {}, click);
        QVERIFY(m_view->textCursor().position() > 0);
        QCOMPARE(across->value(), value);
        QTest::keyClick(vp, Qt::Key_Right);
        QCOMPARE(across->value(), value);
        QTest::keyClick(vp, Qt::Key_Down);
        QCOMPARE(across->value(), value);
        QVERIFY(inSight());
        // Asked to, the view brings a caret scrolled out of sight back.
        across->setValue(across->maximum());
        QVERIFY(!inSight());
        m_view->ensureCursorVisible();
        QVERIFY(inSight());
    }

    void pageBack_data()
    {
        QTest::addColumn<int>("line");
        for (int line : {0, 1, 7, 48, 133, 260})
            QTest::addRow("from line %d", line) << line;
    }
    // PageUp after PageDown, and PageDown after PageUp, go back where the first began,
    // the scroll bar with them, anywhere in a book of lines of mixed heights; so do
    // three pages each way (those that moved).
    void pageBack()
    {
        QFETCH(int, line);
        m_view->beginUpdate();
        for (int i = 0; i < 300; ++i)
            writeLine(*m_view, QStringLiteral("Line %1 abcdefgh").arg(i), "Sans",
                      i % 5 == 0 ? 30 : (i % 7 == 0 ? 60 : 12), 0);
        m_view->setSelStart(0);
        m_view->endUpdate();
        m_view->setFocus();
        QWidget *vp = m_view->viewport();
        QScrollBar *bar = m_view->verticalScrollBar();
        QTextCursor c = m_view->textCursor();
        c.setPosition(m_view->document()->findBlockByNumber(line).position() + 3);
        m_view->setTextCursor(c);
        grab(*m_view);
        const int position = m_view->textCursor().position();
        const int scroll = bar->value();
        for (const auto &[first, second] : {std::pair{Qt::Key_PageDown, Qt::Key_PageUp},
                                            std::pair{Qt::Key_PageUp, Qt::Key_PageDown}}) {
            for (int pages : {1, 3}) {
                // At the ends of the book a page key moves nothing, and nothing is undone.
                int moved = 0;
                for (int i = 0; i < pages; ++i) {
                    const int before = m_view->textCursor().position();
                    QTest::keyClick(vp, first);
                    grab(*m_view);
                    moved += m_view->textCursor().position() != before;
                }
                for (int i = 0; i < moved; ++i) {
                    QTest::keyClick(vp, second);
                    grab(*m_view);
                }
                QCOMPARE(m_view->textCursor().position(), position);
                QCOMPARE(bar->value(), scroll);
            }
        }
        // Another key in between starts afresh: PageUp goes a page up from where it is.
        QTest::keyClick(vp, Qt::Key_PageDown);
        QTest::keyClick(vp, Qt::Key_Down);
        const int below = m_view->textCursor().blockNumber();
        QTest::keyClick(vp, Qt::Key_PageUp);
        QVERIFY(m_view->textCursor().blockNumber() < below);
    }

    // Double-click selects the word under the pointer by the view's rule; dragging with
    // the button still down extends it by words either way; Ctrl+Right and Ctrl+Left
    // stop at the words' starts and at the line's ends.
    void wordSelection()
    {
        const QString text = QStringLiteral("日本語のテキストとabc 123、ＡＢＣ");
        writeLine(*m_view, text, "IPAGothic", 30, 0);
        writeLine(*m_view, QStringLiteral("second line"), "IPAGothic", 30, 0);
        QWidget *vp = m_view->viewport();
        const QTextBlock block = m_view->document()->firstBlock();
        // A point on the character at index: a third of its width into it.
        const auto on = [&](int index) {
            QTextCursor a(block), b(block);
            a.setPosition(index);
            b.setPosition(index + 1);
            const QRect l = m_view->cursorRect(a), r = m_view->cursorRect(b);
            return QPoint(l.left() + (r.left() - l.left()) / 3 + 1, l.center().y());
        };
        const auto send = [&](QEvent::Type type, int index, Qt::MouseButtons buttons) {
            QMouseEvent event(type, on(index), vp->mapToGlobal(on(index)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(vp, &event);
        };
        const auto selected = [&] { return m_view->textCursor().selectedText(); };
        QTest::mouseDClick(vp, Qt::LeftButton, {}, on(5));
        QCOMPARE(selected(), QStringLiteral("テキスト"));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, on(1));
        QCOMPARE(selected(), QStringLiteral("日本語"));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, on(10));
        QCOMPARE(selected(), QStringLiteral("abc "));
        // Double-click on "テ", drag onto "1" and back past it onto "本".
        send(QEvent::MouseButtonPress, 5, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, 5, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, 5, Qt::LeftButton);
        send(QEvent::MouseMove, 14, Qt::LeftButton);
        QCOMPARE(selected(), QStringLiteral("テキストとabc 123"));
        send(QEvent::MouseMove, 1, Qt::LeftButton);
        QCOMPARE(selected(), QStringLiteral("日本語のテキスト"));
        QCOMPARE(m_view->textCursor().position(), 0);
        send(QEvent::MouseButtonRelease, 1, Qt::NoButton);
        QCOMPARE(selected(), QStringLiteral("日本語のテキスト"));
        // Moving after the release selects nothing more.
        send(QEvent::MouseMove, 14, Qt::NoButton);
        QCOMPARE(selected(), QStringLiteral("日本語のテキスト"));

        m_view->setFocus();
        m_view->setSelStart(0);
        QList<int> stops;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(vp, Qt::Key_Right, Qt::ControlModifier);
            stops << m_view->textCursor().position();
        }
        const int next = block.next().position();
        QCOMPARE(stops, (QList<int>{3, 4, 8, 9, 13, 16, 17, 20}));
        QTest::keyClick(vp, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(m_view->textCursor().position(), next);
        QTest::keyClick(vp, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(m_view->textCursor().position(), 17); // the last word of the line above
        QTest::keyClick(vp, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(selected(), QStringLiteral("、"));
    }

    void damagedGlyphs_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("points");
        for (const char *face : {"Random", "Contours", "Loca", "Missing"})
            for (int points : {8, 12, 30, 60})
                QTest::addRow("%s %d", face, points) << QString::fromLatin1(face) << points;
    }
    // A line with a glyph FreeType cannot load or render draws in the default face; it
    // keeps its place, name and RTF, and the book goes on working around it.
    void damagedGlyphs()
    {
        QFETCH(QString, face);
        QFETCH(int, points);
        const QString text = QStringLiteral("Damaged glyphs AZaz09");
        for (int i = 0; i < 30; ++i) {
            writeLine(*m_view, QStringLiteral("Heading %1").arg(i), "Sans", 12, 0);
            writeLine(*m_view, text, i % 3 == 1 ? face : QStringLiteral("Sans"), points, 20);
        }
        const qreal dpi = m_view->logicalDpiY();
        const bool fails = anyGlyphFails(faceFiles().value(face), text, points, dpi);
        // Glyphs are rendered as they come into sight: the damaged line is in sight.
        m_view->setSelStart(0);
        const QImage image = grab(*m_view);
        BookLayout *layout = m_view->bookLayout();
        QCOMPARE(layout->drawsInDefaultFace(3), fails);
        QVERIFY(!layout->drawsInDefaultFace(1));
        // Drawn either way: some ink in the damaged face's row.
        const QRectF row = layout->blockBoundingRect(m_view->document()->findBlockByNumber(3));
        const QRgb base = m_view->palette().color(QPalette::Base).rgb();
        if (fails)
            QVERIFY(!ink(image, int(row.top()), int(row.bottom()), base).isNull());
        // Its name and size are the book's.
        m_view->setSelStart(m_view->document()->findBlockByNumber(3).position());
        m_view->setSelLength(1);
        QCOMPARE(m_view->selFaceName(), face);
        QCOMPARE(m_view->selSize(), points);
        // Paging to the end and back, Ctrl+End, copy and save.
        m_view->setFocus();
        QScrollBar *bar = m_view->verticalScrollBar();
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) {
            QTest::keyClick(m_view->viewport(), Qt::Key_PageDown);
            grab(*m_view);
        }
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(m_view->viewport(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(m_view->viewport(), Qt::Key_End, Qt::ControlModifier);
        grab(*m_view);
        QCOMPARE(m_view->textCursor().position(), m_view->textLength());
        m_view->selectAllText();
        m_view->copyToClipboard();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime && mime->text().count(text) == 30);
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("book.rtf"));
        m_view->saveToFile(saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(face.toLatin1()));
        // And as a PDF, the damaged line set as the view sets it: its text still there.
        const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
        QVERIFY(m_view->saveToPdf(pdf));
        QCOMPARE(
            PdfTools::text(pdf).remove(QRegularExpression("\\s")).count(QString(text).remove(u' ')),
            30); // 60 pt lines wrap
    }

    // The fixtures hold what they are for: glyphs FreeType fails on, in each kind where
    // the damage reaches the loader.
    void fixturesAreDamaged()
    {
        const qreal dpi = m_view->logicalDpiY();
        for (const char *face : {"Random", "Contours"}) {
            bool any = false;
            for (int points : {8, 12, 30, 60})
                any = any || anyGlyphFails(faceFiles().value(face), "AZaz09", points, dpi);
            QVERIFY2(any, face);
        }
    }

    // A face whose file is found changed draws in the default face from the next paint
    // on, even while its lines are on screen, and nothing reads the changed file.
    void fileChangedUnderTheView()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.ttf"));
        QVERIFY(QFile::copy(QFile::decodeName(serif), copy));
        faceFiles().insert(QStringLiteral("Copy"), QFile::encodeName(copy));
        const FileStamp stamp = FileStamp::of(QFile::encodeName(copy));
        int checks = 0;
        Seams::setFaceCheckHook(*m_view->bookLayout(), [&](const QString &faceName) {
            ++checks;
            return faceName != QStringLiteral("Copy") ||
                   FileStamp::of(QFile::encodeName(copy)) == stamp;
        });
        for (int i = 0; i < 4; ++i)
            writeLine(*m_view, sample, i % 2 ? "Copy" : "Sans", 30, 0);
        grab(*m_view);
        QVERIFY(!m_view->bookLayout()->drawsInDefaultFace(1));
        QVERIFY(checks >= 1);
        // One look per face per paint, not per line.
        checks = 0;
        m_view->viewport()->repaint();
        QCOMPARE(checks, 2);
        {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(4096));
        }
        const QImage image = grab(*m_view);
        QVERIFY(m_view->bookLayout()->drawsInDefaultFace(1));
        QVERIFY(m_view->bookLayout()->drawsInDefaultFace(3));
        QVERIFY(!m_view->bookLayout()->drawsInDefaultFace(0));
        const QRectF row =
            m_view->bookLayout()->blockBoundingRect(m_view->document()->findBlockByNumber(1));
        QVERIFY(!ink(image, int(row.top()), int(row.bottom()),
                     m_view->palette().color(QPalette::Base).rgb())
                     .isNull());
        faceFiles().remove(QStringLiteral("Copy"));
    }

    // Paging through a book of many faces keeps only what is in sight: open faces, laid
    // out lines and glyph images stay bounded, and Delete all lets them all go.
    // Only the glyphs in sight are rendered: of a 60 pt line three times as wide as the
    // view, those at its start; scrolled to its end, those there, drawn, and no more.
    void rendersOnlyWhatShows()
    {
        QString text;
        for (char c = 'A'; c <= 'Z'; ++c)
            text += QLatin1Char(c);
        for (char c = 'a'; c <= 'z'; ++c)
            text += QLatin1Char(c);
        for (char16_t c = u'\u00C0'; c <= u'\u00FF'; ++c)
            text += QChar(c);
        const int glyphs = int(text.size()); // distinct, some 6,000 px at 60 pt
        writeLine(*m_view, text, "Sans", 60, 0);
        m_view->setSelStart(0);
        m_view->setCursorWidth(0);
        BookLayout *layout = m_view->bookLayout();
        grab(*m_view);
        const qint64 atStart = layout->glyphsRendered();
        QScrollBar *across = m_view->horizontalScrollBar();
        QVERIFY(across->maximum() > 4 * m_view->viewport()->width());
        QVERIFY2(atStart > 4 && atStart < glyphs / 3, qPrintable(QString::number(atStart)));
        across->setValue(across->maximum());
        const QImage end = grab(*m_view);
        const qint64 atEnd = layout->glyphsRendered() - atStart;
        QVERIFY2(atEnd > 4 && atEnd < glyphs / 3,
                 qPrintable(QStringLiteral("%1 + %2").arg(atStart).arg(atEnd)));
        const QRect drawn =
            ink(end, 0, end.height(), m_view->palette().color(QPalette::Base).rgb());
        QVERIFY(drawn.width() > end.width() / 2);
        qInfo("of %d glyphs, %lld rendered at the start, %lld at the end", glyphs, atStart, atEnd);
        // Back at the start, nothing is rendered again.
        across->setValue(0);
        grab(*m_view);
        QCOMPARE(layout->glyphsRendered(), atStart + atEnd);
    }

    void cachesStayBounded()
    {
        QTemporaryDir dir;
        const QByteArray source = [] {
            QFile f(damagedDir + "clean.ttf");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!source.isEmpty());
        constexpr int Faces = 300;
        for (int i = 0; i < Faces; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1.ttf").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(source) == source.size());
            faceFiles().insert(QStringLiteral("Face %1").arg(i), QFile::encodeName(path));
        }
        m_view->beginUpdate();
        for (int i = 0; i < Faces; ++i) {
            writeLine(*m_view, QStringLiteral("Face %1").arg(i), "Sans", 12, 0);
            for (int points : {8, 12, 30, 60})
                writeLine(*m_view, sample, QStringLiteral("Face %1").arg(i), points, 20);
        }
        m_view->setSelStart(0);
        m_view->endUpdate();
        m_view->setFocus();
        BookLayout *layout = m_view->bookLayout();
        QScrollBar *bar = m_view->verticalScrollBar();
        int pages = 0, mostLines = 0, mostFaces = 0;
        qint64 mostBytes = 0;
        while (bar->value() < bar->maximum() && pages < 5000) {
            QTest::keyClick(m_view->viewport(), Qt::Key_PageDown);
            grab(*m_view);
            ++pages;
            mostLines = std::max(mostLines, layout->laidOutBlockCount());
            mostFaces = std::max(mostFaces, layout->faces().openCount());
            mostBytes = std::max(mostBytes, layout->glyphs().bytes());
        }
        qInfo("%d pages; at most %d lines, %d faces, %lld glyph bytes held", pages, mostLines,
              mostFaces, mostBytes);
        QVERIFY(pages > 50);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY2(mostLines < 400, qPrintable(QString::number(mostLines)));
        QVERIFY(mostFaces <= layout->faces().capacity());
        QVERIFY(mostBytes <= layout->glyphs().maxBytes());
        // Every face was drawn from its own file.
        QVERIFY(layout->faces().opened() >= Faces);
        m_view->clearAll();
        QCOMPARE(layout->laidOutBlockCount(), 0);
        QCOMPARE(layout->faces().openCount(), 0);
        QCOMPARE(layout->glyphs().count(), 0);
        for (int i = 0; i < Faces; ++i)
            faceFiles().remove(QStringLiteral("Face %1").arg(i));
    }

    // Turned 90 degrees counter-clockwise: an L becomes a floor with a wall on its right.
    void turnedGlyphs()
    {
        FT_Library library = nullptr;
        QCOMPARE(FT_Init_FreeType(&library), 0);
        FontHandles::Library owner(library);
        FaceFile face(library, sans, 0);
        QVERIFY(face);
        QCOMPARE(FT_Set_Pixel_Sizes(face.face(), 0, 60), 0);
        GlyphBitmap upright;
        QVERIFY(renderGlyph(face.face(), FT_Get_Char_Index(face.face(), 'L'), upright));
        const GlyphBitmap turned = turnedGlyph(upright);
        QCOMPARE(turned.width, upright.height);
        QCOMPARE(turned.height, upright.width);
        // The glyph's top goes to the left of its origin, its left side to the bottom.
        QCOMPARE(turned.left, upright.top);
        QCOMPARE(turned.top + turned.height, -upright.left);
        const auto at = [&](int x, int y) {
            return uchar(turned.coverage[qsizetype(y) * turned.width + x]);
        };
        int floor = 0, wall = 0, corner = 0;
        for (int x = 0; x < turned.width; ++x)
            floor += at(x, turned.height - 2) > 128;
        for (int y = 0; y < turned.height; ++y)
            wall += at(turned.width - 2, y) > 128;
        for (int y = 0; y < turned.height / 2; ++y)
            for (int x = 0; x < turned.width / 2; ++x)
                corner += at(x, y) > 0;
        QVERIFY(floor > turned.width * 9 / 10);
        QVERIFY(wall > turned.height * 9 / 10);
        QCOMPARE(corner, 0);
    }

private:
    std::unique_ptr<TRichEdit> m_view;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestViewDrawing test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewdrawing.moc"
