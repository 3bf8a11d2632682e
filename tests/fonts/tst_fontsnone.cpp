// A machine without a single font: the program starts, the environment dialog's lists are
// empty, a run lists nothing and finishes, and a line set in a face no font has still goes
// into the view and the saved book, with DEFAULT_CHARSET.

#include <QTest>

#include <tuple>

#include "FontTestSupport.h"
#include "RtfReader.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontIndex.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "samplebook/SampleBookWriter.h"
#include "settings/Unit2.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

class TestFontsNone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith("no-fonts.conf"),
                 "the test runs on its own fonts.conf");
    }
    void init()
    {
        createForms();
        Form1->show();
    }
    void cleanup() { destroyForms(); }

    void nothingIsDelivered()
    {
        QVERIFY(FontTest::enumerate().empty());
        QVERIFY(FontTest::enumerateFamily(QStringLiteral("DejaVu Sans")).empty());
        QVERIFY(FontIndex::instance().screenFontNames().isEmpty());
    }

    void noStandInWithoutFonts()
    {
        installJapaneseFaceSubstitutions();
        useJapaneseInterfaceFont();
        QVERIFY(QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")).isEmpty());
        QVERIFY(QFont::substitutes(QStringLiteral("ＭＳ ゴシック")).isEmpty());
        // The windows keep their design faces.
        QCOMPARE(Form1->font().families(), QStringList{QStringLiteral("ＭＳ Ｐゴシック")});
    }

    void environmentListsAreEmpty()
    {
        for (QComboBox *box : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3}) {
            QCOMPARE(box->count(), 0);
            QCOMPARE(box->currentIndex(), -1);
        }
    }

    void runListsNothingAndFinishes()
    {
        Form1->CheckBoxSYMBOL->setChecked(true);
        Form2->RadioButton3->setChecked(true);
        // A heading font chosen from the empty list.
        Form2->RadioButton8->setChecked(true);
        const RunDriver::Outcome o = RunDriver::run();
        QVERIFY(o.closed && !o.timedOut);
        QCOMPARE(o.states.first().label, QStringLiteral("Orbelain ： 終了"));
        QCOMPARE(o.states.first().panel0, QStringLiteral("対象書体数：0"));
        QCOMPARE(Form1->ListBox1->count(), 0);
        QCOMPARE(Form1->RichEdit1->textLength(), 0);
    }

    void faceWithoutFontIsStillWritten_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("charSet"); // the heading's
        // The interface face is a Japanese face even with nothing to draw it.
        QTest::newRow("standard heading face") << QStringLiteral("ＭＳ Ｐゴシック") << 128;
        QTest::newRow("empty face name") << QString() << int(DEFAULT_CHARSET);
    }

    void faceWithoutFontIsStillWritten()
    {
        QFETCH(QString, face);
        QFETCH(int, charSet);
        AddHeadingLine(Form1, QStringLiteral("見出し"), face, 12);
        Form1->ListBox1->addSorted(QStringLiteral("IPAゴシック"));
        AddSampleLine(Form1, 0, QStringLiteral("見本"), 30);
        QCOMPARE(Form1->RichEdit1->toPlainText(), QStringLiteral("見出し\n見本\n"));
        for (const auto &[position, name, expected] :
             {std::tuple{0, face, charSet},
              std::tuple{4, QStringLiteral("IPAゴシック"), int(DEFAULT_CHARSET)}}) {
            Form1->RichEdit1->setSelStart(position);
            Form1->RichEdit1->setSelLength(1);
            QCOMPARE(Form1->RichEdit1->selFaceName(), name);
            QCOMPARE(Form1->RichEdit1->selCharset(), expected);
        }
        RtfBook book;
        const QString error = readRtf(Form1->RichEdit1->rtf(), book);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book.text(), Form1->RichEdit1->toPlainText());
        bool named = false;
        for (const RtfBook::Font &f : book.fonts) {
            if (f.name == QStringLiteral("IPAゴシック")) {
                named = true;
                QCOMPARE(f.charset, int(DEFAULT_CHARSET));
            }
        }
        QVERIFY(named);
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestFontsNone test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontsnone.moc"
