#!/usr/bin/env python3
"""Checks that a PNG holds a picture: its size in pixels, and more than a few
distinct colours (a blank or one-colour render has one or two).

    tools/png_check.py FILE.png MIN_WIDTH MIN_HEIGHT MIN_COLOURS
"""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise SystemExit(f"{path}: expected 8-bit RGB or RGBA, not interlaced")
    step = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    colours = set()
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 0xFF
        for i in range(0, stride, step):
            colours.add(bytes(line[i:i + step]))
        previous = line
    return width, height, len(colours)


def main():
    path, min_width, min_height, min_colours = sys.argv[1], *map(int, sys.argv[2:5])
    width, height, colours = pixels(path)
    print(f"{path}: {width} x {height} pixels, {colours} colours")
    if width < min_width or height < min_height or colours < min_colours:
        raise SystemExit(f"{path}: too small or too few colours")


main()
