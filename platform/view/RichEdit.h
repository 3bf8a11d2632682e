#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <array>
#include <optional>

#include "platform/view/AtomicSave.h"
#include "platform/view/PdfWriter.h"
#include "platform/view/ViewFaces.h"

class BookLayout;
class ClipboardData;
class QMimeData;

// The read-only rich-text view that shows the sample book. Positions and lengths count
// the view's own units: one per UTF-16 code unit, one per line break.
class TRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);
    ~TRichEdit() override;

    // Empties the text and its formatting.
    void clearAll();
    // The line count: an empty view 0; a final line break adds no line.
    int lineCount() const;
    // The length of the whole text, in view units.
    int textLength() const;

    int selStart() const;
    void setSelStart(int position); // caret at position, nothing selected
    int selLength() const;
    void setSelLength(int length); // from the selection's start
    void selectAllText();          // also fills the X11 primary selection
    void copyToClipboard();        // plain text, HTML and RTF of the selection

    // Inserts text and a line break at the end of the text.
    void appendLine(const QString &text);
    // The same, and the new text (without the line break) given the size and the face,
    // its paragraphs the two indents, in one change of the document; the caret is then at
    // the start of the new text, nothing selected. What appendLine() and the selection's
    // setters make, at a fraction of the cost.
    void appendFormattedLine(const QString &text, int points, const QString &faceName,
                             int firstIndent, int leftIndent);
    // Lines appended from beginAppendBlock() to the matching endAppendBlock() reach the
    // document's layout as one change: the lines of a family, written between two pumps
    // of the run. The view is in update mode in between.
    void beginAppendBlock();
    void endAppendBlock();

    // Character attributes of the selection.
    int selSize() const; // points
    void setSelSize(int points);
    QString selFaceName() const;
    int selCharset() const;
    // Also gives the selection the face's character set (that of the first font the
    // enumeration delivers under the name; DEFAULT_CHARSET for a name none has).
    void setSelFaceName(const QString &faceName);

    // Paragraph indents of every paragraph the selection touches, in points: the first
    // line starts firstIndent from the margin, the following lines leftIndent further in.
    int paraFirstIndent() const;
    void setParaFirstIndent(int points);
    int paraLeftIndent() const;
    void setParaLeftIndent(int points);

    // Update mode: drawing and layout are suspended until the matching endUpdate().
    void beginUpdate();
    void endUpdate();

    // The whole content as Rich Text Format.
    QByteArray rtf() const;
    // Writes the whole content as RTF to path, replacing the file only once it has been
    // written completely. Raises EFCreateError or EOutOfResources.
    void saveToFile(const QString &path);
    // Writes the whole content as a PDF of A4 pages (PdfWriter) to path, the same way.
    // progress is told how far the export has come and may cancel it: the call then
    // returns false and leaves no file behind (an existing one untouched).
    bool saveToPdf(const QString &path, const Pdf::Progress &progress = {});

    // What the view needs of a face name (ViewFaces::Face).
    using FaceData = ViewFaces::Face;
    using FaceResolver = ViewFaces::Resolver;
    // By default the application's font index answers; tests may answer instead.
    void setFaceResolver(FaceResolver resolver);

    // Test seam for saving: writes data to the opened file and tells whether all of it
    // was written. By default QIODevice::write.
    using SaveWriter = AtomicSave::Writer;
    void setSaveWriter(SaveWriter writer) { m_saveWriter = std::move(writer); }

    bool isUpdating() const { return m_updateCount > 0; }
    BookLayout *bookLayout() const { return m_layout; }
    // The clipboard data of the selection, as Copy and the primary selection get it.
    QMimeData *createClipboardData() const;

    // Where the caret of cursor is drawn, in viewport coordinates: from the view's own
    // glyph positions (QTextEdit's own answer knows no glyphs of ours).
    QRect cursorRect(const QTextCursor &cursor) const;
    QRect cursorRect() const;
    // Scrolls the caret into sight, both ways, from the view's own glyph positions (it
    // hides QTextEdit's, which scrolls to the text control's rectangle at the margin).
    void ensureCursorVisible() { ensureCaretVisible(); }

    // The vertical scroll position: the document's y at the viewport's top, in whole
    // pixels, from 0 to maxScrollTop(). For a book up to largestScrollRange pixels taller
    // than the viewport it is the scroll bar's value; beyond, the bar's range stays at
    // largestScrollRange and each of its steps stands for scrollFactor() pixels.
    qreal scrollTop() const { return m_scrollTop; }
    void setScrollTop(qreal top);
    qreal maxScrollTop() const;
    qreal scrollFactor() const { return m_scrollFactor; }
    static constexpr int largestScrollRange = 1 << 30;

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateDefaultFace();
    void ensureCaretVisible();
    // The ends of the book shown with the caret in the first or last line, then the caret
    // scrolled into sight.
    void keepCaretInSight();
    // The caret's rectangle in viewport coordinates, however far from the viewport.
    QRectF caretInViewport(const QTextCursor &cursor) const;
    // After Qt set the scroll bar's range from the document's height (an int, which a
    // book taller than that overflows): the range scaled when it must be.
    void updateScrollRange();
    void scrollBarMoved(int value);
    void scrollBarAction(int action);
    Q_SLOT void repaintRows(const QRectF &documentRect);
    // Moves the caret to the next or previous line, or a page down or up, keeping its x.
    void moveVertically(int lines, bool page, QTextCursor::MoveMode mode);
    // The keys that move the caret by the view's lines and words; the others go to Qt.
    void handleKey(QKeyEvent *event);
    // Ctrl+Right and Ctrl+Left: to the next word's start, or the start of the word before.
    void moveByWord(bool forward, QTextCursor::MoveMode mode);
    // The position of the character under a viewport point and the word that holds it,
    // as document positions; false when no line is there.
    bool wordUnder(const QPointF &point, int &from, int &to) const;
    // The view's cursor with the text from anchor to position selected.
    QTextCursor spanCursor(int anchor, int position) const;
    // The X11 primary selection takes the selection, when there is one to give.
    void publishSelection();
    QTextCursor selection() const;
    void setSelection(const QTextCursor &cursor);
    const FaceData &face(const QString &faceName);
    void setIndent(bool first, int points);
    // Indents of every paragraph range touches; one not given stays as it is.
    void indentBlocks(const QTextCursor &range, std::optional<int> firstPoints,
                      std::optional<int> leftPoints);
    static QTextBlockFormat indentedFormat(QTextBlockFormat format, std::optional<int> firstPoints,
                                           std::optional<int> leftPoints);
    QTextCharFormat faceFormat(const QString &faceName);
    QTextCharFormat formatAt(int position) const;
    void detachClipboardData();

    QTextDocument *m_document = nullptr;
    BookLayout *m_layout = nullptr;
    int m_updateCount = 0;
    int m_appendBlocks = 0;
    QTextCursor m_appendCursor;    // holds the edit block of the lines appended
    QTextCursor m_updateSelection; // the selection while updating
    ViewFaces m_faces;
    struct RecentFormat
    {
        bool known = false;
        QString faceName;
        QTextCharFormat format;
    };
    std::array<RecentFormat, 2> m_recentFormats; // the latest first
    SaveWriter m_saveWriter;
    mutable QList<QPointer<ClipboardData>> m_clipboardData;
    // The x a run of up and down moves keeps, and the position it was left at.
    qreal m_verticalX = -1;
    int m_verticalPosition = -1;
    QElapsedTimer m_tripleClick; // since the last double-click
    QPoint m_tripleClickPoint;
    // The word a double-click selected, while the button that made it is held: dragging
    // extends the selection from it by words.
    bool m_wordDrag = false;
    int m_wordFrom = 0;
    int m_wordTo = 0;
    // Page moves made one after another, so that a move the other way goes back to
    // where the last one began, the scroll bar with it.
    struct PageMove
    {
        int from; // the caret before
        int to;   // and after
        qreal scroll;
        int direction;
    };
    std::vector<PageMove> m_pageMoves;
    // The scroll position, and while the bar is scaled its factor and the most it takes.
    qreal m_scrollTop = 0;
    qreal m_scrollFactor = 1;
    qreal m_scrollSpan = 0;
    bool m_caretShown = false;    // the caret wholly in sight at the last paint
    bool m_settingScroll = false; // the bar moved by this view, not by the user or Qt
};
