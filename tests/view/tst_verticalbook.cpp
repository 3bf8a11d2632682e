// A book of vertical faces on the installed fonts, built by the Run command with the
// direction set to vertical, as the user builds it. Set VERTICAL_BOOK_PNG to a file name
// to keep a picture of IPA Gothic's vertical face at 60 pt.

#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <memory>

#include "RtfReader.h"
#include "platform/core/Application.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

namespace {
const QString sample = QStringLiteral("「縦書き」の見本、ゃーっ。Ab1");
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
};

void TestVerticalBook::verticalFacesAt60pt()
{
    // Japanese faces only, vertical ones, at 60 pt, with a sample that has the forms
    // vertical text changes and Latin letters.
    Form2->RadioButton2->setChecked(true);
    Form3->RadioButton6->setChecked(true);
    Form3->Edit3->setText(sample);
    Form1->CheckBoxANSI->setChecked(false);
    Form1->CheckBox8pt->setChecked(false);
    Form1->CheckBox12pt->setChecked(false);
    Form1->CheckBox30pt->setChecked(false);
    Form1->CheckBox60pt->setChecked(true);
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
    QImage image = view->viewport()->grab().toImage();
    QVERIFY(!image.isNull());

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
