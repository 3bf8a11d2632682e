#include "QtLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace QtLayout {

qint64 measure(const std::vector<Family> &families, const QFont &headingFont)
{
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat heading;
    heading.setFont(headingFont);
    bool first = true;
    for (const Family &f : families) {
        if (!first)
            cursor.insertBlock();
        first = false;
        cursor.insertText(f.name, heading);
        for (const QFont &font : f.sampleFonts) {
            QTextCharFormat sample;
            sample.setFont(font);
            cursor.insertBlock();
            cursor.insertText(f.sampleText, sample);
        }
    }
    // Asking for the size lays the whole document out.
    const QSizeF size = document.documentLayout()->documentSize();
    const qint64 elapsed = timer.nsecsElapsed();
    if (size.height() <= 0)
        qFatal("the bare document laid out nothing");
    return elapsed;
}

} // namespace QtLayout
