#!/usr/bin/env python3
"""Draws the window's pictures (label.png, next2.png, 4xlast.png) into this folder.

Python 3 standard library only: each picture is a set of convex polygons,
filled with 4 x 4 supersampling for smooth edges and written as an RGBA PNG.
Run it again after changing a shape; the PNGs are committed.
"""

import os
import struct
import sys
import zlib

DARK_GREY = (64, 65, 66)
ORANGE = (255, 165, 0)
SUB = 4  # supersampling per axis


def convex(points):
    """A convex polygon (clockwise in screen coordinates) as a point test."""
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        for (x0, y0), (x1, y1) in edges:
            if (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0) < 0:
                return False
        return True

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def rect(x0, y0, x1, y1):
    return convex([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def render(width, height, layers):
    """layers: list of (colour, [shapes]); later layers paint over earlier ones."""
    pixels = bytearray(width * height * 4)
    for colour, shapes in layers:
        for inside, (bx0, by0, bx1, by1) in shapes:
            x_start, x_end = max(0, int(bx0)), min(width, int(bx1) + 1)
            y_start, y_end = max(0, int(by0)), min(height, int(by1) + 1)
            for py in range(y_start, y_end):
                for px in range(x_start, x_end):
                    hits = 0
                    for sy in range(SUB):
                        y = py + (sy + 0.5) / SUB
                        for sx in range(SUB):
                            if inside(px + (sx + 0.5) / SUB, y):
                                hits += 1
                    if not hits:
                        continue
                    i = (py * width + px) * 4
                    alpha = max(pixels[i + 3], hits * 255 // (SUB * SUB))
                    pixels[i:i + 4] = bytes(colour) + bytes([alpha])
    return pixels


def write_png(path, width, height, pixels):
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def arrow_picture():
    """730 x 200: a dark grey arrow pointing right."""
    shapes = [rect(20, 72, 520, 128), convex([(500, 14), (712, 100), (500, 186)])]
    return 730, 200, [(DARK_GREY, shapes)]


def bracket_picture():
    """284 x 454: two lines from the left join a bar; two arrows leave it to the right."""
    t = 12  # half the line thickness
    bar_x = 118
    top, bottom = 113, 340
    shapes = [
        rect(0, top - t, bar_x + t, top + t),
        rect(0, bottom - t, bar_x + t, bottom + t),
        rect(bar_x - t, top - t, bar_x + t, bottom + t),
    ]
    for y in (170, 284):
        shapes.append(rect(bar_x, y - t, 236, y + t))
        shapes.append(convex([(228, y - 34), (282, y), (228, y + 34)]))
    return 284, 454, [(DARK_GREY, shapes)]


# A 5 x 7 pixel font for the logo's letters.
GLYPHS = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
}


def text_shapes(text, x, y, scale):
    shapes = []
    for ch in text:
        if ch != " ":
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        shapes.append(rect(x + col * scale, y + row * scale,
                                           x + (col + 1) * scale, y + (row + 1) * scale))
        x += 6 * scale
    return shapes


def logo_picture():
    """128 x 20: the product logo, an orange sound mark and the name."""
    mark = []
    for i, h in enumerate((6, 12, 16, 10, 4)):
        x = 2 + i * 4
        mark.append(rect(x, 10 - h / 2, x + 2.5, 10 + h / 2))
    letters = text_shapes("ORV TOOL", 26, 3, 2)
    return 128, 20, [(ORANGE, mark), (DARK_GREY, letters)]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else here
    for name, picture in (("label.png", logo_picture), ("next2.png", arrow_picture),
                          ("4xlast.png", bracket_picture)):
        width, height, layers = picture()
        write_png(os.path.join(out, name), width, height, render(width, height, layers))


if __name__ == "__main__":
    main(sys.argv)
