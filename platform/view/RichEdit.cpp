#include "platform/view/RichEdit.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/SysUtils.h"
#include "platform/fonts/FontIndex.h"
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
    FontIndex &fonts = app->fonts();
    const FaceInfo info = fonts.faceInfo(faceName);
    data.charSet = info.charSet;
    data.pitch = info.pitch;
    data.ascender = info.ascender;
    data.descender = info.descender;
    data.lineGap = info.lineGap;
    data.unitsPerEm = info.unitsPerEm;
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
    });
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
    if (it == m_faces.constEnd())
        it = m_faces.insert(faceName, m_faceResolver ? m_faceResolver(faceName)
                                                     : faceFromFontIndex(faceName));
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
    format.setProperty(BookFormat::Ascender, data.ascender);
    format.setProperty(BookFormat::Descender, data.descender);
    format.setProperty(BookFormat::LineGap, data.lineGap);
    format.setProperty(BookFormat::UnitsPerEm, data.unitsPerEm);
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
