#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_rtfwriter: small books in the target's input format
(an operation byte, then its arguments; texts as a length byte and UTF-16LE units)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_rtfwriter")


def text(s):
    units = s.encode("utf-16-le", "surrogatepass")
    assert len(units) // 2 <= 48
    return bytes([len(units) // 2]) + units


def word(n):
    return struct.pack("<H", n)


def append(s):
    return b"\x00" + text(s)


def line(s, face, size, indent):
    return b"\x04" + text(s) + text(face) + word(size - 1) + bytes([1 if indent else 0])


def face(start, length, name):
    return b"\x01" + word(start) + word(length) + text(name)


def size(start, length, points):
    return b"\x02" + word(start) + word(length) + word(points - 1)


def indents(start, length, first, left):
    return b"\x03" + word(start) + word(length) + word(first) + word(left)


def cut(start, length):
    return word(start) + word(length)


SEEDS = {
    "book": line("DejaVu Sans", "IPAゴシック", 12, False)
    + line("ABCDEFG abcdefg", "DejaVu Sans", 8, True)
    + line("あいうえお 永", "DejaVu Sans", 30, True)
    + cut(3, 20),
    "specials": line("a\\b{c}d\te;f", "Odd {;} \\ Face", 12, False) + cut(0, 5),
    "control characters": line("\x00\x01\x1f\x7f", "nul\x00face\x01", 9, False)
    + line("x", "\r\nname\t", 10, True),
    "outside cp932": line("é한😀\u2028ｱ亜é", "IPA😀ゴシック", 60, True) + cut(1, 3),
    "line breaks": line("one\r\ntwo\rthree\nfour\u2029five", "Mono Face", 12, True),
    "ranges": append("first line")
    + append("")
    + append("third あ")
    + face(2, 12, "Symbol")
    + size(5, 9, 30)
    + indents(0, 30, 20, 20)
    + face(0, 0, "Empty range")
    + cut(4, 9),
    "lone surrogates": line("\ud800a\udfff", "\udc00\ud83d", 12, False),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name.replace(" ", "_")), "wb") as f:
        f.write(data)
