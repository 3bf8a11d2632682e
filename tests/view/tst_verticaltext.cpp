#include "platform/seams/Seams.h"
#include "platform/view/VerticalText.h"

#include <QFile>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTest>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <hb-ft.h>

#include "ViewTestSupport.h"
#include "platform/core/Application.h"
#include "platform/fonts/FontHandles.h"
#include "platform/view/RichEdit.h"

#include <cmath>

namespace {

// The file and face index of an installed family (and style), from fontconfig.
bool fontFile(const char *family, const char *style, QString &file, int &index)
{
    FontHandles::Pattern pattern(FcPatternCreate());
    FontHandles::ObjectSet objects(FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr));
    if (!pattern || !objects ||
        !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family)))
        return false;
    if (style &&
        !FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(style)))
        return false;
    FontHandles::FontSet set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set)
        return false;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch ||
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            continue;
        file = QString::fromUtf8(reinterpret_cast<const char *>(path));
        return true;
    }
    return false;
}

struct Font
{
    FontHandles::Library library;
    FontHandles::Face face;
};

// The face of an installed family, opened by FreeType on its own.
bool openFont(const char *family, Font &font, const char *style = nullptr)
{
    QString file;
    int index = 0;
    if (!fontFile(family, style, file, index))
        return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return false;
    font.library.reset(library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(file).constData(), index, &face))
        return false;
    font.face.reset(face);
    return true;
}

unsigned nominal(FT_Face face, char32_t c)
{
    return FT_Get_Char_Index(face, c);
}

// An advance in font units, read by FreeType from hmtx or (vertical) vmtx.
qreal advanceUnits(FT_Face face, unsigned glyph, bool vertical)
{
    FT_Fixed advance = 0;
    const FT_Int32 flags = FT_LOAD_NO_SCALE | (vertical ? FT_LOAD_VERTICAL_LAYOUT : 0);
    if (FT_Get_Advance(face, glyph, flags, &advance))
        return -1;
    return qreal(advance);
}

// The glyph's ink in line pixels (y down), placed and turned as the shaper says.
QRectF inkRect(FT_Face face, const VerticalShaper::Glyph &g, qreal pixelSize)
{
    if (FT_Load_Glyph(face, g.glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const qreal s = pixelSize / face->units_per_EM;
    // Glyph space, y up.
    const qreal xMin = box.xMin * s, xMax = box.xMax * s, yMin = box.yMin * s, yMax = box.yMax * s;
    if (!g.turned)
        return QRectF(QPointF(g.position.x() + xMin, g.position.y() - yMax),
                      QPointF(g.position.x() + xMax, g.position.y() - yMin));
    // Turned 90° counter-clockwise: glyph (x, y) goes to (-y, x), y up; on screen its
    // top is to the left and its left side at the bottom.
    return QRectF(QPointF(g.position.x() - yMax, g.position.y() - xMax),
                  QPointF(g.position.x() - yMin, g.position.y() - xMin));
}

constexpr qreal shapedPixelSize = 64;

// A view that knows one installed face under its own name and its "@" name, at 96 dpi.
struct FaceView
{
    Font font;
    TRichEdit view;
    bool ok = false;

    explicit FaceView(const char *family)
    {
        QString file;
        int index = 0;
        if (!openFont(family, font) || !fontFile(family, nullptr, file, index))
            return;
        FT_Face face = font.face.get();
        TRichEdit::FaceData data;
        data.charSet = 128; // SHIFTJIS_CHARSET
        data.pitch = 1;     // FIXED_PITCH
        data.file = QFile::encodeName(file);
        data.faceIndex = index;
        data.metrics.ascender = face->ascender;
        data.metrics.descender = -face->descender;
        data.metrics.unitsPerEm = face->units_per_EM;
        const QString name = QString::fromLatin1(family);
        Seams::setFaceResolverHook(view, [data, name](const QString &faceName) {
            return faceName == name || faceName == QLatin1Char('@') + name ? data
                                                                           : TRichEdit::FaceData();
        });
        view.resize(900, 240);
        ok = view.logicalDpiY() == 96 && !FT_Set_Char_Size(face, 0, 48 * 64, 96, 96);
    }
};

// What FreeType renders for the glyphs (light hinting, as the view asks for), each
// turned 90° counter-clockwise about its position where the shaper turns it: glyph
// pixel (c, r) goes to column r, row width - 1 - c. Black on white, like the view.
QImage freeTypeLine(FT_Face face, const std::vector<VerticalShaper::Glyph> &glyphs, QSize size,
                    QPointF origin)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(255);
    for (const VerticalShaper::Glyph &g : glyphs) {
        if (FT_Load_Glyph(face, g.glyph, FT_LOAD_TARGET_LIGHT) ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT))
            return {};
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return {};
        const int px = int(std::round(origin.x() + g.position.x()));
        const int py = int(std::round(origin.y() + g.position.y()));
        const int w = int(bitmap.width), h = int(bitmap.rows);
        for (int r = 0; r < h; ++r) {
            for (int c = 0; c < w; ++c) {
                const int coverage = bitmap.buffer[r * bitmap.pitch + c];
                int x, y;
                if (g.turned) {
                    x = px - face->glyph->bitmap_top + r;
                    y = py - face->glyph->bitmap_left - w + (w - 1 - c);
                } else {
                    x = px + face->glyph->bitmap_left + c;
                    y = py - face->glyph->bitmap_top + r;
                }
                if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
                    continue;
                uchar *pixel = image.scanLine(y) + x;
                *pixel = uchar(std::min<int>(*pixel, 255 - coverage));
            }
        }
    }
    return image;
}

} // namespace

class TestVerticalText : public QObject
{
    Q_OBJECT
private slots:
    void orientationMatchesUnicodeData();
    void orientationOfKnownCharacters_data();
    void orientationOfKnownCharacters();
    void verticalForms_data();
    void verticalForms();
    void glyphsWithoutFormStayTurned();
    void latinStandsAsInHorizontalFace();
    void advancesAreVerticalAdvances();
    void emWhereNoVerticalMetrics();
    void formsKeepTheirPlaceWithoutVerticalMetrics();
    void turnedCounterClockwiseInCell_data();
    void turnedCounterClockwiseInCell();
    void clustersAndMixedRuns();
    void partOfTextInGivenCell();
    void sharedHarfBuzzFace();
    void emptyAndInvalid();
    void viewDrawsTurnedGlyphs();
    void caretStepsCellByCell();
};

void TestVerticalText::orientationMatchesUnicodeData()
{
    // Debian's unicode-data, which the committed table was generated from.
    QFile file(QStringLiteral("/usr/share/unicode/VerticalOrientation.txt"));
    QVERIFY2(file.open(QIODevice::ReadOnly), "unicode-data is not installed");
    std::vector<VerticalOrientation> expected(0x110000, VerticalOrientation::R);
    const QRegularExpression line(
        QStringLiteral("^([0-9A-F]{4,6})(?:\\.\\.([0-9A-F]{4,6}))?\\s*;\\s*(U|R|Tu|Tr)\\b"));
    int lines = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        ++lines;
        const uint first = m.captured(1).toUInt(nullptr, 16);
        const uint last = m.captured(2).isEmpty() ? first : m.captured(2).toUInt(nullptr, 16);
        const QString v = m.captured(3);
        const VerticalOrientation value = v == QLatin1String("U")    ? VerticalOrientation::U
                                          : v == QLatin1String("Tu") ? VerticalOrientation::Tu
                                          : v == QLatin1String("Tr") ? VerticalOrientation::Tr
                                                                     : VerticalOrientation::R;
        QVERIFY(last < expected.size() && first <= last);
        std::fill(expected.begin() + first, expected.begin() + last + 1, value);
    }
    QVERIFY(lines > 1000);
    for (char32_t c = 0; c < expected.size(); ++c) {
        if (verticalOrientation(c) != expected[c])
            QFAIL(qPrintable(QStringLiteral("U+%1: %2, expected %3")
                                 .arg(uint(c), 4, 16, QLatin1Char('0'))
                                 .arg(int(verticalOrientation(c)))
                                 .arg(int(expected[c]))));
    }
    QCOMPARE(verticalOrientation(0x110000), VerticalOrientation::R);
}

void TestVerticalText::orientationOfKnownCharacters_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<int>("orientation");
    const struct
    {
        uint c;
        VerticalOrientation o;
    } rows[] = {
        {U'あ', VerticalOrientation::U},   {U'漢', VerticalOrientation::U},
        {U'ア', VerticalOrientation::U},   {U'Ａ', VerticalOrientation::U},
        {U'、', VerticalOrientation::Tu},  {U'。', VerticalOrientation::Tu},
        {U'ぁ', VerticalOrientation::Tu},  {U'ッ', VerticalOrientation::Tu},
        {U'ー', VerticalOrientation::Tr},  {U'「', VerticalOrientation::Tr},
        {U'（', VerticalOrientation::Tr},  {U'A', VerticalOrientation::R},
        {U'1', VerticalOrientation::R},    {U'-', VerticalOrientation::R},
        {0x20000, VerticalOrientation::U}, {0xE0001, VerticalOrientation::R},
    };
    for (const auto &row : rows)
        QTest::addRow("U+%04X", row.c) << row.c << int(row.o);
}

void TestVerticalText::orientationOfKnownCharacters()
{
    QFETCH(uint, codePoint);
    QFETCH(int, orientation);
    QCOMPARE(int(verticalOrientation(codePoint)), orientation);
}

// IPA Gothic has vert only, Noto Sans CJK vrt2 as well (and CFF outlines and VORG).
void addFaceRows(const std::initializer_list<const char *> &characters = {nullptr})
{
    QTest::addColumn<QByteArray>("family");
    QTest::addColumn<QByteArray>("style");
    QTest::addColumn<QByteArray>("feature");
    QTest::addColumn<QString>("character");
    const struct
    {
        const char *family, *style, *feature;
    } faces[] = {{"IPAGothic", nullptr, "vert"}, {"Noto Sans CJK JP", "Regular", "vrt2"}};
    for (const auto &face : faces) {
        for (const char *c : characters)
            QTest::addRow("%s %s", face.family, c ? c : "")
                << QByteArray(face.family) << QByteArray(face.style) << QByteArray(face.feature)
                << QString::fromUtf8(c);
    }
}

void TestVerticalText::verticalForms_data()
{
    addFaceRows({"ー", "「", "」", "、", "。", "ぁ", "っ", "ャ", "（", "〜"});
}

void TestVerticalText::verticalForms()
{
    QFETCH(QByteArray, family);
    QFETCH(QByteArray, style);
    QFETCH(QByteArray, feature);
    QFETCH(QString, character);
    Font font;
    QVERIFY(openFont(family.constData(), font, style.isEmpty() ? nullptr : style.constData()));
    VerticalShaper shaper(font.face.get());
    QVERIFY(shaper.isValid());
    QCOMPARE(shaper.verticalFeature(), feature);
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(character, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(1));
    const unsigned horizontal = nominal(font.face.get(), character.at(0).unicode());
    QVERIFY(horizontal != 0);
    QVERIFY(glyphs[0].glyph != 0);
    QVERIFY(glyphs[0].glyph != horizontal);
    QVERIFY(glyphs[0].turned);
    QCOMPARE(glyphs[0].cluster, 0);
}

void TestVerticalText::glyphsWithoutFormStayTurned()
{
    // Kana and kanji without a vertical form: their own glyphs, turned. "：" is a Tr
    // character IPA Gothic has no vertical form for: it lies as in horizontal text.
    Font font;
    QVERIFY(openFont("IPAGothic", font));
    VerticalShaper shaper(font.face.get());
    const QString text = QStringLiteral("あ漢：カ");
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(4));
    const bool turned[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(glyphs[size_t(i)].glyph, nominal(font.face.get(), text.at(i).unicode()));
        QCOMPARE(glyphs[size_t(i)].turned, turned[i]);
        QCOMPARE(glyphs[size_t(i)].cluster, i);
    }
    const qreal scale = shapedPixelSize / font.face->units_per_EM;
    QCOMPARE(glyphs[2].advance, advanceUnits(font.face.get(), glyphs[2].glyph, false) * scale);
}

void TestVerticalText::latinStandsAsInHorizontalFace()
{
    // A proportional face, so that the horizontal advances differ from the vertical ones.
    Font font;
    QVERIFY(openFont("IPAPGothic", font));
    VerticalShaper shaper(font.face.get());
    const QString text = QStringLiteral("Ab1 x");
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(text.size()));
    const qreal scale = shapedPixelSize / font.face->units_per_EM;
    qreal pen = 0;
    for (int i = 0; i < text.size(); ++i) {
        const VerticalShaper::Glyph &g = glyphs[size_t(i)];
        QVERIFY(!g.turned);
        QCOMPARE(g.cluster, i);
        QCOMPARE(g.glyph, nominal(font.face.get(), text.at(i).unicode()));
        const qreal advance = advanceUnits(font.face.get(), g.glyph, false) * scale;
        QVERIFY(advance > 0);
        QVERIFY(qAbs(advance - shapedPixelSize) > 1);
        QCOMPARE(g.advance, advance);
        QCOMPARE(g.position, QPointF(pen, 0));
        pen += advance;
    }
}

void TestVerticalText::advancesAreVerticalAdvances()
{
    Font font;
    QVERIFY(openFont("IPAPGothic", font));
    VerticalShaper shaper(font.face.get());
    const QString text = QStringLiteral("「あ」。");
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(4));
    const qreal scale = shapedPixelSize / font.face->units_per_EM;
    int differing = 0;
    for (const VerticalShaper::Glyph &g : glyphs) {
        QVERIFY(g.turned);
        const qreal vertical = advanceUnits(font.face.get(), g.glyph, true) * scale;
        QVERIFY(vertical > 0);
        QCOMPARE(g.advance, vertical);
        // This face is proportional in both directions: the vertical kana advances by
        // less than its horizontal advance.
        if (qAbs(advanceUnits(font.face.get(), g.glyph, false) * scale - vertical) > 1)
            ++differing;
    }
    QVERIFY(differing > 0);
}

void TestVerticalText::emWhereNoVerticalMetrics()
{
    // VL Gothic has no vmtx; its hhea line is taller than the em.
    Font font;
    QVERIFY(openFont("VL Gothic", font));
    QVERIFY(!FT_HAS_VERTICAL(font.face.get()));
    const auto *hhea =
        static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(font.face.get(), FT_SFNT_HHEA));
    QVERIFY(hhea);
    QVERIFY(hhea->Ascender - hhea->Descender > font.face->units_per_EM);
    VerticalShaper shaper(font.face.get());
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(QStringLiteral("あー漢"), shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(3));
    for (const VerticalShaper::Glyph &g : glyphs) {
        QVERIFY(g.turned);
        QCOMPARE(g.advance, shapedPixelSize);
    }
    QVERIFY(glyphs[1].glyph != nominal(font.face.get(), U'ー'));
}

void TestVerticalText::formsKeepTheirPlaceWithoutVerticalMetrics()
{
    // VL Gothic has neither vmtx nor VORG: its vertical forms are drawn for the em box
    // (OS/2's typographic ascender to descender, one em here). Each turned glyph keeps
    // its place in that box: its top edge at the cell's left, its horizontal centre on
    // the box's middle.
    Font font;
    QVERIFY(openFont("VL Gothic", font));
    FT_Face face = font.face.get();
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    QVERIFY(os2);
    QCOMPARE(os2->sTypoAscender - os2->sTypoDescender, int(face->units_per_EM));
    VerticalShaper shaper(face);
    const QString text = QStringLiteral("、「」ゃ。");
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(text.size()));
    const qreal s = shapedPixelSize / face->units_per_EM;
    const qreal middle = (os2->sTypoAscender + os2->sTypoDescender) / 2.0;
    qreal pen = 0;
    for (const VerticalShaper::Glyph &g : glyphs) {
        QVERIFY(g.turned);
        QVERIFY(!FT_Load_Glyph(face, g.glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING));
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        const qreal half = advanceUnits(face, g.glyph, false) / 2;
        const QRectF expected(
            QPointF(pen + (os2->sTypoAscender - box.yMax) * s, -(middle + box.xMax - half) * s),
            QPointF(pen + (os2->sTypoAscender - box.yMin) * s, -(middle + box.xMin - half) * s));
        const QRectF ink = inkRect(face, g, shapedPixelSize);
        QVERIFY2(std::abs(ink.left() - expected.left()) < 0.1 &&
                     std::abs(ink.top() - expected.top()) < 0.1 &&
                     std::abs(ink.right() - expected.right()) < 0.1 &&
                     std::abs(ink.bottom() - expected.bottom()) < 0.1,
                 qPrintable(QStringLiteral("cluster %1: %2,%3 to %4,%5, expected %6,%7 to %8,%9")
                                .arg(g.cluster)
                                .arg(ink.left())
                                .arg(ink.top())
                                .arg(ink.right())
                                .arg(ink.bottom())
                                .arg(expected.left())
                                .arg(expected.top())
                                .arg(expected.right())
                                .arg(expected.bottom())));
        pen += g.advance;
    }
}

void TestVerticalText::turnedCounterClockwiseInCell_data()
{
    addFaceRows();
}

void TestVerticalText::turnedCounterClockwiseInCell()
{
    QFETCH(QByteArray, family);
    QFETCH(QByteArray, style);
    Font font;
    QVERIFY(openFont(family.constData(), font, style.isEmpty() ? nullptr : style.constData()));
    FT_Face face = font.face.get();
    VerticalShaper shaper(face);
    const QString text = QStringLiteral("、あ漢「A。");
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(text.size()));
    // Latin keeps its horizontal glyph, though vrt2 has turned forms of it.
    QVERIFY(!glyphs[4].turned);
    QCOMPARE(glyphs[4].glyph, nominal(face, U'A'));
    const qreal scale = shapedPixelSize / face->units_per_EM;
    const qreal top = -face->ascender * scale, bottom = -face->descender * scale;
    qreal pen = 0;
    for (const VerticalShaper::Glyph &g : glyphs) {
        // Every glyph's ink lies in its own cell: from the pen by its advance, within the
        // line's ascender and descender.
        const QRectF ink = inkRect(face, g, shapedPixelSize);
        QVERIFY(!ink.isEmpty());
        const QRectF cell(QPointF(pen, top), QPointF(pen + g.advance, bottom));
        QVERIFY2(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink),
                 qPrintable(QStringLiteral("cluster %1: ink %2,%3 %4x%5 outside %6,%7 %8x%9")
                                .arg(g.cluster)
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(cell.x())
                                .arg(cell.y())
                                .arg(cell.width())
                                .arg(cell.height())));
        pen += g.advance;
    }
    // The vertical comma sits at the top right of its column cell; turned counter-
    // clockwise that is the top left of the line's cell. (The horizontal comma sits at
    // the bottom left, turned clockwise it would be at the bottom right.)
    const QRectF comma = inkRect(face, glyphs[0], shapedPixelSize);
    const qreal middle = (top + bottom) / 2;
    QVERIFY(comma.right() < glyphs[0].advance / 2);
    QVERIFY(comma.bottom() < middle);
    // The turned kana is as wide along the line as its glyph is tall, and the other way.
    FT_BBox box;
    QVERIFY(!FT_Load_Glyph(face, glyphs[1].glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING));
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const QRectF kana = inkRect(face, glyphs[1], shapedPixelSize);
    QCOMPARE(kana.width(), (box.yMax - box.yMin) * scale);
    QCOMPARE(kana.height(), (box.xMax - box.xMin) * scale);
}

void TestVerticalText::clustersAndMixedRuns()
{
    // Latin, kana, a character beyond the BMP, a combining sound mark on a kana, Latin.
    Font font;
    QVERIFY(openFont("IPAGothic", font));
    VerticalShaper shaper(font.face.get());
    const QString text =
        QStringLiteral("Aあ") + QString::fromUcs4(U"\U0002000B") + QStringLiteral("か\u3099B");
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QVERIFY(glyphs.size() >= 5);
    int previous = -1;
    qreal pen = 0;
    for (const VerticalShaper::Glyph &g : glyphs) {
        QVERIFY(g.cluster >= previous);
        QVERIFY(g.cluster < text.size());
        QVERIFY(!text.at(g.cluster).isLowSurrogate());
        const bool latin = text.at(g.cluster).unicode() < 0x80;
        QCOMPARE(g.turned, !latin);
        QVERIFY(g.glyph != 0);
        previous = g.cluster;
        pen += g.advance;
    }
    QCOMPARE(glyphs.front().cluster, 0);
    QCOMPARE(glyphs.back().cluster, int(text.size()) - 1);
    // Upright runs advance by the em here; the mark adds nothing along the line.
    const qreal latin = advanceUnits(font.face.get(), glyphs.front().glyph, false) *
                        shapedPixelSize / font.face->units_per_EM;
    QCOMPARE(pen, 2 * latin + 3 * shapedPixelSize);
}

void TestVerticalText::partOfTextInGivenCell()
{
    // A piece of a line, appended to what is there, its clusters indexing the whole text;
    // the turned cell where the caller puts it.
    Font font;
    QVERIFY(openFont("IPAGothic", font));
    FT_Face face = font.face.get();
    VerticalShaper shaper(face);
    const QString text = QStringLiteral("xあ「y。z");
    std::vector<VerticalShaper::Glyph> glyphs(1);
    const qreal cellAscent = 20; // the cell from 20 px above the baseline to 44 below
    QVERIFY(shaper.shape(text, 1, 4, shapedPixelSize, glyphs, cellAscent));
    QCOMPARE(glyphs.size(), size_t(5));
    const int clusters[] = {1, 2, 3, 4};
    const bool turned[] = {true, true, false, true};
    qreal pen = 0;
    for (int i = 0; i < 4; ++i) {
        const VerticalShaper::Glyph &g = glyphs[size_t(i) + 1];
        QCOMPARE(g.cluster, clusters[i]);
        QCOMPARE(g.turned, turned[i]);
        if (g.turned) {
            const QRectF cell(QPointF(pen, -cellAscent), QSizeF(g.advance, shapedPixelSize));
            QVERIFY(
                cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inkRect(face, g, shapedPixelSize)));
        } else {
            QCOMPARE(g.position, QPointF(pen, 0));
        }
        pen += g.advance;
    }
    QVERIFY(!shaper.shape(text, 4, 4, shapedPixelSize, glyphs));
    QVERIFY(!shaper.shape(text, -1, 2, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(5));
}

void TestVerticalText::sharedHarfBuzzFace()
{
    Font font;
    QVERIFY(openFont("Noto Sans CJK JP", font, "Regular"));
    hb_face_t *hbFace = hb_ft_face_create_referenced(font.face.get());
    QVERIFY(hbFace && hbFace != hb_face_get_empty());
    VerticalShaper own(font.face.get());
    VerticalShaper shared(font.face.get(), hbFace);
    hb_face_destroy(hbFace); // the shaper holds its own reference
    QCOMPARE(shared.verticalFeature(), QByteArray("vrt2"));
    const QString text = QStringLiteral("「縦書き」、ゃーAb1。");
    std::vector<VerticalShaper::Glyph> a, b;
    QVERIFY(own.shape(text, shapedPixelSize, a));
    QVERIFY(shared.shape(text, shapedPixelSize, b));
    QCOMPARE(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].glyph, a[i].glyph);
        QCOMPARE(b[i].cluster, a[i].cluster);
        QCOMPARE(b[i].position, a[i].position);
        QCOMPARE(b[i].advance, a[i].advance);
        QCOMPARE(b[i].turned, a[i].turned);
    }
}

void TestVerticalText::emptyAndInvalid()
{
    Font font;
    QVERIFY(openFont("IPAGothic", font));
    VerticalShaper shaper(font.face.get());
    std::vector<VerticalShaper::Glyph> glyphs(3);
    QVERIFY(shaper.shape(QString(), shapedPixelSize, glyphs));
    QVERIFY(glyphs.empty());

    VerticalShaper none(nullptr);
    QVERIFY(!none.isValid());
    QVERIFY(none.verticalFeature().isEmpty());
    glyphs.resize(2);
    QVERIFY(!none.shape(QStringLiteral("あ"), shapedPixelSize, glyphs));
    QVERIFY(glyphs.empty());
}

void TestVerticalText::viewDrawsTurnedGlyphs()
{
    // The view's picture of an "@" line against FreeType's rendering of the glyphs the
    // shaper gives, turned; and the horizontal face's line, not turned, is different.
    FaceView v("IPAGothic");
    QVERIFY(v.ok);
    const QString text = QStringLiteral("「縦」、ゃー。Ab");
    writeLine(v.view, text, QStringLiteral("@IPAGothic"), 48, 0);
    writeLine(v.view, text, QStringLiteral("IPAGothic"), 48, 0);
    FT_Face face = v.font.face.get();
    VerticalShaper shaper(face);
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));

    const QImage shot = grab(v.view).convertToFormat(QImage::Format_Grayscale8);
    v.view.setSelStart(0);
    const QRect caret = v.view.cursorRect();
    const qreal ascent = std::ceil(face->ascender * shapedPixelSize / face->units_per_EM);
    const QPointF origin(caret.x(), caret.y() + ascent);
    const QImage expected = freeTypeLine(face, glyphs, shot.size(), origin);
    QVERIFY(!expected.isNull());
    // The "@" line is as high as its horizontal twin's: the face's metrics, whatever is
    // turned.
    QAbstractTextDocumentLayout *layout = v.view.document()->documentLayout();
    const int lineHeight =
        int(layout->blockBoundingRect(v.view.document()->findBlockByNumber(0)).height());
    QCOMPARE(layout->blockBoundingRect(v.view.document()->findBlockByNumber(1)).height(),
             qreal(lineHeight));
    QVERIFY(lineHeight >=
            (face->ascender - face->descender) * shapedPixelSize / face->units_per_EM);

    // Over the first line, pixel by pixel.
    const QRect line(0, caret.y(), shot.width(), lineHeight);
    int ink = 0, wrong = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x) {
            const int want = expected.pixel(x, y) & 0xff;
            const int got = shot.pixel(x, y) & 0xff;
            ink += want < 128;
            wrong += std::abs(want - got) > 24;
        }
    }
    QVERIFY2(ink > 2000, qPrintable(QString::number(ink)));
    QVERIFY2(wrong * 100 < ink, qPrintable(QStringLiteral("%1 of %2").arg(wrong).arg(ink)));

    // The horizontal twin's line below draws other pictures.
    int differ = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        for (int x = line.left(); x <= line.right(); ++x)
            differ += std::abs(int(shot.pixel(x, y) & 0xff) -
                               int(shot.pixel(x, y + lineHeight) & 0xff)) > 24;
    }
    QVERIFY(differ > ink / 4);
}

void TestVerticalText::caretStepsCellByCell()
{
    // IPA P Gothic's small kana advance less in vertical text than in horizontal, and
    // its Latin letters' vertical advance is the em: the caret follows what is drawn.
    FaceView v("IPAPGothic");
    QVERIFY(v.ok);
    FT_Face face = v.font.face.get();
    const QString text = QStringLiteral("縦ゃっAb「");
    writeLine(v.view, text, QStringLiteral("@IPAPGothic"), 48, 0);
    VerticalShaper shaper(face);
    std::vector<VerticalShaper::Glyph> glyphs;
    QVERIFY(shaper.shape(text, shapedPixelSize, glyphs));
    QCOMPARE(glyphs.size(), size_t(text.size()));
    const qreal scale = shapedPixelSize / face->units_per_EM;
    v.view.setSelStart(0);
    qreal x = v.view.cursorRect().x();
    for (int i = 0; i < text.size(); ++i) {
        const VerticalShaper::Glyph &g = glyphs[size_t(i)];
        QCOMPARE(g.advance, advanceUnits(face, g.glyph, g.turned) * scale);
        QTest::keyClick(v.view.viewport(), Qt::Key_Right);
        QCOMPARE(v.view.selStart(), i + 1);
        x += g.advance;
        QVERIFY2(std::abs(v.view.cursorRect().x() - x) <= 1,
                 qPrintable(QStringLiteral("after %1: %2, expected %3")
                                .arg(i)
                                .arg(v.view.cursorRect().x())
                                .arg(x)));
    }
    for (int i : {1, 2}) {
        const qreal horizontal = advanceUnits(face, nominal(face, text.at(i).unicode()), false);
        QVERIFY(glyphs[size_t(i)].advance < horizontal * scale - 1);
    }
    // Back again, cell by cell, and a click in a cell's right half lands after it.
    for (int i = int(text.size()); i > 0; --i) {
        QTest::keyClick(v.view.viewport(), Qt::Key_Left);
        QCOMPARE(v.view.selStart(), i - 1);
    }
    const QRect start = v.view.cursorRect();
    const int right = int(start.x() + glyphs[0].advance + glyphs[1].advance * 0.8);
    QTest::mouseClick(v.view.viewport(), Qt::LeftButton, {}, QPoint(right, start.center().y()));
    QCOMPARE(v.view.selStart(), 2);
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestVerticalText test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_verticaltext.moc"
