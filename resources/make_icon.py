#!/usr/bin/env python3
"""Writes the program's icon into icons/: tarvo.svg and tarvo-SIZE.png for every size the
desktop asks for. The icon is a dark blue tile with rounded corners holding a white page
folded at one corner, with three lines of text on it, the middle one blue.

The SVG and the PNG images are drawn from the same shapes, given on a 256-unit square. The
PNG images are RGBA, each pixel averaged over a grid of samples so that edges are smooth at
every size. Run it from anywhere; it writes next to itself.
"""
import os
import struct
import zlib

UNITS = 256
SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 4  # per pixel and direction

TILE = (32, 64, 128)
PAGE = (255, 255, 255)
FOLD = (192, 200, 216)
TEXT = (64, 64, 64)
KEYWORD = (0, 0, 255)

TILE_RECT = (8, 8, 248, 248)
TILE_RADIUS = 40
PAGE_RECT = (64, 32, 192, 224)
FOLD_SIZE = 48
# Lines of text: (top, length, colour); each 16 units high, starting 16 units inside the page.
TEXT_LINES = ((88, 80, TEXT), (124, 56, KEYWORD), (160, 96, TEXT))
TEXT_HEIGHT = 16
TEXT_LEFT = PAGE_RECT[0] + 16


def in_tile(x, y):
    left, top, right, bottom = TILE_RECT
    if not (left <= x < right and top <= y < bottom):
        return False
    # Inside a corner's square, the point must lie within the corner's circle.
    cx = min(max(x, left + TILE_RADIUS), right - TILE_RADIUS)
    cy = min(max(y, top + TILE_RADIUS), bottom - TILE_RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= TILE_RADIUS**2


def page_colour(x, y):
    """The colour of the page at (x, y), or None outside it."""
    left, top, right, bottom = PAGE_RECT
    if not (left <= x < right and top <= y < bottom):
        return None
    # The folded corner: above the diagonal the tile shows, below it the back of the page.
    fx, fy = x - (right - FOLD_SIZE), y - top
    if fx >= 0 and fy < FOLD_SIZE:
        return None if fx > fy else FOLD
    for line_top, length, colour in TEXT_LINES:
        if line_top <= y < line_top + TEXT_HEIGHT and TEXT_LEFT <= x < TEXT_LEFT + length:
            return colour
    return PAGE


def sample(x, y):
    """(r, g, b, a) at a point of the 256-unit square."""
    if not in_tile(x, y):
        return (0, 0, 0, 0)
    colour = page_colour(x, y) or TILE
    return colour + (255,)


def render(size):
    scale = UNITS / size
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter type None
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    r, g, b, a = sample(x, y)
                    # Colours weighted by coverage, so the edge does not darken.
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            if alpha:
                pixel = [round(total[i] / alpha) for i in range(3)]
            else:
                pixel = [0, 0, 0]
            pixel.append(round(alpha / (SAMPLES * SAMPLES)))
            row.extend(pixel)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def hex_colour(colour):
    return "#%02x%02x%02x" % colour


def svg():
    left, top, right, bottom = TILE_RECT
    pl, pt, pr, pb = PAGE_RECT
    fold_x = pr - FOLD_SIZE
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (UNITS, UNITS, UNITS, UNITS),
        '  <rect x="%d" y="%d" width="%d" height="%d" rx="%d" fill="%s"/>'
        % (left, top, right - left, bottom - top, TILE_RADIUS, hex_colour(TILE)),
        '  <path d="M%d %dH%dL%d %dV%dH%dZ" fill="%s"/>'
        % (pl, pt, fold_x, pr, pt + FOLD_SIZE, pb, pl, hex_colour(PAGE)),
        '  <path d="M%d %dV%dH%dZ" fill="%s"/>'
        % (fold_x, pt, pt + FOLD_SIZE, pr, hex_colour(FOLD)),
    ]
    for line_top, length, colour in TEXT_LINES:
        parts.append(
            '  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
            % (TEXT_LEFT, line_top, length, TEXT_HEIGHT, hex_colour(colour))
        )
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tarvo.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        with open(os.path.join(folder, "tarvo-%d.png" % size), "wb") as f:
            f.write(render(size))


if __name__ == "__main__":
    main()
