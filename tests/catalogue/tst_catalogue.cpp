// The font catalogue's rules on plain values, with no window alive: the admission of a
// family under the settings a run hands over, the charset category of a family, and
// the listing pass into a list of its own.
#include <QTest>

#include "catalogue/FontCatalogue.h"
#include "FabricatedFonts.h"
#include "platform/core/Application.h"
#include "platform/core/Cp932.h"
#include "platform/core/ListBox.h"

namespace {

// Which class check boxes are ticked.
enum Boxes { NoBox = 0, Symbol = 1, Ansi = 2, ShiftJis = 4, AllBoxes = 7 };

Admission admissionOf(int boxes, Direction direction, Pitch pitch)
{
    Admission a;
    a.classes = {(boxes & Symbol) != 0, (boxes & Ansi) != 0, (boxes & ShiftJis) != 0};
    a.direction = direction;
    a.pitch = pitch;
    return a;
}

// An enumeration record as the platform fills it; a vertical face's full name starts
// with "@" too.
ENUMLOGFONT record(const QString &face, int charSet, int pitch = VARIABLE_PITCH)
{
    ENUMLOGFONT elf;
    const QByteArray name = Cp932::fromUnicode(face);
    qstrncpy(elf.elfLogFont.lfFaceName, name.constData(), LF_FACESIZE);
    qstrncpy(elf.elfFullName, name.constData(), sizeof elf.elfFullName);
    elf.elfLogFont.lfCharSet = BYTE(charSet);
    elf.elfLogFont.lfPitchAndFamily = BYTE(pitch);
    return elf;
}

FabricatedFont font(const QString &face, int charSet, int pitch = VARIABLE_PITCH,
                    int fontType = TRUETYPE_FONTTYPE)
{
    FabricatedFont f;
    f.faceName = Cp932::fromUnicode(face);
    f.fullName = f.faceName;
    f.charSet = BYTE(charSet);
    f.pitchAndFamily = BYTE(pitch);
    f.fontType = fontType;
    return f;
}

// One listing pass over the enumeration, as the Run command makes it.
QStringList listFamilies(const Admission &admission)
{
    TListBox list;
    FamilyListing listing{admission, &list};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesA(dc, nullptr, FontListProc, reinterpret_cast<std::intptr_t>(&listing));
    ReleaseDC(nullptr, dc);
    return list.itemTexts();
}

// The category a classification of the named family leaves, starting from before.
int classify(const QString &face, int before = symbolCategory)
{
    CharsetCategory category = before;
    HDC dc = GetDC(nullptr);
    const QByteArray name = Cp932::fromUnicode(face);
    EnumFontFamiliesA(dc, name.constData(), FontCategoryProc,
                      reinterpret_cast<std::intptr_t>(&category));
    ReleaseDC(nullptr, dc);
    return category;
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
                << int(Direction::Both) << int(Pitch::Both) << r.bySymbol;
            QTest::newRow("charset " + cs + " by ANSI")
                << r.charSet << false << int(VARIABLE_PITCH) << TRUETYPE_FONTTYPE << int(Ansi)
                << int(Direction::Both) << int(Pitch::Both) << r.byAnsi;
            QTest::newRow("charset " + cs + " by SHIFTJIS")
                << r.charSet << false << int(VARIABLE_PITCH) << TRUETYPE_FONTTYPE << int(ShiftJis)
                << int(Direction::Both) << int(Pitch::Both) << r.byShiftJis;
        }

        auto row = [](const char *name, int cs, bool vertical, int pitch, int type, int boxes,
                      Direction d, Pitch p, bool listed) {
            QTest::newRow(name) << cs << vertical << pitch << type << boxes << int(d) << int(p)
                                << listed;
        };
        const int tt = TRUETYPE_FONTTYPE;
        const int vp = int(VARIABLE_PITCH);
        row("no box: ANSI face", 0, false, vp, tt, NoBox, Direction::Both, Pitch::Both, false);
        row("no box: SHIFTJIS face", 128, false, vp, tt, NoBox, Direction::Both, Pitch::Both,
            false);
        row("no box: SYMBOL face", 2, false, vp, tt, NoBox, Direction::Both, Pitch::Both, false);
        row("all boxes: charset 1", 1, false, vp, tt, AllBoxes, Direction::Both, Pitch::Both,
            false);
        row("all boxes: charset 77", 77, false, vp, tt, AllBoxes, Direction::Both, Pitch::Both,
            false);
        row("raster ANSI face", 0, false, vp, RASTER_FONTTYPE, AllBoxes, Direction::Both,
            Pitch::Both, false);
        row("device SHIFTJIS face", 128, false, vp, DEVICE_FONTTYPE, AllBoxes, Direction::Both,
            Pitch::Both, false);
        row("raster and TrueType bits", 0, false, vp, RASTER_FONTTYPE | tt, Ansi, Direction::Both,
            Pitch::Both, true);

        // Defaults: ANSI and SHIFTJIS on, horizontal, both pitches.
        row("defaults: western face", 0, false, vp, tt, Ansi | ShiftJis, Direction::Horizontal,
            Pitch::Both, true);
        row("defaults: horizontal Japanese", 128, false, FIXED_PITCH, tt, Ansi | ShiftJis,
            Direction::Horizontal, Pitch::Both, true);
        row("defaults: vertical Japanese", 128, true, FIXED_PITCH, tt, Ansi | ShiftJis,
            Direction::Horizontal, Pitch::Both, false);
        row("defaults: symbol face", 2, false, vp, tt, Ansi | ShiftJis, Direction::Horizontal,
            Pitch::Both, false);

        // Direction filter.
        row("vertical only: vertical face", 128, true, vp, tt, ShiftJis, Direction::Vertical,
            Pitch::Both, true);
        row("vertical only: horizontal face", 128, false, vp, tt, ShiftJis, Direction::Vertical,
            Pitch::Both, false);
        row("both directions: vertical face", 128, true, vp, tt, ShiftJis, Direction::Both,
            Pitch::Both, true);
        row("veto beats SYMBOL box", 134, true, vp, tt, ShiftJis | Symbol, Direction::Horizontal,
            Pitch::Both, false);
        row("no veto without SHIFTJIS box", 134, true, vp, tt, Symbol, Direction::Horizontal,
            Pitch::Both, true);
        row("direction ignored for ANSI face", 0, true, vp, tt, Ansi | ShiftJis,
            Direction::Horizontal, Pitch::Both, true);

        // Pitch filter.
        row("pitch bits 0, both pitches", 128, false, 0, tt, ShiftJis, Direction::Horizontal,
            Pitch::Both, true);
        row("pitch bits 0, fixed only", 128, false, 0, tt, ShiftJis, Direction::Horizontal,
            Pitch::Fixed, false);
        row("pitch bits 0, proportional only", 128, false, 0, tt, ShiftJis, Direction::Horizontal,
            Pitch::Proportional, false);
        row("fixed face, fixed only", 128, false, FIXED_PITCH, tt, ShiftJis, Direction::Horizontal,
            Pitch::Fixed, true);
        row("fixed face, proportional only", 128, false, FIXED_PITCH, tt, ShiftJis,
            Direction::Horizontal, Pitch::Proportional, false);
        row("proportional face, proportional only", 128, false, vp, tt, ShiftJis,
            Direction::Horizontal, Pitch::Proportional, true);
        row("proportional face, fixed only", 128, false, vp, tt, ShiftJis, Direction::Horizontal,
            Pitch::Fixed, false);
        row("family bits beside the pitch", 128, false, 0x30 | FIXED_PITCH, tt, ShiftJis,
            Direction::Horizontal, Pitch::Fixed, true);
        row("pitch fails, SYMBOL bit admits", 134, false, vp, tt, ShiftJis | Symbol,
            Direction::Horizontal, Pitch::Fixed, true);
        row("pitch fails, no SYMBOL bit", 128, false, vp, tt, ShiftJis | Symbol,
            Direction::Horizontal, Pitch::Fixed, false);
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
        const Admission admission = admissionOf(boxes, Direction(direction), Pitch(pitchFilter));
        QCOMPARE(familyAdmitted(admission, record(face, charSet, pitch), fontType), listed);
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
        ENUMLOGFONT elf = record(QStringLiteral("Face"), ANSI_CHARSET);
        const NEWTEXTMETRIC metric;
        TListBox list;
        FamilyListing listing{admissionOf(Ansi, Direction::Both, Pitch::Both), &list};
        const auto listingValue = reinterpret_cast<std::intptr_t>(&listing);
        CharsetCategory category = symbolCategory;
        const auto categoryValue = reinterpret_cast<std::intptr_t>(&category);
        QCOMPARE(FontListProc(&elf, &metric, TRUETYPE_FONTTYPE, listingValue), 1);
        QCOMPARE(FontListProc(&elf, &metric, RASTER_FONTTYPE, listingValue), 1);
        QCOMPARE(list.itemTexts(), QStringList{QStringLiteral("Face")});
        QCOMPARE(FontCategoryProc(&elf, &metric, RASTER_FONTTYPE, categoryValue), 1);
        QCOMPARE(category, symbolCategory);
        QCOMPARE(FontCategoryProc(&elf, &metric, TRUETYPE_FONTTYPE, categoryValue), 0);
        QCOMPARE(category, ansiCategory);
        elf.elfLogFont.lfCharSet = 77;
        QCOMPARE(FontCategoryProc(&elf, &metric, TRUETYPE_FONTTYPE, categoryValue), 0);
        QCOMPARE(category, ansiCategory);
    }

    // The listing pass admits by the settings it is handed, each time afresh.
    void listingFollowsTheHandedSettings()
    {
        installFabricatedFonts({font(QStringLiteral("Western"), ANSI_CHARSET),
                                font(QStringLiteral("Symbols"), SYMBOL_CHARSET),
                                font(QStringLiteral("Japanese"), SHIFTJIS_CHARSET, FIXED_PITCH),
                                font(QStringLiteral("@Japanese"), SHIFTJIS_CHARSET, FIXED_PITCH)});
        QCOMPARE(listFamilies(admissionOf(NoBox, Direction::Both, Pitch::Both)), QStringList{});
        QCOMPARE(listFamilies(admissionOf(Ansi | ShiftJis, Direction::Horizontal, Pitch::Both)),
                 (QStringList{QStringLiteral("Japanese"), QStringLiteral("Western")}));
        QCOMPARE(listFamilies(admissionOf(ShiftJis, Direction::Vertical, Pitch::Fixed)),
                 QStringList{QStringLiteral("@Japanese")});
        QCOMPARE(listFamilies(admissionOf(Symbol | ShiftJis, Direction::Both, Pitch::Proportional)),
                 QStringList{QStringLiteral("Symbols")});
    }

    // The list sorts whatever the order of enumeration, and takes a name twice when it
    // is delivered twice.
    void listIsSortedAndKeepsDuplicates()
    {
        const Admission defaults = admissionOf(Ansi | ShiftJis, Direction::Horizontal, Pitch::Both);
        installFabricatedFonts({font(QStringLiteral("Gamma"), 0), font(QStringLiteral("alpha"), 0),
                                font(QStringLiteral("Beta"), 128)});
        QCOMPARE(listFamilies(defaults),
                 (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"),
                              QStringLiteral("Gamma")}));

        TListBox list;
        FamilyListing listing{defaults, &list};
        const NEWTEXTMETRIC metric;
        for (const char *face : {"Gamma", "Beta", "alpha", "Beta"}) {
            const ENUMLOGFONT elf = record(QString::fromLatin1(face), ANSI_CHARSET);
            FontListProc(&elf, &metric, TRUETYPE_FONTTYPE,
                         reinterpret_cast<std::intptr_t>(&listing));
        }
        QCOMPARE(list.itemTexts(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"),
                                                QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    }

    // The face name is the CP932 field decoded; a full 31-byte field is taken whole.
    void faceNameIsDecoded()
    {
        const QString japanese = QStringLiteral("IPAゴシック");
        const QString longest = QString(QLatin1Char('L')).repeated(31);
        installFabricatedFonts({font(japanese, 128, FIXED_PITCH), font(longest, 0)});
        const QStringList listed =
            listFamilies(admissionOf(Ansi | ShiftJis, Direction::Horizontal, Pitch::Both));
        QVERIFY2(listed.contains(japanese), qPrintable(listed.join(u',')));
        QVERIFY2(listed.contains(longest), qPrintable(listed.join(u',')));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestCatalogue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_catalogue.moc"
