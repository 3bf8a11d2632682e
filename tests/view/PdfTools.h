#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// What poppler's tools read from a PDF file, for the tests of the book's PDF.
namespace PdfTools {

// The standard output of a tool run on the file; a null string when it failed.
QString run(const QString &tool, const QStringList &arguments);
// The text in the order it is drawn (pdftotext -raw), pages ending in a form feed; a
// turned run stands on a line of its own.
QString text(const QString &pdf);
// The fonts as pdffonts lists them: each row's name (subset tag removed), type,
// "emb", "sub" and "uni" flags.
struct Font
{
    QString name;
    QString type;
    bool embedded = false;
    bool subset = false;
    bool unicode = false;
};
QList<Font> fonts(const QString &pdf);
// Empty when qpdf finds the file a whole, sound PDF (its structure, cross-references and
// every stream), else what qpdf says.
QString soundness(const QString &pdf);
// The file as qpdf rewrites it for reading: every object on its own, streams
// uncompressed; empty when it failed.
QByteArray expanded(const QString &pdf);
// The page rendered at dpi, in grey; a null image when it failed.
QImage page(const QString &pdf, int number, qreal dpi);

} // namespace PdfTools
