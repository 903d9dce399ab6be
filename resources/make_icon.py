#!/usr/bin/env python3
"""Writes tarvo.bmp: the program's 32 x 32 icon, a dark blue tile with a white page folded at
one corner and three lines of text on it, the middle one blue. The file is an uncompressed
24-bit Windows bitmap. Run it from anywhere; it writes next to itself.
"""
import os
import struct

SIZE = 32
TILE = (32, 64, 128)
PAGE = (255, 255, 255)
FOLD = (192, 192, 192)
TEXT = (64, 64, 64)
KEYWORD = (0, 0, 255)


def pixel(x, y):
    # The tile with rounded corners (the corners show the tile's edge colour darker).
    if (x in (0, SIZE - 1)) and (y in (0, SIZE - 1)):
        return (16, 32, 64)
    left, top, right, bottom = 7, 4, 25, 28
    if not (left <= x < right and top <= y < bottom):
        return TILE
    # The folded corner at the top right.
    fx, fy = x - (right - 7), y - top
    if fx >= 0 and fy < 7:
        if fx > fy:
            return TILE
        return FOLD
    for row, colour, length in ((10, TEXT, 12), (15, KEYWORD, 9), (20, TEXT, 14)):
        if y in (row, row + 1) and left + 2 <= x < left + 2 + length:
            return colour
    return PAGE


def main():
    stride = (SIZE * 3 + 3) // 4 * 4
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        row = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in (pixel(x, y) for x in range(SIZE)))
        rows.append(row.ljust(stride, b"\0"))
    pixels = b"".join(rows)
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tarvo.bmp")
    with open(path, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main()
