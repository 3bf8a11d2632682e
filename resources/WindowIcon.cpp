#include "WindowIcon.h"

#include <QDir>

#include "OrbelainVersion.h"

QIcon orbelainWindowIcon()
{
    // The resource holds the theme's PNG files as <size>.png, each drawn for its size.
    QIcon icon;
    const QDir family(QStringLiteral(":/orbelain/window-icon"));
    const QStringList files = family.entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString &file : files)
        icon.addFile(family.filePath(file));
    return icon;
}

QPixmap orbelainImage()
{
    return QPixmap(QStringLiteral(ORBELAIN_ICON_RESOURCE));
}
