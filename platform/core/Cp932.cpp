#include "platform/core/Cp932.h"

#include <QStringView>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct IconvCloser
{
    void operator()(void *cd) const
    {
        if (cd)
            iconv_close(static_cast<iconv_t>(cd));
    }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openIconv(const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return IconvHandle();
    return IconvHandle(cd);
}

// CP932 has only BMP characters, so one table of the whole BMP answers every
// question without a call into iconv per character. Built once, then read only.
class EncodeTable
{
public:
    EncodeTable() : m_bytes(0x10000, 0)
    {
        IconvHandle cd = openIconv("CP932", "UTF-32LE");
        if (!cd)
            return;
        for (char32_t cp = 1; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;
            const std::array<char, 4> in = {char(cp & 0xFF), char((cp >> 8) & 0xFF), 0, 0};
            char out[4];
            char *inPtr = const_cast<char *>(in.data());
            size_t inLeft = 4;
            char *outPtr = out;
            size_t outLeft = sizeof out;
            iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
            if (iconv(static_cast<iconv_t>(cd.get()), &inPtr, &inLeft, &outPtr, &outLeft) ==
                size_t(-1))
                continue;
            const size_t n = sizeof out - outLeft;
            if (n == 1)
                m_bytes[cp] = 0x10000 | quint8(out[0]);
            else if (n == 2)
                m_bytes[cp] = 0x20000 | (quint8(out[0]) << 8) | quint8(out[1]);
        }
        m_bytes[0] = 0x10000; // NUL is a single byte
    }
    quint32 at(char32_t cp) const { return cp < 0x10000 ? m_bytes[cp] : 0; }

private:
    std::vector<quint32> m_bytes; // (length << 16) | bytes, 0 when not encodable
};

const EncodeTable &table()
{
    static const EncodeTable t;
    return t;
}

template <typename F> void forEachCodePoint(const QString &text, F f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = text[i].unicode();
        qsizetype len = 1;
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            len = 2;
        }
        if (!f(cp, i, len))
            return;
        i += len;
    }
}

// The one converter from CP932, opened at its first use and kept: opening one costs more
// than converting a name. Each conversion starts from the initial state, so a sequence
// that an earlier one left unfinished has no effect on the next.
class Decoder
{
public:
    Decoder() : m_cd(openIconv("UTF-16LE", "CP932")) {}

    QString decode(const QByteArray &bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_cd)
            return QString::fromLatin1(bytes);
        const auto cd = static_cast<iconv_t>(m_cd.get());
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        QString result;
        const char *in = bytes.constData();
        size_t inLeft = size_t(bytes.size());
        m_buffer.resize(size_t(bytes.size()) + 1);
        while (inLeft > 0) {
            char *outPtr = reinterpret_cast<char *>(m_buffer.data());
            size_t outLeft = m_buffer.size() * sizeof(char16_t);
            char *inPtr = const_cast<char *>(in);
            const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            result.append(QStringView(
                m_buffer.data(), qsizetype((m_buffer.size() * sizeof(char16_t) - outLeft) / 2)));
            in = inPtr;
            if (rc == size_t(-1)) {
                if (errno == E2BIG)
                    continue;
                // An invalid or truncated sequence: replace one byte and go on.
                result.append(QChar::ReplacementCharacter);
                ++in;
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return result;
    }

private:
    std::mutex m_mutex;
    IconvHandle m_cd;
    std::vector<char16_t> m_buffer;
};

Decoder &decoder()
{
    static Decoder d;
    return d;
}

} // namespace

namespace Cp932 {

int encodedLength(char32_t codePoint)
{
    return int(table().at(codePoint) >> 16);
}

int encode(char32_t codePoint, char *out)
{
    const quint32 v = table().at(codePoint);
    const int n = int(v >> 16);
    if (n == 1) {
        out[0] = char(v & 0xFF);
    } else if (n == 2) {
        out[0] = char((v >> 8) & 0xFF);
        out[1] = char(v & 0xFF);
    }
    return n;
}

int byteLength(const QString &text)
{
    int total = 0;
    forEachCodePoint(text, [&](char32_t cp, qsizetype, qsizetype) {
        const int n = encodedLength(cp);
        total += n ? n : 2;
        return true;
    });
    return total;
}

QString leftBytes(const QString &text, int maxBytes)
{
    int total = 0;
    qsizetype end = 0;
    forEachCodePoint(text, [&](char32_t cp, qsizetype at, qsizetype len) {
        const int n = encodedLength(cp);
        const int bytes = n ? n : 2;
        if (total + bytes > maxBytes)
            return false;
        total += bytes;
        end = at + len;
        return true;
    });
    return text.left(end);
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    forEachCodePoint(text, [&](char32_t cp, qsizetype, qsizetype) {
        char b[2];
        const int n = encode(cp, b);
        if (n == 0)
            out.append('?');
        else
            out.append(b, n);
        return true;
    });
    return out;
}

QString toUnicode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    // CP932's bytes below 0x80 are ASCII: most names never need the converter.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return quint8(b) < 0x80; }))
        return QString::fromLatin1(bytes);
    return decoder().decode(bytes);
}

QString toUnicode(const char *bytes)
{
    return bytes ? toUnicode(QByteArray(bytes)) : QString();
}

} // namespace Cp932
