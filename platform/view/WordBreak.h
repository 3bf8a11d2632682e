#pragma once

#include <QString>

// Words as the view selects them and Ctrl+Left and Ctrl+Right move by them: a run of
// characters of one class (kanji with 々, hiragana, katakana with ー, letters and digits,
// full-width letters and digits, punctuation and symbols), and the run of spaces that
// follows it. Positions count UTF-16 units of one line's text; a surrogate pair is one
// character.
namespace WordBreak {

enum class CharClass { Space, Kanji, Hiragana, Katakana, Letter, FullWidthLetter, Punctuation };

CharClass classOf(char32_t c);

struct Range
{
    int from = 0;
    int to = 0; // past the last unit
    bool operator==(const Range &o) const { return from == o.from && to == o.to; }
};

// The word that holds the character starting at index (clamped to the text); empty at
// 0 for an empty text.
Range wordAt(const QString &text, int index);
// Where Ctrl+Right goes from position: the end of the word there; the text's length at
// its end.
int nextWordStart(const QString &text, int position);
// Where Ctrl+Left goes from position: the start of the word before it; 0 at the start.
int previousWordStart(const QString &text, int position);

} // namespace WordBreak
