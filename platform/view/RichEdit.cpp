#include "platform/view/RichEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/fonts/FaceFile.h"
#include "platform/fonts/FontHandles.h"
#include "platform/fonts/FontIndex.h"
#include "platform/fonts/FontMatch.h"
#include "platform/view/BookFormat.h"
#include "platform/view/BookLayout.h"
#include "platform/view/ClipboardData.h"
#include "platform/view/RtfWriter.h"

namespace {

TRichEdit::FaceData faceFromFontIndex(const QString &faceName)
{
    TRichEdit::FaceData data;
    TApplication *app = Application();
    if (!app) {
        data.drawFont.setFamily(faceName);
        return data;
    }
    FontIndex &fonts = FontIndex::instance();
    const FaceInfo info = fonts.faceInfo(faceName);
    data.charSet = info.charSet;
    data.pitch = info.pitch;
    data.metrics = info.metrics;
    data.file = info.file;
    data.faceIndex = info.faceIndex;
    data.drawFont = fonts.drawFont(faceName, 12);
    return data;
}

// Moving a QTextCursor outside an edit block lays out the block it lands in (to keep
// its x for up and down), which would load that block's face: move inside one.
template <typename F> void quietly(QTextCursor &cursor, F f)
{
    cursor.beginEditBlock();
    f();
    cursor.endEditBlock();
}

// Whether this process may write path, by its effective user as open() decides.
bool mayWrite(const QString &path)
{
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// The vertical metrics of data's file, for a face the index has none for.
void readMetrics(TRichEdit::FaceData &data)
{
    FT_Library raw = nullptr;
    if (data.file.isEmpty() || FT_Init_FreeType(&raw) != 0)
        return;
    const FontHandles::Library library(raw);
    const FaceFile face(raw, data.file, data.faceIndex);
    if (const FaceMetrics m = FaceMetrics::ofScalable(face.face()); m.unitsPerEm > 0)
        data.metrics = m;
}

qreal pixelsPerPoint()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY() / 72.0;
    return 96.0 / 72.0;
}

} // namespace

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
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        const int block = textCursor().blockNumber();
        if (block == 0)
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        else if (block == m_document->blockCount() - 1)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else if (m_updateCount == 0)
            ensureCaretVisible();
    });
    // The text control asks for repaints of the caret and the selection by the rectangle
    // it computes without our glyphs: the top of a block, 10 pixels high. Repaint the
    // whole rows of the blocks it touches.
    for (QObject *child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0)
            connect(child, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintRows(QRectF)));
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
    const int offset = verticalScrollBar()->value();
    viewport()->update(QRect(0, int(std::floor(top)) - offset, viewport()->width(),
                             int(std::ceil(bottom - top)) + 2));
}

QRect TRichEdit::cursorRect(const QTextCursor &cursor) const
{
    if (cursor.isNull())
        return QRect();
    QRect r = m_layout->caretRect(cursor.position()).toAlignedRect();
    r.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return r;
}

QRect TRichEdit::cursorRect() const
{
    return cursorRect(textCursor());
}

void TRichEdit::ensureCaretVisible()
{
    const QRect caret = cursorRect();
    if (caret.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    if (caret.top() < 0)
        bar->setValue(bar->value() + caret.top());
    else if (caret.bottom() >= height)
        bar->setValue(bar->value() + std::min(caret.top(), caret.bottom() + 1 - height));
}

void TRichEdit::moveVertically(int lines, bool page, QTextCursor::MoveMode mode)
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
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
    if (scroll > 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (scroll < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    cursor.setPosition(to, mode);
    setTextCursor(cursor);
    m_verticalX = x;
    m_verticalPosition = to;
}

void TRichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The text control selects a word only in a block that has QTextLayout lines.
    if (event->button() != Qt::LeftButton || m_updateCount > 0) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    const QPointF at =
        event->position() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = m_layout->hitTest(at, Qt::FuzzyHit);
    if (position < 0)
        return;
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    if (cursor.block().length() > 1)
        cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
    m_tripleClickPoint = event->position().toPoint();
    m_tripleClick.start();
}

void TRichEdit::mousePressEvent(QMouseEvent *event)
{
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
        return;
    }
    m_tripleClick.invalidate();
    QTextEdit::mousePressEvent(event);
}

void TRichEdit::keyPressEvent(QKeyEvent *event)
{
    // QTextCursor moves up, down and by lines through QTextLayout's lines, which the
    // view's own layout does not make: these keys move by the view's lines here.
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
    m_faceResolver = std::move(resolver);
    m_faces.clear();
}

const TRichEdit::FaceData &TRichEdit::face(const QString &faceName)
{
    auto it = m_faces.constFind(faceName);
    if (it == m_faces.constEnd()) {
        FaceData data = m_faceResolver ? m_faceResolver(faceName) : faceFromFontIndex(faceName);
        // A face the program maps to installed ones (the Japanese interface faces the
        // standard headings name) draws from its stand-in's file.
        if (const QStringList standIns = QFont::substitutes(faceName);
            data.file.isEmpty() && !standIns.isEmpty()) {
            const auto [file, index] = fontconfigFile(standIns.first());
            data.file = file;
            data.faceIndex = index;
            if (data.metrics.unitsPerEm <= 0)
                readMetrics(data);
        }
        it = m_faces.insert(faceName, data);
    }
    return *it;
}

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

void TRichEdit::clearAll()
{
    detachClipboardData();
    m_document->clear();
    m_faces.clear();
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
    // QTextEdit fills the X11 primary selection through createMimeDataFromSelection().
    selectAll();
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

QString TRichEdit::selFaceName() const
{
    const QTextCursor cursor = selection();
    const QTextCharFormat format =
        cursor.hasSelection() ? formatAt(cursor.selectionStart()) : cursor.charFormat();
    if (format.hasProperty(BookFormat::FaceName))
        return format.stringProperty(BookFormat::FaceName);
    return m_document->defaultFont().family();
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
    const FaceData &data = face(faceName);
    QTextCharFormat format;
    // Draw with the family the font layer resolved: a name no installed family carries
    // would send Qt's font matching down its slow fallback path.
    format.setFontFamilies(QStringList{data.drawFont.family()});
    format.setFontStyleName(data.drawFont.styleName());
    format.setFontWeight(data.drawFont.weight());
    format.setFontItalic(data.drawFont.italic());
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
    const QTextCursor cursor = selection();
    const QTextBlock last = m_document->findBlock(cursor.selectionEnd());
    const qreal scale = pixelsPerPoint();
    for (QTextBlock block = m_document->findBlock(cursor.selectionStart()); block.isValid();
         block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const qreal firstIndent = first ? points : format.doubleProperty(BookFormat::FirstIndent);
        const qreal leftIndent = first ? format.doubleProperty(BookFormat::LeftIndent) : points;
        // The first line starts firstIndent from the margin, the others leftIndent further.
        format.setProperty(BookFormat::FirstIndent, firstIndent);
        format.setProperty(BookFormat::LeftIndent, leftIndent);
        format.setLeftMargin((firstIndent + leftIndent) * scale);
        format.setTextIndent(-leftIndent * scale);
        QTextCursor blockCursor(block);
        quietly(blockCursor, [&] { blockCursor.setBlockFormat(format); });
        if (block == last)
            break;
    }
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
    const QString cannotCreate = QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(path);
    const QString cannotWrite = QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました");
    const QByteArray data = rtf();

    const QFileInfo target(path);
    if (path.isEmpty())
        throw EFCreateError(cannotCreate);
    // Renaming over a read-only file would succeed; creating it must not.
    if (target.exists() && (!target.isFile() || !mayWrite(path)))
        throw EFCreateError(cannotCreate);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (!writeData(file, data)) {
            file.cancelWriting();
            throw EOutOfResources(cannotWrite);
        }
        if (!file.commit()) {
            // Written but not put in place: the target could not be replaced.
            if (file.error() == QFileDevice::RenameError)
                throw EFCreateError(cannotCreate);
            throw EOutOfResources(cannotWrite);
        }
        return;
    }
    // Where the folder takes no new file but the file itself may be written, write it in
    // place (QSaveFile's own fallback depends on errno surviving its clean-up).
    if (!target.exists() || mayWrite(target.absolutePath()))
        throw EFCreateError(cannotCreate);
    QFile direct(path);
    if (!direct.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(cannotCreate);
    if (!writeData(direct, data) || !direct.flush())
        throw EOutOfResources(cannotWrite);
    direct.close();
    if (direct.error() != QFileDevice::NoError)
        throw EOutOfResources(cannotWrite);
}

bool TRichEdit::writeData(QIODevice &file, const QByteArray &data) const
{
    if (m_saveWriter)
        return m_saveWriter(file, data);
    return file.write(data) == qint64(data.size());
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
    QTextEdit::paintEvent(event);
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
