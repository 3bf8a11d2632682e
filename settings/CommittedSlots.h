#pragma once

#include <QRadioButton>

#include <cstdint>

// The committed settings of a dialog: fixed slot arrays of control references with a
// count, and one saved value per used slot. Both option dialogs keep their radio buttons
// this way.
constexpr int slotCapacity = 16;

inline void saveRadioStates(QRadioButton *const radios[], std::int32_t count, bool saved[])
{
    for (std::int32_t i = 0; i < count; ++i)
        saved[i] = radios[i]->isChecked();
}

// In slot order: setting the state a radio already has does nothing; setting one checked
// unchecks its group and runs its click handler, which brings the enabled states back
// with the selection. Unchecking the checked radio of a group is refused by Qt, which is
// harmless, since the group's saved radio is checked in its own turn.
inline void restoreRadioStates(QRadioButton *const radios[], std::int32_t count, const bool saved[])
{
    for (std::int32_t i = 0; i < count; ++i)
        radios[i]->setChecked(saved[i]);
}
