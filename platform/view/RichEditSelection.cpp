#include "platform/view/RichEdit.h"

// The view's selection interface: the selection and its character and paragraph
// attributes, by the view's positions, and the clipboard data of the selection.

#include <QGuiApplication>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/view/BookFormat.h"
#include "platform/view/ClipboardData.h"
#include "platform/view/QuietCursor.h"

namespace {

qreal pixelsPerPoint()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY() / 72.0;
    return 96.0 / 72.0;
}

} // namespace

QTextCursor TRichEdit::selection() const
{
    return m_updateCount > 0 ? m_updateSelection : textCursor();
}

void TRichEdit::setSelection(const QTextCursor &cursor)
{
    if (m_updateCount > 0)
        m_updateSelection = cursor;
    else
        setTextCursor(cursor);
}

void TRichEdit::detachClipboardData()
{
    // Data already on the clipboard describes the text as it was when copied.
    for (const QPointer<ClipboardData> &data : std::as_const(m_clipboardData)) {
        if (data)
            data->detach();
    }
    m_clipboardData.clear();
}

int TRichEdit::selStart() const
{
    return selection().selectionStart();
}

void TRichEdit::setSelStart(int position)
{
    QTextCursor cursor = selection();
    quietly(cursor, [&] { cursor.setPosition(std::clamp(position, 0, textLength())); });
    setSelection(cursor);
}

int TRichEdit::selLength() const
{
    const QTextCursor cursor = selection();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TRichEdit::setSelLength(int length)
{
    QTextCursor cursor = selection();
    const int start = cursor.selectionStart();
    quietly(cursor, [&] {
        cursor.setPosition(start);
        cursor.setPosition(std::clamp(start + std::max(0, length), start, textLength()),
                           QTextCursor::KeepAnchor);
    });
    setSelection(cursor);
}

void TRichEdit::selectAllText()
{
    if (m_updateCount > 0) {
        quietly(m_updateSelection, [this] { m_updateSelection.select(QTextCursor::Document); });
        return;
    }
    // Select all is the user's selection too: the X11 primary selection takes it.
    selectAll();
    publishSelection();
}

void TRichEdit::copyToClipboard()
{
    copy();
}

QMimeData *TRichEdit::createClipboardData() const
{
    const QTextCursor cursor = selection();
    auto *data = new ClipboardData(m_document, cursor.selectionStart(), cursor.selectionEnd());
    m_clipboardData.removeAll(nullptr);
    m_clipboardData.append(data);
    return data;
}

QMimeData *TRichEdit::createMimeDataFromSelection() const
{
    return createClipboardData();
}

QTextCharFormat TRichEdit::formatAt(int position) const
{
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return QTextCharFormat();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && fragment.contains(position))
            return fragment.charFormat();
    }
    // The break at the end of the block (or an empty block) has the next block's format.
    const QTextBlock next = block.next();
    return next.isValid() ? next.charFormat() : block.charFormat();
}

int TRichEdit::selSize() const
{
    const QTextCursor cursor = selection();
    const QTextCharFormat format =
        cursor.hasSelection() ? formatAt(cursor.selectionStart()) : cursor.charFormat();
    if (format.hasProperty(QTextFormat::FontPointSize))
        return int(std::lround(format.fontPointSize()));
    const QFont font = m_document->defaultFont();
    return font.pointSize() > 0 ? font.pointSize() : 12;
}

void TRichEdit::setSelSize(int points)
{
    detachClipboardData();
    QTextCursor cursor = selection();
    QTextCharFormat format;
    format.setFontPointSize(points);
    quietly(cursor, [&] { cursor.mergeCharFormat(format); });
    setSelection(cursor);
}

QTextCharFormat TRichEdit::faceFormat(const QString &faceName)
{
    // A run names the heading's face and the family's in turn: their formats are kept.
    for (const RecentFormat &recent : m_recentFormats) {
        if (recent.known && recent.faceName == faceName)
            return recent.format;
    }
    const FaceData &data = face(faceName);
    QTextCharFormat format;
    format.setProperty(BookFormat::FaceName, faceName);
    format.setProperty(BookFormat::Charset, data.charSet);
    format.setProperty(BookFormat::Pitch, data.pitch);
    format.setProperty(BookFormat::Ascender, data.metrics.ascender);
    format.setProperty(BookFormat::Descender, data.metrics.descender);
    format.setProperty(BookFormat::LineGap, data.metrics.lineGap);
    format.setProperty(BookFormat::UnitsPerEm, data.metrics.unitsPerEm);
    // A face with no file of its own (empty) draws in the view's default face.
    format.setProperty(BookFormat::FontFile, data.file);
    format.setProperty(BookFormat::FaceIndex, data.faceIndex);
    std::rotate(m_recentFormats.rbegin(), m_recentFormats.rbegin() + 1, m_recentFormats.rend());
    m_recentFormats.front() = RecentFormat{true, faceName, format};
    return format;
}

void TRichEdit::appendFormattedLine(const QString &text, int points, const QString &faceName,
                                    int firstIndent, int leftIndent)
{
    detachClipboardData();
    // In the order the setters give them: a format's properties compare in order.
    QTextCharFormat format;
    format.setFontPointSize(points);
    format.merge(faceFormat(faceName));
    // What appendLine() and the selection's size, face and indents make step by step, in
    // the fewest edits. No cursor move that asks the layout for a block (movePosition
    // does), so that the lines of an append block reach the layout as one change.
    QTextCursor cursor(m_document);
    const int start = textLength();
    quietly(cursor, [&] {
        cursor.setPosition(start);
        // The text goes into the empty last paragraph, which takes the indents; the
        // paragraph after the final line break keeps the format that one had. The break
        // itself keeps the view's plain format.
        const QTextBlockFormat before = cursor.blockFormat();
        const QTextBlockFormat indented = indentedFormat(before, firstIndent, leftIndent);
        if (indented != before)
            cursor.setBlockFormat(indented);
        cursor.insertText(text, format);
        cursor.insertBlock(before, QTextCharFormat());
    });
    QTextCursor caret = selection();
    quietly(caret, [&] { caret.setPosition(start); });
    setSelection(caret);
}

void TRichEdit::beginAppendBlock()
{
    if (m_appendBlocks++ > 0)
        return;
    // An update, so that moving the caret asks the layout for nothing until the end.
    beginUpdate();
    m_appendCursor = QTextCursor(m_document);
    m_appendCursor.beginEditBlock();
}

void TRichEdit::endAppendBlock()
{
    if (m_appendBlocks == 0 || --m_appendBlocks > 0)
        return;
    m_appendCursor.endEditBlock();
    m_appendCursor = QTextCursor();
    endUpdate();
}

QString TRichEdit::selFaceName() const
{
    const QTextCursor cursor = selection();
    const QTextCharFormat format =
        cursor.hasSelection() ? formatAt(cursor.selectionStart()) : cursor.charFormat();
    if (format.hasProperty(BookFormat::FaceName))
        return format.stringProperty(BookFormat::FaceName);
    return BookFormat::defaultFaceName();
}

int TRichEdit::selCharset() const
{
    const QTextCursor cursor = selection();
    const QTextCharFormat format =
        cursor.hasSelection() ? formatAt(cursor.selectionStart()) : cursor.charFormat();
    return format.hasProperty(BookFormat::Charset) ? format.intProperty(BookFormat::Charset)
                                                   : 1; // DEFAULT_CHARSET
}

void TRichEdit::setSelFaceName(const QString &faceName)
{
    detachClipboardData();
    const QTextCharFormat format = faceFormat(faceName);
    QTextCursor cursor = selection();
    quietly(cursor, [&] { cursor.mergeCharFormat(format); });
    setSelection(cursor);
}

int TRichEdit::paraFirstIndent() const
{
    const QTextBlock block = m_document->findBlock(selection().selectionStart());
    return int(std::lround(block.blockFormat().doubleProperty(BookFormat::FirstIndent)));
}

int TRichEdit::paraLeftIndent() const
{
    const QTextBlock block = m_document->findBlock(selection().selectionStart());
    return int(std::lround(block.blockFormat().doubleProperty(BookFormat::LeftIndent)));
}

void TRichEdit::setParaFirstIndent(int points)
{
    setIndent(true, points);
}

void TRichEdit::setParaLeftIndent(int points)
{
    setIndent(false, points);
}

void TRichEdit::setIndent(bool first, int points)
{
    detachClipboardData();
    QTextCursor cursor = selection();
    const std::optional<int> given = points;
    quietly(cursor, [&] {
        indentBlocks(cursor, first ? given : std::nullopt, first ? std::nullopt : given);
    });
}

QTextBlockFormat TRichEdit::indentedFormat(QTextBlockFormat format, std::optional<int> firstPoints,
                                           std::optional<int> leftPoints)
{
    const qreal scale = pixelsPerPoint();
    const qreal firstIndent =
        firstPoints ? *firstPoints : format.doubleProperty(BookFormat::FirstIndent);
    const qreal leftIndent =
        leftPoints ? *leftPoints : format.doubleProperty(BookFormat::LeftIndent);
    // The first line starts firstIndent from the margin, the others leftIndent further.
    format.setProperty(BookFormat::FirstIndent, firstIndent);
    format.setProperty(BookFormat::LeftIndent, leftIndent);
    format.setLeftMargin((firstIndent + leftIndent) * scale);
    format.setTextIndent(-leftIndent * scale);
    return format;
}

void TRichEdit::indentBlocks(const QTextCursor &range, std::optional<int> firstPoints,
                             std::optional<int> leftPoints)
{
    const QTextBlock last = m_document->findBlock(range.selectionEnd());
    for (QTextBlock block = m_document->findBlock(range.selectionStart()); block.isValid();
         block = block.next()) {
        QTextCursor blockCursor(block);
        blockCursor.setBlockFormat(indentedFormat(block.blockFormat(), firstPoints, leftPoints));
        if (block == last)
            break;
    }
}
