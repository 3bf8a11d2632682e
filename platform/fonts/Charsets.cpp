#include "platform/fonts/Charsets.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Charsets {

namespace {

// ulCodePageRange1 bit → charset.
constexpr std::array<std::pair<int, BYTE>, 18> codePageBits = {{
    {0, ANSI_CHARSET},
    {1, EASTEUROPE_CHARSET},
    {2, RUSSIAN_CHARSET},
    {3, GREEK_CHARSET},
    {4, TURKISH_CHARSET},
    {5, HEBREW_CHARSET},
    {6, ARABIC_CHARSET},
    {7, BALTIC_CHARSET},
    {8, VIETNAMESE_CHARSET},
    {16, THAI_CHARSET},
    {17, SHIFTJIS_CHARSET},
    {18, GB2312_CHARSET},
    {19, HANGEUL_CHARSET},
    {20, CHINESEBIG5_CHARSET},
    {21, JOHAB_CHARSET},
    {29, MAC_CHARSET},
    {30, OEM_CHARSET},
    {31, SYMBOL_CHARSET},
}};

// The East Asian charsets in the order they win the primary place after SHIFTJIS.
constexpr std::array<BYTE, 4> otherCjk = {GB2312_CHARSET, HANGEUL_CHARSET, CHINESEBIG5_CHARSET,
                                          JOHAB_CHARSET};

bool contains(const std::vector<BYTE> &set, BYTE cs)
{
    return std::find(set.begin(), set.end(), cs) != set.end();
}

} // namespace

std::vector<BYTE> fromCodePageRange(std::uint32_t codePageRange1)
{
    std::vector<BYTE> result;
    for (const auto &[bit, cs] : codePageBits) {
        if (codePageRange1 & (std::uint32_t(1) << bit))
            result.push_back(cs);
    }
    return result;
}

BYTE primary(const std::vector<BYTE> &ascending)
{
    if (ascending.empty())
        return ANSI_CHARSET;
    if (contains(ascending, SHIFTJIS_CHARSET))
        return SHIFTJIS_CHARSET;
    for (BYTE cs : otherCjk) {
        if (contains(ascending, cs))
            return cs;
    }
    if (contains(ascending, SYMBOL_CHARSET))
        return SYMBOL_CHARSET;
    if (contains(ascending, ANSI_CHARSET))
        return ANSI_CHARSET;
    return ascending.front();
}

std::vector<BYTE> enumerationOrder(const std::vector<BYTE> &ascending)
{
    if (ascending.empty())
        return {ANSI_CHARSET};
    const BYTE first = primary(ascending);
    std::vector<BYTE> result{first};
    for (BYTE cs : ascending) {
        if (cs != first)
            result.push_back(cs);
    }
    return result;
}

bool hasVerticalFace(const std::vector<BYTE> &charsets)
{
    return contains(charsets, SHIFTJIS_CHARSET) ||
           std::any_of(otherCjk.begin(), otherCjk.end(),
                       [&](BYTE cs) { return contains(charsets, cs); });
}

} // namespace Charsets
