#pragma once

#include <QString>

class QTextDocument;

// Plain text and HTML of a range of the view's document, for the clipboard. Like the
// RTF writer they read only the document's formats and load no font; HTML names the
// book's own face names.
namespace BookText {

QString plainText(const QTextDocument &document, int from, int to);
QString html(const QTextDocument &document, int from, int to);

} // namespace BookText
