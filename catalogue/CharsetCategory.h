#pragma once

#include <cstdint>

// The charset category of a family: which heading font, heading size and sample text
// its lines get. It indexes three-entry tables, so no other value is ever stored.
using CharsetCategory = std::int32_t;

constexpr CharsetCategory symbolCategory = 0;
constexpr CharsetCategory ansiCategory = 1;
constexpr CharsetCategory shiftJisCategory = 2;
constexpr int charsetCategoryCount = 3;
