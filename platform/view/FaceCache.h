#pragma once

#include <QByteArray>
#include <QHash>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <functional>
#include <list>
#include <memory>

#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FontHandles.h"
#include "platform/view/HarfBuzzHandles.h"
#include "platform/view/VerticalText.h"

// The FreeType faces the view draws with, each with its HarfBuzz font, opened from the
// font's file and kept in a small least-recently-used cache: only the faces in sight
// stay open, whatever the number of faces in the book.
class FaceCache
{
public:
    struct Face
    {
        QByteArray file;
        int index = 0;
        int id = 0;           // stable for (file, index) until clear()
        FaceFile faceFile;    // read through the file's descriptor, never mapped
        FT_Face ft = nullptr; // faceFile's
        HarfBuzzHandles::Font hb;
        // Made when an "@" face first needs it; declared after the handles it shares,
        // so that it goes first.
        std::unique_ptr<VerticalShaper> vertical;
        FT_F26Dot6 pixels = -1; // the em set last, 1/64 pixel
        // How much a bitmap strike's pixels are scaled to give the em asked for; 1 for
        // an outline face.
        qreal strikeScale = 1;
    };

    // A face by its file and its index in the file, as a hash key.
    struct Key
    {
        QByteArray file;
        int index;
        bool operator==(const Key &o) const { return index == o.index && file == o.file; }
        friend size_t qHash(const Key &key, size_t seed)
        {
            return qHashMulti(seed, key.file, key.index);
        }
    };

    // At most capacity faces stay open, and the font tables HarfBuzz copied for them
    // (its shaping tables, and for "@" faces the outlines it measures) stay within
    // maxTableBytes, the face in use excepted; a table larger than largestTable is not
    // copied at all (HarfBuzz shapes without it).
    explicit FaceCache(int capacity = 16, qint64 maxTableBytes = 128 << 20,
                       qint64 largestTable = 64 << 20);
    ~FaceCache();
    FaceCache(const FaceCache &) = delete;
    FaceCache &operator=(const FaceCache &) = delete;

    // The face, opened if need be; nullptr when the file cannot be opened as a face. The
    // pointer stays valid until the next open(), drop() or clear().
    Face *open(const QByteArray &file, int index);
    // The em in pixels of a point size: whole pixels, as the platform makes a font of a
    // point size (8 pt at 96 dpi is 11 px, not 10.67).
    static qreal pixelSize(qreal points, qreal dpi);
    // Sets the face's em, in pixels, for FreeType and HarfBuzz; false on failure. A face
    // of bitmap strikes takes the nearest strike at or above it (else the largest) and
    // a strikeScale that brings it to the size asked.
    static bool setSize(Face &face, qreal pixels);
    // The id open() gives the face, without opening it.
    int idOf(const QByteArray &file, int index);
    // Forgets every open face of the file (it changed under us).
    void drop(const QByteArray &file);
    // Told of every file drop() forgets, for whoever keeps faces of the same files.
    void setDropHook(std::function<void(const QByteArray &file)> hook)
    {
        m_dropHook = std::move(hook);
    }
    void clear();
    int openCount() const { return int(m_faces.size()); }
    int capacity() const { return m_capacity; }
    // The bytes of the tables HarfBuzz holds for the open faces.
    qint64 tableBytes() const { return m_tableBytes; }
    qint64 maxTableBytes() const { return m_maxTableBytes; }
    // How many times a face has been opened from its file, for tests and measurements.
    qint64 opened() const { return m_opened; }

private:
    FT_Library library();

    FontHandles::Library m_library;
    int m_capacity;
    qint64 m_maxTableBytes;
    qint64 m_largestTable;
    qint64 m_tableBytes = 0; // changed by the tables' blobs as HarfBuzz makes and frees them
    std::list<Face> m_faces; // most recently used first
    QHash<Key, std::list<Face>::iterator> m_byKey;
    QHash<Key, int> m_ids;
    qint64 m_opened = 0;
    std::function<void(const QByteArray &)> m_dropHook;
};
