// The enumeration layer on a small fixed set of Debian fonts (DejaVu, IPA, VL Gothic,
// OpenSymbol, the URW fonts as OpenType and Type 1, a bitmap font, colour emoji) and on
// damaged font files.

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>

#include "FontTestSupport.h"
#include "platform/core/NameOrder.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/fonts/FontSubstitutes.h"
#include "FabricatedFonts.h"
#include "platform/fonts/FamilyFaces.h"
#include "platform/fonts/FontEnum.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontMatch.h"
#include "platform/view/BookFormat.h"

using Charsets = QList<int>;
Q_DECLARE_METATYPE(Charsets)

namespace {

const QString dejaVuDir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString ipaDir = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/");
const QString vlDir = QStringLiteral("/usr/share/fonts/truetype/vlgothic/");
const QString urwDir = QStringLiteral("/usr/share/fonts/opentype/urw-base35/");

const Charsets dejaVuSans = {0, 238, 204, 161, 162, 177, 178, 186, 163, 77, 255};
const Charsets dejaVuSansMono = {0, 238, 204, 161, 162, 178, 186, 163, 77, 255};
const Charsets vlGothicCharsets = {128, 0, 238, 204, 161, 162, 186, 163, 136, 77, 255};
const Charsets ipaGothic = {128, 0};

// A way of damaging a font file, and whether FreeType must then refuse it.
struct Damage
{
    const char *name;
    bool mustBeSkipped;
    std::function<void(QByteArray &)> apply;
};

void noise(QByteArray &font, const QByteArray &tag, quint32 seed)
{
    QRandomGenerator random(seed);
    for (const FontTest::TableRecord &t : FontTest::tableDirectory(font)) {
        if (t.tag != tag)
            continue;
        for (quint32 i = 0; i < t.length && t.offset + i < quint32(font.size()); ++i)
            font[t.offset + i] = char(random.bounded(256));
    }
}

const std::vector<Damage> &damages()
{
    static const std::vector<Damage> list = {
        {"empty file", true, [](QByteArray &f) { f.clear(); }},
        {"offset table only", true, [](QByteArray &f) { f.truncate(12); }},
        {"table directory only", true,
         [](QByteArray &f) { f.truncate(12 + 16 * int(FontTest::tableDirectory(f).size())); }},
        {"tables beyond the end", true,
         [](QByteArray &f) {
             for (const FontTest::TableRecord &t : FontTest::tableDirectory(f)) {
                 const quint32 beyond = qToBigEndian(quint32(f.size()) + 0x10000);
                 f.replace(t.recordOffset + 8, 4,
                           QByteArray(reinterpret_cast<const char *>(&beyond), 4));
             }
         }},
        {"truncated in half", false, [](QByteArray &f) { f.truncate(f.size() / 2); }},
        {"noise in OS/2", false, [](QByteArray &f) { noise(f, "OS/2", 1); }},
        {"noise in name", false, [](QByteArray &f) { noise(f, "name", 2); }},
        {"noise in cmap", false, [](QByteArray &f) { noise(f, "cmap", 3); }},
        {"noise in post", false, [](QByteArray &f) { noise(f, "post", 4); }},
    };
    return list;
}

QString damagedName(int number)
{
    return QStringLiteral("Orbelain Damaged %1").arg(number, 5, 10, QLatin1Char('0'));
}
constexpr int intactCopy = 99;

} // namespace

class TestFontsDebian : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void familyFacts_data();
    void familyFacts();
    void notDelivered_data();
    void notDelivered();
    void namedEnumeration_data();
    void namedEnumeration();
    void eachFaceNameOnce();
    void sfntPreferredOverType1();
    void damagedFontSkipped_data();
    void damagedFontSkipped();
    void screenFontNames();
    void faceFileResolves_data();
    void faceFileResolves();
    void substitutedFaceDrawsFromItsStandIn();
    void fileAsFontconfigMatches();
    void faceInfo_data();
    void faceInfo();
    void oneIndex();
    void familyFacesAsListed_data();
    void familyFacesAsListed();
    void deviceContext();
    void enumerationStops();
    void fabricatedWholeList();
    void fabricatedNamed_data();
    void fabricatedNamed();
    void lessFaceName_data();
    void lessFaceName();

private:
    QTemporaryDir m_damagedDir;
    std::vector<Delivered> m_all; // one pass over the whole list
};

void TestFontsDebian::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("FONTCONFIG_FILE").endsWith("debian-fonts.conf"),
             "the test runs on its own fonts.conf");
    for (const QString &file : {dejaVuDir + "DejaVuSans.ttf", ipaDir + "ipag.ttf",
                                vlDir + "VL-Gothic-Regular.ttf", urwDir + "NimbusSans-Regular.otf"})
        QVERIFY2(QFile::exists(file), qPrintable(file + " is not installed"));

    // Damaged copies of one crafted font, each with its own number in its names. Fontconfig
    // reads them while they are intact; they are damaged before the index is built.
    QVERIFY(m_damagedDir.isValid());
    const QByteArray source =
        FontTest::readFile(QStringLiteral(ORBELAIN_FIXTURE_DIR "/sources/damaged.ttf"));
    QVERIFY(!source.isEmpty());
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < int(damages().size()); ++i) {
        QByteArray font = source;
        QVERIFY(FontTest::numberNames(font, i));
        files.emplace_back(m_damagedDir.filePath(QStringLiteral("damaged-%1.ttf").arg(i)), font);
    }
    QByteArray intact = source;
    QVERIFY(FontTest::numberNames(intact, intactCopy));
    files.emplace_back(m_damagedDir.filePath("intact.ttf"), intact);
    for (const auto &[path, bytes] : files)
        QVERIFY(FontTest::writeFile(path, bytes));
    QVERIFY(FcConfigAppFontAddDir(
        nullptr,
        reinterpret_cast<const FcChar8 *>(QFile::encodeName(m_damagedDir.path()).constData())));
    for (int i = 0; i < int(damages().size()); ++i) {
        QByteArray font = files[size_t(i)].second;
        damages()[size_t(i)].apply(font);
        QVERIFY(FontTest::writeFile(files[size_t(i)].first, font));
    }

    QCOMPARE(FontIndex::instance().buildCount(), 0);
    m_all = FontTest::enumerate();
    QVERIFY(!m_all.empty());
}

void TestFontsDebian::familyFacts_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("fontType");
    QTest::addColumn<int>("charSet");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QString>("fullName");

    const int tt = TRUETYPE_FONTTYPE;
    const int fixed = FIXED_PITCH;
    const int variable = VARIABLE_PITCH;
    QTest::newRow("TrueType, Western") << "DejaVu Sans" << tt << 0 << variable << "DejaVu Sans";
    QTest::newRow("legacy family Condensed")
        << "DejaVu Sans Condensed" << tt << 0 << variable << "DejaVu Sans Condensed";
    QTest::newRow("legacy family Light")
        << "DejaVu Sans Light" << tt << 0 << variable << "DejaVu Sans ExtraLight";
    QTest::newRow("serif condensed")
        << "DejaVu Serif Condensed" << tt << 0 << variable << "DejaVu Serif Condensed";
    QTest::newRow("post isFixedPitch")
        << "DejaVu Sans Mono" << tt << 0 << fixed << "DejaVu Sans Mono";
    QTest::newRow("Japanese name, PANOSE monospaced")
        << "IPAゴシック" << tt << 128 << fixed << "IPAゴシック";
    QTest::newRow("Japanese proportional")
        << "IPA Pゴシック" << tt << 128 << variable << "IPA Pゴシック";
    QTest::newRow("Japanese family name, English full name")
        << "VL ゴシック" << tt << 128 << fixed << "VL Gothic Regular";
    QTest::newRow("VL proportional")
        << "VL Pゴシック" << tt << 128 << variable << "VL PGothic Regular";
    QTest::newRow("vertical IPA") << "@IPAゴシック" << tt << 128 << fixed << "@IPAゴシック";
    QTest::newRow("vertical IPA P")
        << "@IPA Pゴシック" << tt << 128 << variable << "@IPA Pゴシック";
    QTest::newRow("vertical VL") << "@VL ゴシック" << tt << 128 << fixed << "@VL Gothic Regular";
    QTest::newRow("vertical VL P")
        << "@VL Pゴシック" << tt << 128 << variable << "@VL PGothic Regular";
    QTest::newRow("symbol charset bit") << "OpenSymbol" << tt << 2 << variable << "OpenSymbol";
    QTest::newRow("CFF outlines") << "Nimbus Sans" << tt << 0 << variable << "NimbusSans-Regular";
    QTest::newRow("CFF, post isFixedPitch")
        << "Nimbus Mono PS" << tt << 0 << fixed << "NimbusMonoPS-Regular";
    QTest::newRow("bitmap font, charcell spacing")
        << "Fixed" << RASTER_FONTTYPE << 0 << fixed << "Fixed SemiCondensed";
    if (QFile::exists(QStringLiteral(ORBELAIN_TEST_BINARY_DIR "/links/emoji/NotoColorEmoji.ttf")))
        QTest::newRow("sfnt with bitmap glyphs only")
            << "Noto Color Emoji" << RASTER_FONTTYPE << 0 << fixed << "Noto Color Emoji";
}

void TestFontsDebian::familyFacts()
{
    QFETCH(QString, face);
    QFETCH(int, fontType);
    QFETCH(int, charSet);
    QFETCH(int, pitch);
    QFETCH(QString, fullName);
    const Delivered *d = FontTest::find(m_all, face);
    QVERIFY2(d, qPrintable(face + " not delivered"));
    QVERIFY(d->fieldsTerminated);
    QCOMPARE(d->fontType, fontType);
    QCOMPARE(d->charSet, charSet);
    QCOMPARE(d->pitch, pitch);
    QCOMPARE(d->fullName, fullName);
}

void TestFontsDebian::notDelivered_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("English name of a Japanese family") << "IPAGothic";
    QTest::newRow("no vertical face without an East Asian charset") << "@DejaVu Sans";
    QTest::newRow("no vertical face of a symbol font") << "@OpenSymbol";
    QTest::newRow("no vertical face of a bitmap-only font") << "@Noto Color Emoji";
    QTest::newRow("typographic family is not a family") << "DejaVu Sans ExtraLight";
}

void TestFontsDebian::notDelivered()
{
    QFETCH(QString, face);
    QVERIFY(!FontTest::find(m_all, face));
}

void TestFontsDebian::namedEnumeration_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("face");
    QTest::addColumn<Charsets>("charsets");

    QTest::newRow("Western, ascending bits") << "DejaVu Sans"
                                             << "DejaVu Sans" << dejaVuSans;
    QTest::newRow("compared case-insensitively") << "dEJAVU sANS"
                                                 << "DejaVu Sans" << dejaVuSans;
    QTest::newRow("mono") << "DejaVu Sans Mono"
                          << "DejaVu Sans Mono" << dejaVuSansMono;
    QTest::newRow("SHIFTJIS first") << "IPAゴシック"
                                    << "IPAゴシック" << ipaGothic;
    QTest::newRow("SHIFTJIS first, then ascending") << "VL ゴシック"
                                                    << "VL ゴシック" << vlGothicCharsets;
    QTest::newRow("vertical face") << "@VL ゴシック"
                                   << "@VL ゴシック" << vlGothicCharsets;
    QTest::newRow("SYMBOL first") << "OpenSymbol"
                                  << "OpenSymbol" << Charsets{2, 0};
    QTest::newRow("bitmap") << "Fixed"
                            << "Fixed" << Charsets{0};
    QTest::newRow("no such family") << "Orbelain No Such Family" << QString() << Charsets{};
    QTest::newRow("a prefix is no match") << "DejaVu" << QString() << Charsets{};
    QTest::newRow("empty name") << "" << QString() << Charsets{};
}

void TestFontsDebian::namedEnumeration()
{
    QFETCH(QString, query);
    QFETCH(QString, face);
    QFETCH(Charsets, charsets);
    const int before = FontIndex::instance().buildCount();
    const std::vector<Delivered> entries = FontTest::enumerateFamily(query);
    Charsets got;
    for (const Delivered &d : entries) {
        got.append(d.charSet);
        QCOMPARE(d.faceName, face);
    }
    QCOMPARE(got, charsets);
    if (!entries.empty()) {
        // The whole list delivers the primary, the first of the named enumeration.
        const Delivered *listed = FontTest::find(m_all, face);
        QVERIFY(listed);
        QCOMPARE(listed->charSet, charsets.front());
        for (const Delivered &d : entries) {
            QCOMPARE(d.pitch, listed->pitch);
            QCOMPARE(d.fontType, listed->fontType);
            QCOMPARE(d.fullName, listed->fullName);
        }
    }
    QCOMPARE(FontIndex::instance().buildCount(), before); // no rescan
}

void TestFontsDebian::eachFaceNameOnce()
{
    QSet<QString> seen;
    for (const Delivered &d : m_all) {
        QVERIFY(d.fieldsTerminated);
        QVERIFY(d.faceBytes.size() <= 31);
        QVERIFY2(!seen.contains(d.faceName.toCaseFolded()), qPrintable(d.faceName));
        seen.insert(d.faceName.toCaseFolded());
    }
    // The URW fonts and DejaVu come in several styles each.
    QVERIFY(seen.contains(QStringLiteral("nimbus sans")));
    QVERIFY(m_all.size() > 20);
}

void TestFontsDebian::sfntPreferredOverType1()
{
    // Every URW family is installed as OpenType and as Type 1: one entry, TrueType.
    for (const char *family :
         {"Nimbus Sans", "Nimbus Roman", "Nimbus Mono PS", "C059", "P052", "URW Bookman",
          "URW Gothic", "Z003", "D050000L", "Standard Symbols PS", "Nimbus Sans Narrow"}) {
        int count = 0;
        for (const Delivered &d : m_all) {
            if (d.faceName == QLatin1String(family)) {
                ++count;
                QCOMPARE(d.fontType, TRUETYPE_FONTTYPE);
            }
        }
        QVERIFY2(count == 1, family);
    }
}

void TestFontsDebian::damagedFontSkipped_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("mustBeSkipped");
    for (int i = 0; i < int(damages().size()); ++i)
        QTest::newRow(damages()[size_t(i)].name) << i << damages()[size_t(i)].mustBeSkipped;
}

void TestFontsDebian::damagedFontSkipped()
{
    QFETCH(int, number);
    QFETCH(bool, mustBeSkipped);
    // The intact copy of the same font is there: the folder was read.
    QVERIFY(FontTest::find(m_all, damagedName(intactCopy)));
    if (mustBeSkipped)
        QVERIFY(!FontTest::find(m_all, damagedName(number)));
    // Whatever FreeType made of it, the other fonts are delivered as ever.
    QVERIFY(FontTest::find(m_all, QStringLiteral("DejaVu Sans")));
    QVERIFY(FontTest::find(m_all, QStringLiteral("IPAゴシック")));
    QCOMPARE(FontTest::enumerateFamily(damagedName(number)).empty(),
             !FontTest::find(m_all, damagedName(number)));
}

void TestFontsDebian::screenFontNames()
{
    const QStringList names = FontIndex::instance().screenFontNames();
    QStringList delivered = FontTest::faceNames(m_all);
    QCOMPARE(names.size(), delivered.size());
    for (int i = 1; i < names.size(); ++i)
        QVERIFY2(lessName(names[i - 1], names[i]), qPrintable(names[i - 1] + " / " + names[i]));
    std::sort(delivered.begin(), delivered.end(), &lessName);
    QCOMPARE(names, delivered);
    // Every kind: TrueType, vertical, bitmap.
    QVERIFY(names.contains(QStringLiteral("@IPAゴシック")));
    QVERIFY(names.contains(QStringLiteral("Fixed")));
}

void TestFontsDebian::faceFileResolves_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("file");
    QTest::newRow("Japanese fixed") << "IPAゴシック" << ipaDir + "ipag.ttf";
    QTest::newRow("Japanese proportional") << "IPA Pゴシック" << ipaDir + "ipagp.ttf";
    QTest::newRow("VL P") << "VL Pゴシック" << vlDir + "VL-PGothic-Regular.ttf";
    QTest::newRow("VL") << "VL ゴシック" << vlDir + "VL-Gothic-Regular.ttf";
    QTest::newRow("vertical face draws with its font") << "@IPAゴシック" << ipaDir + "ipag.ttf";
    QTest::newRow("vertical VL P") << "@VL Pゴシック" << vlDir + "VL-PGothic-Regular.ttf";
    QTest::newRow("regular face") << "DejaVu Sans" << dejaVuDir + "DejaVuSans.ttf";
    QTest::newRow("legacy family")
        << "DejaVu Sans Condensed" << dejaVuDir + "DejaVuSansCondensed.ttf";
    QTest::newRow("legacy family light")
        << "DejaVu Sans Light" << dejaVuDir + "DejaVuSans-ExtraLight.ttf";
    QTest::newRow("OpenType, not the Type 1 twin")
        << "Nimbus Sans" << urwDir + "NimbusSans-Regular.otf";
    QTest::newRow("OpenType mono") << "Nimbus Mono PS" << urwDir + "NimbusMonoPS-Regular.otf";
    QTest::newRow("OpenType symbols") << "Standard Symbols PS" << urwDir + "StandardSymbolsPS.otf";
    QTest::newRow("case of the name") << "ipa pゴシック" << ipaDir + "ipagp.ttf";
}

void TestFontsDebian::faceFileResolves()
{
    QFETCH(QString, face);
    QFETCH(QString, file);
    const FaceInfo info = FontIndex::instance().faceInfo(face);
    QCOMPARE(info.faceIndex, 0);
    const QString wrong = FontTest::isFile(info.file, file);
    QVERIFY2(wrong.isEmpty(), qPrintable(face + ": " + wrong));
}

void TestFontsDebian::fileAsFontconfigMatches()
{
    // The file a family draws from is the one fontconfig's own match over every face gives,
    // for each installed family (several with many styles, a Type 1 and an OpenType twin),
    // a name in another case or without its blanks, aliases and names no face bears.
    QStringList families = {QStringLiteral("sans-serif"),      QStringLiteral("monospace"),
                            QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("dejavu sans"),
                            QStringLiteral("DejaVuSans"),      QStringLiteral("IPAPGothic"),
                            QStringLiteral("No Such Family")};
    const FontHandles::Pattern all(FcPatternCreate());
    const FontHandles::ObjectSet objects(FcObjectSetBuild(FC_FAMILY, static_cast<char *>(nullptr)));
    QVERIFY(all && objects);
    const FontHandles::FontSet listed(FcFontList(nullptr, all.get(), objects.get()));
    QVERIFY(listed && listed->nfont > 20);
    for (int i = 0; i < listed->nfont; ++i) {
        FcChar8 *family = nullptr;
        for (int f = 0;
             FcPatternGetString(listed->fonts[i], FC_FAMILY, f, &family) == FcResultMatch; ++f)
            families << QString::fromUtf8(reinterpret_cast<const char *>(family));
    }
    families.removeDuplicates();
    for (const QString &family : std::as_const(families)) {
        const FontHandles::Pattern request = fontconfigRequest(family);
        QVERIFY(request);
        FcResult result = FcResultNoMatch;
        const FontHandles::Pattern match(FcFontMatch(nullptr, request.get(), &result));
        FcChar8 *file = nullptr;
        int index = 0;
        QVERIFY(match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch);
        FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
        const auto [drawn, drawnIndex] = fontconfigFile(family);
        QVERIFY2(drawn == reinterpret_cast<const char *>(file) && drawnIndex == index,
                 qPrintable(QStringLiteral("%1: %2 #%3, fontconfig matches %4 #%5")
                                .arg(family, QString::fromLocal8Bit(drawn))
                                .arg(drawnIndex)
                                .arg(QString::fromLocal8Bit(reinterpret_cast<const char *>(file)))
                                .arg(index)));
    }
}

void TestFontsDebian::substitutedFaceDrawsFromItsStandIn()
{
    // The standard heading face, not installed, draws from the installed face the windows
    // use for it.
    installJapaneseFaceSubstitutions();
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    const QStringList substitutes = QFont::substitutes(face);
    const QTextCharFormat format = FontTest::viewFormatOf(face);
    // The other tests draw without substitutions.
    QFont::removeSubstitutions(face);
    QFont::removeSubstitutions(QStringLiteral("ＭＳ ゴシック"));
    QVERIFY(!substitutes.isEmpty());
    const QByteArray file = format.property(BookFormat::FontFile).toByteArray();
    QVERIFY(!file.isEmpty());
    FT_Library library = nullptr;
    QCOMPARE(FT_Init_FreeType(&library), 0);
    const FontHandles::Library libraryOwner(library);
    FT_Face ft = nullptr;
    QCOMPARE(
        FT_New_Face(library, file.constData(), format.property(BookFormat::FaceIndex).toInt(), &ft),
        0);
    const FontHandles::Face faceOwner(ft);
    QVERIFY2(QString::fromUtf8(ft->family_name).compare(substitutes.first(), Qt::CaseInsensitive) ==
                 0,
             ft->family_name);
    QCOMPARE(format.intProperty(BookFormat::Charset), 128);
}

void TestFontsDebian::faceInfo_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("charSet");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<QString>("file"); // whose metrics it carries

    QTest::newRow("Japanese") << "IPAゴシック" << true << 128 << int(FIXED_PITCH)
                              << ipaDir + "ipag.ttf";
    QTest::newRow("vertical") << "@IPA Pゴシック" << true << 128 << int(VARIABLE_PITCH)
                              << ipaDir + "ipagp.ttf";
    QTest::newRow("Western") << "DejaVu Sans" << true << 0 << int(VARIABLE_PITCH)
                             << dejaVuDir + "DejaVuSans.ttf";
    QTest::newRow("CFF") << "Nimbus Sans" << true << 0 << int(VARIABLE_PITCH)
                         << urwDir + "NimbusSans-Regular.otf";
    QTest::newRow("symbol") << "OpenSymbol" << true << 2 << int(VARIABLE_PITCH)
                            << "/usr/share/fonts/truetype/libreoffice/opens___.ttf";
    QTest::newRow("other case") << "dejavu sans" << true << 0 << int(VARIABLE_PITCH)
                                << dejaVuDir + "DejaVuSans.ttf";
    QTest::newRow("not installed") << "Orbelain No Such Face" << false << int(DEFAULT_CHARSET)
                                   << int(DEFAULT_PITCH) << QString();
    // The interface faces, not installed, are the Japanese faces the program draws them in.
    QTest::newRow("proportional interface face")
        << "ＭＳ Ｐゴシック" << false << 128 << int(VARIABLE_PITCH) << QString();
    QTest::newRow("fixed interface face")
        << "ＭＳ ゴシック" << false << 128 << int(FIXED_PITCH) << QString();
    QTest::newRow("interface face, other case")
        << "ｍｓ ゴシック" << false << 128 << int(FIXED_PITCH) << QString();
    QTest::newRow("interface face's vertical name: no such face")
        << "@ＭＳ ゴシック" << false << int(DEFAULT_CHARSET) << int(DEFAULT_PITCH) << QString();
}

void TestFontsDebian::faceInfo()
{
    QFETCH(QString, face);
    QFETCH(bool, installed);
    QFETCH(int, charSet);
    QFETCH(int, pitch);
    QFETCH(QString, file);
    const FaceInfo info = FontIndex::instance().faceInfo(face);
    QCOMPARE(info.installed, installed);
    QCOMPARE(int(info.charSet), charSet);
    QCOMPARE(int(info.pitch), pitch);
    if (file.isEmpty()) {
        QCOMPARE(info.metrics.unitsPerEm, 0);
        QVERIFY(info.file.isEmpty());
        return;
    }
    FT_Library library = nullptr;
    QCOMPARE(FT_Init_FreeType(&library), 0);
    FT_Face ft = nullptr;
    QCOMPARE(FT_New_Face(library, QFile::encodeName(file).constData(), 0, &ft), 0);
    const int ascender = ft->ascender;
    const int descender = -ft->descender;
    const int lineGap = ft->height - ascender - descender;
    const int unitsPerEm = ft->units_per_EM;
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
    QCOMPARE(info.metrics.ascender, ascender);
    QCOMPARE(info.metrics.descender, descender);
    QCOMPARE(info.metrics.lineGap, std::max(0, lineGap));
    QCOMPARE(info.metrics.unitsPerEm, unitsPerEm);
    QVERIFY(info.metrics.ascender > 0 && info.metrics.descender > 0);
}

void TestFontsDebian::oneIndex()
{
    FontIndex &fonts = FontIndex::instance();
    QCOMPARE(fonts.buildCount(), 1);
    for (int i = 0; i < 3; ++i) {
        FontTest::enumerate();
        FontTest::enumerateFamily(QStringLiteral("IPAゴシック"));
        fonts.screenFontNames();
        fonts.faceInfo(QStringLiteral("DejaVu Sans"));
        fonts.refreshIfChanged();
    }
    QCOMPARE(fonts.buildCount(), 1);
}

void TestFontsDebian::deviceContext()
{
    QWidget window;
    HDC dc = GetDC(&window);
    QVERIFY(dc);
    QCOMPARE(ReleaseDC(&window, dc), 1);
    QCOMPARE(ReleaseDC(&window, nullptr), 0);
    const auto proc = [](const ENUMLOGFONT *, const NEWTEXTMETRIC *, int, std::intptr_t) {
        return 1;
    };
    QCOMPARE(EnumFontFamiliesA(nullptr, nullptr, proc, 0), 0);
    dc = GetDC(nullptr);
    QCOMPARE(EnumFontFamiliesA(dc, nullptr, nullptr, 0), 0);
    // Nothing delivered: 1.
    QCOMPARE(EnumFontFamiliesA(dc, "Orbelain No Such Family", proc, 0), 1);
    ReleaseDC(nullptr, dc);
}

void TestFontsDebian::enumerationStops()
{
    struct Count
    {
        int calls = 0;
        int stopAt = 0;
        std::intptr_t user = 0;
    } count;
    count.stopAt = 2;
    const auto proc = [](const ENUMLOGFONT *, const NEWTEXTMETRIC *, int,
                         std::intptr_t user) -> int {
        auto *c = reinterpret_cast<Count *>(user);
        ++c->calls;
        return c->calls == c->stopAt ? 0 : 7;
    };
    HDC dc = GetDC(nullptr);
    QCOMPARE(EnumFontFamiliesA(dc, nullptr, proc, reinterpret_cast<std::intptr_t>(&count)), 0);
    QCOMPARE(count.calls, 2);
    count = Count{};
    count.stopAt = -1;
    // Runs to the end and returns the callback's last value.
    const QByteArray vlGothic = Cp932::fromUnicode(QStringLiteral("VL ゴシック"));
    QCOMPARE(
        EnumFontFamiliesA(dc, vlGothic.constData(), proc, reinterpret_cast<std::intptr_t>(&count)),
        7);
    QCOMPARE(count.calls, vlGothicCharsets.size());
    ReleaseDC(nullptr, dc);
}

namespace {

FabricatedFont fab(const char *face, BYTE charSet, BYTE pitch = VARIABLE_PITCH,
                   int type = TRUETYPE_FONTTYPE, const char *full = nullptr)
{
    FabricatedFont f;
    f.faceName = Cp932::fromUnicode(QString::fromUtf8(face));
    f.fullName = Cp932::fromUnicode(QString::fromUtf8(full ? full : face));
    f.charSet = charSet;
    f.pitchAndFamily = pitch;
    f.fontType = type;
    return f;
}

std::vector<FabricatedFont> fabricatedSet()
{
    return {fab("Fab Beta", 0),
            fab("ファブ明朝", 128, FIXED_PITCH),
            fab("Fab Beta", 2),
            fab("Fab Raster", 0, 0, RASTER_FONTTYPE),
            fab("@ファブ明朝", 128, FIXED_PITCH, TRUETYPE_FONTTYPE, "@ファブ明朝 標準"),
            fab("fab beta", 238),
            fab("ファブ明朝", 0, FIXED_PITCH)};
}

} // namespace

void TestFontsDebian::fabricatedWholeList()
{
    installFabricatedFonts(fabricatedSet());
    const std::vector<Delivered> all = FontTest::enumerate();
    QCOMPARE(FontTest::faceNames(all),
             (QStringList{"Fab Beta", "ファブ明朝", "Fab Raster", "@ファブ明朝"}));
    QCOMPARE(all[0].charSet, 0);
    QCOMPARE(all[1].charSet, 128);
    QCOMPARE(all[1].pitch, int(FIXED_PITCH));
    QCOMPARE(all[2].fontType, RASTER_FONTTYPE);
    QCOMPARE(all[3].fullName, QStringLiteral("@ファブ明朝 標準"));
    const FaceInfo info = FontIndex::instance().faceInfo(QStringLiteral("ファブ明朝"));
    QVERIFY(info.installed);
    QCOMPARE(int(info.charSet), 128);
    QVERIFY(!FontIndex::instance().faceInfo(QStringLiteral("DejaVu Sans")).installed);
    removeFabricatedFonts();
    QCOMPARE(FontTest::enumerate().size(), m_all.size());
    QVERIFY(FontIndex::instance().faceInfo(QStringLiteral("DejaVu Sans")).installed);
}

void TestFontsDebian::fabricatedNamed_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<Charsets>("charsets");
    QTest::newRow("every entry, in the given order") << "Fab Beta" << Charsets{0, 2, 238};
    QTest::newRow("case-insensitive") << "FAB BETA" << Charsets{0, 2, 238};
    QTest::newRow("Japanese") << "ファブ明朝" << Charsets{128, 0};
    QTest::newRow("vertical") << "@ファブ明朝" << Charsets{128};
    QTest::newRow("installed font is hidden") << "DejaVu Sans" << Charsets{};
}

void TestFontsDebian::fabricatedNamed()
{
    QFETCH(QString, query);
    QFETCH(Charsets, charsets);
    installFabricatedFonts(fabricatedSet());
    Charsets got;
    for (const Delivered &d : FontTest::enumerateFamily(query))
        got.append(d.charSet);
    removeFabricatedFonts();
    QCOMPARE(got, charsets);
}

void TestFontsDebian::lessFaceName_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("alphabetical") << "Arial"
                                  << "Century" << true;
    QTest::newRow("case ignored") << "abc"
                                  << "ABD" << true;
    QTest::newRow("case ignored, reversed") << "ABD"
                                            << "abc" << false;
    QTest::newRow("tie by code point") << "ABC"
                                       << "abc" << true;
    QTest::newRow("tie by code point, reversed") << "abc"
                                                 << "ABC" << false;
    QTest::newRow("equal") << "IPAゴシック"
                           << "IPAゴシック" << false;
    QTest::newRow("kana order") << "あ"
                                << "い" << true;
    QTest::newRow("Latin before kana") << "Zapf"
                                       << "あ" << true;
    QTest::newRow("width ignored, then code point") << "ア"
                                                    << "ｱ" << true;
    QTest::newRow("code point beyond the BMP") << "Ａ"
                                               << "𝐀" << true;
}

void TestFontsDebian::lessFaceName()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(lessName(a, b), less);
    if (a != b)
        QCOMPARE(lessName(b, a), !less);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestFontsDebian test;
    return QTest::qExec(&test, argc, argv);
}

// The faces of a family from the one pass are those fontconfig's listing of the family
// gives, the name compared without case or blanks; in the collections each face counts.
void TestFontsDebian::familyFacesAsListed_data()
{
    QTest::addColumn<QString>("family");
    for (const char *name : {"DejaVu Sans", "dejavu sans", "DEJAVUSANS", "DejaVu  Sans Mono",
                             "DejaVu Sans Light", "IPAGothic", "IPAゴシック", "ipa ゴシック",
                             "VL Pゴシック", "Nimbus Mono PS", "nimbus sans", "No Such Family"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestFontsDebian::familyFacesAsListed()
{
    QFETCH(QString, family);
    FcConfig *config = FcConfigGetCurrent();
    QVERIFY(config);
    const auto faceOf = [](FcPattern *font) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            return QByteArray();
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        return reinterpret_cast<const char *>(file) + QByteArray(":") + QByteArray::number(index);
    };
    const QByteArray utf8 = family.toUtf8();
    const FontHandles::Pattern named(FcPatternCreate());
    const FontHandles::ObjectSet objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char *>(nullptr)));
    QVERIFY(named && objects);
    QVERIFY(FcPatternAddString(named.get(), FC_FAMILY,
                               reinterpret_cast<const FcChar8 *>(utf8.constData())));
    const FontHandles::FontSet listed(FcFontList(config, named.get(), objects.get()));
    QVERIFY(listed);
    QSet<QByteArray> expected;
    for (int i = 0; i < listed->nfont; ++i)
        expected.insert(faceOf(listed->fonts[i]));
    const FamilyFaces families(config);
    QSet<QByteArray> found;
    for (FcPattern *font : families.faces(family))
        found.insert(faceOf(font));
    QCOMPARE(found, expected);
    if (family.startsWith(QLatin1String("No Such")))
        QVERIFY(found.isEmpty());
    else
        QVERIFY(!found.isEmpty());
}

#include "tst_fontsdebian.moc"
