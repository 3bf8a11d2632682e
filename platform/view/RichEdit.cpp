#include "platform/view/RichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontMatch.h"
#include "platform/view/AtomicSave.h"
#include "platform/view/BookLayout.h"
#include "platform/view/QuietCursor.h"
#include "platform/view/RtfWriter.h"
#include "platform/view/WordBreak.h"

TRichEdit::TRichEdit(QWidget *parent) : QTextEdit(parent)
{
    m_document = new QTextDocument(this);
    m_document->setUndoRedoEnabled(false);
    setDocument(m_document);
    // Set after the control took the document, so that it connects to this layout.
    m_layout = new BookLayout(m_document);
    m_document->setDocumentLayout(m_layout);
    m_document->setUndoRedoEnabled(false);

    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptRichText(false);
    m_updateSelection = QTextCursor(m_document);
    // A caret in the first or the last line shows the document's margin too, so that
    // Ctrl+Home and Ctrl+End reach the ends of the scroll bar.
    connect(this, &QTextEdit::cursorPositionChanged, this, &TRichEdit::keepCaretInSight);
    // A line that falls back to the default face after it showed may grow and push the
    // caret out of sight: one that was in sight stays so, as after the key that put it
    // there.
    connect(m_layout, &BookLayout::heightsChangedByDrawing, this, [this] {
        if (m_caretShown && m_updateCount == 0)
            ensureCaretVisible();
    });
    // Qt sets the bar's range at every change of the document's height; the view scales
    // it when the book is too tall for it, and follows the bar however it moves.
    QScrollBar *bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        if (!m_settingScroll)
            updateScrollRange();
    });
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_settingScroll)
            scrollBarMoved(value);
    });
    connect(bar, &QScrollBar::actionTriggered, this, &TRichEdit::scrollBarAction);
    // The text control asks for repaints of the caret and the selection by the rectangle
    // it computes without our glyphs: the top of a block, 10 pixels high. Repaint the
    // whole rows of the blocks it touches. It would also scroll to that rectangle, which
    // lies at the left margin whatever the caret's x: the view keeps its caret in sight
    // itself, from the glyphs. The control is Qt's own child, with no public class: it
    // is found by its signal (tst_viewdrawing checks the rows are repainted).
    for (QObject *child : children()) {
        if (child->metaObject()->indexOfSignal("updateRequest(QRectF)") >= 0) {
            connect(child, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintRows(QRectF)));
            disconnect(child, SIGNAL(visibilityRequest(QRectF)), nullptr, nullptr);
        }
    }
    // One look at a face's file before its lines are laid out or drawn: a file gone or
    // changed since the index read it draws in the default face until the next refresh.
    if (Application()) {
        m_layout->setFaceCheck(
            [](const QString &faceName) { return FontIndex::instance().checkFaceFile(faceName); });
    }
    updateDefaultFace();
}

void TRichEdit::updateDefaultFace()
{
    // The document's default font stands for a face; a face the program maps to installed
    // ones (the Japanese interface faces) draws from its first stand-in.
    QString family = font().family();
    if (const QStringList substitutes = QFont::substitutes(family); !substitutes.isEmpty())
        family = substitutes.first();
    const auto [file, index] = fontconfigFile(family);
    m_layout->setDefaultFace(file, index);
}

void TRichEdit::repaintRows(const QRectF &documentRect)
{
    if (documentRect.isNull() || !documentRect.isValid()) {
        viewport()->update();
        return;
    }
    const int first = m_layout->blockAt(documentRect.top());
    const int last = m_layout->blockAt(documentRect.bottom());
    const qreal top = m_layout->blockTop(first);
    const qreal bottom = last + 1 < m_document->blockCount() ? m_layout->blockTop(last + 1)
                                                             : m_layout->documentSize().height();
    // Only the part in sight: rows far away lie beyond an int's pixels.
    const qreal from = std::max<qreal>(std::floor(top) - m_scrollTop, -1);
    const qreal to = std::min<qreal>(std::floor(top) - m_scrollTop + std::ceil(bottom - top) + 2,
                                     viewport()->height() + 1);
    if (to > from)
        viewport()->update(QRect(0, int(from), viewport()->width(), int(std::ceil(to - from))));
}

QRectF TRichEdit::caretInViewport(const QTextCursor &cursor) const
{
    if (cursor.isNull())
        return QRectF();
    return m_layout->caretRect(cursor.position())
        .translated(-horizontalScrollBar()->value(), -m_scrollTop);
}

QRect TRichEdit::cursorRect(const QTextCursor &cursor) const
{
    QRectF r = caretInViewport(cursor);
    if (r.isNull())
        return QRect();
    // A caret further away than an int's pixels is told at that distance, out of sight.
    constexpr qreal far = largestScrollRange;
    r.moveTop(std::clamp(r.top(), -far, far));
    return r.toAlignedRect();
}

qreal TRichEdit::maxScrollTop() const
{
    return m_scrollFactor == 1 ? verticalScrollBar()->maximum() : m_scrollSpan;
}

void TRichEdit::setScrollTop(qreal top)
{
    QScrollBar *bar = verticalScrollBar();
    if (m_scrollFactor == 1) {
        bar->setValue(int(std::clamp<qreal>(std::round(top), bar->minimum(), bar->maximum())));
        return;
    }
    top = std::clamp<qreal>(std::round(top), 0, m_scrollSpan);
    if (top == m_scrollTop)
        return;
    m_scrollTop = top;
    m_settingScroll = true;
    bar->setValue(top >= m_scrollSpan ? largestScrollRange
                                      : int(std::lround(top / m_scrollFactor)));
    m_settingScroll = false;
    m_layout->setViewShift(m_scrollTop - bar->value());
    viewport()->update();
}

void TRichEdit::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const qreal span =
        std::max<qreal>(0, std::ceil(m_layout->documentSize().height()) - viewport()->height());
    if (span <= largestScrollRange) {
        // Qt's own range holds (again): the bar's value is the position.
        if (m_scrollFactor != 1) {
            m_scrollFactor = 1;
            m_scrollSpan = 0;
            m_layout->setViewShift(0);
            m_settingScroll = true;
            bar->setValue(int(std::min<qreal>(m_scrollTop, bar->maximum())));
            m_settingScroll = false;
            viewport()->update();
        }
        m_scrollTop = bar->value();
        return;
    }
    // Qt's range overflowed (or would scroll by more than an int holds): the bar keeps
    // largestScrollRange steps over the whole book, the position stays where it was.
    m_scrollSpan = span;
    m_scrollFactor = span / largestScrollRange;
    m_scrollTop = std::clamp<qreal>(m_scrollTop, 0, span);
    m_settingScroll = true;
    bar->setRange(0, largestScrollRange);
    bar->setSingleStep(std::max(1, int(std::lround(20 / m_scrollFactor))));
    bar->setPageStep(std::max(1, int(viewport()->height() / m_scrollFactor)));
    bar->setValue(m_scrollTop >= span ? largestScrollRange
                                      : int(std::lround(m_scrollTop / m_scrollFactor)));
    m_settingScroll = false;
    m_layout->setViewShift(m_scrollTop - bar->value());
    viewport()->update();
}

void TRichEdit::scrollBarMoved(int value)
{
    if (m_scrollFactor == 1) {
        m_scrollTop = value;
        return;
    }
    // Dragged, wheeled or stepped: the bar's end is the book's end.
    m_scrollTop = value >= largestScrollRange ? m_scrollSpan : std::round(value * m_scrollFactor);
    m_layout->setViewShift(m_scrollTop - value);
    viewport()->update();
}

void TRichEdit::scrollBarAction(int action)
{
    if (m_scrollFactor == 1)
        return;
    // Qt sets the page step to the viewport's height in the bar's units; a scaled bar
    // pages by a screen all the same.
    const qreal page = viewport()->height();
    qreal step = 0;
    if (action == QAbstractSlider::SliderPageStepAdd)
        step = page;
    else if (action == QAbstractSlider::SliderPageStepSub)
        step = -page;
    else
        return;
    const qreal top = std::clamp<qreal>(m_scrollTop + step, 0, m_scrollSpan);
    verticalScrollBar()->setSliderPosition(
        top >= m_scrollSpan ? largestScrollRange : int(std::lround(top / m_scrollFactor)));
}

void TRichEdit::scrollContentsBy(int dx, int dy)
{
    if (m_scrollFactor == 1) {
        QTextEdit::scrollContentsBy(dx, dy);
        return;
    }
    // A step of a scaled bar is not a pixel: the view is drawn afresh.
    if (dx != 0)
        QTextEdit::scrollContentsBy(dx, 0);
    if (dy != 0)
        viewport()->update();
}

QRect TRichEdit::cursorRect() const
{
    return cursorRect(textCursor());
}

void TRichEdit::keepCaretInSight()
{
    const int block = textCursor().blockNumber();
    if (block == 0)
        setScrollTop(0);
    else if (block == m_document->blockCount() - 1)
        setScrollTop(maxScrollTop());
    if (m_updateCount == 0)
        ensureCaretVisible();
}

void TRichEdit::ensureCaretVisible()
{
    const QRectF exact = caretInViewport(textCursor());
    if (exact.isNull())
        return;
    // Whole pixels, as the caret is drawn.
    const qreal top = std::floor(exact.top());
    const qreal end = std::ceil(exact.top() + exact.height());
    const qreal height = viewport()->height();
    if (top < 0)
        setScrollTop(m_scrollTop + top);
    else if (end > height)
        setScrollTop(m_scrollTop + std::min(top, end - height));
    const QRect caret = cursorRect();
    // Lines do not wrap: a caret off the side scrolls the view a quarter of its width
    // beyond it, as an edit control without word wrap does; one in sight moves nothing.
    QScrollBar *across = horizontalScrollBar();
    const int width = viewport()->width();
    const int slack = width / 4;
    if (caret.left() < 0)
        across->setValue(across->value() + caret.left() - slack);
    else if (caret.right() >= width)
        across->setValue(across->value() + caret.right() + 1 - width + slack);
}

void TRichEdit::moveVertically(int lines, bool page, QTextCursor::MoveMode mode)
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    if (!page || (!m_pageMoves.empty() && m_pageMoves.back().to != position))
        m_pageMoves.clear();
    if (page && !m_pageMoves.empty() && m_pageMoves.back().direction == -lines) {
        // The other way after a page move: back where it began, as the page was.
        const PageMove back = m_pageMoves.back();
        m_pageMoves.pop_back();
        cursor.setPosition(back.from, mode);
        setTextCursor(cursor);
        setScrollTop(back.scroll);
        m_verticalPosition = back.from;
        if (!m_pageMoves.empty())
            m_pageMoves.back().to = back.from;
        return;
    }
    const qreal scrollBefore = m_scrollTop;
    const QRectF caret = m_layout->caretRect(position);
    const qreal x = position == m_verticalPosition && m_verticalX >= 0 ? m_verticalX : caret.left();
    const int blocks = m_document->blockCount();
    const int current = cursor.blockNumber();
    int target = current + lines;
    int scroll = 0;
    if (page) {
        // As QTextEdit pages: the first line a screen's height away, and the scroll bar a
        // page on; at the ends of the book the first or last line, without scrolling.
        const qreal top = m_layout->blockTop(current);
        const qreal height = viewport()->height();
        if (lines > 0) {
            target = m_layout->blockAt(top + height);
            if (target < blocks && m_layout->blockTop(target) < top + height)
                ++target;
            scroll = target < blocks ? 1 : 0;
        } else {
            target = top - height >= m_layout->blockTop(0) ? m_layout->blockAt(top - height) : -1;
            scroll = target >= 0 ? -1 : 0;
        }
    }
    target = std::clamp(target, 0, blocks - 1);
    if (target == current && !page)
        return;
    const QTextBlock block = m_document->findBlockByNumber(target);
    const int to = m_layout->positionInBlock(block, x);
    // The bar's page step while it counts pixels, a screen when it is scaled.
    const qreal pageStep =
        m_scrollFactor == 1 ? verticalScrollBar()->pageStep() : viewport()->height();
    if (scroll != 0)
        setScrollTop(m_scrollTop + scroll * pageStep);
    cursor.setPosition(to, mode);
    setTextCursor(cursor);
    m_verticalX = x;
    m_verticalPosition = to;
    if (page && to != position)
        m_pageMoves.push_back(PageMove{position, to, scrollBefore, lines});
}

void TRichEdit::moveByWord(bool forward, QTextCursor::MoveMode mode)
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const int at = cursor.position() - block.position();
    int to = cursor.position();
    if (forward) {
        if (at < text.size())
            to = block.position() + WordBreak::nextWordStart(text, at);
        else if (block.next().isValid())
            to = block.next().position(); // the line break is a stop of its own
    } else if (at > 0) {
        to = block.position() + WordBreak::previousWordStart(text, at);
    } else if (const QTextBlock previous = block.previous(); previous.isValid()) {
        const QString before = previous.text();
        to = previous.position() + WordBreak::previousWordStart(before, int(before.size()));
    }
    cursor.setPosition(to, mode);
    setTextCursor(cursor);
}

bool TRichEdit::wordUnder(const QPointF &point, int &from, int &to) const
{
    const QPointF at = point + QPointF(horizontalScrollBar()->value(), m_scrollTop);
    const int position = m_layout->hitTestDocument(at, Qt::FuzzyHit);
    if (position < 0)
        return false;
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return false;
    // The hit test gives the nearest caret stop: the character under the point is the
    // one before it when the point lies left of the stop.
    int index = position - block.position();
    if (index > 0 && at.x() < m_layout->caretRect(position).left())
        --index;
    const WordBreak::Range word = WordBreak::wordAt(block.text(), index);
    from = block.position() + word.from;
    to = block.position() + word.to;
    return true;
}

void TRichEdit::publishSelection()
{
    // As X11 programs do: every selection the user makes is the primary selection; an
    // empty one leaves the last there.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_updateCount > 0 || !textCursor().hasSelection() || !clipboard ||
        !clipboard->supportsSelection())
        return;
    clipboard->setMimeData(createClipboardData(), QClipboard::Selection);
}

QTextCursor TRichEdit::spanCursor(int anchor, int position) const
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    return cursor;
}

void TRichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The text control selects a word only in a block that has QTextLayout lines, and by
    // Qt's rule, which takes a whole line of Japanese for one word.
    if (event->button() != Qt::LeftButton || m_updateCount > 0) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    int from = 0, to = 0;
    if (!wordUnder(event->position(), from, to))
        return;
    setTextCursor(spanCursor(from, to));
    m_wordDrag = true;
    m_wordFrom = from;
    m_wordTo = to;
    publishSelection();
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick.start();
}

void TRichEdit::mousePressEvent(QMouseEvent *event)
{
    m_wordDrag = false;
    // A third click soon after a double-click, where it was, selects the line and its break.
    if (event->button() == Qt::LeftButton && m_tripleClick.isValid() &&
        m_tripleClick.elapsed() < QApplication::doubleClickInterval() &&
        (event->position().toPoint() - m_tripleClickPoint).manhattanLength() <
            QApplication::startDragDistance()) {
        m_tripleClick.invalidate();
        event->accept();
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        publishSelection();
        return;
    }
    m_tripleClick.invalidate();
    QTextEdit::mousePressEvent(event);
}

void TRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_wordDrag || !(event->buttons() & Qt::LeftButton)) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    // Dragging from a double-clicked word selects whole words, from that word to the one
    // under the pointer, either way.
    event->accept();
    int from = 0, to = 0;
    if (!wordUnder(event->position(), from, to))
        return;
    const QTextCursor cursor = from < m_wordFrom ? spanCursor(m_wordTo, from)
                                                 : spanCursor(m_wordFrom, std::max(to, m_wordTo));
    if (cursor.anchor() != textCursor().anchor() || cursor.position() != textCursor().position())
        setTextCursor(cursor);
}

void TRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_wordDrag && event->button() == Qt::LeftButton) {
        // The text control ends its own press; the words selected stay.
        m_wordDrag = false;
        const QTextCursor words = textCursor();
        QTextEdit::mouseReleaseEvent(event);
        setTextCursor(words);
    } else {
        QTextEdit::mouseReleaseEvent(event);
    }
    publishSelection();
}

void TRichEdit::keyPressEvent(QKeyEvent *event)
{
    const QTextCursor before = textCursor();
    handleKey(event);
    const QTextCursor after = textCursor();
    if (after.anchor() != before.anchor() || after.position() != before.position()) {
        publishSelection();
        return;
    }
    // A caret key that cannot move the caret (Ctrl+Home at the start) still scrolls back
    // to it, as an edit control does, when the wheel or the bar took it out of sight.
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_updateCount == 0 && !event->modifiers().testFlag(Qt::AltModifier))
            keepCaretInSight();
        break;
    default:
        break;
    }
}

void TRichEdit::handleKey(QKeyEvent *event)
{
    // QTextCursor moves up, down and by lines through QTextLayout's lines, which the
    // view's own layout does not make, and by words by Qt's rule: these keys move by the
    // view's lines and words here.
    const struct
    {
        QKeySequence::StandardKey key;
        int lines; // 0: the start or end of the line
        bool page;
        QTextCursor::MoveMode mode;
    } moves[] = {
        {QKeySequence::MoveToNextLine, 1, false, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousLine, -1, false, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextLine, 1, false, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousLine, -1, false, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToNextPage, 1, true, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousPage, -1, true, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextPage, 1, true, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousPage, -1, true, QTextCursor::KeepAnchor},
    };
    if (m_updateCount == 0 && m_document->blockCount() > 0) {
        for (const auto &move : moves) {
            if (event->matches(move.key)) {
                event->accept();
                moveVertically(move.lines, move.page, move.mode);
                return;
            }
        }
        const struct
        {
            QKeySequence::StandardKey key;
            bool forward;
            QTextCursor::MoveMode mode;
        } words[] = {
            {QKeySequence::MoveToNextWord, true, QTextCursor::MoveAnchor},
            {QKeySequence::MoveToPreviousWord, false, QTextCursor::MoveAnchor},
            {QKeySequence::SelectNextWord, true, QTextCursor::KeepAnchor},
            {QKeySequence::SelectPreviousWord, false, QTextCursor::KeepAnchor},
        };
        for (const auto &word : words) {
            if (event->matches(word.key)) {
                event->accept();
                moveByWord(word.forward, word.mode);
                return;
            }
        }
        const bool start = event->matches(QKeySequence::MoveToStartOfLine) ||
                           event->matches(QKeySequence::SelectStartOfLine);
        const bool end = event->matches(QKeySequence::MoveToEndOfLine) ||
                         event->matches(QKeySequence::SelectEndOfLine);
        if (start || end) {
            event->accept();
            QTextCursor cursor = textCursor();
            const QTextBlock block = cursor.block();
            const bool keep = event->matches(QKeySequence::SelectStartOfLine) ||
                              event->matches(QKeySequence::SelectEndOfLine);
            cursor.setPosition(start ? block.position() : block.position() + block.length() - 1,
                               keep ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::setFaceResolver(FaceResolver resolver)
{
    m_faces.setResolver(std::move(resolver));
    m_recentFormats = {};
}

const TRichEdit::FaceData &TRichEdit::face(const QString &faceName)
{
    return m_faces.face(faceName);
}

void TRichEdit::clearAll()
{
    detachClipboardData();
    m_document->clear();
    m_faces.clear();
    m_recentFormats = {};
    m_pageMoves.clear();
    setSelection(QTextCursor(m_document));
    // A book of thousands of faces leaves its memory in the allocator's free lists.
    m_layout->releaseCaches();
    malloc_trim(0);
}

int TRichEdit::lineCount() const
{
    const int blocks = m_document->blockCount();
    return m_document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

int TRichEdit::textLength() const
{
    return m_document->characterCount() - 1;
}

void TRichEdit::appendLine(const QString &text)
{
    detachClipboardData();
    QTextCursor cursor(m_document);
    quietly(cursor, [&] {
        cursor.movePosition(QTextCursor::End);
        // New text takes the view's font; QTextCursor turns CR LF, CR and LF into breaks.
        cursor.insertText(text + QChar(u'\n'), QTextCharFormat());
    });
    QTextCursor caret = selection();
    quietly(caret, [&] { caret.setPosition(textLength()); });
    setSelection(caret);
}

void TRichEdit::beginUpdate()
{
    if (m_updateCount++ > 0)
        return;
    m_updateSelection = textCursor();
    m_layout->setDeferred(true);
    viewport()->setUpdatesEnabled(false);
}

void TRichEdit::endUpdate()
{
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    m_layout->setViewportHeight(viewport()->height());
    m_layout->setDeferred(false);
    viewport()->setUpdatesEnabled(true);
    setTextCursor(m_updateSelection);
    viewport()->update();
}

QByteArray TRichEdit::rtf() const
{
    return Rtf::write(*m_document);
}

void TRichEdit::saveToFile(const QString &path)
{
    AtomicSave::save(path, rtf(), m_saveWriter);
}

bool TRichEdit::saveToPdf(const QString &path, const Pdf::Progress &progress)
{
    // Set by the layout's own line builder, from its default face and face check, so
    // that paper shows what the screen shows.
    const Pdf::Source source{m_layout->defaultFile(), m_layout->defaultIndex(),
                             m_layout->faceCheck(), QString()};
    return AtomicSave::save(path, [&](QIODevice &file) {
        const Pdf::Sink sink = [&](const char *data, size_t size) {
            const QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
            if (m_saveWriter)
                return m_saveWriter(file, bytes);
            return file.write(bytes) == qint64(bytes.size());
        };
        switch (Pdf::write(*m_document, source, sink, progress)) {
        case Pdf::Result::Written:
            return AtomicSave::Outcome::Written;
        case Pdf::Result::Cancelled:
            return AtomicSave::Outcome::Cancelled;
        case Pdf::Result::WriteFailed:
            break;
        }
        return AtomicSave::Outcome::WriteFailed;
    });
}

void TRichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Not QTextEdit's own menu: the event goes on to the window, whose menu it is.
    event->ignore();
}

void TRichEdit::paintEvent(QPaintEvent *event)
{
    if (m_updateCount > 0)
        return;
    const auto caretShown = [this] {
        const QRectF caret = caretInViewport(textCursor());
        return !caret.isNull() && caret.top() >= 0 &&
               caret.top() + caret.height() <= viewport()->height();
    };
    const bool shownBefore = caretShown();
    QTextEdit::paintEvent(event);
    // Heights this paint changed are told later: until then, what the user saw counts.
    m_caretShown = m_layout->heightsChangePending() ? shownBefore || m_caretShown : caretShown();
}

void TRichEdit::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateDefaultFace();
    // setReadOnly(true), as a form layout calls it, would leave only mouse selection:
    // the read-only view keeps its keyboard caret and selection.
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TRichEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    m_layout->setViewportHeight(viewport()->height());
}
