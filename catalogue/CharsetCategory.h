#pragma once

#include <cstdint>

// The charset category of a family: which heading font, heading size and sample text
// its lines get. It indexes three-entry tables, so no other value is ever stored.
using CharsetCategory = std::int32_t;

constexpr CharsetCategory SYMBOL_CATEGORY = 0;
constexpr CharsetCategory ANSI_CATEGORY = 1;
constexpr CharsetCategory SHIFTJIS_CATEGORY = 2;
constexpr int CHARSET_CATEGORY_COUNT = 3;
