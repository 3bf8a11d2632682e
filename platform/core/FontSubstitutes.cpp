#include "platform/core/FontSubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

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

} // namespace

void installJapaneseFaceSubstitutions()
{
    const QStringList proportional = installedOf(
        {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"), QStringLiteral("VL PGothic"),
         QStringLiteral("VL Pゴシック"), QStringLiteral("Noto Sans CJK JP")});
    const QStringList fixed = installedOf(
        {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("VL Gothic"),
         QStringLiteral("VL ゴシック"), QStringLiteral("Noto Sans Mono CJK JP")});
    if (!proportional.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
    if (!fixed.isEmpty())
        QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), fixed);
}
