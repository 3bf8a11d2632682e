#pragma once

#include <QString>

// Japanese text has no spaces between its words, and the help's search index splits text
// into words only at spaces and punctuation. So the index's text carries an invisible
// zero-width space between the characters of Japanese text (put there when the help is
// built; the pages shown carry none), and a search for Japanese text looks for its
// characters as a phrase: any part of a sentence is then found, as a search of unspaced
// text should.
namespace HelpSearchText {

// True for the characters written without spaces between words: kana, kanji, full-width
// and half-width forms.
bool isWrittenWithoutSpaces(QChar c);

// Puts a zero-width space between two characters that are not white space when one of
// them is written without spaces.
QString separateCharacters(const QString &text);

// The text without the separators, as it is shown (a snippet of the index's text).
QString withoutSeparators(QString text);

// The search index's query for what the user typed: every word a phrase that must occur,
// words of unspaced text a phrase of their single characters.
QString query(const QString &input);

} // namespace HelpSearchText
