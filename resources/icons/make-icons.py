#!/usr/bin/env python3
"""Draws Orbelain's icon: an open sample book with "A" and "あ" on its pages.

One geometry, on a 32 x 32 grid, gives every file:
  orbelain.svg          the scalable icon
  orbelain32.png        the 32 x 32, 16-colour palette image the windows show
  hicolor/NxN/...png    the icon theme sizes, true colour with alpha

Only the standard library is used, so the icons can be redrawn anywhere:
    make-icons.py OUTPUT_DIR
"""

import math
import os
import struct
import sys
import zlib

APP_ID = "io.github.orbelain.Orbelain"
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The palette of the 32 x 32 image; index 0 is transparent.  The greys and
# pale tints are there for the anti-aliased edges of the ink and the cover.
PALETTE = [
    (0, 0, 0),        # 0 transparent
    (24, 24, 32),     # 1 ink
    (80, 80, 88),     # 2 dark grey
    (128, 128, 136),  # 3 grey
    (176, 176, 184),  # 4 light grey
    (216, 214, 206),  # 5 page shadow
    (255, 253, 244),  # 6 page
    (104, 20, 28),    # 7 cover dark
    (160, 36, 40),    # 8 cover
    (204, 92, 84),    # 9 cover light
    (28, 52, 120),    # 10 blue ink
    (92, 112, 176),   # 11 blue mid
    (176, 188, 224),  # 12 blue pale
    (232, 231, 226),  # 13 page grey
    (56, 16, 20),     # 14 cover edge
    (208, 208, 214),  # 15 pale grey
]

INK = (24, 24, 32)
BLUE = (28, 52, 120)
PAGE = (255, 253, 244)
PAGE_SHADE = (226, 222, 208)
COVER = (160, 36, 40)
COVER_EDGE = (96, 18, 26)
SPINE = (176, 176, 184)
GUTTER = (128, 128, 136)
LINE = (150, 150, 158)


# ---------------------------------------------------------------- geometry

def quad(p0, p1, p2, steps=12):
    """Points of a quadratic Bezier curve, without p0."""
    pts = []
    for i in range(1, steps + 1):
        t = i / steps
        a, b, c = (1 - t) ** 2, 2 * (1 - t) * t, t * t
        pts.append((a * p0[0] + b * p1[0] + c * p2[0],
                    a * p0[1] + b * p1[1] + c * p2[1]))
    return pts


class Shape:
    """A filled outline (fill) or a round-capped line (stroke) of one colour."""

    def __init__(self, colour, svg_d, polygons=None, stroke=None, width=0.0):
        self.colour = colour
        self.svg_d = svg_d
        self.polygons = polygons or []   # for fills
        self.stroke = stroke             # list of points, for strokes
        self.width = width


def poly_path(points):
    return "M" + " L".join("%g %g" % p for p in points) + " Z"


def fill(colour, points):
    return Shape(colour, poly_path(points), polygons=[points])


def line(colour, width, start, *segments):
    """A stroke through straight ('L', p) and quadratic ('Q', c, p) segments."""
    d = "M%g %g" % start
    pts = [start]
    for seg in segments:
        if seg[0] == "L":
            d += " L%g %g" % seg[1]
            pts.append(seg[1])
        else:
            d += " Q%g %g %g %g" % (seg[1] + seg[2])
            pts.extend(quad(pts[-1], seg[1], seg[2]))
    return Shape(colour, d, stroke=pts, width=width)


def page_outline(x0, x1, top_outer, top_inner, bottom):
    """A page whose top edge sags toward the spine, as an open book's does."""
    outer, inner = (x0, x1) if x0 < x1 else (x1, x0)
    if x0 < x1:   # left page: outer edge at x0
        pts = [(x0, top_outer)] + quad((x0, top_outer), ((x0 + x1) / 2, top_outer - 0.6),
                                       (x1, top_inner), 8)
        pts += [(x1, bottom), (x0, bottom)]
    else:         # right page: outer edge at x0 (larger x)
        pts = [(x1, top_inner)] + quad((x1, top_inner), ((x0 + x1) / 2, top_outer - 0.6),
                                       (x0, top_outer), 8)
        pts += [(x0, bottom), (x1, bottom)]
    return pts


def shapes():
    s = []
    # Cover, a little larger than the pages, with a darker rim.  Edges lie on
    # whole units so that the 32 x 32 image stays sharp.
    s.append(fill(COVER_EDGE, [(0, 8), (32, 8), (32, 30), (18, 30), (16, 31),
                               (14, 30), (0, 30)]))
    s.append(fill(COVER, [(1, 9), (31, 9), (31, 29), (1, 29)]))
    # Page edges seen under the open pages.
    s.append(fill(PAGE_SHADE, page_outline(1, 16, 5, 6, 28)))
    s.append(fill(PAGE_SHADE, page_outline(31, 16, 5, 6, 28)))
    # The two pages, meeting in a shaded gutter.
    s.append(fill(PAGE, page_outline(2, 16, 4, 5, 27)))
    s.append(fill(PAGE, page_outline(30, 16, 4, 5, 27)))
    s.append(fill(SPINE, [(15, 5), (17, 5), (17, 28), (15, 28)]))
    s.append(fill(GUTTER, [(15.75, 5), (16.25, 5), (16.25, 28), (15.75, 28)]))

    # "A" on the left page: a thin left stem, a heavy right stem, as a
    # type specimen shows a face's contrast.
    s.append(line(INK, 1.0, (5, 19), ("L", (8.5, 6.5))))
    s.append(fill(INK, [(8, 6), (9.6, 6), (13.6, 19.5), (11.4, 19.5)]))
    s.append(line(INK, 1.0, (6.5, 15), ("L", (11.4, 15))))
    s.append(line(INK, 1.0, (4, 19.5), ("L", (6.5, 19.5))))     # serifs
    s.append(line(INK, 1.0, (10.5, 19.5), ("L", (14.5, 19.5))))

    # "あ" on the right page.
    s.append(line(BLUE, 1.0, (18.5, 8.5), ("L", (26.5, 8.2))))                # top bar
    s.append(line(BLUE, 1.0, (21.5, 6), ("Q", (21.2, 13), (22.6, 19.5))))     # down stroke
    s.append(line(BLUE, 1.0, (25.5, 11),                                      # loop
                  ("Q", (22.5, 19), (20, 18.5)),
                  ("Q", (18, 17.5), (19.5, 15)),
                  ("Q", (22, 12), (25.3, 12.5)),
                  ("Q", (28.6, 13.4), (27.8, 16.6)),
                  ("Q", (27, 19.2), (24.5, 20))))

    # Sample lines in smaller sizes below each glyph.
    for y, x0, x1 in ((22.5, 4, 14), (24.5, 4, 11.5)):
        s.append(line(LINE, 1.0, (x0, y), ("L", (x1, y))))
    for y, x0, x1 in ((22.5, 18, 28), (24.5, 18, 25.5)):
        s.append(line(LINE, 1.0, (x0, y), ("L", (x1, y))))
    return s


# ---------------------------------------------------------------- SVG

def hexcol(c):
    return "#%02x%02x%02x" % c


def write_svg(path, shape_list):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
           'viewBox="0 0 32 32">',
           '  <title>Orbelain</title>']
    for sh in shape_list:
        if sh.stroke is None:
            out.append('  <path d="%s" fill="%s"/>' % (sh.svg_d, hexcol(sh.colour)))
        else:
            out.append('  <path d="%s" fill="none" stroke="%s" stroke-width="%g" '
                       'stroke-linecap="round" stroke-linejoin="round"/>'
                       % (sh.svg_d, hexcol(sh.colour), sh.width))
    out.append('</svg>')
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


# ---------------------------------------------------------------- raster

def circle(cx, cy, r, n=16):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n))
            for i in range(n)]


def stroke_polygons(pts, width):
    """Round-capped, round-joined stroke as a union of quads and discs."""
    r = width / 2
    polys = [circle(x, y, r) for x, y in pts]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy)
        if n == 0:
            continue
        nx, ny = -dy / n * r, dx / n * r
        polys.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    return polys


def coverage(shape, size, ss):
    """Per-pixel coverage 0..ss*ss of a shape at the given pixel size."""
    n = size * ss
    scale = n / 32.0
    mask = bytearray(n * n)
    polys = shape.polygons if shape.stroke is None else stroke_polygons(shape.stroke, shape.width)
    for poly in polys:
        pts = [(x * scale, y * scale) for x, y in poly]
        ys = [p[1] for p in pts]
        ymin = max(0, int(math.floor(min(ys))))
        ymax = min(n - 1, int(math.ceil(max(ys))))
        edges = list(zip(pts, pts[1:] + pts[:1]))
        for row in range(ymin, ymax + 1):
            yc = row + 0.5
            xs = []
            for (xa, ya), (xb, yb) in edges:
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                a = max(0, int(math.ceil(xs[i] - 0.5)))
                b = min(n, int(math.ceil(xs[i + 1] - 0.5)))
                if b > a:
                    mask[row * n + a:row * n + b] = b"\x01" * (b - a)
    cov = [0] * (size * size)
    for row in range(n):
        base = row * n
        if not any(mask[base:base + n]):
            continue
        prow = (row // ss) * size
        for px in range(size):
            c = sum(mask[base + px * ss:base + px * ss + ss])
            if c:
                cov[prow + px] += c
    return cov


def render(size, shape_list, ss=4, crisp=False):
    """Straight-alpha RGBA floats, shapes painted in order.

    crisp steepens the edges, for the 16-colour image, where faint
    anti-aliasing would only turn into specks of the nearest palette colour."""
    full = ss * ss
    img = [(0.0, 0.0, 0.0, 0.0)] * (size * size)
    for sh in shape_list:
        cov = coverage(sh, size, ss)
        r, g, b = sh.colour
        for i, c in enumerate(cov):
            if not c:
                continue
            a = c / full
            if crisp:
                a = min(1.0, max(0.0, (a - 0.25) / 0.5))
                if a == 0:
                    continue
            dr, dg, db, da = img[i]
            oa = a + da * (1 - a)
            img[i] = ((r * a + dr * da * (1 - a)) / oa,
                      (g * a + dg * da * (1 - a)) / oa,
                      (b * a + db * da * (1 - a)) / oa, oa)
    return img


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def write_png_rgba(path, size, img):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for r, g, b, a in img[y * size:(y + 1) * size]:
            raw += bytes((round(r), round(g), round(b), round(a * 255)))
    data = (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def nearest(rgb):
    best, dist = 1, None
    for i, p in enumerate(PALETTE[1:], 1):
        d = sum((u - v) ** 2 for u, v in zip(rgb, p))
        if dist is None or d < dist:
            best, dist = i, d
    return best


def write_png_palette(path, size, img):
    """4-bit palette PNG; pixels under half coverage become transparent."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        idx = [0 if a < 0.5 else nearest((r, g, b))
               for r, g, b, a in img[y * size:(y + 1) * size]]
        for i in range(0, size, 2):
            raw.append((idx[i] << 4) | (idx[i + 1] if i + 1 < size else 0))
    plte = b"".join(bytes(c) for c in PALETTE)
    trns = b"\x00"
    data = (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0))
            + png_chunk(b"PLTE", plte)
            + png_chunk(b"tRNS", trns)
            + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icons.py OUTPUT_DIR")
    out = sys.argv[1]
    shape_list = shapes()
    os.makedirs(out, exist_ok=True)
    write_svg(os.path.join(out, "orbelain.svg"), shape_list)
    write_png_palette(os.path.join(out, "orbelain32.png"), 32, render(32, shape_list, 8, crisp=True))
    for size in THEME_SIZES:
        d = os.path.join(out, "hicolor", "%dx%d" % (size, size))
        os.makedirs(d, exist_ok=True)
        write_png_rgba(os.path.join(d, APP_ID + ".png"), size,
                       render(size, shape_list, 8 if size <= 64 else 4))


if __name__ == "__main__":
    main()
