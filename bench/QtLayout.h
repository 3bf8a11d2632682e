#pragma once

#include <QFont>
#include <QString>

#include <vector>

// For contrast: the same book laid out whole by a bare QTextDocument with Qt's own
// layout.
namespace QtLayout {

struct Family
{
    QString name;
    QString sampleText;
    std::vector<QFont> sampleFonts; // one per size
};

// Qt's font database holds the windows' faces alone: makes it hold the book's faces too, as
// a Qt program that drew the book itself would have it. Call it before fontFor().
void letQtListTheBook();

// The Qt font that draws the named face at the given size, as a Qt program would name
// it: fontconfig's family (with the foundry, where a family comes in several formats) and
// style of the file the font index has for it; a face the program maps to installed ones
// by its first stand-in; any other by the application's font.
QFont fontFor(const QString &faceName, qreal points);

// Nanoseconds to fill the document and lay all of it out.
qint64 measure(const std::vector<Family> &families, const QFont &headingFont);

} // namespace QtLayout
