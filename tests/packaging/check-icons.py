#!/usr/bin/env python3
"""Checks the committed icons against their generator and the icon rules.

    check-icons.py GENERATOR ICON_DIR APP_ID SIZE...

The committed files must be what the generator draws now (compared as decoded
pixels, so a different zlib does not matter), the 32 x 32 image of the windows
a 16-colour palette PNG, and every theme size present at its size.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg)


def png(path):
    """(IHDR fields, PLTE, tRNS, decompressed image data) of a PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("%s: bad CRC in %r" % (path, kind))
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
        pos += 12 + length
    ihdr = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    return ihdr, chunks.get(b"PLTE"), chunks.get(b"tRNS"), zlib.decompress(idat)


def main():
    generator, icon_dir, app_id = sys.argv[1:4]
    sizes = [int(s) for s in sys.argv[4:]]
    if not sizes:
        sys.exit("no sizes given")

    with tempfile.TemporaryDirectory() as fresh:
        subprocess.run([sys.executable, generator, fresh], check=True)
        names = ["orbelain32.png"] + ["hicolor/%dx%d/%s.png" % (s, s, app_id) for s in sizes]
        for name in names:
            committed = os.path.join(icon_dir, name)
            if not os.path.exists(committed):
                fail("%s is missing" % name)
                continue
            if png(committed) != png(os.path.join(fresh, name)):
                fail("%s differs from what make-icons.py draws" % name)
        with open(os.path.join(icon_dir, "orbelain.svg"), encoding="utf-8") as a, \
                open(os.path.join(fresh, "orbelain.svg"), encoding="utf-8") as b:
            if a.read() != b.read():
                fail("orbelain.svg differs from what make-icons.py draws")

    ihdr, plte, trns, _ = png(os.path.join(icon_dir, "orbelain32.png"))
    width, height, depth, colour_type = ihdr[:4]
    if (width, height) != (32, 32):
        fail("orbelain32.png is %dx%d, not 32x32" % (width, height))
    if colour_type != 3 or depth != 4:
        fail("orbelain32.png is not a 4-bit palette image (type %d, depth %d)" % (colour_type, depth))
    if plte is None or len(plte) // 3 > 16:
        fail("orbelain32.png has no palette of at most 16 colours")
    if not trns:
        fail("orbelain32.png has no transparent colour")

    for s in sizes:
        path = os.path.join(icon_dir, "hicolor/%dx%d/%s.png" % (s, s, app_id))
        if os.path.exists(path):
            w, h = png(path)[0][:2]
            if (w, h) != (s, s):
                fail("%s is %dx%d" % (path, w, h))

    if failures:
        sys.exit(1)
    print("icons OK: %d sizes, 16-colour 32x32, SVG" % len(sizes))


if __name__ == "__main__":
    main()
