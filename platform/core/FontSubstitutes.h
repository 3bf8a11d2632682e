#pragma once

// The windows ask for the faces "ＭＳ Ｐゴシック" and "ＭＳ ゴシック", which Linux machines
// rarely have. Maps them to installed Japanese faces (where none of the usual ones is
// installed, to the face fontconfig picks for Japanese), so the Japanese interface never
// falls back to a Latin-only face; and from then on a widget font that names one of them
// names its first stand-in alone, so that Qt never looks the missing face up through its
// fallback list (seconds with thousands of fonts installed).
void installJapaneseFaceSubstitutions();

// Qt's own dialogs (the file dialog, message boxes) draw with the application font: give
// it the stand-in of the interface face, at the size the desktop asks for, so that they
// show Japanese text in a Japanese face and Qt finds their face at once.
void useJapaneseInterfaceFont();
