#include "WindowIcon.h"

#include <QCoreApplication>
#include <QDir>

#include "OrbelainVersion.h"

namespace {

// Made once per application: Qt decodes every file of an icon as it is added, whatever
// size is given, and every window of the program carries this one.
QIcon *madeIcon = nullptr;

void forgetIcon()
{
    delete madeIcon;
    madeIcon = nullptr;
}

} // namespace

QIcon orbelainWindowIcon()
{
    if (madeIcon)
        return *madeIcon;
    // The resource holds the theme's PNG files as <size>.png, each drawn for its size.
    QIcon icon;
    const QDir family(QStringLiteral(":/orbelain/window-icon"));
    const QStringList files = family.entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString &file : files)
        icon.addFile(family.filePath(file));
    // Its pixmaps go with the application object.
    if (QCoreApplication::instance()) {
        madeIcon = new QIcon(icon);
        qAddPostRoutine(forgetIcon);
    }
    return icon;
}

QPixmap orbelainImage()
{
    return QPixmap(QStringLiteral(ORBELAIN_ICON_RESOURCE));
}
