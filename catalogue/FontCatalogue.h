#pragma once

#include <cstdint>

#include "catalogue/CharsetCategory.h"
#include "platform/fonts/FontEnum.h"

class TForm5;

// Enumeration callback of the Run command's listing pass: adds the face name of every
// family the main window's class check boxes and the environment dialog's SHIFTJIS
// filters admit to the main window's family list. Always returns 1.
int FontListProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *metric, int fontType,
                 std::intptr_t userValue);

// Enumeration callback that classifies one named family: the first TrueType entry sets
// Form5's FontCategory (returns 0); other entries are passed over (returns 1). A charset
// that no test hits leaves the category as it was.
int FontCategoryProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *metric, int fontType,
                     std::intptr_t userValue);

// Stores a category into the dialog's FontCategory, nothing else.
void SetFontCategory(TForm5 *form, int category);
