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

// Nanoseconds to fill the document and lay all of it out.
qint64 measure(const std::vector<Family> &families, const QFont &headingFont);

} // namespace QtLayout
