#pragma once

#include <QString>

#include <array>
#include <optional>

// What one run of the Run command reads of the settings, as plain values: taken from the
// windows' controls once, when the command starts, and handed to the font catalogue and
// to the run. Nothing here knows a window, so the rules that use these values can be
// tried without any.

// The charset classes in the order of their numbers: SYMBOL, ANSI, SHIFTJIS.
constexpr int settingsClassCount = 3;
// The sample sizes of the main window's check boxes, in the order they are written.
constexpr std::array<int, 4> sampleSizes = {8, 12, 30, 60};

// The SHIFTJIS class's filters: the writing direction of a face (vertical faces' full
// names begin with "@") and its pitch.
enum class Direction { Horizontal, Vertical, Both };
enum class Pitch { Fixed, Proportional, Both };

// Which families the font catalogue admits into the family list.
struct Admission
{
    // The main window's class check boxes, by class number.
    std::array<bool, settingsClassCount> classes = {};
    Direction direction = Direction::Horizontal;
    Pitch pitch = Pitch::Both;
};

// A heading font the environment dialog specifies, as its controls hold it: the size
// is the edit's text, converted only when the run writes, where one that is not a whole
// number stops the run.
struct HeadingChoice
{
    QString face;
    QString size;
};

struct RunSettings
{
    Admission admission;
    // The main window's size check boxes, in the order of sampleSizes.
    std::array<bool, sampleSizes.size()> sizes = {};
    // Each class's sample text as the sample text dialog chooses it (standard or custom).
    std::array<QString, settingsClassCount> sampleTexts;
    // The ANSI sample goes ahead of the SHIFTJIS one, on a line of its own.
    bool ansiAhead = false;
    // Unset: the class's standard heading font.
    std::array<std::optional<HeadingChoice>, settingsClassCount> headings;
};
