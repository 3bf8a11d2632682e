#pragma once

// The windows ask for the faces "ＭＳ Ｐゴシック" and "ＭＳ ゴシック", which Linux machines
// rarely have. Maps them to installed Japanese faces, so the Japanese interface never
// falls back to a Latin-only face (and Qt never walks fontconfig's whole fallback list).
void installJapaneseFaceSubstitutions();
