#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

// Plain text and HTML of a range of the view's document, for the clipboard. Like the
// RTF writer they read only the document's formats and load no font; HTML names the
// book's own face names.
namespace BookText {

// The one walk of a range [from, to) of the document, for the clipboard's texts and the
// RTF: for each block it touches, begin(block); then piece(fragment, a, b) for each part
// of a fragment within the range, a < b as document positions; then end(breakInRange),
// whether the block's break lies within the range. The walk ends with the block whose
// break does not.
template <typename Begin, typename Piece, typename End>
void walkRange(const QTextDocument &document, int from, int to, Begin begin, Piece piece, End end)
{
    for (QTextBlock block = document.findBlock(from); block.isValid(); block = block.next()) {
        const int start = block.position();
        if (start > to || (start == to && start > from))
            break;
        begin(block);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const int a = std::max(from, fragment.position());
            const int b = std::min(to, fragment.position() + fragment.length());
            if (a < b)
                piece(fragment, a, b);
        }
        const bool breakInRange = start + block.length() - 1 < to;
        end(breakInRange);
        if (!breakInRange)
            break;
    }
}

QString plainText(const QTextDocument &document, int from, int to);
QString html(const QTextDocument &document, int from, int to);

} // namespace BookText
