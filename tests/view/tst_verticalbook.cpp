// A book of vertical faces on the installed fonts, built by the Run command with the
// direction set to vertical, as the user builds it, and what its "@" lines draw: each
// upright glyph turned a quarter counter-clockwise, as FreeType renders it turned. Set
// VERTICAL_BOOK_PNG to a file name to keep a picture of IPA Gothic's vertical face at
// 60 pt.

#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "RtfReader.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontIndex.h"
#include "platform/view/BookLayout.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

const QString sample = QStringLiteral("「縦書き」の見本、ゃーっ。Ab1");

// Ticks only the SHIFTJIS class and the 60 pt line; the sample is the SHIFTJIS custom text.
void chooseJapaneseAt60pt(const QString &text)
{
    Form3->RadioButton6->setChecked(true);
    Form3->Edit3->setText(text);
    Form1->CheckBoxANSI->setChecked(false);
    Form1->CheckBox8pt->setChecked(false);
    Form1->CheckBox12pt->setChecked(false);
    Form1->CheckBox30pt->setChecked(false);
    Form1->CheckBox60pt->setChecked(true);
}

// The book line of that face's sample, or -1.
int sampleLineOf(const QList<RunDriver::Line> &lines, const QString &face)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].indent != 0 && lines[i].face == face)
            return i;
    }
    return -1;
}

// The line's ink, as the view shows it scrolled into sight with the caret elsewhere.
QImage lineInk(TRichEdit *view, int line)
{
    view->setSelStart(view->textLength());
    const QTextBlock block = view->document()->findBlockByNumber(line);
    const QRectF rect = view->bookLayout()->blockBoundingRect(block);
    view->verticalScrollBar()->setValue(int(rect.top()));
    const QImage shot = grab(*view);
    const qreal top = rect.top() - view->verticalScrollBar()->value();
    return viewInk(*view, shot, int(std::floor(top)), int(std::ceil(top + rect.height())));
}

// The ink cut at its empty columns, left to right: one piece per glyph where glyphs do
// not overlap.
std::vector<QImage> inkPieces(const QImage &ink)
{
    std::vector<QImage> pieces;
    int start = -1;
    for (int x = 0; x <= ink.width(); ++x) {
        bool inked = false;
        for (int y = 0; x < ink.width() && y < ink.height() && !inked; ++y)
            inked = ink.constScanLine(y)[x] != 0;
        if (inked && start < 0)
            start = x;
        if (!inked && start >= 0) {
            pieces.push_back(trimmedInk(ink.copy(start, 0, x - start, ink.height())));
            start = -1;
        }
    }
    return pieces;
}

} // namespace

class TestVerticalBook : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        createForms();
        Form1->resize(1400, 440);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() { destroyForms(); }

    void verticalFacesAt60pt();
    void turnedLineDrawsFreeTypesGlyphsTurned();
};

void TestVerticalBook::verticalFacesAt60pt()
{
    // Japanese faces only, vertical ones, at 60 pt, with a sample that has the forms
    // vertical text changes and Latin letters.
    Form2->RadioButton2->setChecked(true);
    chooseJapaneseAt60pt(sample);
    const RunDriver::Outcome outcome = RunDriver::run();
    QVERIFY(!outcome.timedOut);

    const QList<RunDriver::Line> lines = RunDriver::bookLines();
    QVERIFY(!lines.isEmpty());
    int ipa = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const RunDriver::Line &line = lines[i];
        if (line.indent == 0) {
            QVERIFY2(line.text.startsWith(QLatin1Char('@')), qPrintable(line.text));
            continue;
        }
        QCOMPARE(line.size, 60);
        QCOMPARE(line.text, sample);
        QVERIFY(line.face.startsWith(QLatin1Char('@')));
        if (line.face == QStringLiteral("@IPAゴシック"))
            ipa = i;
    }
    QVERIFY2(ipa >= 0, qPrintable(RunDriver::describe(lines)));

    // Copy and the RTF keep the text and the "@" names.
    TRichEdit *view = Form1->RichEdit1;
    RtfBook book;
    QCOMPARE(readRtf(view->rtf(), book), QString());
    int samples = 0;
    for (const RtfBook::Paragraph &p : book.paragraphs) {
        if (p.text() != sample)
            continue;
        ++samples;
        for (const RtfBook::Run &run : p.runs)
            QVERIFY(book.fonts.value(run.font).name.startsWith(QLatin1Char('@')));
    }
    QCOMPARE(samples, lines.size() / 2);
    view->selectAllText();
    const std::unique_ptr<QMimeData> copied(view->createClipboardData());
    QVERIFY(copied->text().contains(sample));

    const QTextBlock block = view->document()->findBlockByNumber(ipa);
    view->setSelStart(block.position());
    view->ensureCursorVisible();
    QCoreApplication::processEvents();
    const QRect rect = view->cursorRect();
    QVERIFY(view->viewport()->rect().contains(rect.topLeft()));
}

// "一" is a horizontal stroke and "あ" shows which way it was turned. In IPA Gothic's
// horizontal face the line draws both as FreeType renders them; in its "@" face each is
// FreeType's glyph turned a quarter counter-clockwise, in line order: the stroke stands.
void TestVerticalBook::turnedLineDrawsFreeTypesGlyphsTurned()
{
    const char32_t characters[] = {U'一', U'あ'};
    Form2->RadioButton3->setChecked(true); // both directions
    chooseJapaneseAt60pt(QStringLiteral("一あ"));
    QVERIFY(!RunDriver::run().timedOut);
    const QList<RunDriver::Line> lines = RunDriver::bookLines();
    const FaceInfo info = FontIndex::instance().faceInfo(QStringLiteral("IPAゴシック"));
    QVERIFY(!info.file.isEmpty());
    TRichEdit *view = Form1->RichEdit1;
    const qreal dpi = view->logicalDpiY();
    const QTransform counterClockwise = QTransform().rotate(-90);

    for (const bool turned : {false, true}) {
        const QString face = QStringLiteral("%1IPAゴシック").arg(turned ? "@" : "");
        const int line = sampleLineOf(lines, face);
        QVERIFY2(line >= 0, qPrintable(RunDriver::describe(lines)));
        const std::vector<QImage> pieces = inkPieces(lineInk(view, line));
        QCOMPARE(pieces.size(), std::size(characters));
        for (size_t i = 0; i < std::size(characters); ++i) {
            QImage expected = freeTypeInk(info.file, info.faceIndex, characters[i], 60, dpi);
            QVERIFY(!expected.isNull());
            if (turned)
                expected = expected.transformed(counterClockwise);
            const QString error = sameInk(pieces[i], expected);
            QVERIFY2(error.isEmpty(),
                     qPrintable(face + QStringLiteral(", glyph %1: ").arg(i) + error));
        }
        // The stroke lies along the line, or stands across it.
        const QSize stroke = pieces[0].size();
        if (turned)
            QVERIFY2(stroke.height() > 3 * stroke.width(), qPrintable(face));
        else
            QVERIFY2(stroke.width() > 3 * stroke.height(), qPrintable(face));
        // The comparison tells the turns apart: turned the other way, "あ" is not what is
        // drawn.
        if (turned) {
            const QImage clockwise = freeTypeInk(info.file, info.faceIndex, U'あ', 60, dpi)
                                         .transformed(QTransform().rotate(90));
            QVERIFY(!sameInk(pieces[1], clockwise).isEmpty());
        }
    }

    const QByteArray png = qgetenv("VERTICAL_BOOK_PNG");
    if (!png.isEmpty())
        QVERIFY(Form1->grab().save(QString::fromLocal8Bit(png)));
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestVerticalBook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_verticalbook.moc"
