#include "platform/fonts/FontSubstitutes.h"

#include "platform/core/InterfaceCharacters.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>

#include <fontconfig/fontconfig.h>

#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontMatch.h"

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

// The families Qt knows, looked up without case, each name once. Qt's list is read once
// per choice; the first few names are looked for in it by length, the rest in a set of
// every name folded. Qt's own look-up, and folding thousands of names, are passes over
// every installed family, tens of milliseconds with thousands of fonts: a choice among the
// usual faces looks up a few names, one among thousands of faces that all carry the same
// characters looks up thousands.
class QtFamilies
{
public:
    bool contains(const QString &family)
    {
        const auto known = m_looked.constFind(family);
        if (known != m_looked.cend())
            return *known;
        if (!m_read) {
            m_families = QFontDatabase::families();
            m_read = true;
        }
        const bool found = m_looked.size() < lookupsBeforeSet ? scan(family) : inSet(family);
        m_looked.insert(family, found);
        return found;
    }

private:
    static constexpr qsizetype lookupsBeforeSet = 8;

    // Qt lists a family once per foundry, as "name [foundry]", where it has several.
    static QStringView withoutFoundry(const QString &listed)
    {
        const qsizetype bracket = listed.indexOf(QStringLiteral(" ["));
        return bracket > 0 && listed.endsWith(QLatin1Char(']')) ? QStringView(listed).left(bracket)
                                                                : QStringView(listed);
    }

    bool scan(const QString &family) const
    {
        // Case folding keeps a name's length: only names of that length can match.
        return std::any_of(m_families.cbegin(), m_families.cend(), [&family](const QString &f) {
            const QStringView name = withoutFoundry(f);
            return name.size() == family.size() && name.compare(family, Qt::CaseInsensitive) == 0;
        });
    }

    bool inSet(const QString &family)
    {
        if (m_folded.isEmpty()) {
            m_folded.reserve(m_families.size());
            for (const QString &f : std::as_const(m_families))
                m_folded.insert(withoutFoundry(f).toString().toCaseFolded());
        }
        return m_folded.contains(family.toCaseFolded());
    }

    QStringList m_families;
    QSet<QString> m_folded;
    QHash<QString, bool> m_looked;
    bool m_read = false;
};

QStringList installedOf(const QStringList &candidates, QtFamilies &known)
{
    QStringList found;
    for (const QString &name : candidates) {
        if (!name.isEmpty() && known.contains(name) && !found.contains(name))
            found << name;
    }
    return found;
}

// The family names of a face that Qt knows, in fontconfig's order.
QStringList familiesOf(FcPattern *face, QtFamilies &known)
{
    QStringList names;
    FcChar8 *name = nullptr;
    for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        names << QString::fromUtf8(reinterpret_cast<const char *>(name));
    return installedOf(names, known);
}

// A request for Japanese text in the given face and spacing, with the configuration's
// substitutions (its aliases for that face) and defaults applied.
FontHandles::Pattern japaneseRequest(const QString &face, bool fixed)
{
    return fontconfigRequest(face, "ja", fixed ? FC_MONO : FC_PROPORTIONAL);
}

// The installed family fontconfig picks for Japanese text in the given face, where no
// installed face carries any interface character.
QString fontconfigChoice(const QString &face, bool fixed, QtFamilies &known)
{
    const FontHandles::Pattern pattern = japaneseRequest(face, fixed);
    if (!pattern)
        return QString();
    FcResult result = FcResultNoMatch;
    FontHandles::Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return QString();
    return familiesOf(match.get(), known).value(0);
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

BestCoverage bestCoverage()
{
    BestCoverage best;
    const CharSet chars = interfaceCharSet();
    best.faces.reset(FcFontSetCreate());
    if (!chars || !best.faces)
        return {};
    const FcChar32 all = FcCharSetCount(chars.get());
    FcChar32 most = 0;
    for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
        const FcFontSet *installed = FcConfigGetFonts(nullptr, which);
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
QString firstUsual(const FcFontSet *faces, const QStringList &usual, QtFamilies &known)
{
    qsizetype best = usual.size();
    for (int i = 0; i < faces->nfont && best > 0; ++i) {
        const QStringList names = familiesOf(faces->fonts[i], known);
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
// face's coverage (bestCoverage(), then firstUsual()) picks, found by fontconfig's listing
// of the faces that bear each usual name in turn: the coverage of thousands of faces is
// not looked at.
QString firstCompleteUsual(const FcCharSet *chars, const QStringList &usual, QtFamilies &known)
{
    const FontHandles::ObjectSet objects(
        FcObjectSetBuild(FC_FAMILY, FC_CHARSET, static_cast<char *>(nullptr)));
    if (!objects)
        return QString();
    for (const QString &name : usual) {
        const QByteArray bytes = name.toUtf8();
        const auto *utf8 = reinterpret_cast<const FcChar8 *>(bytes.constData());
        const FontHandles::Pattern named(FcPatternCreate());
        if (!named || !FcPatternAddString(named.get(), FC_FAMILY, utf8))
            return QString();
        // Fontconfig lists the faces of the name compared without case or blanks; the
        // usual faces are named exactly.
        const FontHandles::FontSet listed(FcFontList(nullptr, named.get(), objects.get()));
        for (int i = 0; listed && i < listed->nfont; ++i) {
            FcPattern *font = listed->fonts[i];
            FcCharSet *carried = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &carried) != FcResultMatch || !carried ||
                !FcCharSetIsSubset(chars, carried))
                continue;
            FcChar8 *family = nullptr;
            for (int f = 0; FcPatternGetString(font, FC_FAMILY, f, &family) == FcResultMatch; ++f) {
                if (family && qstrcmp(reinterpret_cast<const char *>(family), bytes) == 0 &&
                    known.contains(name))
                    return name;
            }
        }
    }
    return QString();
}

// The face among the given ones that fontconfig matches best to Japanese text in the given
// face, among those of the wanted pitch if there are any. Fontconfig does not score a face that
// states no spacing (most proportional ones), so the pitch is sorted out here.
QString bestMatch(const FcFontSet *faces, const QString &face, bool fixed, QtFamilies &known)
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
        FontHandles::Pattern match(FcFontSetMatch(nullptr, sets, 1, request.get(), &result));
        if (!match || result != FcResultMatch)
            continue;
        QString family = familiesOf(match.get(), known).value(0);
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
    const BestCoverage &best()
    {
        if (!m_best)
            m_best = std::make_unique<BestCoverage>(bestCoverage());
        return *m_best;
    }

private:
    std::unique_ptr<BestCoverage> m_best;
};

// Picks the stand-in of one interface face by its coverage of the interface characters:
// among the faces that carry the most of them (all, where any face does), the usual faces
// first, then the one fontconfig matches best to Japanese text. Where no face carries any,
// fontconfig's pick for Japanese.
void substitute(const QString &face, const QStringList &usual, bool fixed, const FcCharSet *chars,
                Coverage &coverage, QtFamilies &known)
{
    QString standIn = chars ? firstCompleteUsual(chars, usual, known) : QString();
    bool covers = !standIn.isEmpty();
    if (!covers) {
        const BestCoverage &best = coverage.best();
        if (best.faces && best.faces->nfont > 0) {
            standIn = firstUsual(best.faces.get(), usual, known);
            if (standIn.isEmpty())
                standIn = bestMatch(best.faces.get(), face, fixed, known);
        }
        covers = best.complete && !standIn.isEmpty();
    }
    if (standIn.isEmpty())
        standIn = fontconfigChoice(face, fixed, known);
    QFont::removeSubstitutions(face);
    standInCovers().insert(face, covers);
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

    // As QFontDatabase::hasFamily() answers: the family fontconfig puts first for the
    // name (an alias may name another), among those Qt knows.
    bool isInstalled(const QString &family)
    {
        auto known = m_installed.constFind(family);
        if (known == m_installed.cend()) {
            QString resolved = family;
            FcChar8 *first = nullptr;
            if (const FontHandles::Pattern request = fontconfigRequest(family);
                request &&
                FcPatternGetString(request.get(), FC_FAMILY, 0, &first) == FcResultMatch && first)
                resolved = QString::fromUtf8(reinterpret_cast<const char *>(first));
            known = m_installed.insert(family, m_families.contains(resolved));
        }
        return *known;
    }

    void keepApplicationStandIn()
    {
        const QFont font = QGuiApplication::font();
        if (m_applicationStandIn.isEmpty() || font.families() == QStringList{m_applicationStandIn})
            return;
        QGuiApplication::setFont(standInFont(font, m_applicationFace, m_applicationStandIn));
    }

    QHash<QString, bool> m_installed;
    QtFamilies m_families;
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
    QtFamilies known;
    Coverage coverage;
    const CharSet interface = interfaceCharSet();
    const FcCharSet *chars =
        interface && FcCharSetCount(interface.get()) > 0 ? interface.get() : nullptr;
    substitute(FontIndex::proportionalInterfaceFace(),
               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                QStringLiteral("VL PGothic"), QStringLiteral("VL Pゴシック"),
                QStringLiteral("Noto Sans CJK JP")},
               false, chars, coverage, known);
    substitute(FontIndex::fixedInterfaceFace(),
               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                QStringLiteral("VL Gothic"), QStringLiteral("VL ゴシック"),
                QStringLiteral("Noto Sans Mono CJK JP")},
               true, chars, coverage, known);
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
