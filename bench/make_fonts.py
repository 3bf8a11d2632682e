#!/usr/bin/python3
"""Makes a font set of N families for the benchmark, or reuses the one already made.

Every family is a copy of one small free font (IPA P Gothic, cut down to the glyphs the
book and the program's windows draw, its vertical forms kept) under its own family name;
every fourth one is a Japanese family, with the 932 code-page bit and a Japanese name.
The set lives in <cache>/set-<N>/ with its own fontconfig configuration and cache, so
fontconfig sees this set alone.

The "latin" kind is N Latin families whose fonts carry ASCII and Latin-1 only, so that
no font of the set covers the windows' texts; it lives in <cache>/set-latin-<N>/. Beside
each set's fonts.conf (the set alone) a fonts-covered.conf adds IPA Gothic's folder: the
help's text, for one, needs more than the set's cut-down fonts carry.

Usage: make_fonts.py CACHE_DIR N [latin]
Prints the set's folder.
"""

import glob
import hashlib
import io
import os
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

BASE_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
# The folder of a face that covers every character of the windows.
COVERING_FOLDER = "/usr/share/fonts/opentype/ipafont-gothic"
LATIN_SAMPLE = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
JAPANESE_SAMPLE = "美しいかなと漢字が作り出すさまざまなイメージが紙面を彩る。"
JAPANESE_FAMILY = "ベンチゴシック"
# Five digits, replaced in the compiled name table by each copy's number.
PLACEHOLDER = "#####"

LANG_ENGLISH = 0x409
LANG_JAPANESE = 0x411
CODE_PAGE_LATIN1 = 1 << 0
CODE_PAGE_932 = 1 << 17


def is_japanese(index, latin=False):
    return not latin and index % 4 == 3


def family_name(index, latin=False):
    if is_japanese(index, latin):
        return "%s%05d" % (JAPANESE_FAMILY, index)
    return "Bench Sans %05d" % index


def window_text():
    """Every character beyond ASCII that the program's windows show.

    A real Japanese font covers them all; without them Qt would look through every
    family of the set for a fallback, a cost no installed system has."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    chars = set(chr(c) for c in range(0xA0, 0x100))
    for pattern in ("forms/*.ui", "shell/*.cpp", "samplebook/*.cpp", "settings/*.cpp",
                    "catalogue/*.cpp", "platform/core/*.cpp"):
        for path in glob.glob(os.path.join(root, pattern)):
            with open(path, encoding="utf-8") as f:
                chars.update(c for c in f.read() if ord(c) >= 0x3000)
    return "".join(sorted(chars))


def latin_text():
    return "".join(chr(c) for c in range(0x20, 0x7F)) + "".join(chr(c) for c in range(0xA0, 0x100))


def glyph_text(latin=False):
    if latin:
        return latin_text()
    return ("".join(chr(c) for c in range(0x20, 0x7F)) + JAPANESE_SAMPLE + JAPANESE_FAMILY +
            window_text())


def cut_down_base(latin=False):
    """The base font with only the glyphs the book and the windows draw."""
    font = TTFont(BASE_FONT)
    options = subset.Options()
    # The vertical forms stay, so an "@" face has something vertical to draw.
    options.layout_features = [] if latin else ["vert"]
    options.hinting = False
    options.name_IDs = []
    options.notdef_outline = True
    options.glyph_names = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=glyph_text(latin))
    subsetter.subset(font)
    return font


def template(base, japanese):
    """The compiled font of one kind, its names carrying the placeholder."""
    buffer = io.BytesIO()
    base.save(buffer)
    buffer.seek(0)
    font = TTFont(buffer)
    name = font["name"]
    name.names = []
    english = ("Bench Gothic " if japanese else "Bench Sans ") + PLACEHOLDER
    postscript = english.replace(" ", "")
    records = [(LANG_ENGLISH, english)]
    if japanese:
        records.append((LANG_JAPANESE, JAPANESE_FAMILY + PLACEHOLDER))
    for lang, family in records:
        name.setName(family, 1, 3, 1, lang)
        name.setName("Regular", 2, 3, 1, lang)
        name.setName(family, 4, 3, 1, lang)
    name.setName(postscript, 3, 3, 1, LANG_ENGLISH)
    name.setName(postscript, 6, 3, 1, LANG_ENGLISH)
    os2 = font["OS/2"]
    os2.ulCodePageRange1 = CODE_PAGE_LATIN1 | (CODE_PAGE_932 if japanese else 0)
    os2.ulCodePageRange2 = 0
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def generator_stamp(count, latin):
    digest = hashlib.sha256()
    with open(__file__, "rb") as f:
        digest.update(f.read())
    digest.update(glyph_text(latin).encode("utf-8"))
    return "%s %d\n" % (digest.hexdigest()[:16], count)


def vertical_forms(font_data):
    """The characters of the Japanese sample that the font's vert feature replaces."""
    font = TTFont(io.BytesIO(font_data))
    if "GSUB" not in font or font["GSUB"].table.FeatureList is None:
        return ""
    table = font["GSUB"].table
    replaced = set()
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag != "vert":
            continue
        for index in record.Feature.LookupListIndex:
            for sub in table.LookupList.Lookup[index].SubTable:
                sub = getattr(sub, "ExtSubTable", sub)
                replaced.update(getattr(sub, "mapping", {}))
    cmap = font.getBestCmap()
    return "".join(c for c in JAPANESE_SAMPLE if cmap.get(ord(c)) in replaced)


def write_config(path, folders, cache):
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                "<fontconfig>\n" +
                "".join("  <dir>%s</dir>\n" % folder for folder in folders) +
                "  <cachedir>%s</cachedir>\n"
                "  <config><rescan><int>0</int></rescan></config>\n"
                "</fontconfig>\n" % cache)
    # Fill fontconfig's cache now, so every bench run starts from a warm cache.
    env = dict(os.environ, FONTCONFIG_FILE=path)
    subprocess.run(["fc-cache", "-f"], env=env, check=True)


def make_set(folder, count, latin):
    fonts = os.path.join(folder, "fonts")
    os.makedirs(fonts, exist_ok=True)
    base = cut_down_base(latin)
    marker = PLACEHOLDER.encode("utf-16-be")
    kinds = {False: template(base, False), True: template(base, True)}
    # The base font has vertical forms of the long vowel mark and the full stop, at least.
    if not latin and not set("ー。") <= set(vertical_forms(kinds[True])):
        sys.exit("make_fonts: the vertical forms did not survive the cut")
    manifest = []
    for index in range(count):
        japanese = is_japanese(index, latin)
        data = kinds[japanese]
        occurrences = data.count(marker)
        if occurrences == 0:
            sys.exit("make_fonts: the name placeholder did not survive compilation")
        data = data.replace(marker, ("%05d" % index).encode("utf-16-be"))
        file_name = "bench%05d.ttf" % index
        with open(os.path.join(fonts, file_name), "wb") as f:
            f.write(data)
        manifest.append("%s\t%s\t%s\n" % (file_name, family_name(index, latin),
                                          "ja" if japanese else "latin"))
    with open(os.path.join(folder, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.writelines(manifest)
    cache = os.path.join(folder, "fc-cache")
    write_config(os.path.join(folder, "fonts.conf"), [fonts], cache)
    write_config(os.path.join(folder, "fonts-covered.conf"), [fonts, COVERING_FOLDER], cache)


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] != "latin"):
        sys.exit(__doc__)
    cache, count = sys.argv[1], int(sys.argv[2])
    latin = len(sys.argv) == 4
    folder = os.path.join(cache, ("set-latin-%d" if latin else "set-%d") % count)
    stamp_path = os.path.join(folder, "complete")
    stamp = generator_stamp(count, latin)
    try:
        with open(stamp_path, encoding="utf-8") as f:
            if f.read() == stamp:
                print(folder)
                return
    except FileNotFoundError:
        pass
    if os.path.exists(folder):
        subprocess.run(["rm", "-rf", "--", folder], check=True)
    print("making %d fonts in %s" % (count, folder), file=sys.stderr)
    make_set(folder, count, latin)
    with open(stamp_path, "w", encoding="utf-8") as f:
        f.write(stamp)
    print(folder)


if __name__ == "__main__":
    main()
