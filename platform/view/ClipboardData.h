#pragma once

#include <QMimeData>
#include <QPointer>
#include <QTextDocument>

// What Copy and the X11 primary selection offer: plain text, HTML and RTF ("text/rtf")
// of a range of the view. Nothing is made until a reader asks for a format; when the
// view is about to change, detach() makes every format from the text as it still is.
class ClipboardData : public QMimeData
{
    Q_OBJECT
public:
    ClipboardData(const QTextDocument *document, int from, int to);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    void detach();
    // How many formats have been made so far, for tests.
    int madeCount() const { return m_made; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    void make(int which) const;
    void unpack() const;

    QPointer<const QTextDocument> m_document;
    int m_from = 0;
    int m_to = 0;
    mutable bool m_has[3] = {false, false, false};
    mutable QString m_plain;
    mutable QString m_html;
    mutable QByteArray m_rtf;
    mutable int m_made = 0;
    // Once detached: the three formats compressed, until a reader asks for one.
    mutable QByteArray m_packed[3];
    mutable bool m_isPacked = false;
};
