#pragma once

// Names of the dynamic properties that the forms set on their widgets and actions and
// the code reads back; the .ui files spell them the same way.
namespace PropertyName {

// What the status line shows while the mouse is over the object.
inline constexpr char hint[] = "Hint";
// The help topic F1 opens over the object.
inline constexpr char helpContext[] = "HelpContext";

} // namespace PropertyName
