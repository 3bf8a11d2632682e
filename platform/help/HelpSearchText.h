#pragma once

#include <QString>

// Japanese text has no spaces between its words, and the help's search index splits text
// into words only at spaces and punctuation. So the help pages carry an invisible
// zero-width space between the characters of Japanese text (put there when the help is
// built), and a search for Japanese text looks for its characters as a phrase: any part of
// a sentence is then found, as a search of unspaced text should.
namespace HelpSearchText {

// True for the characters written without spaces between words: kana, kanji, full-width
// and half-width forms.
bool isWrittenWithoutSpaces(QChar c);

// Puts a zero-width space between two characters that are not white space when one of
// them is written without spaces.
QString separateCharacters(const QString &text);

// The same for the text of an HTML page's body; tags, entities and the head stay as they
// are.
QString separateHtml(const QString &html);

// The search index's query for what the user typed: every word a phrase that must occur,
// words of unspaced text a phrase of their single characters.
QString query(const QString &input);

} // namespace HelpSearchText
