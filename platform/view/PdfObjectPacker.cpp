#include "platform/view/PdfObjectPacker.h"

#include <QList>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>

namespace {

// How cairo ends a stream whose length it writes after it.
constexpr char streamEnd[] = "\nendstream\nendobj\n";
constexpr qsizetype streamEndSize = sizeof streamEnd - 1;
// Beyond these the input is no PDF of cairo's: a line, a dictionary, an object number.
constexpr qsizetype longestLine = 1 << 20;
constexpr qsizetype largestBody = 64 << 20;
constexpr std::uint32_t mostObjects = 1u << 24;
// An object stream is sealed at this many bytes of objects, or at objectsPerStream.
constexpr qsizetype batchBytes = 256 << 10;

bool toNumber(const QByteArray &text, std::uint64_t limit, std::uint64_t &value)
{
    if (text.isEmpty() || text.size() > 20)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::uint64_t(c - '0');
        if (value > limit)
            return false;
    }
    return true;
}

QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    out.squeeze(); // kept until the end: only what it holds
    return out;
}

// The bytes an unsigned value takes, big-endian, at least one.
int widthOf(std::uint64_t value)
{
    int bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

void putBigEndian(QByteArray &out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

bool PdfObjectPacker::write(const char *data, size_t size)
{
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Done)
        return true;
    m_in.append(data, qsizetype(size));
    process();
    // Drop what has been dealt with once it is the larger part of the buffer.
    if (m_pos > 0 && m_pos * 2 >= m_in.size()) {
        m_in.remove(0, m_pos);
        m_inOffset += m_pos;
        m_pos = 0;
    }
    return m_state != State::Failed;
}

bool PdfObjectPacker::put(const char *data, size_t size)
{
    if (size == 0)
        return true;
    if (!m_sink(data, size)) {
        fail();
        return false;
    }
    m_outOffset += size;
    return true;
}

bool PdfObjectPacker::line(QByteArray &out)
{
    const qsizetype end = m_in.indexOf('\n', m_pos);
    if (end < 0) {
        if (m_in.size() - m_pos > longestLine)
            fail();
        return false;
    }
    out = m_in.mid(m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
}

PdfObjectPacker::Entry &PdfObjectPacker::entry(std::uint32_t number)
{
    if (number >= m_entries.size())
        m_entries.resize(size_t(number) + 1);
    return m_entries[number];
}

bool PdfObjectPacker::startObject(const QByteArray &text)
{
    const QList<QByteArray> words = text.split(' ');
    std::uint64_t number = 0;
    std::uint64_t generation = 0;
    if (words.size() != 3 || words[2] != "obj" || !toNumber(words[0], mostObjects, number) ||
        number == 0 || !toNumber(words[1], 65535, generation))
        return false;
    Entry &e = entry(std::uint32_t(number));
    if (e.input >= 0)
        return false; // the same object twice
    e.input = m_inOffset + m_pos - text.size() - 1;
    m_number = std::uint32_t(number);
    m_generation = std::uint16_t(generation);
    m_body.clear();
    return true;
}

void PdfObjectPacker::process()
{
    QByteArray text;
    while (m_state != State::Failed && m_state != State::Done) {
        switch (m_state) {
        case State::Header: {
            // The version line and the binary-marker comment, then the first object.
            const qsizetype mark = m_pos;
            if (!line(text))
                return;
            if (mark == 0 && m_inOffset == 0) {
                if (!text.startsWith("%PDF-1.")) {
                    fail();
                    break;
                }
                // Object and cross-reference streams came with PDF 1.5.
                if (text.size() == 8 && text.at(7) >= '0' && text.at(7) < '5')
                    text = "%PDF-1.5";
                text.append('\n');
                put(text);
            } else if (text.startsWith('%')) {
                text.append('\n');
                put(text);
            } else if (startObject(text)) {
                m_state = State::Object;
            } else {
                fail();
            }
            break;
        }
        case State::Between:
            if (!line(text))
                return;
            if (text == "xref") {
                m_table = text + '\n';
                m_state = State::Table;
            } else if (startObject(text)) {
                m_state = State::Object;
            } else if (!text.isEmpty()) {
                fail();
            }
            break;
        case State::Object:
            if (!line(text))
                return;
            if (text == "endobj") {
                endObject();
            } else if (text == "stream") {
                startStream();
            } else {
                m_body.append(text);
                m_body.append('\n');
                if (m_body.size() > largestBody)
                    fail();
            }
            break;
        case State::StreamCounted: {
            const qsizetype take =
                qsizetype(std::min<std::int64_t>(m_streamLeft, m_in.size() - m_pos));
            if (take == 0 && m_streamLeft > 0)
                return;
            put(m_in.constData() + m_pos, size_t(take));
            m_pos += take;
            m_streamLeft -= take;
            if (m_streamLeft == 0)
                m_state = State::StreamEnd;
            break;
        }
        case State::StreamEnd:
            // After a counted stream: an end of line, "endstream", "endobj".
            if (!line(text))
                return;
            if (text.isEmpty() || text == "endstream")
                break;
            if (text != "endobj") {
                fail();
                break;
            }
            put(streamEnd, size_t(streamEndSize));
            m_state = State::Between;
            break;
        case State::StreamScanned: {
            const qsizetype end = m_in.indexOf(streamEnd, m_pos);
            if (end < 0) {
                // All but what could be the start of the end mark goes out now.
                const qsizetype safe = m_in.size() - m_pos - (streamEndSize - 1);
                if (safe > 0) {
                    put(m_in.constData() + m_pos, size_t(safe));
                    m_pos += safe;
                }
                return;
            }
            put(m_in.constData() + m_pos, size_t(end + streamEndSize - m_pos));
            m_pos = end + streamEndSize;
            m_state = State::Between;
            break;
        }
        case State::Table:
            if (!line(text))
                return;
            m_table.append(text);
            m_table.append('\n');
            if (m_table.size() > largestBody) {
                fail();
            } else if (text == "%%EOF") {
                if (finish())
                    m_state = State::Done;
                else
                    fail();
            }
            break;
        case State::Done:
        case State::Failed:
            return;
        }
    }
}

void PdfObjectPacker::endObject()
{
    // Objects of another generation stay as they are (cairo writes none).
    if (m_generation != 0) {
        Entry &e = entry(m_number);
        e.kind = Entry::Direct;
        e.generation = m_generation;
        e.where = m_outOffset;
        put(QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " obj\n" +
            m_body + "endobj\n");
        m_state = State::Between;
        return;
    }
    addToBatch();
    m_state = State::Between;
}

void PdfObjectPacker::addToBatch()
{
    while (m_body.endsWith('\n'))
        m_body.chop(1);
    Entry &e = entry(m_number);
    e.kind = Entry::Packed;
    e.where = m_packed.size();
    e.index = std::uint32_t(m_batchNumbers.size());
    m_batchHeader.append(QByteArray::number(m_number) + ' ' +
                         QByteArray::number(m_batchBody.size()) + ' ');
    m_batchBody.append(m_body);
    m_batchBody.append('\n');
    m_batchNumbers.push_back(m_number);
    if (int(m_batchNumbers.size()) >= objectsPerStream || m_batchBody.size() >= batchBytes)
        sealBatch();
}

bool PdfObjectPacker::sealBatch()
{
    if (m_batchNumbers.empty())
        return true;
    ObjectStream packed;
    packed.count = int(m_batchNumbers.size());
    packed.first = int(m_batchHeader.size());
    packed.data = deflated(m_batchHeader + m_batchBody);
    if (packed.data.isEmpty()) {
        fail();
        return false;
    }
    m_packed.push_back(std::move(packed));
    m_batchHeader.clear();
    m_batchBody.clear();
    m_batchNumbers.clear();
    return true;
}

bool PdfObjectPacker::startStream()
{
    Entry &e = entry(m_number);
    e.kind = Entry::Direct;
    e.generation = m_generation;
    e.where = m_outOffset;
    // A length written in the dictionary is counted off; one written after the stream
    // (cairo's way for what it compresses) is found by the end mark.
    static const QRegularExpression direct(
        QStringLiteral("/Length\\s+(\\d+)(?!\\d)(?!\\s+\\d+\\s+R)"));
    const QRegularExpressionMatch m = direct.match(QString::fromLatin1(m_body));
    std::uint64_t length = 0;
    if (m.hasMatch() && toNumber(m.captured(1).toLatin1(), std::uint64_t(1) << 40, length)) {
        m_streamLeft = std::int64_t(length);
        m_state = State::StreamCounted;
    } else {
        m_state = State::StreamScanned;
    }
    return put(QByteArray::number(m_number) + ' ' + QByteArray::number(m_generation) + " obj\n" +
               m_body + "stream\n");
}

bool PdfObjectPacker::finish()
{
    if (!sealBatch())
        return false;
    // cairo's table: every object it lists in use must be one read at that very offset,
    // or a stream was misread.
    const QList<QByteArray> lines = m_table.split('\n');
    qsizetype i = 1;
    std::uint64_t size = 0;
    while (i < lines.size() && lines[i] != "trailer") {
        const QList<QByteArray> head = lines[i].split(' ');
        std::uint64_t first = 0;
        std::uint64_t count = 0;
        if (head.size() != 2 || !toNumber(head[0], mostObjects, first) ||
            !toNumber(head[1], mostObjects, count) || i + qsizetype(count) >= lines.size())
            return false;
        ++i;
        for (std::uint64_t k = 0; k < count; ++k, ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            std::uint64_t offset = 0;
            if (f.size() != 3 || !toNumber(f[0], std::uint64_t(1) << 48, offset))
                return false;
            const std::uint64_t number = first + k;
            if (f[2] != "n" || number == 0)
                continue;
            if (number >= m_entries.size() || m_entries[number].kind == Entry::Free ||
                m_entries[number].input != std::int64_t(offset))
                return false;
        }
    }
    // The trailer's entries but its size go into the cross-reference stream's dictionary.
    QByteArray trailer;
    for (++i; i < lines.size() && lines[i] != "startxref"; ++i)
        trailer.append(lines[i]).append('\n');
    trailer = trailer.trimmed();
    static const QRegularExpression sizeEntry(QStringLiteral("/Size\\s+(\\d+)"));
    const QRegularExpressionMatch sizeMatch = sizeEntry.match(QString::fromLatin1(trailer));
    if (!trailer.startsWith("<<") || !trailer.endsWith(">>") || !sizeMatch.hasMatch() ||
        !toNumber(sizeMatch.captured(1).toLatin1(), mostObjects, size) || size < m_entries.size())
        return false;
    QByteArray rest = trailer.mid(2, trailer.size() - 4);
    rest.remove(sizeMatch.capturedStart(0) - 2, sizeMatch.capturedLength(0));
    rest = rest.simplified();

    // The object streams, numbered after cairo's objects, then the cross-reference stream.
    const std::uint64_t firstPacked = size;
    std::vector<std::uint64_t> packedAt;
    for (size_t k = 0; k < m_packed.size(); ++k) {
        const ObjectStream &p = m_packed[k];
        packedAt.push_back(m_outOffset);
        if (!put(QByteArray::number(firstPacked + k) + " 0 obj\n<< /Type /ObjStm /N " +
                 QByteArray::number(p.count) + " /First " + QByteArray::number(p.first) +
                 " /Filter /FlateDecode /Length " + QByteArray::number(p.data.size()) +
                 " >>\nstream\n") ||
            !put(p.data) || !put(streamEnd, size_t(streamEndSize)))
            return false;
    }
    m_packed.clear();
    const std::uint64_t xrefNumber = firstPacked + packedAt.size();
    const std::uint64_t xrefAt = m_outOffset;
    const std::uint64_t total = xrefNumber + 1;
    const int width = widthOf(std::max<std::uint64_t>(xrefAt, total));
    QByteArray rows;
    rows.reserve(qsizetype(total) * (3 + width));
    auto row = [&](int kind, std::uint64_t second, std::uint32_t third) {
        rows.append(char(kind));
        putBigEndian(rows, second, width);
        putBigEndian(rows, third, 2);
    };
    for (std::uint64_t n = 0; n < total; ++n) {
        if (n == 0) {
            row(0, 0, 65535);
        } else if (n < m_entries.size()) {
            const Entry &e = m_entries[n];
            if (e.kind == Entry::Direct)
                row(1, e.where, e.generation);
            else if (e.kind == Entry::Packed)
                row(2, firstPacked + e.where, e.index);
            else
                row(0, 0, 0);
        } else if (n < firstPacked) {
            row(0, 0, 0);
        } else if (n < xrefNumber) {
            row(1, packedAt[size_t(n - firstPacked)], 0);
        } else {
            row(1, xrefAt, 0);
        }
    }
    const QByteArray compressed = deflated(rows);
    if (compressed.isEmpty())
        return false;
    return put(QByteArray::number(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " +
               QByteArray::number(total) + " /W [1 " + QByteArray::number(width) +
               " 2] /Filter /FlateDecode /Length " + QByteArray::number(compressed.size()) + ' ' +
               rest + " >>\nstream\n") &&
           put(compressed) && put(streamEnd, size_t(streamEndSize)) &&
           put("startxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n");
}
