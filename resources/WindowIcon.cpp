#include "WindowIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>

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

// Every image the resources hold is a PNG, which Qt reads itself. A reader told nothing
// (as QIcon::addFile and QPixmap's constructor make) first offers the file to every
// image-format plugin, loading each of them (GIF, ICO, JPEG, and SVG with its library)
// at start-up for nothing.
QPixmap resourcePng(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        qWarning("%s: %s", qPrintable(path), qPrintable(reader.errorString()));
    return QPixmap::fromImage(image);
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
    for (const QString &file : files) {
        const QPixmap image = resourcePng(family.filePath(file));
        if (!image.isNull())
            icon.addPixmap(image);
    }
    // Its pixmaps go with the application object.
    if (QCoreApplication::instance()) {
        madeIcon = new QIcon(icon);
        qAddPostRoutine(forgetIcon);
    }
    return icon;
}

QPixmap orbelainImage()
{
    return resourcePng(QStringLiteral(ORBELAIN_ICON_RESOURCE));
}
