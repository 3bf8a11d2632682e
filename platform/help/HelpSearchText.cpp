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

QString separateHtml(const QString &html)
{
    const qsizetype body = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return html;
    QString out = html.left(body);
    out.reserve(html.size() * 2);
    QChar previous; // the last character of text, across tags
    for (qsizetype i = body; i < html.size();) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            const qsizetype stop = end < 0 ? html.size() : end + 1;
            out.append(QStringView(html).mid(i, stop - i));
            i = stop;
            continue;
        }
        if (c == QLatin1Char('&')) {
            // An entity counts as one character that is not unspaced text.
            const qsizetype end = html.indexOf(QLatin1Char(';'), i);
            const qsizetype stop = end < 0 ? i + 1 : end + 1;
            if (needsSeparator(previous, QLatin1Char('&')))
                out.append(zeroWidthSpace);
            out.append(QStringView(html).mid(i, stop - i));
            previous = QLatin1Char('&');
            i = stop;
            continue;
        }
        if (needsSeparator(previous, c))
            out.append(zeroWidthSpace);
        out.append(c);
        previous = c;
        ++i;
    }
    return out;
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
