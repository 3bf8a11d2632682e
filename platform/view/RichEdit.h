#pragma once

#include <QTextEdit>

class QIODevice;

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
};
