// AddHeadingLine and AddSampleLine on the real main window's view.
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/view/RichEdit.h"
#include "samplebook/SampleBookWriter.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {

enum Kind { Heading, Sample };

TRichEdit *view()
{
    return Form1->RichEdit1;
}

// The face, size and indents of the character at position, read through the view.
struct Attributes
{
    QString face;
    int size = 0;
    int firstIndent = -1;
    int leftIndent = -1;
};

Attributes attributesAt(int position)
{
    Attributes a;
    view()->setSelStart(position);
    view()->setSelLength(1);
    a.face = view()->selFaceName();
    a.size = view()->selSize();
    view()->setSelStart(position);
    a.firstIndent = view()->paraFirstIndent();
    a.leftIndent = view()->paraLeftIndent();
    return a;
}

int blockCount()
{
    return view()->document()->blockCount();
}

} // namespace

class TestWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { createForms(); }
    void cleanupTestCase() { destroyForms(); }
    void init()
    {
        Form1->ListBox1->clear();
        Form1->ListBox1->addSorted(QStringLiteral("DejaVu Sans"));
        Form1->ListBox1->addSorted(QStringLiteral("IPAゴシック"));
        view()->clearAll();
    }

    void oneCall_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before"); // a line already in the view, or none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("faceOrItem"); // heading face, or the list item's text
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("lines"); // paragraphs the call adds

        const QString none;
        const QString dejavu = QStringLiteral("DejaVu Sans");
        const QString ipa = QStringLiteral("IPAゴシック");
        QTest::newRow("heading into an empty view")
            << int(Heading) << none << dejavu << QStringLiteral("ＭＳ Ｐゴシック") << 12 << 1;
        QTest::newRow("sample into an empty view")
            << int(Sample) << none << QStringLiteral("ABCabc012") << dejavu << 8 << 1;
        QTest::newRow("heading after a line")
            << int(Heading) << QStringLiteral("earlier") << ipa << dejavu << 30 << 1;
        QTest::newRow("sample after a line")
            << int(Sample) << QStringLiteral("earlier")
            << QStringLiteral("美しいかなと漢字が作り出す") << ipa << 60 << 1;
        QTest::newRow("embedded CR LF")
            << int(Sample) << QStringLiteral("earlier") << QStringLiteral("ABC\r\n美しいかなと漢字")
            << ipa << 12 << 2;
        QTest::newRow("embedded CR LF in a heading")
            << int(Heading) << none << QStringLiteral("one\r\ntwo") << dejavu << 12 << 2;
        QTest::newRow("ten double-byte characters")
            << int(Sample) << none << QStringLiteral("あいうえおかきくけこ") << ipa << 12 << 1;
        QTest::newRow("empty sample")
            << int(Sample) << QStringLiteral("earlier") << QString() << dejavu << 30 << 1;
        QTest::newRow("empty heading") << int(Heading) << none << QString() << dejavu << 12 << 1;
    }

    void oneCall()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, faceOrItem);
        QFETCH(int, size);
        QFETCH(int, lines);

        if (!before.isNull())
            AddHeadingLine(Form1, before, QStringLiteral("DejaVu Sans"), 40);
        const Attributes earlier = before.isNull() ? Attributes() : attributesAt(0);
        const int start = view()->textLength();
        const int blocksBefore = blockCount();

        const int indent = kind == Heading ? 0 : 20;
        if (kind == Heading) {
            AddHeadingLine(Form1, text, faceOrItem, size);
        } else {
            const int row = Form1->ListBox1->itemTexts().indexOf(faceOrItem);
            QVERIFY(row >= 0);
            AddSampleLine(Form1, row, text, size);
        }

        // Caret at the start of the new line, nothing selected.
        QCOMPARE(view()->selStart(), start);
        QCOMPARE(view()->selLength(), 0);

        // The text and a final line break were appended; a CR LF is one break.
        QString expectedText = text;
        expectedText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int added = int(expectedText.size()) + 1;
        QCOMPARE(view()->textLength(), start + added);
        QCOMPARE(view()->toPlainText().mid(start), expectedText + QLatin1Char('\n'));
        // An empty view counts one empty block; the text then ends with a line break.
        QCOMPARE(blockCount(), blocksBefore + lines);
        QVERIFY(view()->lineCount() >= lines);

        // Every character of the new text has the face and size, a line break inside the
        // text too; the final line break is outside the selection and keeps the view's font,
        // the window's, named as the book names it (not the installed face drawing it).
        for (int p = start; p < start + added - 1; ++p) {
            const Attributes a = attributesAt(p);
            QCOMPARE(a.face, faceOrItem);
            QCOMPARE(a.size, size);
        }
        const Attributes lineBreak = attributesAt(start + added - 1);
        const QFont plain = view()->document()->defaultFont();
        QCOMPARE(lineBreak.face, QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(lineBreak.size, plain.pointSize() > 0 ? plain.pointSize() : 12);
        // Every new paragraph, an empty one included, has the indents.
        QTextBlock block = view()->document()->findBlock(start);
        for (int i = 0; i < lines; ++i, block = block.next()) {
            QVERIFY(block.isValid());
            const Attributes a = attributesAt(block.position());
            QCOMPARE(a.firstIndent, indent);
            QCOMPARE(a.leftIndent, indent);
        }
        // Earlier text is never touched.
        if (!before.isNull()) {
            const Attributes now = attributesAt(0);
            QCOMPARE(now.face, earlier.face);
            QCOMPARE(now.size, earlier.size);
            QCOMPARE(now.firstIndent, 0);
        }
    }

    // A face name is cut to 31 CP932 bytes at a character boundary; 31 bytes are whole.
    void faceNameCut_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("used");
        const QString a31 = QString(QLatin1Char('A')).repeated(31);
        QTest::newRow("30 bytes") << a31.left(30) << a31.left(30);
        QTest::newRow("31 bytes") << a31 << a31;
        QTest::newRow("32 bytes") << a31 + QLatin1Char('B') << a31;
        QTest::newRow("40 bytes") << a31 + QStringLiteral("BCDEFGHIJ") << a31;
        const QString kana = QStringLiteral("アイウエオカキクケコサシスセソタ"); // 16 × 2 bytes
        QTest::newRow("16 double-byte: cut before the 16th") << kana << kana.left(15);
        QTest::newRow("1 + 15 double-byte: 31 bytes whole")
            << QStringLiteral("A") + kana.left(15) << QStringLiteral("A") + kana.left(15);
        QTest::newRow("1 + 16 double-byte")
            << QStringLiteral("A") + kana << QStringLiteral("A") + kana.left(15);
        QTest::newRow("half-width kana count 1")
            << QStringLiteral("ｱ").repeated(33) << QStringLiteral("ｱ").repeated(31);
    }

    void faceNameCut()
    {
        QFETCH(QString, face);
        QFETCH(QString, used);
        QVERIFY(Cp932::byteLength(used) <= 31);
        AddHeadingLine(Form1, QStringLiteral("heading"), face, 12);
        QCOMPARE(attributesAt(0).face, used);

        // A list item is cut the same way.
        Form1->ListBox1->clear();
        Form1->ListBox1->addSorted(face);
        AddSampleLine(Form1, 0, QStringLiteral("sample"), 12);
        QCOMPARE(attributesAt(view()->document()->findBlockByNumber(1).position()).face, used);
    }

    // The sample line's face is the list item at its index, read at the call.
    void sampleFaceComesFromTheList()
    {
        AddSampleLine(Form1, 1, QStringLiteral("x"), 12);
        Form1->ListBox1->clear();
        Form1->ListBox1->addSorted(QStringLiteral("VL Pゴシック"));
        AddSampleLine(Form1, 0, QStringLiteral("y"), 12);
        QCOMPARE(attributesAt(0).face, QStringLiteral("IPAゴシック"));
        QCOMPARE(attributesAt(2).face, QStringLiteral("VL Pゴシック"));
    }

    // A heading and four sample lines make five paragraphs, each with its own format.
    void familyOfLines()
    {
        AddHeadingLine(Form1, QStringLiteral("DejaVu Sans"), QStringLiteral("IPAゴシック"), 14);
        for (int size : {8, 12, 30, 60})
            AddSampleLine(Form1, 0, QStringLiteral("Sample"), size);
        QCOMPARE(blockCount(), 6); // five lines and the empty one after the last break
        const int sizes[] = {14, 8, 12, 30, 60};
        for (int i = 0; i < 5; ++i) {
            const Attributes a = attributesAt(view()->document()->findBlockByNumber(i).position());
            QCOMPARE(a.size, sizes[i]);
            QCOMPARE(a.face,
                     i == 0 ? QStringLiteral("IPAゴシック") : QStringLiteral("DejaVu Sans"));
            QCOMPARE(a.firstIndent, i == 0 ? 0 : 20);
            QCOMPARE(a.leftIndent, i == 0 ? 0 : 20);
        }
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writer.moc"
