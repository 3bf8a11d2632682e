#include "catalogue/FontCatalogue.h"

#include <QByteArray>
#include <QString>

#include <cstring>

#include "platform/core/Cp932.h"
#include "platform/core/ListBox.h"

static_assert(settingsClassCount == charsetCategoryCount);

namespace {

bool isTrueType(int fontType)
{
    return (fontType & TRUETYPE_FONTTYPE) != 0;
}

// Bit 7 of the charset: every value from 128 up counts, not only SHIFTJIS_CHARSET.
bool hasHighBit(BYTE charSet)
{
    return (charSet & 0x80) != 0;
}

// A bit test, not an equality with SYMBOL_CHARSET: 162, 238 and the like pass it too.
bool hasSymbolBit(BYTE charSet)
{
    return (charSet & 0x02) != 0;
}

bool passesDirectionFilter(Direction direction, const ENUMLOGFONT &elf)
{
    if (direction == Direction::Both)
        return true;
    const bool vertical = elf.elfFullName[0] == '@';
    if (direction == Direction::Horizontal)
        return !vertical;
    return vertical;
}

bool passesPitchFilter(Pitch pitch, const LOGFONT &lf)
{
    if (pitch == Pitch::Both)
        return true;
    if (pitch == Pitch::Fixed)
        return (lf.lfPitchAndFamily & FIXED_PITCH) != 0;
    return (lf.lfPitchAndFamily & VARIABLE_PITCH) != 0;
}

QString faceNameOf(const LOGFONT &lf)
{
    // The field is NUL-terminated; never read past it even if a record were not.
    const auto length = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
    return Cp932::toUnicode(QByteArray(lf.lfFaceName, length));
}

} // namespace

bool familyAdmitted(const Admission &admission, const ENUMLOGFONT &elf, int fontType)
{
    if (!isTrueType(fontType))
        return false;
    const LOGFONT &lf = elf.elfLogFont;
    const BYTE cs = lf.lfCharSet;
    bool admitted = false;

    if (admission.classes.at(shiftJisCategory) && hasHighBit(cs)) {
        // A face of the wrong direction is left out whatever the other classes say.
        if (!passesDirectionFilter(admission.direction, elf))
            return false;
        admitted = passesPitchFilter(admission.pitch, lf);
    }
    if (admission.classes.at(symbolCategory) && hasSymbolBit(cs))
        admitted = true;
    if (admission.classes.at(ansiCategory) && cs == ANSI_CHARSET)
        admitted = true;
    return admitted;
}

int FontListProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *, int fontType,
                 std::intptr_t userValue)
{
    const auto *listing = reinterpret_cast<const FamilyListing *>(userValue);
    if (familyAdmitted(listing->admission, *elf, fontType))
        listing->list->addSorted(faceNameOf(elf->elfLogFont));
    return 1;
}

int FontCategoryProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *, int fontType,
                     std::intptr_t userValue)
{
    if (!isTrueType(fontType))
        return 1;
    auto *target = reinterpret_cast<CharsetCategory *>(userValue);
    const BYTE cs = elf->elfLogFont.lfCharSet;
    // Later hits override earlier ones.
    if (hasSymbolBit(cs))
        SetFontCategory(target, symbolCategory);
    if (cs == ANSI_CHARSET)
        SetFontCategory(target, ansiCategory);
    if (hasHighBit(cs))
        SetFontCategory(target, shiftJisCategory);
    return 0;
}

void SetFontCategory(CharsetCategory *target, CharsetCategory category)
{
    *target = category;
}
