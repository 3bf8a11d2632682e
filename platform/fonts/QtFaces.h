#pragma once

#include <QByteArray>
#include <QSet>

#include "platform/fonts/FontSource.h"

// Which installed faces Qt's font database knows: those fontconfig listed when Qt read
// the font list (the index's first listing), and the files handed to Qt since. A face
// installed later is unknown to Qt, which would go through its whole fallback list for it.
class QtFaces
{
public:
    // The faces of a listing; only the first one counts.
    void noteListing(const QSet<FaceKey> &faces);
    // Hands the face's file to Qt unless Qt knows the face already.
    void makeKnown(const QByteArray &file, int index);

private:
    bool m_listed = false;
    QSet<FaceKey> m_listedFaces;
    QSet<QByteArray> m_addedFiles;
};
