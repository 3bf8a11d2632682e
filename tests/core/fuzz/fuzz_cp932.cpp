// Fuzzes the CP932 helpers on arbitrary UTF-16: byte counts agree with the encoder and a
// cut never splits a character or exceeds its limit.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/Cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int limit = data[0] % 70;
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 1), qsizetype((size - 1) / 2));
    const int length = Cp932::byteLength(text);
    const QString cut = Cp932::leftBytes(text, limit);
    const int cutLength = Cp932::byteLength(cut);
    if (cutLength > limit || !text.startsWith(cut))
        std::abort();
    if (length <= limit && cut != text)
        std::abort();
    // The next character would not have fitted.
    if (cut.size() < text.size()) {
        const qsizetype next = cut.size();
        const bool pair = QChar::isHighSurrogate(text[next].unicode()) && next + 1 < text.size() &&
                          QChar::isLowSurrogate(text[next + 1].unicode());
        if (cutLength + Cp932::byteLength(text.mid(next, pair ? 2 : 1)) <= limit)
            std::abort();
    }
    // Never splits a surrogate pair.
    if (!cut.isEmpty() && cut.back().isHighSurrogate() && cut.size() < text.size() &&
        text[cut.size()].isLowSurrogate())
        std::abort();
    const QByteArray bytes = Cp932::fromUnicode(text);
    if (Cp932::toUnicode(bytes).isNull() && !bytes.isEmpty())
        std::abort();
    return 0;
}
