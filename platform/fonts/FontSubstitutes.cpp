#include "platform/fonts/FontSubstitutes.h"

#include "platform/core/InterfaceCharacters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "platform/fonts/FamilyFaces.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontMatch.h"
#include "platform/fonts/FontconfigLoad.h"

namespace {

struct CharSetDeleter
{
    void operator()(FcCharSet *c) const
    {
        if (c)
            FcCharSetDestroy(c);
    }
};
using CharSet = std::unique_ptr<FcCharSet, CharSetDeleter>;

// Whether the stand-in of each interface face carries every interface character.
QHash<QString, bool> &standInCovers()
{
    static QHash<QString, bool> covers;
    return covers;
}

// The files of each stand-in chosen.
QHash<QString, std::vector<QByteArray>> &standInFiles()
{
    static QHash<QString, std::vector<QByteArray>> files;
    return files;
}

// The files of the faces Qt falls back to, chosen with the stand-ins.
std::vector<QByteArray> &fallbackFaceFiles()
{
    static std::vector<QByteArray> files;
    return files;
}

// The files of each interface face where it is installed itself (none where it is not);
// the windows then draw with it, not with its stand-in.
QHash<QString, std::vector<QByteArray>> &designFiles()
{
    static QHash<QString, std::vector<QByteArray>> files;
    return files;
}

// The family names of a face, in fontconfig's order.
QStringList familiesOf(FcPattern *face)
{
    QStringList names;
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        const QString family = QString::fromUtf8(reinterpret_cast<const char *>(name));
        if (!family.isEmpty() && !names.contains(family))
            names << family;
    }
    return names;
}

// The files of the book's faces that bear the family, compared without case, as Qt would
// find them.
std::vector<QByteArray> filesOfFamily(const FamilyFaces &families, const QString &family)
{
    std::vector<QByteArray> files;
    if (family.isEmpty())
        return files;
    for (FcPattern *font : families.faces(family)) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const QStringList names = familiesOf(font);
        const bool bears = std::any_of(names.cbegin(), names.cend(), [&family](const QString &n) {
            return n.compare(family, Qt::CaseInsensitive) == 0;
        });
        const QByteArray path(reinterpret_cast<const char *>(file));
        if (bears && std::find(files.cbegin(), files.cend(), path) == files.cend())
            files.push_back(path);
    }
    return files;
}

// The files of the installed faces the configuration names for the generic families (its
// aliases for sans-serif, serif, monospace and emoji): where the stand-ins lack a character
// (a file name in Hangul or Arabic, an emoji), Qt draws it in one of them, as it did when it
// listed every font. The book's other faces stay out of Qt's database.
std::vector<QByteArray> fallbackFiles(const FamilyFaces &families)
{
    QSet<QString> names;
    // Some aliases hold for a language only (a Korean face, for "ko"): the scripts of file
    // names the Japanese faces lack most often.
    const std::pair<const char *, const char *> requests[] = {
        {"sans-serif", nullptr}, {"serif", nullptr},   {"monospace", nullptr},
        {"emoji", nullptr},      {"sans-serif", "ko"}, {"sans-serif", "ar"},
        {"sans-serif", "he"},    {"sans-serif", "th"}, {"sans-serif", "hi"}};
    for (const auto &[generic, lang] : requests) {
        const FontHandles::Pattern request = fontconfigRequest(QString::fromLatin1(generic), lang);
        FcChar8 *name = nullptr;
        for (int i = 0;
             request && FcPatternGetString(request.get(), FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            QString family = QString::fromUtf8(reinterpret_cast<const char *>(name));
            // The generic name itself stays where the configuration has no alias for it.
            if (QString(family)
                    .remove(QLatin1Char(' '))
                    .compare(QLatin1String(generic), Qt::CaseInsensitive) != 0)
                names.insert(std::move(family));
        }
    }
    std::vector<QByteArray> files;
    for (const QString &name : names) {
        for (FcPattern *font : families.faces(name)) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file)
                files.emplace_back(reinterpret_cast<const char *>(file));
        }
    }
    return files;
}

// As QFontDatabase::hasFamily() answers, over the book's faces: the family fontconfig puts
// first for the name (an alias may name another); the files of its faces, none where no
// face bears it.
std::vector<QByteArray> installedFiles(const FamilyFaces &families, const QString &family)
{
    QString resolved = family;
    FcChar8 *first = nullptr;
    if (const FontHandles::Pattern request = fontconfigRequest(family);
        request && FcPatternGetString(request.get(), FC_FAMILY, 0, &first) == FcResultMatch &&
        first)
        resolved = QString::fromUtf8(reinterpret_cast<const char *>(first));
    return filesOfFamily(families, resolved);
}

// A request for Japanese text in the given face and spacing, with the configuration's
// substitutions (its aliases for that face) and defaults applied.
FontHandles::Pattern japaneseRequest(const QString &face, bool fixed)
{
    return fontconfigRequest(face, "ja", fixed ? FC_MONO : FC_PROPORTIONAL);
}

// The installed family fontconfig picks for Japanese text in the given face, where no
// installed face carries any interface character.
QString fontconfigChoice(FcConfig *book, const QString &face, bool fixed)
{
    const FontHandles::Pattern pattern = japaneseRequest(face, fixed);
    if (!pattern)
        return QString();
    FcResult result = FcResultNoMatch;
    FontHandles::Pattern match(FcFontMatch(book, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return QString();
    return familiesOf(match.get()).value(0);
}

CharSet interfaceCharSet()
{
    CharSet chars(FcCharSetCreate());
    if (!chars)
        return {};
    for (const char32_t c : interfaceCharacters().toUcs4()) {
        if (!FcCharSetAddChar(chars.get(), c))
            return {};
    }
    return chars;
}

// The installed faces that carry the most interface characters (all of them, where any
// face does), and whether they carry all. One pass over fontconfig's cached character
// sets, cheap with thousands of fonts.
struct BestCoverage
{
    FontHandles::FontSet faces;
    bool complete = false;
};

BestCoverage bestCoverage(FcConfig *book)
{
    BestCoverage best;
    const CharSet chars = interfaceCharSet();
    best.faces.reset(FcFontSetCreate());
    if (!chars || !best.faces)
        return {};
    const FcChar32 all = FcCharSetCount(chars.get());
    FcChar32 most = 0;
    for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet *installed = FcConfigGetFonts(book, which);
        for (int i = 0; installed && i < installed->nfont; ++i) {
            FcPattern *font = installed->fonts[i];
            FcCharSet *carried = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &carried) != FcResultMatch || !carried)
                continue;
            const FcChar32 count = FcCharSetIntersectCount(chars.get(), carried);
            if (count == 0 || count < most)
                continue;
            if (count > most) {
                best.faces.reset(FcFontSetCreate());
                if (!best.faces)
                    return {};
                most = count;
            }
            FcPatternReference(font);
            if (!FcFontSetAdd(best.faces.get(), font)) {
                FcPatternDestroy(font);
                return {};
            }
        }
    }
    best.complete = most == all && all > 0;
    return best;
}

// The first usual face among the given ones, in the order of the usual faces.
QString firstUsual(const FcFontSet *faces, const QStringList &usual)
{
    qsizetype best = usual.size();
    for (int i = 0; i < faces->nfont && best > 0; ++i) {
        const QStringList names = familiesOf(faces->fonts[i]);
        for (const QString &name : names) {
            const qsizetype rank = usual.indexOf(name);
            if (rank >= 0 && rank < best)
                best = rank;
        }
    }
    return usual.value(best);
}

// The first usual face, in the order of the usual faces, that carries every interface
// character; empty where none does. Where one does, it is the face the pass over every
// face's coverage (bestCoverage(), then firstUsual()) picks, found among the faces that
// bear each usual name in turn: the coverage of thousands of faces is not looked at.
QString firstCompleteUsual(const FamilyFaces &families, const FcCharSet *chars,
                           const QStringList &usual)
{
    for (const QString &name : usual) {
        const QByteArray bytes = name.toUtf8();
        // The usual faces are named exactly.
        for (FcPattern *font : families.faces(name)) {
            FcCharSet *carried = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &carried) != FcResultMatch || !carried ||
                !FcCharSetIsSubset(chars, carried))
                continue;
            FcChar8 *family = nullptr;
            for (int f = 0; FcPatternGetString(font, FC_FAMILY, f, &family) == FcResultMatch; ++f) {
                if (family && qstrcmp(reinterpret_cast<const char *>(family), bytes) == 0)
                    return name;
            }
        }
    }
    return QString();
}

// The face among the given ones that fontconfig matches best to Japanese text in the given
// face, among those of the wanted pitch if there are any. Fontconfig does not score a face that
// states no spacing (most proportional ones), so the pitch is sorted out here.
QString bestMatch(FcConfig *book, const FcFontSet *faces, const QString &face, bool fixed)
{
    FontHandles::FontSet samePitch(FcFontSetCreate());
    FontHandles::FontSet otherPitch(FcFontSetCreate());
    const FontHandles::Pattern request = japaneseRequest(face, fixed);
    if (!samePitch || !otherPitch || !request)
        return QString();
    for (int i = 0; i < faces->nfont; ++i) {
        FcPattern *font = faces->fonts[i];
        int spacing = FC_PROPORTIONAL;
        if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch)
            spacing = FC_PROPORTIONAL;
        // Dual-width faces (Japanese fixed faces with half-width kana) count as fixed.
        FcFontSet *target = fixed == (spacing >= FC_DUAL) ? samePitch.get() : otherPitch.get();
        FcPatternReference(font);
        if (!FcFontSetAdd(target, font)) {
            FcPatternDestroy(font);
            return QString();
        }
    }
    for (FcFontSet *set : {samePitch.get(), otherPitch.get()}) {
        if (set->nfont == 0)
            continue;
        FcFontSet *sets[] = {set};
        FcResult result = FcResultNoMatch;
        FontHandles::Pattern match(FcFontSetMatch(book, sets, 1, request.get(), &result));
        if (!match || result != FcResultMatch)
            continue;
        QString family = familiesOf(match.get()).value(0);
        if (!family.isEmpty())
            return family;
    }
    return QString();
}

// The faces that carry the most interface characters, looked for once and only where no
// usual face carries them all.
class Coverage
{
public:
    explicit Coverage(FcConfig *book) : m_book(book) {}

    const BestCoverage &best()
    {
        if (!m_best)
            m_best = std::make_unique<BestCoverage>(bestCoverage(m_book));
        return *m_best;
    }

private:
    FcConfig *m_book;
    std::unique_ptr<BestCoverage> m_best;
};

// Picks the stand-in of one interface face by its coverage of the interface characters:
// among the faces that carry the most of them (all, where any face does), the usual faces
// first, then the one fontconfig matches best to Japanese text. Where no face carries any,
// fontconfig's pick for Japanese.
void substitute(FcConfig *book, const FamilyFaces &families, const QString &face,
                const QStringList &usual, bool fixed, const FcCharSet *chars, Coverage &coverage)
{
    QString standIn = chars ? firstCompleteUsual(families, chars, usual) : QString();
    bool covers = !standIn.isEmpty();
    if (!covers) {
        const BestCoverage &best = coverage.best();
        if (best.faces && best.faces->nfont > 0) {
            standIn = firstUsual(best.faces.get(), usual);
            if (standIn.isEmpty())
                standIn = bestMatch(book, best.faces.get(), face, fixed);
        }
        covers = best.complete && !standIn.isEmpty();
    }
    if (standIn.isEmpty())
        standIn = fontconfigChoice(book, face, fixed);
    QFont::removeSubstitutions(face);
    standInCovers().insert(face, covers);
    standInFiles().insert(face, filesOfFamily(families, standIn));
    designFiles().insert(face, installedFiles(families, face));
    if (!standIn.isEmpty())
        QFont::insertSubstitution(face, standIn);
}

// The font a widget or the application draws with in place of an interface face: its
// stand-in alone, with font merging off where the stand-in lacks interface characters.
QFont standInFont(QFont font, const QString &face, const QString &standIn)
{
    font.setFamilies({standIn});
    if (!standInCovers().value(face, false))
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return font;
}

// Qt tries the family a font names first and, when no font carries it, works out that
// name's fallback list before it gets to the substitutes; a font that names several
// families gets that list at once too. Either is a pass over every installed font for
// each name, script and style, seconds with thousands of fonts. A widget font that names
// a substituted face therefore names its stand-in alone; where that face lacks interface
// characters, with font merging off too, since a missing glyph sends Qt through the same
// pass.
class InterfaceFaceFilter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->testAttribute(Qt::WA_SetFont))
                useStandIn(widget);
        } else if (event->type() == QEvent::ApplicationFontChange &&
                   watched == QCoreApplication::instance()) {
            keepApplicationStandIn();
        }
        return QObject::eventFilter(watched, event);
    }

    // A platform theme (qt6ct) sets the application font of its own once the event loop
    // runs and whenever its settings change: the stand-in goes back in, at the theme's size.
    void keepApplicationFont(const QString &face, const QString &standIn)
    {
        m_applicationFace = face;
        m_applicationStandIn = standIn;
        keepApplicationStandIn();
    }

private:
    void useStandIn(QWidget *widget)
    {
        const QFont font = widget->font();
        const QString design = font.families().value(0);
        if (design.isEmpty())
            return;
        const QStringList substitutes = QFont::substitutes(design);
        if (substitutes.isEmpty() || isInstalled(design))
            return;
        widget->setFont(standInFont(font, design, substitutes.first()));
    }

    bool isInstalled(const QString &family)
    {
        auto known = designFiles().constFind(family);
        if (known == designFiles().cend()) {
            const FontHandles::Config book = bookFontconfig();
            known = designFiles().insert(family, installedFiles(FamilyFaces(book.get()), family));
        }
        return !known->empty();
    }

    void keepApplicationStandIn()
    {
        const QFont font = QGuiApplication::font();
        if (m_applicationStandIn.isEmpty() || font.families() == QStringList{m_applicationStandIn})
            return;
        QGuiApplication::setFont(standInFont(font, m_applicationFace, m_applicationStandIn));
    }

    QString m_applicationFace;
    QString m_applicationStandIn;
};

} // namespace

#include "FontSubstitutes.moc"

namespace {

// The application's one filter, installed at the first call.
InterfaceFaceFilter *interfaceFaceFilter(QCoreApplication *app)
{
    auto *filter = app->findChild<InterfaceFaceFilter *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new InterfaceFaceFilter(app);
        app->installEventFilter(filter);
    }
    return filter;
}

} // namespace

void installJapaneseFaceSubstitutions()
{
    const FontHandles::Config book = bookFontconfig();
    const FamilyFaces families(book.get());
    Coverage coverage(book.get());
    const CharSet interface = interfaceCharSet();
    const FcCharSet *chars =
        interface && FcCharSetCount(interface.get()) > 0 ? interface.get() : nullptr;
    substitute(book.get(), families, FontIndex::proportionalInterfaceFace(),
               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                QStringLiteral("VL PGothic"), QStringLiteral("VL Pゴシック"),
                QStringLiteral("Noto Sans CJK JP")},
               false, chars, coverage);
    substitute(book.get(), families, FontIndex::fixedInterfaceFace(),
               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                QStringLiteral("VL Gothic"), QStringLiteral("VL ゴシック"),
                QStringLiteral("Noto Sans Mono CJK JP")},
               true, chars, coverage);
    fallbackFaceFiles() = fallbackFiles(families);
    if (QCoreApplication *app = QCoreApplication::instance())
        interfaceFaceFilter(app);
}

void useJapaneseInterfaceFont()
{
    const QString face = FontIndex::proportionalInterfaceFace();
    const QStringList standIns = QFont::substitutes(face);
    if (standIns.isEmpty())
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        interfaceFaceFilter(app)->keepApplicationFont(face, standIns.first());
}

bool interfaceStandInsCoverText()
{
    const QHash<QString, bool> &covers = standInCovers();
    return !covers.isEmpty() && !covers.values().contains(false);
}

std::vector<QByteArray> interfaceFontFiles()
{
    std::vector<QByteArray> files;
    for (const auto *held : {&standInFiles(), &designFiles()}) {
        for (const std::vector<QByteArray> &some : *held)
            files.insert(files.end(), some.cbegin(), some.cend());
    }
    if (files.empty())
        return files; // no stand-in: Qt lists every face
    const std::vector<QByteArray> &fallbacks = fallbackFaceFiles();
    files.insert(files.end(), fallbacks.cbegin(), fallbacks.cend());
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}
