#include "platform/core/FontSubstitutes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <QWidget>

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

// Qt tries the family a font names first and, when no font carries it, works out that
// name's fallback list before it gets to the substitutes: a pass over every installed
// font for each name, script and style, seconds with thousands of fonts. A widget font
// that names a substituted face therefore leads with its substitutes, and keeps the
// face it was designed with at the end of its list.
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
                leadWithSubstitutes(widget);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void leadWithSubstitutes(QWidget *widget)
    {
        const QFont font = widget->font();
        const QStringList families = font.families();
        const QString design = families.value(0);
        if (design.isEmpty())
            return;
        const QStringList substitutes = QFont::substitutes(design);
        if (substitutes.isEmpty() || isInstalled(design))
            return;
        QFont led = font;
        led.setFamilies(substitutes + families);
        widget->setFont(led);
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
    const QStringList proportional =
        installedOf({QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                     QStringLiteral("VL PGothic"), QStringLiteral("VL Pゴシック"),
                     QStringLiteral("Noto Sans CJK JP")});
    const QStringList fixed = installedOf(
        {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("VL Gothic"),
         QStringLiteral("VL ゴシック"), QStringLiteral("Noto Sans Mono CJK JP")});
    if (!proportional.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
    if (!fixed.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), fixed);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && !app->findChild<InterfaceFaceFilter *>(QString(), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new InterfaceFaceFilter(app));
}
