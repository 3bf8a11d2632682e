#!/usr/bin/python3
"""Writes the fuzz target's two fixed fonts and its seed corpus (run by hand; the
results are kept beside this script).

Usage: make_seeds.py OUTPUT_DIR
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import make_fixtures as mf  # noqa: E402

from fontTools import subset  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NIMBUS = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"


def tiny(source):
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = []
    options.drop_tables += ["FFTM", "GSUB", "GPOS", "GDEF", "kern", "gasp", "MATH"]
    font = TTFont(source)
    sub = subset.Subsetter(options)
    sub.populate(text="Ab")
    sub.subset(font)
    return font


def main():
    out = sys.argv[1]
    fonts = os.path.join(out, "fonts")
    corpus = os.path.join(out, "corpus")
    os.makedirs(fonts, exist_ok=True)
    os.makedirs(corpus, exist_ok=True)

    def make(source, family, bits=(0,), **names):
        font = tiny(source)
        mf.proportional(font)
        mf.set_names(font, family, mac=False, **names)
        mf.set_codepages(font, bits)
        return font

    make(DEJAVU, "Orbelain Fuzz Control").save(os.path.join(fonts, "control.ttf"))
    make(DEJAVU, "Orbelain Fuzz Listed").save(os.path.join(fonts, "listed.ttf"))

    make(DEJAVU, "Seed Glyf", bits=(0, 1, 2)).save(os.path.join(corpus, "glyf.ttf"))
    make(NIMBUS, "Seed CFF").save(os.path.join(corpus, "cff.otf"))
    make(DEJAVU, "Seed Japanese", bits=(0, 17), family_ja="種書体",
         full_ja="種書体 標準").save(os.path.join(corpus, "japanese.ttf"))
    # A Japanese name just past the face-name field, so that mutations land in the cut.
    long_ja = "ABシード書体の三十二バイトの名前"  # 32 bytes: the cut falls inside a character
    make(DEJAVU, "Seed Long", bits=(0, 17), family_ja=long_ja,
         full_ja=long_ja + " 標準").save(os.path.join(corpus, "long.ttf"))
    font = make(DEJAVU, "Seed Symbol", bits=(31,))
    mf.symbol_cmap(font)
    font.save(os.path.join(corpus, "symbol.ttf"))
    font = make(DEJAVU, "Seed No OS2")
    del font["OS/2"]
    font.save(os.path.join(corpus, "noos2.ttf"))


if __name__ == "__main__":
    main()
