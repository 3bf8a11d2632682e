#pragma once

#include <QByteArray>

#include <vector>

#include "platform/fonts/FontEnum.h"

// Fonts the enumeration delivers in place of the installed ones, through the font index's
// source seam. With a null name, the first entry of each face name, in the given order;
// with a name, every entry of that face name, in the given order. A listed name is drawn
// with the installed face of that name, if any.
struct FabricatedFont
{
    QByteArray faceName; // CP932
    QByteArray fullName; // CP932
    BYTE charSet = ANSI_CHARSET;
    BYTE pitchAndFamily = VARIABLE_PITCH;
    int fontType = TRUETYPE_FONTTYPE;
};
void installFabricatedFonts(std::vector<FabricatedFont> fonts);
// The installed fonts again.
void removeFabricatedFonts();
