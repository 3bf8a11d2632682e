#pragma once

#include <QByteArray>
#include <QWidget>

#include <cstdint>
#include <vector>

// The font-family enumeration the program was designed around, on top of our font
// index: the records carry only the fields the program reads.

using BYTE = std::uint8_t;

constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

constexpr int RASTER_FONTTYPE = 1; // bitmap fonts, sfnt files with bitmap glyphs only
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4; // sfnt fonts with outlines (glyf, CFF or CFF2)

constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE JOHAB_CHARSET = 130;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;

struct LOGFONT
{
    BYTE lfCharSet = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {}; // CP932, NUL-terminated, at most 31 bytes
};

struct ENUMLOGFONT
{
    LOGFONT elfLogFont;
    char elfFullName[LF_FULLFACESIZE] = {}; // CP932, NUL-terminated
};

// Delivered with every entry; the program reads nothing of it.
struct NEWTEXTMETRIC
{
    int tmReserved = 0;
};

using FONTENUMPROC = int (*)(const ENUMLOGFONT *, const NEWTEXTMETRIC *, int fontType,
                             std::intptr_t userValue);

// A device context: what the enumeration is called on. It carries the font index; GetDC
// first lets the index notice newly installed fonts.
struct DeviceContext;
using HDC = DeviceContext *;
using HWND = QWidget *;

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// With a null family name, one entry per family; with a name (CP932, compared
// case-insensitively), one entry per character set of that family, the primary first.
// Calls proc for each entry until it returns 0; returns the last value proc returned
// (1 when nothing was delivered, 0 for a null device context or callback).
int EnumFontFamiliesA(HDC dc, const char *familyName, FONTENUMPROC proc, std::intptr_t userValue);
