#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The windows ask for the faces "ＭＳ Ｐゴシック" and "ＭＳ ゴシック", which Linux machines
// rarely have. Maps each to one stand-in among the book's faces (bookFontconfig()): the installed
// face that carries every character of interfaceCharacters() (where none does, the most of them),
// the usual Japanese faces first, then the one fontconfig matches best. From then on a widget font
// that names one of them names its stand-in alone, so that Qt never looks the missing face up
// through its fallback list (seconds with thousands of fonts installed); and where the stand-in
// lacks characters, with font merging off, so that they show as boxes instead of sending Qt through
// every installed font for each one.
void installJapaneseFaceSubstitutions();

// Qt's own dialogs (the file dialog, message boxes) draw with the application font: give
// it the stand-in of the interface face, at the size the desktop asks for, so that they
// show Japanese text in a Japanese face and Qt finds their face at once. Kept so when a
// platform theme sets an application font of its own later, at the theme's size.
void useJapaneseInterfaceFont();

// Whether the stand-ins chosen by installJapaneseFaceSubstitutions() carry every character
// of interfaceCharacters().
bool interfaceStandInsCoverText();

// The font files the windows draw with: those of the stand-ins chosen by
// installJapaneseFaceSubstitutions() (all their styles), of an interface face installed
// itself, and of the installed faces fontconfig's configuration names for the generic
// families, for the characters the others lack. Sorted, each once; none without a stand-in.
std::vector<QByteArray> interfaceFontFiles();
