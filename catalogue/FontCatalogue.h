#pragma once

#include <cstdint>

#include "catalogue/CharsetCategory.h"
#include "platform/fonts/FontEnum.h"
#include "settings/RunSettings.h"

class TListBox;

// Whether the family of one enumerated font enters the sample book: a TrueType entry
// passing the SHIFTJIS class with both its filters, or the SYMBOL test, or the ANSI
// test, each only when its class is included. Failing the SHIFTJIS class's direction
// filter keeps the family out whatever the other classes say.
bool familyAdmitted(const Admission &admission, const ENUMLOGFONT &elf, int fontType);

// What the listing pass hands FontListProc through the enumeration's user value.
struct FamilyListing
{
    Admission admission;
    TListBox *list;
};

// Enumeration callback of the Run command's listing pass: adds the face name of every
// family the listing's settings admit to its list. The user value is the address of a
// FamilyListing. Always returns 1.
int FontListProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *metric, int fontType,
                 std::intptr_t userValue);

// Enumeration callback that classifies one named family: the first TrueType entry sets
// the category (returns 0); other entries are passed over (returns 1). The user value
// is the address of the CharsetCategory to set, the progress dialog's FontCategory in a
// run. A charset that no test hits leaves the category as it was.
int FontCategoryProc(const ENUMLOGFONT *elf, const NEWTEXTMETRIC *metric, int fontType,
                     std::intptr_t userValue);

// Stores a category into the one a classification sets, nothing else.
void SetFontCategory(CharsetCategory *target, CharsetCategory category);
