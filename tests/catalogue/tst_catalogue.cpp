// FontListProc and FontCategoryProc over fabricated enumeration entries, reading the
// real main window's and environment dialog's controls.
#include <QTest>

#include "catalogue/FontCatalogue.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "run/RunDriver.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"

using RunDriver::listFamilies;

namespace {

enum Direction { Horizontal, Vertical, BothDirections };
enum Pitch { Fixed, Proportional, BothPitches };

// Which class check boxes are ticked.
enum Boxes { NoBox = 0, Symbol = 1, Ansi = 2, ShiftJis = 4, AllBoxes = 7 };

void setBoxes(int boxes)
{
    Form1->CheckBoxSYMBOL->setChecked(boxes & Symbol);
    Form1->CheckBoxANSI->setChecked(boxes & Ansi);
    Form1->CheckBoxSHIFTJIS->setChecked(boxes & ShiftJis);
}

void setFilters(Direction direction, Pitch pitch)
{
    QRadioButton *d[] = {Form2->RadioButton1, Form2->RadioButton2, Form2->RadioButton3};
    QRadioButton *p[] = {Form2->RadioButton4, Form2->RadioButton5, Form2->RadioButton6};
    d[direction]->setChecked(true);
    p[pitch]->setChecked(true);
}

FabricatedFont font(const QString &face, int charSet, int pitch = VARIABLE_PITCH,
                    int fontType = TRUETYPE_FONTTYPE)
{
    FabricatedFont f;
    f.faceName = Cp932::fromUnicode(face);
    f.fullName = f.faceName; // a vertical face's full name starts with "@" too
    f.charSet = BYTE(charSet);
    f.pitchAndFamily = BYTE(pitch);
    f.fontType = fontType;
    return f;
}

int classify(const QString &face, int before = symbolCategory)
{
    Form5->FontCategory = before;
    HDC dc = GetDC(nullptr);
    const QByteArray name = Cp932::fromUnicode(face);
    EnumFontFamiliesA(dc, name.constData(), FontCategoryProc, 0);
    ReleaseDC(nullptr, dc);
    return Form5->FontCategory;
}

// Which box admits a charset (each box alone, the SHIFTJIS filters at "both") and
// the category of a family of that charset.
struct CharsetRow
{
    int charSet;
    bool bySymbol;
    bool byAnsi;
    bool byShiftJis;
    int category;
};
const CharsetRow charsetRows[] = {
    {ANSI_CHARSET, false, true, false, ansiCategory},
    {DEFAULT_CHARSET, false, false, false, symbolCategory},
    {MAC_CHARSET, false, false, false, symbolCategory},
    {SYMBOL_CHARSET, true, false, false, symbolCategory},
    {3, true, false, false, symbolCategory},
    {SHIFTJIS_CHARSET, false, false, true, shiftJisCategory},
    {HANGEUL_CHARSET, false, false, true, shiftJisCategory},
    {CHINESEBIG5_CHARSET, false, false, true, shiftJisCategory},
    {GREEK_CHARSET, false, false, true, shiftJisCategory},
    {HEBREW_CHARSET, false, false, true, shiftJisCategory},
    {RUSSIAN_CHARSET, false, false, true, shiftJisCategory},
    {JOHAB_CHARSET, true, false, true, shiftJisCategory},
    {GB2312_CHARSET, true, false, true, shiftJisCategory},
    {TURKISH_CHARSET, true, false, true, shiftJisCategory},
    {VIETNAMESE_CHARSET, true, false, true, shiftJisCategory},
    {ARABIC_CHARSET, true, false, true, shiftJisCategory},
    {BALTIC_CHARSET, true, false, true, shiftJisCategory},
    {THAI_CHARSET, true, false, true, shiftJisCategory},
    {EASTEUROPE_CHARSET, true, false, true, shiftJisCategory},
    {OEM_CHARSET, true, false, true, shiftJisCategory},
};

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { createForms(); }
    void cleanupTestCase() { destroyForms(); }
    void init()
    {
        setBoxes(Ansi | ShiftJis);
        setFilters(Horizontal, BothPitches);
    }
    void cleanup() { removeFabricatedFonts(); }

    void admission_data()
    {
        QTest::addColumn<int>("charSet");
        QTest::addColumn<bool>("verticalFace");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("fontType");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("pitchFilter");
        QTest::addColumn<bool>("listed");

        // Every charset under each box alone.
        for (const CharsetRow &r : charsetRows) {
            const QByteArray cs = QByteArray::number(r.charSet);
            QTest::newRow("charset " + cs + " by SYMBOL")
                << r.charSet << false << int(VARIABLE_PITCH) << TRUETYPE_FONTTYPE << int(Symbol)
                << int(BothDirections) << int(BothPitches) << r.bySymbol;
            QTest::newRow("charset " + cs + " by ANSI")
                << r.charSet << false << int(VARIABLE_PITCH) << TRUETYPE_FONTTYPE << int(Ansi)
                << int(BothDirections) << int(BothPitches) << r.byAnsi;
            QTest::newRow("charset " + cs + " by SHIFTJIS")
                << r.charSet << false << int(VARIABLE_PITCH) << TRUETYPE_FONTTYPE << int(ShiftJis)
                << int(BothDirections) << int(BothPitches) << r.byShiftJis;
        }

        auto row = [](const char *name, int cs, bool vertical, int pitch, int type, int boxes,
                      Direction d, Pitch p, bool listed) {
            QTest::newRow(name) << cs << vertical << pitch << type << boxes << int(d) << int(p)
                                << listed;
        };
        const int tt = TRUETYPE_FONTTYPE;
        const int vp = int(VARIABLE_PITCH);
        row("no box: ANSI face", 0, false, vp, tt, NoBox, BothDirections, BothPitches, false);
        row("no box: SHIFTJIS face", 128, false, vp, tt, NoBox, BothDirections, BothPitches, false);
        row("no box: SYMBOL face", 2, false, vp, tt, NoBox, BothDirections, BothPitches, false);
        row("all boxes: charset 1", 1, false, vp, tt, AllBoxes, BothDirections, BothPitches, false);
        row("all boxes: charset 77", 77, false, vp, tt, AllBoxes, BothDirections, BothPitches,
            false);
        row("raster ANSI face", 0, false, vp, RASTER_FONTTYPE, AllBoxes, BothDirections,
            BothPitches, false);
        row("device SHIFTJIS face", 128, false, vp, DEVICE_FONTTYPE, AllBoxes, BothDirections,
            BothPitches, false);
        row("raster and TrueType bits", 0, false, vp, RASTER_FONTTYPE | tt, Ansi, BothDirections,
            BothPitches, true);

        // Defaults: ANSI and SHIFTJIS on, horizontal, both pitches.
        row("defaults: western face", 0, false, vp, tt, Ansi | ShiftJis, Horizontal, BothPitches,
            true);
        row("defaults: horizontal Japanese", 128, false, FIXED_PITCH, tt, Ansi | ShiftJis,
            Horizontal, BothPitches, true);
        row("defaults: vertical Japanese", 128, true, FIXED_PITCH, tt, Ansi | ShiftJis, Horizontal,
            BothPitches, false);
        row("defaults: symbol face", 2, false, vp, tt, Ansi | ShiftJis, Horizontal, BothPitches,
            false);

        // Direction filter.
        row("vertical only: vertical face", 128, true, vp, tt, ShiftJis, Vertical, BothPitches,
            true);
        row("vertical only: horizontal face", 128, false, vp, tt, ShiftJis, Vertical, BothPitches,
            false);
        row("both directions: vertical face", 128, true, vp, tt, ShiftJis, BothDirections,
            BothPitches, true);
        row("veto beats SYMBOL box", 134, true, vp, tt, ShiftJis | Symbol, Horizontal, BothPitches,
            false);
        row("no veto without SHIFTJIS box", 134, true, vp, tt, Symbol, Horizontal, BothPitches,
            true);
        row("direction ignored for ANSI face", 0, true, vp, tt, Ansi | ShiftJis, Horizontal,
            BothPitches, true);

        // Pitch filter.
        row("pitch bits 0, both pitches", 128, false, 0, tt, ShiftJis, Horizontal, BothPitches,
            true);
        row("pitch bits 0, fixed only", 128, false, 0, tt, ShiftJis, Horizontal, Fixed, false);
        row("pitch bits 0, proportional only", 128, false, 0, tt, ShiftJis, Horizontal,
            Proportional, false);
        row("fixed face, fixed only", 128, false, FIXED_PITCH, tt, ShiftJis, Horizontal, Fixed,
            true);
        row("fixed face, proportional only", 128, false, FIXED_PITCH, tt, ShiftJis, Horizontal,
            Proportional, false);
        row("proportional face, proportional only", 128, false, vp, tt, ShiftJis, Horizontal,
            Proportional, true);
        row("proportional face, fixed only", 128, false, vp, tt, ShiftJis, Horizontal, Fixed,
            false);
        row("family bits beside the pitch", 128, false, 0x30 | FIXED_PITCH, tt, ShiftJis,
            Horizontal, Fixed, true);
        row("pitch fails, SYMBOL bit admits", 134, false, vp, tt, ShiftJis | Symbol, Horizontal,
            Fixed, true);
        row("pitch fails, no SYMBOL bit", 128, false, vp, tt, ShiftJis | Symbol, Horizontal, Fixed,
            false);
    }

    void admission()
    {
        QFETCH(int, charSet);
        QFETCH(bool, verticalFace);
        QFETCH(int, pitch);
        QFETCH(int, fontType);
        QFETCH(int, boxes);
        QFETCH(int, direction);
        QFETCH(int, pitchFilter);
        QFETCH(bool, listed);

        const QString face = verticalFace ? QStringLiteral("@Face") : QStringLiteral("Face");
        installFabricatedFonts({font(face, charSet, pitch, fontType)});
        setBoxes(boxes);
        setFilters(Direction(direction), Pitch(pitchFilter));
        const QStringList expected = listed ? QStringList{face} : QStringList{};
        QCOMPARE(listFamilies(), expected);
    }

    void category_data()
    {
        QTest::addColumn<int>("charSet");
        QTest::addColumn<int>("category");
        for (const CharsetRow &r : charsetRows)
            QTest::newRow(QByteArray::number(r.charSet)) << r.charSet << r.category;
    }

    void category()
    {
        QFETCH(int, charSet);
        QFETCH(int, category);
        installFabricatedFonts({font(QStringLiteral("Face"), charSet)});
        QCOMPARE(classify(QStringLiteral("Face")), category);
    }

    // Only the first TrueType entry of the named family decides.
    void categoryOfSeveralEntries_data()
    {
        QTest::addColumn<QList<int>>("charSets");
        QTest::addColumn<QList<int>>("fontTypes");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("category");
        const int tt = TRUETYPE_FONTTYPE;
        const int raster = RASTER_FONTTYPE;
        QTest::newRow("SHIFTJIS before ANSI") << QList<int>{128, 0} << QList<int>{tt, tt}
                                              << int(symbolCategory) << int(shiftJisCategory);
        QTest::newRow("ANSI before SHIFTJIS")
            << QList<int>{0, 128} << QList<int>{tt, tt} << int(symbolCategory) << int(ansiCategory);
        QTest::newRow("raster entry passed over") << QList<int>{0, 128} << QList<int>{raster, tt}
                                                  << int(symbolCategory) << int(shiftJisCategory);
        QTest::newRow("charset 1 first: the reset stays")
            << QList<int>{1, 0} << QList<int>{tt, tt} << int(symbolCategory) << int(symbolCategory);
        QTest::newRow("no hit stores nothing")
            << QList<int>{77} << QList<int>{tt} << int(ansiCategory) << int(ansiCategory);
        QTest::newRow("no TrueType entry stores nothing")
            << QList<int>{0} << QList<int>{raster} << int(shiftJisCategory)
            << int(shiftJisCategory);
    }

    void categoryOfSeveralEntries()
    {
        QFETCH(QList<int>, charSets);
        QFETCH(QList<int>, fontTypes);
        QFETCH(int, before);
        QFETCH(int, category);
        std::vector<FabricatedFont> fonts;
        fonts.reserve(size_t(charSets.size()));
        for (int i = 0; i < charSets.size(); ++i)
            fonts.push_back(
                font(QStringLiteral("Face"), charSets[i], VARIABLE_PITCH, fontTypes[i]));
        installFabricatedFonts(fonts);
        QCOMPARE(classify(QStringLiteral("Face"), before), category);
    }

    void unknownFamilyKeepsTheCategory()
    {
        installFabricatedFonts({font(QStringLiteral("Face"), 0)});
        QCOMPARE(classify(QStringLiteral("Missing"), shiftJisCategory), int(shiftJisCategory));
        QCOMPARE(classify(QStringLiteral("face")), int(ansiCategory)); // case ignored
    }

    void callbacksReturnValues()
    {
        ENUMLOGFONT elf;
        elf.elfLogFont.lfCharSet = 0;
        qstrcpy(elf.elfLogFont.lfFaceName, "Face");
        const NEWTEXTMETRIC metric;
        Form1->ListBox1->clear();
        QCOMPARE(FontListProc(&elf, &metric, TRUETYPE_FONTTYPE, 0), 1);
        QCOMPARE(FontListProc(&elf, &metric, RASTER_FONTTYPE, 0), 1);
        QCOMPARE(FontCategoryProc(&elf, &metric, RASTER_FONTTYPE, 0), 1);
        QCOMPARE(FontCategoryProc(&elf, &metric, TRUETYPE_FONTTYPE, 0), 0);
        elf.elfLogFont.lfCharSet = 77;
        QCOMPARE(FontCategoryProc(&elf, &metric, TRUETYPE_FONTTYPE, 0), 0);
    }

    // The list sorts whatever the order of enumeration, and takes a name twice when it
    // is delivered twice.
    void listIsSortedAndKeepsDuplicates()
    {
        installFabricatedFonts({font(QStringLiteral("Gamma"), 0), font(QStringLiteral("alpha"), 0),
                                font(QStringLiteral("Beta"), 128)});
        QCOMPARE(listFamilies(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"),
                                              QStringLiteral("Gamma")}));

        ENUMLOGFONT elf;
        qstrcpy(elf.elfLogFont.lfFaceName, "Beta");
        const NEWTEXTMETRIC metric;
        FontListProc(&elf, &metric, TRUETYPE_FONTTYPE, 0);
        QCOMPARE(Form1->ListBox1->itemTexts(),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"),
                              QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    }

    // The face name is the CP932 field decoded; a full 31-byte field is taken whole.
    void faceNameIsDecoded()
    {
        const QString japanese = QStringLiteral("IPAゴシック");
        const QString longest = QString(QLatin1Char('L')).repeated(31);
        installFabricatedFonts({font(japanese, 128, FIXED_PITCH), font(longest, 0)});
        const QStringList listed = listFamilies();
        QVERIFY2(listed.contains(japanese), qPrintable(listed.join(u',')));
        QVERIFY2(listed.contains(longest), qPrintable(listed.join(u',')));
    }

    void setFontCategoryStoresTheValue()
    {
        for (int c : {shiftJisCategory, ansiCategory, symbolCategory}) {
            SetFontCategory(Form5, c);
            QCOMPARE(Form5->FontCategory, c);
        }
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const Started started = startProgram();
    TestCatalogue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogue.moc"
