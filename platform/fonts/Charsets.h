#pragma once

#include "platform/fonts/FontEnum.h"

#include <cstdint>
#include <vector>

// The character sets of a face, from its OS/2 code page bits.
namespace Charsets {

// The charsets of the set bits of ulCodePageRange1, in ascending bit order; empty when
// no bit of the table is set.
std::vector<BYTE> fromCodePageRange(std::uint32_t codePageRange1);

// The charset a family is delivered with when the whole list is enumerated.
BYTE primary(const std::vector<BYTE> &ascending);

// The order of a named enumeration: the primary first, then the others as given.
std::vector<BYTE> enumerationOrder(const std::vector<BYTE> &ascending);

// Whether a family with these charsets also has a vertical ("@") face.
bool hasVerticalFace(const std::vector<BYTE> &charsets);

} // namespace Charsets
