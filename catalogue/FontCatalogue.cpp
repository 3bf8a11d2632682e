#include "catalogue/FontCatalogue.h"

#include <QByteArray>
#include <QString>

#include <cstring>

#include "platform/core/Cp932.h"
#include "samplebook/Unit5.h"
#include "settings/Unit2.h"
#include "shell/Unit1.h"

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

bool passesDirectionFilter(const ENUMLOGFONT &elf)
{
    if (Form2->directionBoth())
        return true;
    const bool vertical = elf.elfFullName[0] == '@';
    if (Form2->directionHorizontal())
        return !vertical;
    return vertical;
}

bool passesPitchFilter(const LOGFONT &lf)
{
    if (Form2->pitchBoth())
        return true;
    if (Form2->pitchFixed())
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

int FontListProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *, int fontType, std::intptr_t)
{
    if (!isTrueType(fontType))
        return 1;
    const LOGFONT &lf = elf->elfLogFont;
    const BYTE cs = lf.lfCharSet;
    bool admitted = false;

    if (Form1->CheckBoxSHIFTJIS->isChecked() && hasHighBit(cs)) {
        // A face of the wrong direction is left out whatever the other classes say.
        if (!passesDirectionFilter(*elf))
            return 1;
        admitted = passesPitchFilter(lf);
    }
    if (Form1->CheckBoxSYMBOL->isChecked() && hasSymbolBit(cs))
        admitted = true;
    if (Form1->CheckBoxANSI->isChecked() && cs == ANSI_CHARSET)
        admitted = true;

    if (admitted)
        Form1->ListBox1->addSorted(faceNameOf(lf));
    return 1;
}

int FontCategoryProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *, int fontType, std::intptr_t)
{
    if (!isTrueType(fontType))
        return 1;
    const BYTE cs = elf->elfLogFont.lfCharSet;
    // Later hits override earlier ones.
    if (hasSymbolBit(cs))
        SetFontCategory(Form5, symbolCategory);
    if (cs == ANSI_CHARSET)
        SetFontCategory(Form5, ansiCategory);
    if (hasHighBit(cs))
        SetFontCategory(Form5, shiftJisCategory);
    return 0;
}

void SetFontCategory(TForm5 *form, int category)
{
    form->FontCategory = category;
}
