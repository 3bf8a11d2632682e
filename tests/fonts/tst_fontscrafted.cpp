// The enumeration layer on crafted fonts, one per rule: names that are cut, names CP932
// cannot encode, the charset bits and the primary, symbol cmaps, missing tables, pitch,
// the face that stands for a family, a Type 1 family, and a rebuild after a font is added.

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QThread>
#include <QtTest>

#include "FontTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontIndex.h"
#include "platform/view/BookFormat.h"

using Charsets = QList<int>;
Q_DECLARE_METATYPE(Charsets)

namespace {

const QString fixtureDir = QStringLiteral(ORBELAIN_FIXTURE_DIR "/fonts/");
const QString extraDir = QStringLiteral(ORBELAIN_CRAFTED_EXTRA_DIR);

// "AB" and 21 double-byte characters: 44 bytes, cut to 30 at a character boundary.
const QString longName = QStringLiteral("ABオルベラン試験用の非常に長い書体名ゴシック");
const QString longCut = QStringLiteral("ABオルベラン試験用の非常に長い");
const QString longVertical = QStringLiteral("@ABオルベラン試験用の非常に長い");

// Names at the field's length, with what the enumeration makes of them.
const QString ja31 = QStringLiteral("Aオルベラン三十一バイトの書体名");
const QString ja31Vertical = QStringLiteral("@Aオルベラン三十一バイトの書体"); // 30 bytes
const QString ja32 = QStringLiteral("オルベラン三十二バイトの書体名前");
const QString ja32Cut = QStringLiteral("オルベラン三十二バイトの書体名");       // 30 bytes
const QString ja32Vertical = QStringLiteral("@オルベラン三十二バイトの書体名"); // 31 bytes
const QString latin31 = QStringLiteral("Orbelain Thirty-One Bytes Name!");
const QString latin32 = QStringLiteral("Orbelain Thirty-Two Bytes Name!!");
// What RTF escapes; each double-byte character here has 0x5C as its second byte.
const QString specialsLatin = QStringLiteral("Orbelain {Brace} \\Slash; Semi");
const QString specialsJa = QStringLiteral("表示{ソ}\\能書体");

// Names CP932 cannot encode, as they are written: one "?" for each such character.
const QString writtenA = QStringLiteral("H3 ") + QString(28, u'?');
const QString writtenB = QStringLiteral("H3 ") + QString(20, u'?') + u'B' + QString(7, u'?');
const QString writtenC = QStringLiteral("H3 ") + QString(27, u'?') + u'C';
const QString writtenD = QStringLiteral("H3") + QString(27, u'?') + u'試'; // 31 bytes
const QString writtenE = QStringLiteral("H3 ") + QString(27, u'?');        // 30 bytes
const QString bothUnencodable = QStringLiteral("Orbelain ?? Hangul");

const Charsets allBits = {128, 0,   238, 204, 161, 162, 177, 178, 186,
                          163, 222, 134, 129, 136, 130, 77,  255, 2};

} // namespace

class TestFontsCrafted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void facts_data();
    void facts();
    void namedEnumeration_data();
    void namedEnumeration();
    void notDelivered_data();
    void notDelivered();
    void onceEach();
    void faceFileResolves_data();
    void faceFileResolves();
    void rebuildWhenFontsChange();
    void standInWhereNoUsualFaceIsInstalled();

private:
    void removeExtraFonts();
    std::vector<Delivered> m_all;
};

void TestFontsCrafted::removeExtraFonts()
{
    QDir dir(extraDir);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

void TestFontsCrafted::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith("crafted-fonts.conf"),
             "the test runs on its own fonts.conf");
    QVERIFY(QFile::exists(fixtureDir + "long.ttf"));
    QCOMPARE(Cp932::byteLength(longName), 44);
    QCOMPARE(Cp932::byteLength(longCut), 30);
    QCOMPARE(Cp932::byteLength(longVertical), 31);
    QCOMPARE(Cp932::byteLength(ja31), 31);
    QCOMPARE(Cp932::byteLength(ja31Vertical), 30);
    QCOMPARE(Cp932::byteLength(ja32), 32);
    QCOMPARE(Cp932::byteLength(ja32Cut), 30);
    QCOMPARE(Cp932::byteLength(ja32Vertical), 31);
    QCOMPARE(Cp932::byteLength(latin31), 31);
    QCOMPARE(Cp932::byteLength(latin32), 32);
    QCOMPARE(Cp932::fromUnicode(QStringLiteral("ソ表能")), QByteArray("\x83\\\x95\\\x94\\"));
    // The edits' limits still count a character CP932 lacks as 2 bytes; only the
    // enumeration's name fields count what is written.
    QCOMPARE(Cp932::byteLength(QStringLiteral("H3 ") + QString(30, QChar(0xE9))), 63);
    QVERIFY(QDir().mkpath(extraDir));
    removeExtraFonts();
    m_all = FontTest::enumerate();
}

void TestFontsCrafted::cleanupTestCase()
{
    removeExtraFonts();
}

void TestFontsCrafted::facts_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("fontType");
    QTest::addColumn<int>("charSet");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QString>("fullName");

    const int tt = TRUETYPE_FONTTYPE;
    const int fixed = FIXED_PITCH;
    const int variable = VARIABLE_PITCH;
    QTest::newRow("name cut to 31 bytes at a character boundary")
        << longCut << tt << 128 << variable << longName + " 標準";
    QTest::newRow("vertical face of a cut name, cut again")
        << longVertical << tt << 128 << variable << "@" + longName + " 標準";
    QTest::newRow("31 bytes: whole") << ja31 << tt << 128 << variable << "Orbelain Name 31";
    QTest::newRow("31 bytes, vertical: 32 with the @, cut to 30")
        << ja31Vertical << tt << 128 << variable << "@Orbelain Name 31";
    QTest::newRow("32 bytes: cut to 30 at a character boundary")
        << ja32Cut << tt << 128 << variable << "Orbelain Name 32";
    QTest::newRow("32 bytes, vertical: cut to 31")
        << ja32Vertical << tt << 128 << variable << "@Orbelain Name 32";
    QTest::newRow("31 single bytes: whole") << latin31 << tt << 0 << variable << latin31;
    QTest::newRow("32 single bytes: cut to 31")
        << latin32.left(31) << tt << 0 << variable << latin32;
    QTest::newRow("RTF specials") << specialsLatin << tt << 0 << variable << specialsLatin;
    QTest::newRow("RTF specials, second bytes 0x5C")
        << specialsJa << tt << 128 << variable << "Orbelain Specials";
    QTest::newRow("RTF specials, vertical")
        << "@" + specialsJa << tt << 128 << variable << "@Orbelain Specials";
    QTest::newRow("Japanese name")
        << "オルベラン明朝" << tt << 128 << variable << "オルベラン明朝 標準";
    QTest::newRow("Japanese vertical")
        << "@オルベラン明朝" << tt << 128 << variable << "@オルベラン明朝 標準";
    QTest::newRow("name CP932 cannot encode falls back to English")
        << "Orbelain Fallback" << tt << 0 << variable << "Orbelain Fallback";
    QTest::newRow("unencodable name cut by its written bytes")
        << writtenA << tt << 0 << variable << "H3 " + QString(30, u'?');
    QTest::newRow("unencodable name differing at written byte 24")
        << writtenB << tt << 0 << variable << "H3 " + QString(20, u'?') + "B" + QString(9, u'?');
    QTest::newRow("unencodable name differing at written byte 31")
        << writtenC << tt << 0 << variable << writtenC + "??";
    QTest::newRow("double-byte character ending at written byte 31: kept")
        << writtenD << tt << 0 << variable << writtenD + u'験';
    QTest::newRow("double-byte character that would end at written byte 32: left out")
        << writtenE << tt << 0 << variable << writtenE + u'試';
    QTest::newRow("neither name encodable: the English one, written")
        << bothUnencodable << tt << 128 << variable << bothUnencodable;
    QTest::newRow("neither name encodable, vertical")
        << "@" + bothUnencodable << tt << 128 << variable << "@" + bothUnencodable;
    QTest::newRow("a NUL ends the name")
        << "Orbelain Nul Name" << tt << 0 << variable << "Orbelain Nul Name Full";
    QTest::newRow("no Windows names: fontconfig's family")
        << "Orbelain Mac Only" << tt << 0 << variable << "Orbelain Mac Only";
    QTest::newRow("symbol cmap: SYMBOL alone")
        << "Orbelain Symbol Cmap" << tt << 2 << variable << "Orbelain Symbol Cmap";
    QTest::newRow("no OS/2: ANSI alone")
        << "Orbelain No OS2" << tt << 0 << variable << "Orbelain No OS2";
    QTest::newRow("no code page bit: ANSI alone")
        << "Orbelain No Bits" << tt << 0 << variable << "Orbelain No Bits";
    QTest::newRow("GB2312 before ANSI") << "Orbelain GB" << tt << 134 << variable << "Orbelain GB";
    QTest::newRow("HANGEUL before JOHAB and SYMBOL")
        << "Orbelain Korean" << tt << 129 << variable << "Orbelain Korean";
    QTest::newRow("SYMBOL before ANSI")
        << "Orbelain Greek Symbol" << tt << 2 << variable << "Orbelain Greek Symbol";
    QTest::newRow("else the lowest bit")
        << "Orbelain Cyrillic Greek" << tt << 204 << variable << "Orbelain Cyrillic Greek";
    QTest::newRow("SHIFTJIS before all")
        << "Orbelain All Bits" << tt << 128 << variable << "Orbelain All Bits";
    QTest::newRow("post isFixedPitch")
        << "Orbelain Post Fixed" << tt << 0 << fixed << "Orbelain Post Fixed";
    QTest::newRow("PANOSE Latin text, monospaced")
        << "Orbelain Panose Mono" << tt << 0 << fixed << "Orbelain Panose Mono";
    QTest::newRow("PANOSE monospaced, not Latin text")
        << "Orbelain Panose Script" << tt << 0 << variable << "Orbelain Panose Script";
    QTest::newRow("fontconfig spacing mono")
        << "Orbelain Even Widths" << tt << 0 << fixed << "Orbelain Even Widths";
    QTest::newRow("upright weight nearest regular stands for the family")
        << "Orbelain Weights" << tt << 0 << variable << "Orbelain Weights Medium";
    // Each control character shown as a "?", as a character CP932 lacks is, so that a
    // heading stays one visible line and one paragraph.
    QTest::newRow("control characters in the name")
        << "Orbelain??Ctrl??? Name" << tt << 0 << variable << "Orbelain??Ctrl??? Name";
    QTest::newRow("same face name twice: the lower path")
        << "Orbelain Twin" << tt << 0 << variable << "Orbelain Twin A";
    QTest::newRow("Type 1 family, delivered without the flag")
        << "Nimbus Sans" << 0 << 0 << variable << "Nimbus Sans Regular";
}

void TestFontsCrafted::facts()
{
    QFETCH(QString, face);
    QFETCH(int, fontType);
    QFETCH(int, charSet);
    QFETCH(int, pitch);
    QFETCH(QString, fullName);
    const Delivered *d = FontTest::find(m_all, face);
    QVERIFY2(d, qPrintable(face +
                           " not delivered; delivered: " + FontTest::faceNames(m_all).join(", ")));
    QVERIFY(d->fieldsTerminated);
    QCOMPARE(d->fontType, fontType);
    QCOMPARE(d->charSet, charSet);
    QCOMPARE(d->pitch, pitch);
    QCOMPARE(d->fullName, fullName);
    const FaceInfo info = FontIndex::instance().faceInfo(face);
    QVERIFY(info.installed);
    QCOMPARE(int(info.charSet), charSet);
    QCOMPARE(int(info.pitch), pitch);
    QVERIFY(info.metrics.unitsPerEm > 0);
}

void TestFontsCrafted::namedEnumeration_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<Charsets>("charsets");
    QTest::newRow("cut name") << longCut << Charsets{128, 0};
    QTest::newRow("31 bytes") << ja31 << Charsets{128, 0};
    QTest::newRow("vertical of 31 bytes, cut") << ja31Vertical << Charsets{128, 0};
    QTest::newRow("32 bytes, cut") << ja32Cut << Charsets{128, 0};
    QTest::newRow("RTF specials") << specialsJa << Charsets{128, 0};
    QTest::newRow("symbol cmap") << "Orbelain Symbol Cmap" << Charsets{2};
    QTest::newRow("no OS/2") << "Orbelain No OS2" << Charsets{0};
    QTest::newRow("GB2312 primary") << "Orbelain GB" << Charsets{134, 0, 129};
    QTest::newRow("vertical GB2312") << "@Orbelain GB" << Charsets{134, 0, 129};
    QTest::newRow("HANGEUL primary") << "Orbelain Korean" << Charsets{129, 130, 2};
    QTest::newRow("SYMBOL primary") << "Orbelain Greek Symbol" << Charsets{2, 0, 161};
    QTest::newRow("lowest bit primary") << "Orbelain Cyrillic Greek" << Charsets{204, 161};
    QTest::newRow("every bit of the table") << "Orbelain All Bits" << allBits;
    QTest::newRow("vertical, every bit") << "@Orbelain All Bits" << allBits;
}

void TestFontsCrafted::namedEnumeration()
{
    QFETCH(QString, face);
    QFETCH(Charsets, charsets);
    Charsets got;
    for (const Delivered &d : FontTest::enumerateFamily(face)) {
        QCOMPARE(d.faceName, face);
        got.append(d.charSet);
    }
    QCOMPARE(got, charsets);
}

void TestFontsCrafted::notDelivered_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("the uncut name") << longName;
    QTest::newRow("the uncut 32-byte name") << ja32;
    QTest::newRow("the uncut vertical 31-byte name") << "@" + ja31;
    QTest::newRow("the uncut 32 single bytes") << latin32;
    QTest::newRow("English name beside a Japanese one") << "Orbelain Long Name";
    QTest::newRow("the unencodable name") << "試験한글書体";
    QTest::newRow("the unencodable name as CP932 spells it") << "試験??書体";
    QTest::newRow("unencodable names cut as if 2 bytes each") << "H3 " + QString(14, u'?');
    QTest::newRow("neither name encodable: not the Japanese one") << "試験??書体二";
    QTest::newRow("symbol cmap has no vertical face") << "@Orbelain Symbol Cmap";
    QTest::newRow("SYMBOL and Greek have no vertical face") << "@Orbelain Greek Symbol";
    QTest::newRow("Type 1 has no vertical face") << "@Nimbus Sans";
    QTest::newRow("style is no family") << "Orbelain Weights Bold";
}

void TestFontsCrafted::notDelivered()
{
    QFETCH(QString, face);
    QVERIFY(!FontTest::find(m_all, face));
    QVERIFY(FontTest::enumerateFamily(face).empty());
    QVERIFY(!FontIndex::instance().faceInfo(face).installed);
}

void TestFontsCrafted::onceEach()
{
    QCOMPARE(FontTest::faceNames(m_all).count(QStringLiteral("Orbelain Weights")), 1);
    QCOMPARE(FontTest::faceNames(m_all).count(QStringLiteral("Orbelain Twin")), 1);
    QCOMPARE(FontTest::faceNames(m_all).count(QStringLiteral("Nimbus Sans")), 1);
    QCOMPARE(FontIndex::instance().screenFontNames().count(longVertical), 1);
    // Names that differ within their 31 written bytes stay apart, each its own family.
    for (const QString &face : {writtenA, writtenB, writtenC, writtenD, writtenE}) {
        QCOMPARE(FontTest::faceNames(m_all).count(face), 1);
        const std::vector<Delivered> own = FontTest::enumerateFamily(face);
        QCOMPARE(own.size(), size_t(1));
        QCOMPARE(Cp932::fromUnicode(own.front().faceName).size(), face == writtenE ? 30 : 31);
    }
}

void TestFontsCrafted::faceFileResolves_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("file");
    QTest::newRow("cut name") << longCut << fixtureDir + "long.ttf";
    QTest::newRow("vertical cut name") << longVertical << fixtureDir + "long.ttf";
    QTest::newRow("Japanese name") << "オルベラン明朝" << fixtureDir + "japanese.ttf";
    QTest::newRow("31 bytes") << ja31 << fixtureDir + "name31-ja.ttf";
    QTest::newRow("vertical of 31 bytes, cut") << ja31Vertical << fixtureDir + "name31-ja.ttf";
    QTest::newRow("32 bytes, cut") << ja32Cut << fixtureDir + "name32-ja.ttf";
    QTest::newRow("vertical of 32 bytes, cut") << ja32Vertical << fixtureDir + "name32-ja.ttf";
    QTest::newRow("32 single bytes, cut") << latin32.left(31) << fixtureDir + "name32-latin.ttf";
    QTest::newRow("RTF specials") << specialsLatin << fixtureDir + "specials-latin.ttf";
    QTest::newRow("RTF specials, Japanese") << specialsJa << fixtureDir + "specials-ja.ttf";
    QTest::newRow("vertical Japanese") << "@オルベラン明朝" << fixtureDir + "japanese.ttf";
    QTest::newRow("English fallback") << "Orbelain Fallback" << fixtureDir + "unencodable.ttf";
    QTest::newRow("the face standing for its family")
        << "Orbelain Weights" << fixtureDir + "weights-medium.ttf";
    QTest::newRow("Macintosh names") << "Orbelain Mac Only" << fixtureDir + "maconly.ttf";
    QTest::newRow("symbol cmap") << "Orbelain Symbol Cmap" << fixtureDir + "symbol.ttf";
}

void TestFontsCrafted::faceFileResolves()
{
    QFETCH(QString, face);
    QFETCH(QString, file);
    const FaceInfo info = FontIndex::instance().faceInfo(face);
    QCOMPARE(info.faceIndex, 0);
    const QString wrong = FontTest::isFile(info.file, file);
    QVERIFY2(wrong.isEmpty(), qPrintable(face + ": " + wrong));
}

void TestFontsCrafted::rebuildWhenFontsChange()
{
    FontIndex &fonts = FontIndex::instance();
    const int builds = fonts.buildCount();
    QCOMPARE(builds, 1);
    const QString added = QStringLiteral("Orbelain Bench 00042");
    QVERIFY(!FontTest::find(m_all, added));

    // Fontconfig compares folder times in whole seconds with the time it last looked.
    QThread::msleep(1100);
    QByteArray font = FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/bench.ttf"));
    QVERIFY(FontTest::numberNames(font, 42));
    QVERIFY(FontTest::writeFile(extraDir + "/added.ttf", font));

    QTRY_VERIFY_WITH_TIMEOUT(FontTest::find(FontTest::enumerate(), added), 5000);
    QCOMPARE(fonts.buildCount(), builds + 1);
    QVERIFY(FontTest::find(FontTest::enumerate(), longCut));
    // Qt read its font list before the font came: the view draws it from its file all
    // the same, and the face stays out of Qt's font database.
    QVERIFY(FontTest::isFile(fonts.faceInfo(added).file, extraDir + "/added.ttf").isEmpty());
    QVERIFY(FontTest::isFile(fonts.faceInfo(longCut).file, fixtureDir + "long.ttf").isEmpty());
    const QTextCharFormat format = FontTest::viewFormatOf(added);
    const QString wrong = FontTest::isFile(format.property(BookFormat::FontFile).toByteArray(),
                                           extraDir + "/added.ttf");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Qt was handed no font (it answers false when it holds no application font).
    QVERIFY(!QFontDatabase::removeAllApplicationFonts());

    QThread::msleep(1100);
    removeExtraFonts();
    QTRY_VERIFY_WITH_TIMEOUT(!FontTest::find(FontTest::enumerate(), added), 5000);
    QCOMPARE(fonts.buildCount(), builds + 2);
}

void TestFontsCrafted::standInWhereNoUsualFaceIsInstalled()
{
    // None of the usual Japanese faces is here: the interface faces stand in with the face
    // fontconfig picks for Japanese, one installed family.
    installJapaneseFaceSubstitutions();
    for (const QString &design :
         {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ ゴシック")}) {
        const QStringList standIns = QFont::substitutes(design);
        QFont::removeSubstitutions(design);
        QCOMPARE(standIns.size(), 1);
        QVERIFY2(QFontDatabase::hasFamily(standIns.first()), qPrintable(standIns.first()));
    }
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestFontsCrafted test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontscrafted.moc"
