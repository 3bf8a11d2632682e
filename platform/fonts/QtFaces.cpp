#include "platform/fonts/QtFaces.h"

#include <QFile>
#include <QFontDatabase>

void QtFaces::noteListing(const QSet<FaceKey> &faces)
{
    if (m_listed)
        return;
    m_listed = true;
    m_listedFaces = faces;
}

void QtFaces::makeKnown(const QByteArray &file, int index)
{
    if (m_listedFaces.contains(qMakePair(file, index)) || m_addedFiles.contains(file))
        return;
    m_addedFiles.insert(file);
    QFontDatabase::addApplicationFont(QFile::decodeName(file));
}
