// The RTF the view writes: header, font table, runs, escapes, Unicode with CP932
// fallbacks, indents, and that it reads back to the view's text and faces.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "RtfReader.h"
#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/seams/Seams.h"
#include "platform/view/BookFormat.h"
#include "platform/view/BookText.h"
#include "platform/view/RtfWriter.h"

class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_view = std::make_unique<TRichEdit>();
        Seams::setFaceResolverHook(*m_view, testFace);
        m_view->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    void cleanup() { m_view.reset(); }

    // The default font is the view's default face, the window's "ＭＳ Ｐゴシック", with the
    // character set and pitch of the Japanese face it stands for: not the family that
    // draws the view's font here.
    void header()
    {
        writeLine(*m_view, "abc", "DejaVu Sans", 12, 0);
        const QByteArray rtf = m_view->rtf();
        QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128"
                                "\\fprq2 \\uc2\\u-211\\'82\\'6c\\u-205\\'82\\'72 "
                                "\\u-208\\'82\\'6f\\u12468\\'83\\'53\\u12471\\'83\\'56"
                                "\\u12483\\'83\\'62\\u12463\\'83\\'4e;}"
                                "{\\f1\\fnil\\fcharset0\\fprq2 DejaVu Sans;}}"),
                 rtf.constData());
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        QCOMPARE(book.fonts.first().name, QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(book.fonts.first().charset, 128);
        QCOMPARE(book.fonts.first().pitch, 2); // VARIABLE_PITCH
        QVERIFY(rtf.trimmed().endsWith('}'));
    }

    // Text without a face of its own is named alike by RTF, HTML and the selection's
    // getter: the window's design face, not the family drawing the view's font here.
    void textWithoutAFaceIsNamedAlikeEverywhere()
    {
        writeLine(*m_view, "abc", "DejaVu Sans", 12, 0);
        const int start = m_view->textLength();
        QTextCursor cursor(m_view->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("plain"), QTextCharFormat());
        const QString expected = QStringLiteral("ＭＳ Ｐゴシック");

        RtfBook book;
        QCOMPARE(readRtf(m_view->rtf(), book), QString());
        const RtfBook::Run &run = book.paragraphs.last().runs.last();
        QCOMPARE(run.text, QStringLiteral("plain"));
        QCOMPARE(book.fonts.value(run.font).name, expected);

        const QString html = BookText::html(*m_view->document(), 0, -1);
        const QRegularExpressionMatch span =
            QRegularExpression(QStringLiteral("font-family:'([^']*)'[^>]*>plain<")).match(html);
        QVERIFY2(span.hasMatch(), qPrintable(html));
        QCOMPARE(span.captured(1), expected);

        m_view->setSelStart(start);
        m_view->setSelLength(5);
        QCOMPARE(m_view->selFaceName(), expected);
        m_view->setSelStart(0);
        m_view->setSelLength(3);
        QCOMPARE(m_view->selFaceName(), QStringLiteral("DejaVu Sans"));
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("backslash and braces") << "a\\b{c}d" << QByteArray("a\\\\b\\{c\\}d");
        QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b");
        QTest::newRow("double-byte") << "あ" << QByteArray("\\uc2\\u12354\\'82\\'a0");
        QTest::newRow("kanji") << "亜" << QByteArray("\\uc2\\u20124\\'88\\'9f");
        QTest::newRow("half-width katakana, one byte") << "ｱ" << QByteArray("\\u-143\\'b1");
        QTest::newRow("not in CP932") << "é" << QByteArray("\\u233?");
        QTest::newRow("negative, not in CP932") << "한" << QByteArray("\\u-10916?");
        QTest::newRow("beyond the BMP") << "😀" << QByteArray("\\u-10179?\\u-8704?");
        QTest::newRow("back to one byte")
            << "あé" << QByteArray("\\uc2\\u12354\\'82\\'a0\\uc1\\u233?");
        QTest::newRow("control character") << QString(QChar(1)) << QByteArray("\\'01");
        QTest::newRow("plain ASCII")
            << "Hello, world; 1+1=2" << QByteArray(" Hello, world; 1+1=2}");
    }
    void escapes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        writeLine(*m_view, text, "DejaVu Sans", 12, 0);
        const QByteArray rtf = m_view->rtf();
        QVERIFY2(rtf.contains(expected), rtf.constData());
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        QCOMPARE(book.text(), text + u'\n');
    }

    void fontTable()
    {
        writeLine(*m_view, "a", "IPAゴシック", 12, 0);
        writeLine(*m_view, "b", "Mono Face", 12, 0);
        writeLine(*m_view, "c", "Symbol", 12, 0);
        writeLine(*m_view, "d", "Unknown {;} \\", 12, 0);
        writeLine(*m_view, "e", "IPAゴシック", 12, 0); // listed once
        const QByteArray rtf = m_view->rtf();
        QVERIFY2(rtf.contains("{\\f1\\fnil\\fcharset128\\fprq2 IPA\\uc2\\u12468\\'83\\'53"),
                 rtf.constData());
        QVERIFY(rtf.contains("{\\f2\\fnil\\fcharset0\\fprq1 Mono Face;}"));
        QVERIFY(rtf.contains("{\\f3\\fnil\\fcharset2\\fprq2 Symbol;}"));
        // Unknown pitch: no \fprq; the name's specials escaped.
        QVERIFY(rtf.contains("{\\f4\\fnil\\fcharset1 Unknown \\{\\'3b\\} \\\\;}"));
        QCOMPARE(rtf.count("\\fcharset128"), 2); // the default face and IPAゴシック
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        QCOMPARE(book.fonts.size(), 5);
        QCOMPARE(book.fonts[1].name, QString("IPAゴシック"));
        QCOMPARE(book.fonts[4].name, QString("Unknown {;} \\"));
        QCOMPARE(book.fonts[4].pitch, -1);
    }

    // The font table from the program's own font index, on the installed fonts: the
    // interface faces, not installed, are Japanese faces of their pitch (the proportional
    // one is the default font's entry); a name no font has has no character set.
    void fontTableFromFontIndex_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("font"); // its entry
        QTest::addColumn<int>("charset");
        QTest::addColumn<int>("pitch"); // -1: not written
        QTest::newRow("proportional interface face: the default font")
            << "ＭＳ Ｐゴシック" << 0 << 128 << 2;
        QTest::newRow("fixed interface face") << "ＭＳ ゴシック" << 1 << 128 << 1;
        QTest::newRow("installed Japanese face") << "IPAゴシック" << 1 << 128 << 1;
        QTest::newRow("its vertical face") << "@IPAゴシック" << 1 << 128 << 1;
        QTest::newRow("installed proportional Japanese face") << "IPA Pゴシック" << 1 << 128 << 2;
        QTest::newRow("installed Latin face") << "DejaVu Sans" << 1 << 0 << 2;
        QTest::newRow("no such face") << "Orbelain No Such Face" << 1 << 1 << -1;
        QTest::newRow("an interface face's \"@\" name: no such face")
            << "@ＭＳ ゴシック" << 1 << 1 << -1;
    }
    void fontTableFromFontIndex()
    {
        QFETCH(QString, face);
        QFETCH(int, font);
        QFETCH(int, charset);
        QFETCH(int, pitch);
        TRichEdit view; // the application's font index answers
        writeLine(view, "見本", face, 12, 0);
        RtfBook book;
        QCOMPARE(readRtf(view.rtf(), book), QString());
        QCOMPARE(book.fonts.size(), font + 1);
        QCOMPARE(book.fonts[font].name, face);
        QCOMPARE(book.fonts[font].charset, charset);
        QCOMPARE(book.fonts[font].pitch, pitch);
        QCOMPARE(book.fonts[0].name, QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(book.fonts[0].charset, 128);
        QCOMPARE(book.paragraphs.first().runs.first().font, font);
    }

    // Each run names its face for Latin, high-ANSI and double-byte text.
    void runsNameEveryScriptClass()
    {
        writeLine(*m_view, "日本語 text", "IPAゴシック", 30, 0);
        const QByteArray rtf = m_view->rtf();
        QVERIFY2(rtf.contains("{\\fs60\\f1\\hich\\af1\\dbch\\af1\\loch\\f1 "), rtf.constData());
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        const RtfBook::Run run = book.paragraphs.first().runs.first();
        QCOMPARE(run.font, 1);
        QCOMPARE(run.hichFont, 1);
        QCOMPARE(run.dbchFont, 1);
        QCOMPARE(run.halfPoints, 60);
    }

    void indentsAndSizes_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("left");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("sample line") << 20 << 20 << QByteArray("\\pard\\li800\\fi-400{");
        QTest::newRow("heading") << 0 << 0 << QByteArray("\\pard{");
        QTest::newRow("first only") << 10 << 0 << QByteArray("\\pard\\li200\\fi0{");
        QTest::newRow("left only") << 0 << 5 << QByteArray("\\pard\\li100\\fi-100{");
    }
    void indentsAndSizes()
    {
        QFETCH(int, first);
        QFETCH(int, left);
        QFETCH(QByteArray, expected);
        writeLine(*m_view, "x", "DejaVu Sans", 8, 0);
        m_view->setSelStart(0);
        m_view->setParaFirstIndent(first);
        m_view->setParaLeftIndent(left);
        const QByteArray rtf = m_view->rtf();
        QVERIFY2(rtf.contains(expected), rtf.constData());
        QVERIFY(rtf.contains("{\\fs16\\f1"));
    }

    // \par for every line break, none for a last line without one.
    void paragraphs_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("pars");
        QTest::newRow("empty view") << QStringList() << 0;
        QTest::newRow("one empty line") << QStringList{QString()} << 1;
        QTest::newRow("three lines") << QStringList{"a", "", "c"} << 3;
        QTest::newRow("embedded CR LF") << QStringList{"a\r\nb"} << 2;
    }
    void paragraphs()
    {
        QFETCH(QStringList, lines);
        for (const QString &line : lines)
            writeLine(*m_view, line, "DejaVu Sans", 12, 20);
        const QByteArray rtf = m_view->rtf();
        QTEST(int(rtf.count("\\par\r\n")), "pars");
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        QCOMPARE(book.text(), viewText(*m_view));
        QCOMPARE(book.parCount, m_view->lineCount());
        for (const RtfBook::Paragraph &p : book.paragraphs) {
            QCOMPARE(p.li, 800);
            QCOMPARE(p.fi, -400);
        }
    }

    // The text and the face of every character come back from the file.
    void roundTrip()
    {
        writeLine(*m_view, "Heading {x}", "DejaVu Sans", 12, 0);
        writeLine(*m_view, "あいう\\ABC\t😀é", "IPAゴシック", 30, 20);
        writeLine(*m_view, "ANSI sample\r\n日本語の見本", "Mono Face", 8, 20);
        const QByteArray rtf = m_view->rtf();
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        QCOMPARE(book.text(), viewText(*m_view));
        QStringList faces;
        for (const RtfBook::Paragraph &p : book.paragraphs) {
            for (const RtfBook::Run &r : p.runs)
                faces << book.fonts.value(r.font).name + QString::number(r.halfPoints);
        }
        QCOMPARE(faces,
                 (QStringList{"DejaVu Sans24", "IPAゴシック60", "Mono Face16", "Mono Face16"}));
    }

    // A part of the text, as the clipboard gets it.
    void range()
    {
        writeLine(*m_view, "abc", "DejaVu Sans", 12, 0);
        writeLine(*m_view, "def", "IPAゴシック", 12, 20);
        RtfBook book;
        QCOMPARE(readRtf(Rtf::write(*m_view->document(), 1, 6), book), QString());
        QCOMPARE(book.text(), QString("bc\nde"));
        QCOMPARE(book.paragraphs.size(), 2);
        QCOMPARE(book.paragraphs[1].li, 800);
        QCOMPARE(readRtf(Rtf::write(*m_view->document(), 4, 8), book = RtfBook()), QString());
        QCOMPARE(book.text(), QString("def\n"));
    }

    // A book of 10,000 families, five lines each, is written well under a second.
    void speed()
    {
        m_view->beginUpdate();
        for (int i = 0; i < 10000; ++i) {
            const QString face = QString("Family %1").arg(i);
            writeLine(*m_view, face, "IPAゴシック", 12, 0);
            for (int size : {8, 12, 30, 60})
                writeLine(*m_view, "ABCDEFG abcdefg あいうえお 永", face, size, 20);
        }
        m_view->endUpdate();
        QElapsedTimer timer;
        timer.start();
        const QByteArray rtf = m_view->rtf();
        const qint64 ms = timer.elapsed();
        qInfo("RTF of %d lines (%lld bytes): %lld ms", m_view->lineCount(), qint64(rtf.size()), ms);
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
        RtfBook book;
        QCOMPARE(readRtf(rtf, book), QString());
        QCOMPARE(book.fonts.size(), 10002);
        QCOMPARE(book.parCount, 50000);
    }

private:
    std::unique_ptr<TRichEdit> m_view;
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestRtfWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rtfwriter.moc"
