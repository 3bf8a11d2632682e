#include "platform/view/WordBreak.h"

#include <QChar>

#include <algorithm>

namespace WordBreak {

CharClass classOf(char32_t c)
{
    if (c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000)
        return CharClass::Space;
    // The iteration marks and the prolonged sound marks join the script they follow.
    if (c == 0x3005 || c == 0x3007 || c == 0x303B)
        return CharClass::Kanji;
    if (c == 0x30FC || c == 0xFF70 || c == 0xFF9E || c == 0xFF9F)
        return CharClass::Katakana;
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
        (c >= 0xFF41 && c <= 0xFF5A))
        return CharClass::FullWidthLetter;
    switch (QChar::script(c)) {
    case QChar::Script_Han:
        return CharClass::Kanji;
    case QChar::Script_Hiragana:
        return CharClass::Hiragana;
    case QChar::Script_Katakana:
        return CharClass::Katakana;
    default:
        break;
    }
    if (QChar::isLetterOrNumber(c) || QChar::category(c) == QChar::Mark_NonSpacing)
        return CharClass::Letter;
    return CharClass::Punctuation;
}

namespace {

// The character at index and the index past it.
char32_t at(const QString &text, int index, int &next)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        next = index + 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    next = index + 1;
    return c.unicode();
}

// The words of text, one after another: each ends where the next begins.
template <typename F> void forEachWord(const QString &text, F f)
{
    const int length = int(text.size());
    int i = 0;
    while (i < length) {
        const int from = i;
        int next = 0;
        const CharClass kind = classOf(at(text, i, next));
        i = next;
        while (i < length && classOf(at(text, i, next)) == kind)
            i = next;
        if (kind != CharClass::Space) {
            while (i < length && classOf(at(text, i, next)) == CharClass::Space)
                i = next;
        }
        if (!f(Range{from, i}))
            return;
    }
}

} // namespace

Range wordAt(const QString &text, int index)
{
    if (text.isEmpty())
        return Range{};
    index = std::clamp(index, 0, int(text.size()) - 1);
    Range found;
    forEachWord(text, [&](const Range &word) {
        found = word;
        return word.to <= index;
    });
    return found;
}

int nextWordStart(const QString &text, int position)
{
    if (position >= text.size())
        return int(text.size());
    return wordAt(text, std::max(0, position)).to;
}

int previousWordStart(const QString &text, int position)
{
    if (position <= 0 || text.isEmpty())
        return 0;
    return wordAt(text, std::min(position, int(text.size())) - 1).from;
}

} // namespace WordBreak
