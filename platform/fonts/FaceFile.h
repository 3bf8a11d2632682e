#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

// The facts of a font file that tell whether it is still the file that was read: a
// file rewritten, truncated or replaced changes at least one of them.
struct FileStamp
{
    qint64 size = -1; // -1: no such file
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool exists() const { return size >= 0; }
    bool operator==(const FileStamp &o) const
    {
        return size == o.size && modifiedNs == o.modifiedNs && inode == o.inode &&
               device == o.device;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }

    // One stat of the path (following links); a stamp that does not exist when the
    // path cannot be stat'ed.
    static FileStamp of(const QByteArray &path);
};

// One face of a font file, opened by FreeType through reads of a file descriptor rather
// than a memory mapping: when the file is truncated or rewritten under an open face,
// FreeType's reads come back short and it reports an error instead of the process
// taking SIGBUS. The descriptor keeps the file that was opened, even once its name
// points at another one. The reads go in blocks of 64 KB, a file of up to 256 KB in
// one read; what a block holds is the file as it was when the block was read.
class FaceFile
{
public:
    enum class Reads {
        Glyphs, // the face draws: blocks of 64 KB, a small file whole
        Tables, // the face's facts only: blocks of 16 KB, never the glyphs between them
    };

    FaceFile();
    // Opens face `index` (with FreeType's named-instance bits, if any) of the file.
    FaceFile(FT_Library library, const QByteArray &path, FT_Long index,
             Reads reads = Reads::Glyphs);
    ~FaceFile();
    FaceFile(FaceFile &&other) noexcept;
    FaceFile &operator=(FaceFile &&other) noexcept;
    FaceFile(const FaceFile &) = delete;
    FaceFile &operator=(const FaceFile &) = delete;

    bool isOpen() const;
    explicit operator bool() const { return isOpen(); }
    FT_Face face() const;
    // 0 when open; else FreeType's error, or FT_Err_Cannot_Open_Resource where the file
    // itself could not be opened (or is no regular file).
    FT_Error error() const;
    // The file as it was when it was opened (fstat of the descriptor).
    FileStamp stamp() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
    FT_Error m_error = FT_Err_Cannot_Open_Resource;
};
