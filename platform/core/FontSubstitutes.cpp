#include "platform/core/FontSubstitutes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include "platform/fonts/FontHandles.h"

namespace {

QStringList installedOf(const QStringList &candidates)
{
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString &name : candidates) {
        if (families.contains(name, Qt::CaseInsensitive))
            found << name;
    }
    return found;
}

// The installed family fontconfig picks for Japanese text in the given face, where none
// of the usual stand-ins is installed.
QString fontconfigChoice(const QString &face, bool fixed)
{
    FontHandles::Pattern pattern(FcPatternCreate());
    if (!pattern)
        return QString();
    const QByteArray family = face.toUtf8();
    if (!FcPatternAddString(pattern.get(), FC_FAMILY,
                            reinterpret_cast<const FcChar8 *>(family.constData())) ||
        !FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8 *>("ja")) ||
        !FcPatternAddInteger(pattern.get(), FC_SPACING, fixed ? FC_MONO : FC_PROPORTIONAL) ||
        !FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
        return QString();
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FontHandles::Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8 *matched = nullptr;
    if (!match || result != FcResultMatch ||
        FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch || !matched)
        return QString();
    return installedOf({QString::fromUtf8(reinterpret_cast<const char *>(matched))}).value(0);
}

void substitute(const QString &face, QStringList standIns, bool fixed)
{
    if (standIns.isEmpty())
        standIns = QStringList{fontconfigChoice(face, fixed)};
    standIns.removeAll(QString());
    if (!standIns.isEmpty())
        QFont::insertSubstitutions(face, standIns);
}

// Qt tries the family a font names first and, when no font carries it, works out that
// name's fallback list before it gets to the substitutes; a font that names several
// families gets that list at once too. Either is a pass over every installed font for
// each name, script and style, seconds with thousands of fonts. A widget font that names
// a substituted face therefore names its first installed stand-in alone; Qt still falls
// back, lazily, for a character that face lacks.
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
        }
        return QObject::eventFilter(watched, event);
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
        QFont standIn = font;
        standIn.setFamilies({substitutes.first()});
        widget->setFont(standIn);
    }

    bool isInstalled(const QString &family)
    {
        auto known = m_installed.constFind(family);
        if (known == m_installed.cend())
            known = m_installed.insert(family, QFontDatabase::hasFamily(family));
        return *known;
    }

    QHash<QString, bool> m_installed;
};

} // namespace

#include "FontSubstitutes.moc"

void installJapaneseFaceSubstitutions()
{
    substitute(QStringLiteral("ＭＳ Ｐゴシック"),
               installedOf({QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                            QStringLiteral("VL PGothic"), QStringLiteral("VL Pゴシック"),
                            QStringLiteral("Noto Sans CJK JP")}),
               false);
    substitute(QStringLiteral("ＭＳ ゴシック"),
               installedOf({QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
                            QStringLiteral("VL Gothic"), QStringLiteral("VL ゴシック"),
                            QStringLiteral("Noto Sans Mono CJK JP")}),
               true);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && !app->findChild<InterfaceFaceFilter *>(QString(), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new InterfaceFaceFilter(app));
}

void useJapaneseInterfaceFont()
{
    const QStringList standIns = QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック"));
    if (standIns.isEmpty())
        return;
    QFont font = QGuiApplication::font();
    font.setFamilies({standIns.first()});
    QGuiApplication::setFont(font);
}
