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

// The families Qt knows, looked up without case; read once per choice, as Qt's own
// look-up lists every family each time.
class QtFamilies
{
public:
    bool contains(const QString &family)
    {
        if (!m_read) {
            const QStringList families = QFontDatabase::families();
            for (const QString &f : families)
                m_families.insert(f.toCaseFolded());
            m_read = true;
        }
        return m_families.contains(family.toCaseFolded());
    }

private:
    QSet<QString> m_families;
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

// Picks the stand-in of one interface face by its coverage of the interface characters:
// among the faces that carry the most of them (all, where any face does), the usual faces
// first, then the one fontconfig matches best to Japanese text. Where no face carries any,
// fontconfig's pick for Japanese.
void substitute(const QString &face, const QStringList &usual, bool fixed, const BestCoverage &best,
                QtFamilies &known)
{
    QString standIn;
    if (best.faces && best.faces->nfont > 0) {
        standIn = firstUsual(best.faces.get(), usual, known);
        if (standIn.isEmpty())
            standIn = bestMatch(best.faces.get(), face, fixed, known);
    }
    const bool covers = best.complete && !standIn.isEmpty();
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

    bool isInstalled(const QString &family)
    {
        auto known = m_installed.constFind(family);
        if (known == m_installed.cend())
            known = m_installed.insert(family, QFontDatabase::hasFamily(family));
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
    const BestCoverage best = bestCoverage();
    substitute(FontIndex::proportionalInterfaceFace(),
               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                QStringLiteral("VL PGothic"), QStringLiteral("VL Pゴシック"),
                QStringLiteral("Noto Sans CJK JP")},
               false, best, known);
    substitute(FontIndex::fixedInterfaceFace(),
               {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                QStringLiteral("VL Gothic"), QStringLiteral("VL ゴシック"),
                QStringLiteral("Noto Sans Mono CJK JP")},
               true, best, known);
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
