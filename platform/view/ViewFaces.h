#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

#include "platform/fonts/FaceMetrics.h"

// What the view knows of each face name it has been given: resolved once per name, from
// the application's font index unless a resolver answers instead.
class ViewFaces
{
public:
    // What the view needs of a face name: the character set and pitch the book records,
    // the file the view draws the face from and the face's vertical metrics (font units).
    struct Face
    {
        int charSet = 1; // DEFAULT_CHARSET
        int pitch = 0;   // DEFAULT_PITCH
        QByteArray file; // the font file the view draws the face from; empty: none
        int faceIndex = 0;
        FaceMetrics metrics;
    };
    using Resolver = std::function<Face(const QString &faceName)>;

    // Replaces the resolver (empty: the font index) and forgets every answer.
    void setResolver(Resolver resolver);
    const Face &face(const QString &faceName);
    void clear() { m_faces.clear(); }

private:
    Resolver m_resolver;
    QHash<QString, Face> m_faces;
};
