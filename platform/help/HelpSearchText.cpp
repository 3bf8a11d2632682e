#include "platform/help/HelpSearchText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace HelpSearchText {

namespace {

constexpr QChar zeroWidthSpace(0x200B);

bool needsSeparator(QChar previous, QChar next)
{
    if (previous.isNull() || previous.isSpace() || next.isSpace())
        return false;
    if (previous == zeroWidthSpace || next == zeroWidthSpace)
        return false;
    return isWrittenWithoutSpaces(previous) || isWrittenWithoutSpaces(next);
}

QString separated(const QString &text, QChar separator)
{
    QString out;
    out.reserve(text.size() * 2);
    QChar previous;
    for (const QChar c : text) {
        if (needsSeparator(previous, c))
            out.append(separator);
        out.append(c);
        previous = c;
    }
    return out;
}

} // namespace

bool isWrittenWithoutSpaces(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x2FDF)     // CJK radicals
           || (u >= 0x3001 && u <= 0x9FFF)  // CJK symbols, kana, kanji
           || (u >= 0xF900 && u <= 0xFAFF)  // CJK compatibility ideographs
           || (u >= 0xFF01 && u <= 0xFFEF); // full-width and half-width forms
}

QString separateCharacters(const QString &text)
{
    return separated(text, zeroWidthSpace);
}

QString withoutSeparators(QString text)
{
    return text.remove(zeroWidthSpace);
}

QString query(const QString &input)
{
    QStringList words;
    const QStringList typed =
        input.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (QString word : typed) {
        word.remove(QLatin1Char('"'));
        if (word.isEmpty())
            continue;
        // Each word is a quoted phrase, so that no character of it reads as an operator of
        // the search syntax (a hyphen, a colon, an asterisk, a parenthesis).
        const bool unspaced = std::any_of(word.cbegin(), word.cend(), isWrittenWithoutSpaces);
        words.append(QLatin1Char('"') + (unspaced ? separated(word, QLatin1Char(' ')) : word) +
                     QLatin1Char('"'));
    }
    return words.join(QLatin1Char(' '));
}

} // namespace HelpSearchText
