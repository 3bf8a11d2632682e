#include "platform/fonts/FaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace {

FileStamp stampOf(const struct stat &st)
{
    FileStamp s;
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    s.inode = quint64(st.st_ino);
    s.device = quint64(st.st_dev);
    return s;
}

// FreeType reads a face in many small pieces (a table header, a glyph's offset): they
// are served from blocks of the file read at once, the whole file when it is small.
// A face reads its tables at the start and its glyphs further on, so a few blocks stay.
constexpr unsigned long glyphBlockSize = 64 * 1024;
constexpr unsigned long wholeFileSize = 256 * 1024;
// What reading a face's facts needs (the table directory, the name, OS/2, post and cmap
// tables, the loca FreeType loads at open) is a few kilobytes, most of a small file
// its glyphs.
constexpr unsigned long tableBlockSize = 16 * 1024;
constexpr int blocksKept = 4;

struct Block
{
    // Not zeroed first: the read fills what it brings, and only that is served.
    std::unique_ptr<unsigned char[]> bytes;
    unsigned long capacity = 0;
    unsigned long start = 0;
    unsigned long length = 0; // what the read of the block brought
    unsigned long lastUse = 0;
    bool holds(unsigned long at) const { return at >= start && at < start + length; }
};

// The stream FreeType reads; its descriptor points at the whole.
struct BlockStream
{
    FT_StreamRec rec{};
    int fd = -1;
    std::array<Block, blocksKept> blocks;
    unsigned long uses = 0;
    unsigned long blockSize = glyphBlockSize;
    unsigned long wholeSize = wholeFileSize; // 0: never the whole file at once
};

// Reads count bytes at offset; fewer at an error or the end of a file shorter than it was.
unsigned long readFully(int fd, unsigned char *buffer, unsigned long count, unsigned long offset)
{
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (unsigned long)n;
    }
    return done;
}

// FreeType's stream callback: a read of `count` bytes at `offset`, or with a count of 0
// a seek, which must report an offset past the end as an error. A read that comes back
// short (the file truncated under the face) is handed on short, which FreeType reports
// as an error.
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                         unsigned long count)
{
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    auto *s = static_cast<BlockStream *>(stream->descriptor.pointer);
    unsigned long done = 0;
    while (done < count) {
        const unsigned long at = offset + done;
        const auto found = std::find_if(s->blocks.begin(), s->blocks.end(),
                                        [at](const Block &b) { return b.holds(at); });
        if (found != s->blocks.end()) {
            const unsigned long n = std::min(count - done, found->start + found->length - at);
            std::memcpy(buffer + done, found->bytes.get() + (at - found->start), n);
            found->lastUse = ++s->uses;
            done += n;
            continue;
        }
        if (count - done >= s->blockSize) // a large piece needs no block
            return done + readFully(s->fd, buffer + done, count - done, at);
        const bool whole = stream->size <= s->wholeSize;
        const unsigned long start = whole ? 0 : at;
        if (start >= stream->size)
            break;
        // The block used longest ago makes room.
        Block &b =
            *std::min_element(s->blocks.begin(), s->blocks.end(),
                              [](const Block &x, const Block &y) { return x.lastUse < y.lastUse; });
        const unsigned long length =
            std::min(whole ? s->wholeSize : s->blockSize, stream->size - start);
        if (b.capacity < length) {
            b.bytes.reset(new unsigned char[length]);
            b.capacity = length;
        }
        b.start = start;
        b.length = readFully(s->fd, b.bytes.get(), length, start);
        b.lastUse = ++s->uses;
        if (!b.holds(at))
            break; // nothing there any more
    }
    return done;
}

} // namespace

FileStamp FileStamp::of(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return FileStamp();
    return stampOf(st);
}

struct FaceFile::Data
{
    int fd = -1;
    BlockStream stream;
    FT_Face face = nullptr;
    FileStamp stamp;

    ~Data()
    {
        // The face reads the stream until it is done, and the stream reads the descriptor.
        if (face)
            FT_Done_Face(face);
        if (fd >= 0)
            ::close(fd);
    }
};

FaceFile::FaceFile(FT_Library library, const QByteArray &path, FT_Long index, Reads reads)
{
    if (!library || path.isEmpty())
        return;
    auto data = std::make_unique<Data>();
    // Without O_NONBLOCK the open() of a named pipe waits for a writer, for ever; the
    // flag changes nothing for a regular file, the only kind read.
    do {
        data->fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (data->fd < 0 && errno == EINTR);
    if (data->fd < 0)
        return;
    struct stat st;
    if (::fstat(data->fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    data->stamp = stampOf(st);
    data->stream.fd = data->fd;
    if (reads == Reads::Tables) {
        data->stream.blockSize = tableBlockSize;
        data->stream.wholeSize = 0;
    }
    data->stream.rec.size = (unsigned long)st.st_size;
    data->stream.rec.descriptor.pointer = &data->stream;
    data->stream.rec.read = &readStream;
    data->stream.rec.close = nullptr; // the descriptor is Data's to close

    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &data->stream.rec;
    m_error = FT_Open_Face(library, &args, index, &data->face);
    if (m_error != 0) {
        data->face = nullptr; // FreeType has released what it made
        return;
    }
    d = std::move(data);
}

FaceFile::FaceFile() = default;

FaceFile::~FaceFile() = default;

FaceFile::FaceFile(FaceFile &&other) noexcept
    : d(std::move(other.d)), m_error(std::exchange(other.m_error, FT_Err_Cannot_Open_Resource))
{}

FaceFile &FaceFile::operator=(FaceFile &&other) noexcept
{
    d = std::move(other.d);
    m_error = std::exchange(other.m_error, FT_Err_Cannot_Open_Resource);
    return *this;
}

bool FaceFile::isOpen() const
{
    return d && d->face;
}

FT_Face FaceFile::face() const
{
    return d ? d->face : nullptr;
}

FT_Error FaceFile::error() const
{
    return isOpen() ? 0 : m_error;
}

FileStamp FaceFile::stamp() const
{
    return d ? d->stamp : FileStamp();
}
