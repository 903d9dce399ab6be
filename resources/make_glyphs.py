#!/usr/bin/env python3
"""Writes kxeInternalImages.bmp: the ten bookmark glyphs, 11 x 14 pixels each, side by side.

Each glyph is a small raised button (light grey face, white top and left edge, dark grey
bottom and right edge) with its digit in black. The file is an uncompressed 16-colour
Windows bitmap. Run it from anywhere; it writes next to itself.
"""
import os
import struct

GLYPH_W, GLYPH_H, COUNT = 11, 14, 10

# 16-colour palette as (r, g, b); indexes used below.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, LIGHT_GREY, DARK_GREY, WHITE = 0, 7, 8, 15

# Digits, 5 x 7.
DIGITS = {
    0: [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    1: ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    2: [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    3: ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    4: ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    5: ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    6: ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    7: ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    8: [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    9: [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
}


def glyph_pixel(n, x, y):
    if y == 0 or x == 0:
        return WHITE if x < GLYPH_W - 1 and y < GLYPH_H - 1 else DARK_GREY
    if y == GLYPH_H - 1 or x == GLYPH_W - 1:
        return DARK_GREY
    dx, dy = x - 3, y - 3
    if 0 <= dx < 5 and 0 <= dy < 7 and DIGITS[n][dy][dx] == "#":
        return BLACK
    return LIGHT_GREY


def main():
    width, height = GLYPH_W * COUNT, GLYPH_H
    stride = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        indexes = [glyph_pixel(x // GLYPH_W, x % GLYPH_W, y) for x in range(width)]
        if len(indexes) % 2:
            indexes.append(0)
        row = bytes((indexes[i] << 4) | indexes[i + 1] for i in range(0, len(indexes), 2))
        rows.append(row.ljust(stride, b"\0"))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kxeInternalImages.bmp")
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


if __name__ == "__main__":
    main()
