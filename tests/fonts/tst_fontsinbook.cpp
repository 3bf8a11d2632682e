// Installed fonts through the whole program: the listing, the view and the run on Debian's
// Japanese and Western fonts and on the crafted ones. Every face the family list can hold
// must draw in its own font, the environment dialog's lists come from the same layer, the
// saved book names each face exactly, and a family that disappears during a run is written
// as SYMBOL.

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QtEndian>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "FontTestSupport.h"
#include "RtfReader.h"
#include "ViewTestSupport.h"
#include "catalogue/FontCatalogue.h"
#include "platform/core/NameOrder.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontconfigLoad.h"
#include "platform/view/BookFormat.h"
#include "platform/view/BookLayout.h"
#include "platform/view/RichEdit.h"
#include "run/RunDriver.h"
#include "samplebook/SampleBookWriter.h"
#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

using RunDriver::listFamilies;

namespace {

const QString fixtureDir = QStringLiteral(ORBELAIN_FIXTURE_DIR "/fonts/");
const QString ipaDir = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/");
const QString vlDir = QStringLiteral("/usr/share/fonts/truetype/vlgothic/");
const QString dejaVuDir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString urwDir = QStringLiteral("/usr/share/fonts/opentype/urw-base35/");

const QString ja31 = QStringLiteral("Aオルベラン三十一バイトの書体名");
const QString ja31Vertical = QStringLiteral("@Aオルベラン三十一バイトの書体");
const QString ja32Cut = QStringLiteral("オルベラン三十二バイトの書体名");
const QString ja32Vertical = QStringLiteral("@オルベラン三十二バイトの書体名");
const QString latin32Cut = QStringLiteral("Orbelain Thirty-Two Bytes Name!");
const QString specialsLatin = QStringLiteral("Orbelain {Brace} \\Slash; Semi");
const QString specialsJa = QStringLiteral("表示{ソ}\\能書体");
const QString longCut = QStringLiteral("ABオルベラン試験用の非常に長い");
const QString removableFamily = QStringLiteral("Orbelain Bench 00007");

// The folder of this run's fonts.conf and of the font the last test removes.
QTemporaryDir *workDir = nullptr;
QString removableFile()
{
    return workDir->filePath(QStringLiteral("removable/bench.ttf"));
}

// The family names (IDs 1 and 16) of a name table, on any platform; a NUL ends a name.
QStringList familyNames(const QByteArray &table)
{
    QStringList names;
    const auto u16 = [&](qsizetype at) -> int {
        return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : -1;
    };
    const int count = u16(2);
    const int strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        const int platform = u16(record);
        const int nameId = u16(record + 6);
        const int length = u16(record + 8);
        const int offset = u16(record + 10);
        if ((nameId != 1 && nameId != 16) || length < 0 || strings + offset + length > table.size())
            continue;
        const QByteArray bytes = table.mid(strings + offset, length);
        QString name;
        if (platform == 1) {
            name = QString::fromLatin1(bytes);
        } else {
            for (qsizetype k = 0; k + 1 < bytes.size(); k += 2)
                name.append(QChar(qFromBigEndian<quint16>(bytes.constData() + k)));
        }
        const qsizetype nul = name.indexOf(QChar(0));
        names.append(nul >= 0 ? name.left(nul) : name);
    }
    return names;
}

// The face file the view draws the character at position from: the one its format names
// (what the layout reads), with its index in the file; empty where the line is drawn in
// the view's default face instead.
struct DrawnFace
{
    QByteArray file;
    int index = 0;
};
DrawnFace drawnFace(int position)
{
    TRichEdit *view = Form1->RichEdit1;
    const QTextBlock block = view->document()->findBlock(position);
    if (view->bookLayout()->drawsInDefaultFace(block.blockNumber()))
        return {};
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() <= position && position < f.position() + f.length()) {
            const QTextCharFormat format = f.charFormat();
            return {format.property(BookFormat::FontFile).toByteArray(),
                    format.intProperty(BookFormat::FaceIndex)};
        }
    }
    return {};
}

// Empty when the face the view draws at position from carries a family name that gives
// face (as written in 31 bytes, or "@" and the name, so written); else what is wrong.
QString drawsFace(const QString &face, int position)
{
    const DrawnFace drawn = drawnFace(position);
    if (drawn.file.isEmpty())
        return face + QStringLiteral(": drawn in the default face");
    const QStringList names =
        familyNames(FontTest::sfntTable(QFile::decodeName(drawn.file), drawn.index, "name"));
    for (const QString &name : names) {
        if (FontTest::writtenName(name) == face ||
            FontTest::writtenName(QLatin1Char('@') + name) == face)
            return QString();
    }
    return QStringLiteral("%1: drawn from %2 (%3)")
        .arg(face, QFile::decodeName(drawn.file), names.join(QStringLiteral(" / ")));
}

// Every class, both directions, both pitches: the list holds all it can.
void admitEverything()
{
    Form1->CheckBoxSYMBOL->setChecked(true);
    Form1->CheckBoxANSI->setChecked(true);
    Form1->CheckBoxSHIFTJIS->setChecked(true);
    Form2->RadioButton3->setChecked(true);
    Form2->RadioButton6->setChecked(true);
}

// The first paragraph whose text is text, or an invalid block.
QTextBlock paragraph(const QString &text, const QTextBlock &from = QTextBlock())
{
    QTextBlock b = from.isValid() ? from : Form1->RichEdit1->document()->begin();
    for (; b.isValid(); b = b.next()) {
        if (b.text() == text)
            return b;
    }
    return b;
}

} // namespace

class TestFontsInBook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyListedFaceDrawsInItsOwnFont();
    void qtHoldsTheWindowsFacesAlone();
    void facesDrawFromTheirFile_data();
    void facesDrawFromTheirFile();
    void environmentListsComeFromTheLayer();
    void runWritesEveryFamily();
    void headingFacesChosenInTheDialog();
    void familyRemovedBeforeItsClassification();
};

void TestFontsInBook::initTestCase()
{
    for (const QString &file : {ipaDir + "ipag.ttf", vlDir + "VL-PGothic-Regular.ttf",
                                urwDir + "NimbusSans-Regular.otf", fixtureDir + "name31-ja.ttf"})
        QVERIFY2(QFile::exists(file), qPrintable(file + " is not installed"));
    QVERIFY(QFile::exists(removableFile()));
}

void TestFontsInBook::init()
{
    createForms();
    Form1->show();
}

void TestFontsInBook::cleanup()
{
    destroyForms();
}

void TestFontsInBook::everyListedFaceDrawsInItsOwnFont()
{
    admitEverything();
    const QStringList listed = listFamilies();
    // The list's order is that of the screen's font names.
    QVERIFY(std::is_sorted(listed.begin(), listed.end(), &lessName));
    // The names that are hard to get back to their fonts are all there.
    for (const QString &face :
         {QStringLiteral("IPAゴシック"), QStringLiteral("@IPAゴシック"),
          QStringLiteral("VL Pゴシック"), QStringLiteral("@VL Pゴシック"), ja31, ja31Vertical,
          ja32Cut, ja32Vertical, latin32Cut, longCut, specialsLatin, specialsJa,
          QLatin1Char('@') + specialsJa, QStringLiteral("Nimbus Sans"),
          QStringLiteral("DejaVu Sans Light"), QStringLiteral("OpenSymbol")})
        QVERIFY2(listed.contains(face), qPrintable(face + " not listed"));

    for (int i = 0; i < listed.size(); ++i)
        AddSampleLine(Form1, i, QStringLiteral("Ab"), 12);
    QStringList wrong;
    QTextBlock block = Form1->RichEdit1->document()->begin();
    for (int i = 0; i < listed.size(); ++i, block = block.next()) {
        QVERIFY(block.isValid());
        Form1->RichEdit1->setSelStart(block.position());
        Form1->RichEdit1->setSelLength(1);
        QCOMPARE(Form1->RichEdit1->selFaceName(), listed[i]);
        const QString error = drawsFace(listed[i], block.position());
        if (!error.isEmpty())
            wrong << error;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// The book draws every face itself; Qt, which lists and registers every face its
// fontconfig configuration holds, holds those the windows draw with alone (the stand-ins,
// all their styles), while the book lists every installed face.
void TestFontsInBook::qtHoldsTheWindowsFacesAlone()
{
    const QStringList qt = QFontDatabase::families();
    const QString proportional = QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")).value(0);
    const QString fixed = QFont::substitutes(QStringLiteral("ＭＳ ゴシック")).value(0);
    // Qt keeps substitutes in lower case.
    QCOMPARE(proportional, QStringLiteral("ipapgothic"));
    QCOMPARE(fixed, QStringLiteral("ipagothic"));
    // The IPA faces' names, and Qt's generic ones, which fontconfig resolves within them.
    const QStringList known = {proportional,
                               fixed,
                               QStringLiteral("ipa pゴシック"),
                               QStringLiteral("ipaゴシック"),
                               QStringLiteral("sans serif"),
                               QStringLiteral("serif"),
                               QStringLiteral("monospace")};
    for (const QString &family : qt)
        QVERIFY2(known.contains(family.toLower()),
                 qPrintable(family + " reached Qt: " + qt.join(QStringLiteral(", "))));
    QVERIFY(QFontDatabase::hasFamily(proportional) && QFontDatabase::hasFamily(fixed));
    QCOMPARE(QFontInfo(Form1->font()).family().toLower(), proportional);
    QFont bold = Form1->font();
    bold.setBold(true);
    QCOMPARE(QFontInfo(bold).family().toLower(), proportional);

    // A refresh after the fonts changed reloads the book's configuration alone: what asks
    // fontconfig without naming one (Qt) still sees the IPA files and nothing else.
    QVERIFY(loadFontconfig());
    const auto filesIn = [](FcConfig *config) {
        QSet<QByteArray> files;
        const FontHandles::Pattern all(FcPatternCreate());
        const FontHandles::ObjectSet objects(
            FcObjectSetBuild(FC_FILE, static_cast<char *>(nullptr)));
        const FontHandles::FontSet set(FcFontList(config, all.get(), objects.get()));
        FcChar8 *file = nullptr;
        for (int i = 0; set && i < set->nfont; ++i) {
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.insert(reinterpret_cast<const char *>(file));
        }
        return files;
    };
    const QSet<QByteArray> current = filesIn(nullptr);
    QCOMPARE(current, (QSet<QByteArray>{QFile::encodeName(ipaDir + "ipag.ttf"),
                                        QFile::encodeName(ipaDir + "ipagp.ttf")}));
    const QSet<QByteArray> book = filesIn(bookFontconfig().get());
    QVERIFY(book.contains(current));
    QVERIFY(book.contains(QFile::encodeName(vlDir + "VL-PGothic-Regular.ttf")));

    admitEverything();
    const QStringList listed = listFamilies();
    for (const QString &face : {QStringLiteral("IPAゴシック"), QStringLiteral("VL Pゴシック"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("OpenSymbol")})
        QVERIFY2(listed.contains(face), qPrintable(face + " not listed"));
}

void TestFontsInBook::facesDrawFromTheirFile_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("charSet"); // what the view records with the face

    QTest::newRow("Japanese fixed") << "IPAゴシック" << ipaDir + "ipag.ttf" << 128;
    QTest::newRow("Japanese proportional") << "IPA Pゴシック" << ipaDir + "ipagp.ttf" << 128;
    QTest::newRow("VL P") << "VL Pゴシック" << vlDir + "VL-PGothic-Regular.ttf" << 128;
    QTest::newRow("vertical face") << "@VL ゴシック" << vlDir + "VL-Gothic-Regular.ttf" << 128;
    QTest::newRow("legacy family of a lighter weight")
        << "DejaVu Sans Light" << dejaVuDir + "DejaVuSans-ExtraLight.ttf" << 0;
    QTest::newRow("OpenType beside its Type 1 twin")
        << "Nimbus Sans" << urwDir + "NimbusSans-Regular.otf" << 0;
    QTest::newRow("31 bytes") << ja31 << fixtureDir + "name31-ja.ttf" << 128;
    QTest::newRow("vertical of 31 bytes, cut")
        << ja31Vertical << fixtureDir + "name31-ja.ttf" << 128;
    QTest::newRow("32 bytes, cut") << ja32Cut << fixtureDir + "name32-ja.ttf" << 128;
    QTest::newRow("vertical of 32 bytes, cut")
        << ja32Vertical << fixtureDir + "name32-ja.ttf" << 128;
    QTest::newRow("RTF specials") << specialsLatin << fixtureDir + "specials-latin.ttf" << 0;
    QTest::newRow("second bytes 0x5C") << specialsJa << fixtureDir + "specials-ja.ttf" << 128;
    QTest::newRow("medium face standing for its family")
        << "Orbelain Weights" << fixtureDir + "weights-medium.ttf" << 0;
}

void TestFontsInBook::facesDrawFromTheirFile()
{
    QFETCH(QString, face);
    QFETCH(QString, file);
    QFETCH(int, charSet);
    // As a heading and as a sample line of the list, one glyph each.
    TRichEdit *view = Form1->RichEdit1;
    AddHeadingLine(Form1, QStringLiteral("A"), face, 30);
    Form1->ListBox1->clear();
    Form1->ListBox1->addSorted(face);
    AddSampleLine(Form1, 0, QStringLiteral("A"), 30);
    view->setSelStart(view->textLength()); // the caret away from the lines
    const QImage shot = grab(*view);
    for (int line = 0; line < 2; ++line) {
        const QTextBlock block = view->document()->findBlockByNumber(line);
        // The file the line draws from is the face's, and what it draws is what FreeType
        // renders of that file (a vertical face's Latin letter stands upright): a line
        // drawn from another file, or in the default face, shows other ink.
        const DrawnFace drawn = drawnFace(block.position());
        QString error = FontTest::isFile(drawn.file, file);
        QVERIFY2(error.isEmpty(), qPrintable(face + ": " + error));
        const QRectF rect = view->bookLayout()->blockBoundingRect(block).translated(
            -view->horizontalScrollBar()->value(), -view->verticalScrollBar()->value());
        error = sameInk(
            viewInk(*view, shot, int(std::floor(rect.top())), int(std::ceil(rect.bottom()))),
            freeTypeInk(QFile::encodeName(file), 0, U'A', 30, view->logicalDpiY()));
        QVERIFY2(error.isEmpty(),
                 qPrintable(face + QStringLiteral(", line %1: ").arg(line) + error));
        view->setSelStart(block.position());
        view->setSelLength(1);
        QCOMPARE(view->selFaceName(), face);
        QCOMPARE(view->selCharset(), charSet);
        QCOMPARE(view->selSize(), 30);
    }
}

void TestFontsInBook::environmentListsComeFromTheLayer()
{
    const QStringList names = FontIndex::instance().screenFontNames();
    for (const QString &face :
         {QStringLiteral("@IPAゴシック"), ja31Vertical, specialsJa, QStringLiteral("Nimbus Sans")})
        QVERIFY2(names.contains(face), qPrintable(face));
    Form2->fillFontLists(); // as the first showing does
    for (QComboBox *box : {Form2->ComboBox1, Form2->ComboBox2, Form2->ComboBox3}) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, names);
        QCOMPARE(box->currentIndex(), 0);
    }
}

void TestFontsInBook::runWritesEveryFamily()
{
    admitEverything();
    Form1->CheckBox12pt->setChecked(false);
    Form1->CheckBox30pt->setChecked(true);
    const RunDriver::Outcome o = RunDriver::run();
    QVERIFY(o.closed && !o.timedOut);
    const QStringList listed = Form1->ListBox1->itemTexts();
    QVERIFY(listed.contains(ja31) && listed.contains(specialsJa));

    // A heading and one sample line per family, the sample drawn in the family.
    const QList<RunDriver::Line> lines = RunDriver::bookLines();
    QCOMPARE(lines.size(), 2 * listed.size());
    QStringList wrong;
    QTextBlock block = Form1->RichEdit1->document()->begin();
    for (int i = 0; i < listed.size(); ++i) {
        QCOMPARE(lines[2 * i].text, listed[i]);
        QCOMPARE(lines[2 * i + 1].face, listed[i]);
        QCOMPARE(lines[2 * i + 1].size, 30);
        block = block.next();
        const QString error = drawsFace(listed[i], block.position());
        if (!error.isEmpty())
            wrong << error;
        block = block.next();
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));

    // The saved book names every face exactly, with the charset of its first entry.
    RtfBook book;
    const QString error = readRtf(Form1->RichEdit1->rtf(), book);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QMap<QString, int> charsets;
    for (const RtfBook::Font &f : book.fonts)
        charsets.insert(f.name, f.charset);
    for (const QString &face : listed) {
        QVERIFY2(charsets.contains(face), qPrintable(face + " not in the font table"));
        const std::vector<Delivered> entries = FontTest::enumerateFamily(face);
        QVERIFY(!entries.empty());
        QCOMPARE(charsets.value(face), entries.front().charSet);
    }
    QCOMPARE(charsets.value(specialsLatin), 0);
    QCOMPARE(charsets.value(specialsJa), 128);
    QCOMPARE(charsets.value(QStringLiteral("OpenSymbol")), 2);
    QCOMPARE(book.text(), Form1->RichEdit1->toPlainText());
}

void TestFontsInBook::headingFacesChosenInTheDialog()
{
    // Chosen as the user does, from the lists, and committed by OK.
    const QString vlp = QStringLiteral("VL Pゴシック");
    Form2->fillFontLists(); // as the first showing does
    Form2->RadioButton10->setChecked(true);
    Form2->ComboBox2->setCurrentIndex(Form2->ComboBox2->findText(specialsLatin));
    Form2->RadioButton12->setChecked(true);
    Form2->ComboBox3->setCurrentIndex(Form2->ComboBox3->findText(vlp));
    Form2->Edit3->setText(QStringLiteral("14"));
    Form2->Button2Click();
    QCOMPARE(Form2->ComboBox3->currentText(), vlp);

    const RunDriver::Outcome o = RunDriver::run();
    QVERIFY(o.closed && !o.timedOut);
    // Defaults: ANSI and horizontal SHIFTJIS families.
    for (const auto &[family, face, size, file] :
         {std::make_tuple(QStringLiteral("IPAゴシック"), vlp, 14, vlDir + "VL-PGothic-Regular.ttf"),
          std::make_tuple(ja31, vlp, 14, vlDir + "VL-PGothic-Regular.ttf"),
          std::make_tuple(QStringLiteral("DejaVu Sans"), specialsLatin, 12,
                          fixtureDir + "specials-latin.ttf")}) {
        const QTextBlock heading = paragraph(family);
        QVERIFY2(heading.isValid(), qPrintable(family));
        Form1->RichEdit1->setSelStart(heading.position());
        Form1->RichEdit1->setSelLength(1);
        QCOMPARE(Form1->RichEdit1->selFaceName(), face);
        QCOMPARE(Form1->RichEdit1->selSize(), size);
        const QString error = FontTest::isFile(drawnFace(heading.position()).file, file);
        QVERIFY2(error.isEmpty(), qPrintable(family + ": " + error));
    }
}

// Last: the font stays removed.
void TestFontsInBook::familyRemovedBeforeItsClassification()
{
    Form3->RadioButton2->setChecked(true);
    Form3->Edit1->setText(QStringLiteral("symbol text"));
    bool removed = false;
    const RunDriver::Outcome o = RunDriver::run([&](int written) {
        if (written != 0)
            return;
        // Listed already; fontconfig notices a folder change in its next whole second.
        QThread::msleep(1100);
        removed = QFile::remove(removableFile());
    });
    QVERIFY(removed);
    QVERIFY(o.closed && !o.timedOut);
    QVERIFY(Form1->ListBox1->itemTexts().contains(removableFamily));
    QVERIFY(!FontIndex::instance().faceInfo(removableFamily).installed);

    // Its sample is the SYMBOL text; its neighbours keep their own.
    const QTextBlock heading = paragraph(removableFamily);
    QVERIFY(heading.isValid());
    QCOMPARE(heading.next().text(), QStringLiteral("symbol text"));
    const QTextBlock other = paragraph(QStringLiteral("DejaVu Sans"));
    QVERIFY(other.isValid());
    QCOMPARE(other.next().text(), Form3->Edit5->text());
    // The face of a name no font has any longer: DEFAULT_CHARSET.
    Form1->RichEdit1->setSelStart(heading.next().position());
    Form1->RichEdit1->setSelLength(1);
    QCOMPARE(Form1->RichEdit1->selFaceName(), removableFamily);
    QCOMPARE(Form1->RichEdit1->selCharset(), int(DEFAULT_CHARSET));
}

int main(int argc, char **argv)
{
    // The fonts of this program alone, and one of them in a folder of its own to remove.
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir().mkpath(dir.filePath(QStringLiteral("removable"))))
        return 1;
    workDir = &dir;
    QByteArray bench =
        FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf"));
    if (!FontTest::numberNames(bench, 7) || !FontTest::writeFile(removableFile(), bench))
        return 1;
    const QStringList dirs = {dejaVuDir,
                              QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic"),
                              QStringLiteral("/usr/share/fonts/truetype/vlgothic"),
                              QStringLiteral("/usr/share/fonts/truetype/libreoffice"),
                              urwDir,
                              QStringLiteral("/usr/share/fonts/type1/urw-base35"),
                              fixtureDir,
                              dir.filePath(QStringLiteral("removable"))};
    const QString conf = dir.filePath(QStringLiteral("fonts.conf"));
    if (!FontTest::writeFile(
            conf, FontTest::fontsConf(dirs, QStringLiteral(ORBELAIN_TEST_BINARY_DIR "/fc-cache"))))
        return 1;
    qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));

    TApplication app(argc, argv);
    const Started started = startProgram();
    TestFontsInBook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontsinbook.moc"
