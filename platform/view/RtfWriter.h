#pragma once

#include <QByteArray>

class QTextDocument;

namespace Rtf {

// The Rich Text Format of the document's text from position from up to to (view
// positions; -1: the end): a font table of every face used, each run in its face for
// every script class and its size, each paragraph's indents, \par for every line break.
// The default font (\deff0, text without a face of its own) is the view's default face,
// BookFormat::defaultFaceName().
// Reads only the document (the face's name, character set and pitch are kept in its
// formats), so it loads no font.
QByteArray write(const QTextDocument &document, int from = 0, int to = -1);

} // namespace Rtf
