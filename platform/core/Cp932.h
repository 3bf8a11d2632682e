#pragma once

#include <QByteArray>
#include <QString>

// Code page 932 (Shift-JIS as Windows has it). Inside the program strings are Unicode;
// wherever a rule counts CP932 bytes (a length limit, a cut, a blank test) it counts
// them here. A character CP932 cannot encode counts 2 bytes.
namespace Cp932 {

// Bytes of one code point: 1 or 2 when CP932 has it, 0 when it has not.
int encodedLength(char32_t codePoint);
// Writes the CP932 bytes of a code point to out (room for 2); returns how many (0: none).
int encode(char32_t codePoint, char *out);

// The byte count of a whole string, unencodable characters counting 2.
int byteLength(const QString &text);
// The longest prefix of text that fits in maxBytes, never splitting a character
// (a surrogate pair is one character).
QString leftBytes(const QString &text, int maxBytes);
// The CP932 bytes of text; a character CP932 has not becomes '?'.
QByteArray fromUnicode(const QString &text);
// Unicode text of CP932 bytes; an invalid sequence becomes U+FFFD.
QString toUnicode(const QByteArray &bytes);
QString toUnicode(const char *bytes); // NUL-terminated

} // namespace Cp932
