// The view's operations: line count, positions, selection, character and paragraph
// formats, update mode and the clipboard data.
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <limits>
#include <memory>

#include "ViewTestSupport.h"
#include "fonts/ProcessorTime.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontIndex.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookFormat.h"
#include "platform/view/BookLayout.h"
#include "platform/view/ClipboardData.h"

namespace {

// Inserts raw text without the final break appendLine adds.
void insertRaw(TRichEdit &view, const QString &text)
{
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

qreal pixelsPerPoint()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
}

} // namespace

class TestRichEdit : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_view = std::make_unique<TRichEdit>();
        Seams::setFaceResolverHook(*m_view, testFace);
    }
    void cleanup() { m_view.reset(); }

    void widgetSettings()
    {
        QVERIFY(m_view->isReadOnly());
        QCOMPARE(m_view->lineWrapMode(), QTextEdit::NoWrap);
        QCOMPARE(m_view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!(m_view->focusPolicy() & Qt::TabFocus));
        QVERIFY(m_view->focusPolicy() & Qt::ClickFocus);
        QVERIFY(!m_view->document()->isUndoRedoEnabled());
        QVERIFY(qobject_cast<BookLayout *>(m_view->document()->documentLayout()));
    }

    void lineCount_data()
    {
        QTest::addColumn<QStringList>("appended"); // lines given to appendLine
        QTest::addColumn<QString>("raw");          // then inserted without a final break
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << QStringList() << QString() << 0 << 0;
        QTest::newRow("one line break") << QStringList{QString()} << QString() << 1 << 1;
        QTest::newRow("one line") << QStringList{"abc"} << QString() << 1 << 4;
        QTest::newRow("two lines") << QStringList{"abc", "de"} << QString() << 2 << 7;
        QTest::newRow("text without a break") << QStringList() << "abc" << 1 << 3;
        QTest::newRow("break then text") << QStringList{"a"} << "b" << 2 << 3;
        QTest::newRow("embedded CR LF counts one")
            << QStringList{"ab\r\ncd"} << QString() << 2 << 6;
        QTest::newRow("lone CR and LF") << QStringList{"a\rb\nc"} << QString() << 3 << 6;
        QTest::newRow("double-byte and surrogates")
            << QStringList{QStringLiteral("日本語😀")} << QString() << 1 << 6;
    }
    void lineCount()
    {
        QFETCH(QStringList, appended);
        QFETCH(QString, raw);
        for (const QString &line : appended)
            m_view->appendLine(line);
        if (!raw.isEmpty())
            insertRaw(*m_view, raw);
        QTEST(m_view->lineCount(), "lines");
        QTEST(m_view->textLength(), "length");
    }

    // The writer's one-edit line makes exactly what the view's append and selection
    // setters make step by step: the same characters and formats, the same paragraphs
    // with the same formats, the same RTF and the caret at the start of the line. Lines
    // after the first in one append block too, which the layout then takes as one change
    // after the lines it holds: every line gets its height.
    void appendFormattedLineIsTheStepByStepLine_data()
    {
        QTest::addColumn<QStringList>("texts"); // written one after the other
        QTest::addColumn<bool>("grouped");
        const struct
        {
            const char *name;
            QStringList texts;
        } cases[] = {
            {"first line into an empty view", {QStringLiteral("abc")}},
            {"after other lines",
             {QStringLiteral("DejaVu Sans"), QStringLiteral("美しいかな"),
              QStringLiteral("ABCabc")}},
            {"embedded CR LF, CR and LF",
             {QStringLiteral("head"), QStringLiteral("ABC\r\n美しい"), QStringLiteral("a\rb\nc")}},
            {"empty lines", {QString(), QStringLiteral("x"), QString()}},
        };
        for (const auto &c : cases) {
            QTest::newRow(c.name) << c.texts << false;
            QTest::addRow("%s, in one append block", c.name) << c.texts << true;
        }
    }
    void appendFormattedLineIsTheStepByStepLine()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, grouped);
        TRichEdit stepwise;
        Seams::setFaceResolverHook(stepwise, testFace);
        const QStringList faces = {QStringLiteral("IPAゴシック"), QStringLiteral("DejaVu Sans")};
        for (int i = 0; i < texts.size(); ++i) {
            if (grouped && i == 1)
                m_view->beginAppendBlock();
            const int size = 8 + 4 * i;
            const int indent = i % 2 ? 20 : 0;
            const QString &face = faces.at(i % 2);
            writeLine(stepwise, texts.at(i), face, size, indent);
            const int start = m_view->textLength();
            m_view->appendFormattedLine(texts.at(i), size, face, indent, indent);
            QCOMPARE(m_view->selStart(), start);
            QCOMPARE(m_view->selLength(), 0);
            QCOMPARE(m_view->selStart(), stepwise.selStart());
        }
        if (grouped && texts.size() > 1) {
            m_view->endAppendBlock();
            QVERIFY(!m_view->isUpdating());
            QCOMPARE(m_view->selStart(), stepwise.selStart());
        }
        const QTextDocument *a = m_view->document();
        const QTextDocument *b = stepwise.document();
        QCOMPARE(viewText(*m_view), viewText(stepwise));
        QCOMPARE(a->blockCount(), b->blockCount());
        for (QTextBlock x = a->begin(), y = b->begin(); x.isValid(); x = x.next(), y = y.next()) {
            QVERIFY(y.isValid());
            QCOMPARE(x.blockFormat(), y.blockFormat());
            QCOMPARE(x.charFormat(), y.charFormat());
        }
        for (int p = 0; p < m_view->textLength() + 1; ++p) {
            QTextCursor x(const_cast<QTextDocument *>(a));
            QTextCursor y(const_cast<QTextDocument *>(b));
            x.setPosition(p);
            y.setPosition(p);
            QVERIFY2(x.charFormat() == y.charFormat(), qPrintable(QString::number(p)));
        }
        QCOMPARE(m_view->rtf(), stepwise.rtf());
        // Each line where the step-by-step view has it, at the height of its faces.
        for (int i = 0; i <= a->blockCount(); ++i) {
            QCOMPARE(m_view->bookLayout()->blockTop(i), stepwise.bookLayout()->blockTop(i));
            if (i > 0)
                QVERIFY(m_view->bookLayout()->blockTop(i) > m_view->bookLayout()->blockTop(i - 1));
        }
    }

    // A face's format is asked of the resolver again once it is replaced or the view is
    // emptied: a line set afterwards carries the new answer, not one kept from before.
    void faceFormatFollowsTheResolver()
    {
        const QString face = QStringLiteral("DejaVu Sans");
        const auto charsetOfLastLine = [this] {
            const QTextBlock line = m_view->document()->lastBlock().previous();
            return line.begin().fragment().charFormat().intProperty(BookFormat::Charset);
        };
        auto answer = std::make_shared<int>(162);
        const auto resolver = [answer](const QString &name) {
            TRichEdit::FaceData data = testFace(name);
            data.charSet = *answer;
            return data;
        };
        m_view->appendFormattedLine(QStringLiteral("a"), 12, face, 0, 0);
        QCOMPARE(charsetOfLastLine(), 0);
        Seams::setFaceResolverHook(*m_view, resolver);
        m_view->appendFormattedLine(QStringLiteral("b"), 12, face, 0, 0);
        QCOMPARE(charsetOfLastLine(), 162);
        m_view->setSelStart(0);
        m_view->setSelLength(1);
        m_view->setSelFaceName(face);
        QCOMPARE(m_view->selCharset(), 162);
        // The resolver's answer changes; the view, emptied, asks again.
        *answer = 238;
        m_view->clearAll();
        m_view->appendFormattedLine(QStringLiteral("c"), 12, face, 0, 0);
        QCOMPARE(charsetOfLastLine(), 238);
    }

    void clearAll()
    {
        writeLine(*m_view, "abc", "IPAゴシック", 30, 20);
        m_view->clearAll();
        QCOMPARE(m_view->lineCount(), 0);
        QCOMPARE(m_view->textLength(), 0);
        QCOMPARE(m_view->selStart(), 0);
        QVERIFY(!m_view->document()->firstBlock().charFormat().hasProperty(BookFormat::FaceName));
        QCOMPARE(m_view->paraFirstIndent(), 0);
    }

    void selection_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("wantStart");
        QTest::addColumn<int>("wantLength");
        // the text is "abc\ndef\n": 8 units
        QTest::newRow("caret") << 2 << -1 << 2 << 0;
        QTest::newRow("inside a line") << 1 << 2 << 1 << 2;
        QTest::newRow("across the break") << 2 << 3 << 2 << 3;
        QTest::newRow("to the end") << 4 << 4 << 4 << 4;
        QTest::newRow("length past the end") << 6 << 10 << 6 << 2;
        QTest::newRow("start past the end") << 20 << 0 << 8 << 0;
        QTest::newRow("negative start") << -3 << 1 << 0 << 1;
    }
    void selection()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        m_view->appendLine("abc");
        m_view->appendLine("def");
        m_view->setSelStart(5);
        m_view->setSelLength(2);
        m_view->setSelStart(start); // a caret: the old selection goes
        QCOMPARE(m_view->selLength(), 0);
        if (length >= 0)
            m_view->setSelLength(length);
        QTEST(m_view->selStart(), "wantStart");
        QTEST(m_view->selLength(), "wantLength");
        QCOMPARE(m_view->textCursor().selectionStart(), m_view->selStart());
    }

    void appendMovesCaretBehindText()
    {
        m_view->appendLine("abc");
        m_view->setSelStart(1);
        m_view->appendLine("de");
        QCOMPARE(m_view->selStart(), 7);
        QCOMPARE(m_view->selLength(), 0);
    }

    // A sample text with an embedded CR LF is one call and two paragraphs: both get the
    // face, the size and the indents; the final break stays outside.
    void writerSequence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("indent");
        QTest::newRow("heading") << "DejaVu Sans" << 0;
        QTest::newRow("sample") << "Aa あア亜" << 20;
        QTest::newRow("embedded CR LF") << "ABC abc\r\n日本語の文章" << 20;
        QTest::newRow("empty text") << QString() << 20;
    }
    void writerSequence()
    {
        QFETCH(QString, text);
        QFETCH(int, indent);
        writeLine(*m_view, "見出し", "DejaVu Sans", 12, 0);
        const int n = m_view->textLength();
        const int blocksBefore = m_view->document()->blockCount();
        writeLine(*m_view, text, "IPAゴシック", 30, indent);
        QCOMPARE(m_view->selStart(), n);
        QCOMPARE(m_view->selLength(), 0);
        QString units = text;
        units.replace("\r\n", "\n");
        QCOMPARE(m_view->textLength(), n + int(units.size()) + 1);

        const int paragraphs = int(units.count(u'\n')) + 1;
        QCOMPARE(m_view->document()->blockCount(), blocksBefore + paragraphs);
        QTextBlock block = m_view->document()->findBlock(n);
        for (int i = 0; i < paragraphs; ++i, block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            QCOMPARE(format.doubleProperty(BookFormat::FirstIndent), qreal(indent));
            QCOMPARE(format.doubleProperty(BookFormat::LeftIndent), qreal(indent));
            // Qt's margin: the first line at F, the others at F + L.
            QCOMPARE(format.leftMargin(), 2 * indent * pixelsPerPoint());
            QCOMPARE(format.textIndent(), -indent * pixelsPerPoint());
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                QCOMPARE(f.stringProperty(BookFormat::FaceName), QString("IPAゴシック"));
                QCOMPARE(f.fontPointSize(), 30.0);
                QCOMPARE(f.intProperty(BookFormat::Charset), 128);
            }
        }
        // The break that ends the call keeps the view's font.
        QVERIFY(!m_view->document()->lastBlock().charFormat().hasProperty(BookFormat::FaceName));

        // Read back through the view.
        if (!units.isEmpty()) {
            m_view->setSelStart(n);
            m_view->setSelLength(1);
            QCOMPARE(m_view->selFaceName(), QString("IPAゴシック"));
            QCOMPARE(m_view->selSize(), 30);
            QCOMPARE(m_view->selCharset(), 128);
        }
        m_view->setSelStart(n + int(units.size()));
        QCOMPARE(m_view->paraFirstIndent(), indent);
        QCOMPARE(m_view->paraLeftIndent(), indent);
        // The heading before keeps its own attributes.
        m_view->setSelStart(0);
        m_view->setSelLength(1);
        QCOMPARE(m_view->selFaceName(), QString("DejaVu Sans"));
        QCOMPARE(m_view->selSize(), 12);
        QCOMPARE(m_view->paraFirstIndent(), 0);
    }

    void indentsSetSeparately()
    {
        writeLine(*m_view, "abc", "DejaVu Sans", 12, 0);
        m_view->setSelStart(1);
        m_view->setParaFirstIndent(10);
        QCOMPARE(m_view->paraFirstIndent(), 10);
        QCOMPARE(m_view->paraLeftIndent(), 0);
        m_view->setParaLeftIndent(5);
        QCOMPARE(m_view->paraFirstIndent(), 10);
        QCOMPARE(m_view->paraLeftIndent(), 5);
        const QTextBlockFormat format = m_view->document()->firstBlock().blockFormat();
        QCOMPARE(format.leftMargin(), 15 * pixelsPerPoint());
        QCOMPARE(format.textIndent(), -5 * pixelsPerPoint());
    }

    // The face name goes to the book; drawing uses the file the resolver gave, and no
    // Qt font family (Qt draws none of the book).
    void faceNameAndDrawFile()
    {
        writeLine(*m_view, "abc", "ＭＳ Ｐゴシック", 12, 0);
        const QTextCharFormat format =
            m_view->document()->firstBlock().begin().fragment().charFormat();
        QCOMPARE(format.stringProperty(BookFormat::FaceName), QString("ＭＳ Ｐゴシック"));
        QCOMPARE(format.property(BookFormat::FontFile).toByteArray(),
                 testFace("ＭＳ Ｐゴシック").file);
        QVERIFY(!format.hasProperty(QTextFormat::FontFamilies));
        QVERIFY(!format.hasProperty(QTextFormat::FontStyleName));
    }

    void charsetFromFontIndex_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("installed Latin face") << "DejaVu Sans";
        QTest::newRow("installed Japanese face") << "IPAGothic";
        QTest::newRow("not installed") << "No Such Face 1234";
        QTest::newRow("empty name") << QString();
    }
    void charsetFromFontIndex()
    {
        QFETCH(QString, face);
        TRichEdit view; // the application's font index answers
        writeLine(view, "abc", face, 12, 0);
        view.setSelStart(0);
        view.setSelLength(1);
        const FaceInfo info = FontIndex::instance().faceInfo(face);
        QCOMPARE(view.selCharset(), int(info.charSet));
        QCOMPARE(view.selFaceName(), face);
        if (!info.installed)
            QCOMPARE(view.selCharset(), 1); // DEFAULT_CHARSET
    }

    void charsetFromResolver_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("charset");
        QTest::newRow("SHIFTJIS") << "IPAゴシック" << 128;
        QTest::newRow("SYMBOL") << "Symbol" << 2;
        QTest::newRow("ANSI") << "DejaVu Sans" << 0;
        QTest::newRow("unknown") << "Unknown" << 1;
    }
    void charsetFromResolver()
    {
        QFETCH(QString, face);
        writeLine(*m_view, "x", face, 12, 0);
        m_view->setSelStart(0);
        m_view->setSelLength(1);
        QTEST(m_view->selCharset(), "charset");
    }

    // Update mode: nothing is laid out or drawn until the outer end, and the selection
    // set meanwhile is the one the view shows afterwards.
    void updateMode()
    {
        m_view->resize(400, 300);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        BookLayout *layout = m_view->bookLayout();
        m_view->beginUpdate();
        m_view->beginUpdate();
        QVERIFY(m_view->isUpdating());
        for (int i = 0; i < 200; ++i)
            writeLine(*m_view, QString("line %1").arg(i), "DejaVu Sans", 12, 0);
        m_view->setSelStart(0);
        QCoreApplication::processEvents();
        m_view->viewport()->repaint();
        QCOMPARE(layout->laidOutBlockCount(), 0);
        m_view->endUpdate();
        QVERIFY(m_view->isUpdating());
        QCOMPARE(layout->laidOutBlockCount(), 0);
        m_view->setSelStart(5);
        m_view->endUpdate();
        QVERIFY(!m_view->isUpdating());
        QCOMPARE(m_view->textCursor().position(), 5);
        m_view->viewport()->repaint();
        const int laid = layout->laidOutBlockCount();
        QVERIFY(laid > 0);
        QVERIFY2(laid < 100, qPrintable(QString::number(laid)));
        m_view->endUpdate(); // unmatched: ignored
        QVERIFY(!m_view->isUpdating());
    }

    void clipboardData()
    {
        writeLine(*m_view, "Title", "DejaVu Sans", 12, 0);
        writeLine(*m_view, "あ<b>&{x}", "IPAゴシック", 30, 20);
        m_view->setSelStart(0);
        m_view->setSelLength(m_view->textLength() - 1);
        m_view->copyToClipboard();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        const auto *data = qobject_cast<const ClipboardData *>(mime);
        QVERIFY(data);
        QCOMPARE(data->madeCount(), 0); // nothing is made before a reader asks
        QVERIFY(mime->hasFormat("text/rtf"));
        QVERIFY(mime->hasFormat("text/html"));
        QVERIFY(mime->hasText());
        QCOMPARE(mime->text(), QString("Title\nあ<b>&{x}"));
        const QByteArray rtf = mime->data("text/rtf");
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932"));
        QVERIFY(rtf.contains("\\{x\\}"));
        const QString html = mime->html();
        QVERIFY(html.contains("font-family:'IPAゴシック'"));
        QVERIFY(html.contains("あ&lt;b&gt;&amp;{x}"));
        QVERIFY(html.contains("font-size:30pt"));
        QVERIFY(html.contains("margin-left:40pt;text-indent:-20pt"));
        QCOMPARE(data->madeCount(), 3);
        // Copy of nothing leaves the clipboard alone.
        m_view->setSelStart(0);
        m_view->copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->mimeData(), mime);
    }

    // Data on the clipboard keeps the text as it was when copied.
    void clipboardDataOutlivesChanges()
    {
        writeLine(*m_view, "first", "DejaVu Sans", 12, 0);
        m_view->selectAllText();
        QCOMPARE(m_view->selLength(), m_view->textLength());
        m_view->copyToClipboard();
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        m_view->clearAll();
        writeLine(*m_view, "second", "DejaVu Sans", 12, 0);
        QCOMPARE(mime->text(), QString("first\n"));
        QVERIFY(mime->data("text/rtf").contains("first"));
    }

    // Select all offers the primary selection the same lazy data.
    void selectAllData()
    {
        writeLine(*m_view, "abc", "DejaVu Sans", 12, 0);
        m_view->selectAllText();
        std::unique_ptr<QMimeData> mime(m_view->createClipboardData());
        QCOMPARE(qobject_cast<ClipboardData *>(mime.get())->madeCount(), 0);
        QCOMPARE(mime->text(), QString("abc\n"));
    }

    // Formats differing only in their face stay apart in Qt's format collection.
    void formatsPerFace()
    {
        m_view->beginUpdate();
        for (int i = 0; i < 300; ++i)
            writeLine(*m_view, "x", QString("Face %1").arg(i), 12, 0);
        m_view->endUpdate();
        QSet<QString> faces;
        for (QTextBlock b = m_view->document()->begin(); b.isValid(); b = b.next()) {
            if (b.length() > 1)
                faces.insert(
                    b.begin().fragment().charFormat().stringProperty(BookFormat::FaceName));
        }
        QCOMPARE(faces.size(), 300);
    }

    // Qt hashes a format's byte arrays (the face's file) and string lists alike, by their
    // type; the face name, a string, tells formats apart. Without a property it hashes
    // each new format would be compared with all the others, and a book's time would grow
    // with its square. Processor time, so that other processes' load does not count.
    void formatCollectionGrowsLinearly()
    {
        const auto msFor = [](int faces) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int run = 0; run < 3; ++run) {
                TRichEdit view;
                // Each face draws from a file of its own, as installed families do.
                Seams::setFaceResolverHook(view, [](const QString &face) {
                    TRichEdit::FaceData data = testFace(face);
                    data.file += '#' + face.toUtf8();
                    return data;
                });
                view.beginUpdate();
                const qint64 start = ProcessorTime::processorNs();
                for (int i = 0; i < faces; ++i)
                    writeLine(view, "x", QString("Face %1 %2").arg(i).arg(run), 12, 0);
                const qint64 end = ProcessorTime::processorNs();
                if (start < 0 || end < 0)
                    return -1.0;
                best = std::min(best, end - start);
            }
            return double(best) / 1e6;
        };
        const double small = msFor(2000);
        const double large = msFor(8000);
        QVERIFY(small > 0 && large > 0);
        qInfo("2,000 faces: %.1f ms; 8,000 faces: %.1f ms", small, large);
        // Linear growth gives 4; quadratic 16.
        QVERIFY2(large < 9 * small, qPrintable(QString::number(large / small)));
    }

private:
    std::unique_ptr<TRichEdit> m_view;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestRichEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_richedit.moc"
