#pragma once

#include <QString>
#include <QTextFormat>

// Properties the view keeps in its character and paragraph formats beside Qt's own.
// The book's face name lives here, not in the font families: those name the family the
// font layer resolved for drawing, while RTF and the getters report the book's name.
// The face name as a QString also tells formats apart for Qt's format hash, which
// hashes every font family list to the same value.
namespace BookFormat {

enum Property {
    FaceName = QTextFormat::UserProperty + 1, // QString, the book's face name
    Charset,                                  // int, the face's character set
    Pitch,                                    // int, DEFAULT_PITCH, FIXED_PITCH, VARIABLE_PITCH
    // Vertical metrics of the face in font units, for the height of a block that has
    // not been laid out; UnitsPerEm 0 or missing: use the view's default font.
    Ascender,
    Descender,
    LineGap,
    UnitsPerEm,
    // Paragraph indents in points, as the view's API has them (Qt's margins are pixels).
    FirstIndent,
    LeftIndent,
    // The file the face is drawn from (QByteArray, local encoding) and the face's index
    // in it; missing: the view's default face.
    FontFile,
    FaceIndex,
};

// The book's name for the face of text without a face of its own (the view's default
// font, the window's): the face the window was designed in, as RTF, HTML and the getters
// name it, not the installed family that draws it here.
QString defaultFaceName();

} // namespace BookFormat
