// The book as a PDF: its pages as poppler reads and renders them, against the view's own
// drawing of the same lines. Set PDF_KEEP to a folder to keep the PDFs written.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <cmath>
#include <memory>

#include "PdfTools.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookLayout.h"
#include "platform/view/PdfWriter.h"

namespace {

const QString latin = QStringLiteral("Hamburgefonstiv 0123");
const QString japanese = QStringLiteral("縦書きの見本、「ゃーっ」。Ab1");

// Ink: darker than half grey.
QRect inkBox(const QImage &grey, const QRect &region)
{
    QRect box;
    const QRect r = region.intersected(grey.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            if (line[x] < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// How alike two pictures of ink are, from -1 to 1: the correlation of their darkness,
// the second scaled to the first's size.
double likeness(const QImage &a, const QImage &b)
{
    const QImage c = b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int n = a.width() * a.height();
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y);
        const uchar *pc = c.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const double u = 255 - pa[x];
            const double v = 255 - pc[x];
            sa += u;
            sb += v;
            saa += u * u;
            sbb += v * v;
            sab += u * v;
        }
    }
    const double cov = sab - sa * sb / n;
    const double var = std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
    return var > 0 ? cov / var : 0;
}

bool near(int a, int b)
{
    return std::abs(a - b) <= 2 + std::max(a, b) * 3 / 100;
}

// Text as pdftotext gives it, pages apart, without the page numbers at their feet; runs
// of white space as one space.
QStringList pageTexts(const QString &pdf)
{
    QStringList pages = PdfTools::text(pdf).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (int i = 0; i < pages.size(); ++i) {
        QStringList lines = pages[i].split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty() && lines.last().trimmed() == QString::number(i + 1))
            lines.removeLast();
        pages[i] = lines.join(u'\n');
    }
    return pages;
}

QString simplified(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

QString withoutSpace(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace

class TestPdfWriter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_view = std::make_unique<TRichEdit>();
        Seams::setFaceResolverHook(*m_view, testFace);
        m_view->resize(1600, 400);
        m_view->setCursorWidth(0); // the caret is no ink of the book
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { m_view.reset(); }

    void documentAndFonts();
    void linesLookLikeTheView_data();
    void linesLookLikeTheView();
    void wrapsAtBreakOpportunities_data();
    void wrapsAtBreakOpportunities();
    void headingKeptWithItsLine_data();
    void headingKeptWithItsLine();
    void cancelLeavesNothing();
    void bitmapAndColourFaces_data();
    void bitmapAndColourFaces();

private:
    QString save(const QString &name)
    {
        QString path = m_dir.filePath(name);
        if (!m_view->saveToPdf(path))
            return QString();
        if (const QByteArray keep = qgetenv("PDF_KEEP"); !keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(path, QDir(keep).filePath(name));
        }
        return path;
    }
    QImage viewImage() { return grab(*m_view).convertToFormat(QImage::Format_Grayscale8); }

    std::unique_ptr<TRichEdit> m_view;
    QTemporaryDir m_dir;
};

// The properties a reader shows, the text in book order, each face embedded as a subset
// with its text, and one outline entry per heading.
void TestPdfWriter::documentAndFonts()
{
    QString book;
    for (int i = 0; i < 3; ++i) {
        const QString heading = QStringLiteral("Family %1").arg(i);
        writeLine(*m_view, heading, "IPAゴシック", 12, 0);
        writeLine(*m_view, latin, "DejaVu Sans", 12, 20);
        writeLine(*m_view, japanese, i == 1 ? "@IPAゴシック" : "IPAゴシック", 30, 20);
        writeLine(*m_view, "Mono 0O1l", "Mono", 8, 20);
        book += heading + ' ' + latin + ' ' + japanese + " Mono 0O1l ";
    }
    const QString pdf = save("fonts.pdf");
    QVERIFY(!pdf.isEmpty());

    const QString info = PdfTools::run("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Title: +見本帳\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Creator: +\\S")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page size: +595.2\\d* x 841.89 pts \\(A4\\)")),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Pages: +1\n")), qPrintable(info));

    // Every line as the book has it, the "@" line too (its turned run, then the upright
    // Latin run "Ab1"), in drawing order and in a reader's order alike.
    QCOMPARE(withoutSpace(pageTexts(pdf).join(' ')), withoutSpace(book));
    const QString read = PdfTools::run("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    QCOMPARE(withoutSpace(read).chopped(1), withoutSpace(book)); // less the page number
    for (const QString &text : {pageTexts(pdf).join('\n'), read}) {
        for (int i = 0; i < 3; ++i) {
            const QString family = QStringLiteral("Family %1\n").arg(i);
            QVERIFY2(text.contains(family + "Hamburgefonstiv 0123\n"), qPrintable(text));
            QVERIFY2(text.contains(QRegularExpression(
                         QStringLiteral("\n%1 ?Ab1\nMono 0O1l").arg(japanese.chopped(3)))),
                     qPrintable(text));
        }
    }

    const QList<PdfTools::Font> fonts = PdfTools::fonts(pdf);
    QStringList names;
    for (const PdfTools::Font &font : fonts) {
        QVERIFY2(font.embedded && font.subset && font.unicode, qPrintable(font.name));
        names << font.name;
    }
    for (const char *face : {"DejaVuSans", "DejaVuSansMono", "IPAPGothic"})
        QVERIFY2(names.contains(face), qPrintable(names.join(", ")));

    // The outline: the three headings, each a top-level entry.
    const QByteArray data = PdfTools::expanded(pdf);
    QVERIFY(data.contains("/Outlines"));
    QCOMPARE(data.count("/Dest ["), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY(data.contains(QStringLiteral("/Title (Family %1)").arg(i).toLatin1()));
}

void TestPdfWriter::linesLookLikeTheView_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("indent");
    QTest::newRow("horizontal line") << latin << "DejaVu Sans" << 30 << 20;
    QTest::newRow("horizontal Japanese") << japanese << "IPAゴシック" << 30 << 20;
    QTest::newRow("turned @ line") << japanese << "@IPAゴシック" << 30 << 20;
    QTest::newRow("heading") << "IPAゴシック Heading"
                             << "IPAゴシック" << 12 << 0;
    QTest::newRow("60 pt line") << QStringLiteral("Hamburg 60") << "DejaVu Sans" << 60 << 20;
}

// One line, drawn by the view and rendered from the PDF at the view's resolution: the
// same ink, in size and shape, and the PDF's at the page margin plus the indent.
void TestPdfWriter::linesLookLikeTheView()
{
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(int, points);
    QFETCH(int, indent);
    writeLine(*m_view, text, face, points, indent);
    const QImage screen = viewImage();
    const QRect onScreen = inkBox(screen, screen.rect());
    QVERIFY(!onScreen.isEmpty());

    const QString pdf = save("line.pdf");
    QVERIFY(!pdf.isEmpty());
    const qreal dpi = m_view->logicalDpiY();
    const QImage page = PdfTools::page(pdf, 1, dpi);
    QVERIFY(!page.isNull());
    const qreal pixelsPerPoint = dpi / 72;
    // Above the foot margin, where the page number stands.
    const QRect body(0, 0, page.width(), int((Pdf::pageHeight - Pdf::pageMargin) * pixelsPerPoint));
    const QRect onPaper = inkBox(page, body);
    QVERIFY(!onPaper.isEmpty());

    QVERIFY2(near(onScreen.width(), onPaper.width()) && near(onScreen.height(), onPaper.height()),
             qPrintable(QString("screen %1 x %2, paper %3 x %4")
                            .arg(onScreen.width())
                            .arg(onScreen.height())
                            .arg(onPaper.width())
                            .arg(onPaper.height())));
    // The view's glyphs stand from the line's start as the PDF's from the indent.
    const int screenStart = onScreen.left() - int(m_view->document()->documentMargin()) -
                            int(std::lround(indent * pixelsPerPoint));
    const int paperStart =
        onPaper.left() - int(std::lround((Pdf::pageMargin + indent) * pixelsPerPoint));
    QVERIFY2(std::abs(screenStart - paperStart) <= 2,
             qPrintable(QString("%1 and %2").arg(screenStart).arg(paperStart)));
    const double alike = likeness(screen.copy(onScreen), page.copy(onPaper));
    QVERIFY2(alike > 0.8, qPrintable(QString::number(alike)));

    // The turned line is not the upright one: turned the other way round it would not
    // pass.
    if (face.startsWith('@')) {
        const QImage mirrored = page.copy(onPaper).mirrored(false, true);
        QVERIFY2(likeness(screen.copy(onScreen), mirrored) < alike - 0.2,
                 qPrintable(QString::number(likeness(screen.copy(onScreen), mirrored))));
    }
}

void TestPdfWriter::wrapsAtBreakOpportunities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    // How far right of the indent a line's ink may start: an opening bracket stands in
    // the right half of its em.
    QTest::addColumn<int>("slack");
    QTest::newRow("Latin words") << QStringLiteral("The quick brown fox jumps over the lazy dog")
                                 << "DejaVu Sans" << 8;
    QTest::newRow("Japanese") << QStringLiteral("いろはにほへと「ちりぬるを」、わかよたれそ、"
                                                "つねならむ。「うゐのおくやま」けふこえて。")
                              << "IPAゴシック" << 36;
}

// A 60 pt line wider than the page: its lines break where Unicode allows and the Japanese
// rules do not forbid, the first at the first indent, the others at the left indent
// further in, none beyond the right margin.
void TestPdfWriter::wrapsAtBreakOpportunities()
{
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(int, slack);
    writeLine(*m_view, text, face, 60, 20);
    const QString pdf = save("wrapped.pdf");
    QVERIFY(!pdf.isEmpty());

    const QStringList lines = pageTexts(pdf).value(0).split(u'\n');
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));
    QCOMPARE(simplified(lines.join(' ')).remove(' '), QString(text).remove(' '));
    const bool latinText = text.at(0).unicode() < 0x80;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (latinText) {
            QVERIFY2(text.contains(
                         QRegularExpression("(^| )" + QRegularExpression::escape(t) + "( |$)")),
                     qPrintable(t)); // whole words
        } else {
            QVERIFY2(!QStringLiteral("、。」ゃゅょっー").contains(t.front()), qPrintable(t));
            QVERIFY2(!QStringLiteral("「").contains(t.back()), qPrintable(t));
        }
    }

    const qreal dpi = 72;
    const QImage page = PdfTools::page(pdf, 1, dpi);
    QVERIFY(!page.isNull());
    const int lineHeight = int(60 * 1.1);
    QList<QRect> boxes;
    for (int top = int(Pdf::pageMargin); top < page.height() - Pdf::pageMargin; top += 4) {
        const QRect box = inkBox(page, QRect(0, top, page.width(), 4));
        if (!box.isEmpty() && (boxes.isEmpty() || top > boxes.last().bottom() + lineHeight / 3))
            boxes << inkBox(page, QRect(0, top, page.width(), lineHeight * 3 / 4));
    }
    QVERIFY(boxes.size() >= 3);
    const int first = int(Pdf::pageMargin + 20);
    const int others = int(Pdf::pageMargin + 40);
    for (int i = 0; i < boxes.size(); ++i) {
        const int indent = i == 0 ? first : others;
        QVERIFY2(boxes[i].left() >= indent - 2 && boxes[i].left() <= indent + slack,
                 qPrintable(QString("line %1 at %2").arg(i + 1).arg(boxes[i].left())));
    }
    for (const QRect &box : boxes)
        QVERIFY(box.right() <= Pdf::pageWidth - Pdf::pageMargin + 2);
}

// A heading that would stand alone at the foot of a page goes to the next page with the
// line after it.
void TestPdfWriter::headingKeptWithItsLine_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("points");
    QTest::newRow("a 60 pt line") << QStringLiteral("Sample") << 60;
    // Its first line would fit below the heading, the paragraph not: it goes whole.
    QTest::newRow("a wrapped 8 pt paragraph")
        << QStringLiteral("Sample %1").arg(QStringLiteral("words to wrap ").repeated(40)).trimmed()
        << 8;
}

void TestPdfWriter::headingKeptWithItsLine()
{
    QFETCH(QString, sample);
    QFETCH(int, points);
    // Nine 60 pt lines (71 pt each on paper) and four 12 pt ones (15) leave 29.5 pt at
    // the foot: room for the 12 pt heading and an 8 pt line (10), not for a 60 pt line
    // or a paragraph of several.
    for (int i = 0; i < 13; ++i)
        writeLine(*m_view, QStringLiteral("Filler %1").arg(i), "DejaVu Sans", i < 9 ? 60 : 12, 20);
    writeLine(*m_view, "Family", "DejaVu Sans", 12, 0);
    writeLine(*m_view, sample, "DejaVu Sans", points, 20);
    const QString pdf = save("heading.pdf");
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].trimmed().endsWith("Filler 12"), qPrintable(pages[0]));
    QCOMPARE(simplified(pages[1]), "Family " + sample);
    // Page numbers at the foot.
    const QString all = PdfTools::text(pdf);
    QVERIFY(all.contains(QRegularExpression("\n1\n*\f")));
    QVERIFY(all.contains(QRegularExpression("\n2\n*\f")));
}

// A cancelled export leaves no file and an existing one as it was.
void TestPdfWriter::cancelLeavesNothing()
{
    for (int i = 0; i < 200; ++i)
        writeLine(*m_view, latin, "DejaVu Sans", 12, 20);
    const QString folder = m_dir.filePath("cancelled");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/book.pdf";
    for (bool existing : {false, true}) {
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        int calls = 0;
        QVERIFY(!m_view->saveToPdf(path, [&](int done, int total) {
            ++calls;
            return done < 64 || total < 0;
        }));
        QVERIFY(calls >= 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{"book.pdf"} : QStringList());
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
        }
    }
    // Not cancelled: told up to the end.
    int last = 0;
    QVERIFY(m_view->saveToPdf(path, [&](int done, int total) {
        last = done;
        return total > 0;
    }));
    QCOMPARE(last, m_view->document()->blockCount());
}

void TestPdfWriter::bitmapAndColourFaces_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("colour bitmap (CBDT)")
        << "Noto Color Emoji" << QByteArray("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")
        << QStringLiteral("\U0001F600\U0001F34E");
    QTest::newRow("colour layers (COLR)")
        << "Colour" << QByteArray(ORBELAIN_COLOUR_DIR "/colour.ttf") << QStringLiteral("AH");
    QTest::newRow("bitmap only (PCF)")
        << "Fixed" << QByteArray("/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz")
        << QStringLiteral("Hamburg");
}

void TestPdfWriter::bitmapAndColourFaces()
{
    QFETCH(QString, face);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    faceFiles().insert(face, file);
    Seams::setFaceResolverHook(*m_view, resolveFaceFile);
    for (int points : {8, 12, 30, 60})
        writeLine(*m_view, text, face, points, 20);
    const QString pdf = save("images.pdf");
    QVERIFY(!pdf.isEmpty());
    // Each glyph at each size an image (or more, its soft mask apart) of 300 dpi or more,
    // in colour for a colour face.
    const QStringList rows = PdfTools::run("pdfimages", {"-list", pdf}).split('\n');
    QSet<QString> sizes;
    for (const QString &row : rows) {
        const QStringList f = row.simplified().split(' ');
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
        if (f.size() < 14 || f[2] != "image")
            continue;
        QVERIFY2(f[12].toInt() >= 300 && f[13].toInt() >= 300, qPrintable(row));
        if (face != "Fixed")
            QVERIFY2(f[5] == "rgb" || f[6] == "1", qPrintable(row));
        sizes.insert(f[3] + 'x' + f[4]);
    }
    QVERIFY2(sizes.size() >= 4, qPrintable(rows.join('\n')));
    // The text is there still, under the images, once a line.
    QCOMPARE(withoutSpace(PdfTools::text(pdf)).count(text), 4);
    // The images draw: the lines' ink stands in the text area.
    const QImage page = PdfTools::page(pdf, 1, 72);
    QVERIFY(!page.isNull());
    const QRect ink = inkBox(page, QRect(0, 0, page.width(), page.height() - 40));
    QVERIFY2(!ink.isEmpty() && ink.left() >= int(Pdf::pageMargin) - 2 &&
                 ink.top() >= int(Pdf::pageMargin) - 2,
             qPrintable(QStringLiteral("%1, %2").arg(ink.left()).arg(ink.top())));
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestPdfWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdfwriter.moc"
