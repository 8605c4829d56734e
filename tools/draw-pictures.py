#!/usr/bin/env python3
"""Draws the program's pictures: the two arrow glyphs of the ceiling buttons
(18 x 21, 24-bit) and the application icon (32 x 32, 256 colours), and writes
them as BMP files into src/app/res; and the same icon as vector shapes, the
scalable icon of the desktop entry, into data/icons/quellor.svg (the build
renders its PNG sizes from that). Run it again only to change the pictures;
the files it writes are what the program embeds and installs."""
import os
import struct
import sys

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(TOP, "src", "app", "res")
SVG_OUT = os.path.join(TOP, "data", "icons", "quellor.svg")


def bmp24(width, height, pixels):
    """pixels[y][x] = (r, g, b), row 0 at the top."""
    row_size = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x]
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    return file_header + header + bytes(data)


def bmp8(width, height, palette, indices):
    """palette: 256 (r, g, b); indices[y][x], row 0 at the top."""
    row_size = (width + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(indices[y])
        row += b"\0" * (row_size - len(row))
        data += row
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 3780, 3780, 256, 0)
    offset = 14 + 40 + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return file_header + header + table + bytes(data)


def inside_up_arrow(x, y):
    """The up arrow as a shape in picture coordinates: head from the tip at
    (9, 4) to a base 8 wide at y = 12, shaft 2.5 wide from y = 12 to 17."""
    tip_y, base_y, half_base, cx = 4.0, 12.0, 4.0, 9.0
    if tip_y <= y <= base_y:
        half = half_base * (y - tip_y) / (base_y - tip_y)
        if abs(x - cx) <= half:
            return True
    if base_y <= y <= 17.0 and abs(x - cx) <= 1.25:
        return True
    return False


def arrow(up):
    width, height, samples = 18, 21, 4
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            # A light grey that varies a little from pixel to pixel.
            wobble = ((x * 7 + y * 13) % 5) - 2
            bg = (230 + wobble, 228 + wobble, 224 + wobble)
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    if not up:
                        py = height - py
                    covered += inside_up_arrow(px, py)
            cover = covered / (samples * samples)
            row.append(tuple(round(c * (1 - cover)) for c in bg))
        pixels.append(row)
    return bmp24(width, height, pixels)


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    qx, qy = ax + t * dx, ay + t * dy
    return ((px - qx) ** 2 + (py - qy) ** 2) ** 0.5


# The icon's design, in a 32 x 32 square: on black, the arm's first link as a
# red bar with round ends, its second link as a thinner pink bar, and the
# ceiling as a blue band along the bottom that covers both.
ICON_SIZE = 32
ICON_BLACK, ICON_BLUE, ICON_PINK, ICON_RED = (0, 0, 0), (0, 0, 204), (255, 204, 204), (255, 0, 0)
ICON_BAND = (4, 28, 30, 32)  # left, top, right, bottom
ICON_RED_LINK = ((22.5, 13.5), (3.5, 1.5), 1.75)  # ends and half width
ICON_PINK_LINK = ((14.5, 27.5), (22.5, 13.5), 1.5)


def icon():
    black, blue, pink, red = 0, 1, 2, 3
    palette = [ICON_BLACK, ICON_BLUE, ICON_PINK, ICON_RED] + [(0, 0, 0)] * 252
    size = ICON_SIZE
    left, top, right, bottom = ICON_BAND
    img = [[black] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            (ra, rb, rw), (pa, pb, pw) = ICON_RED_LINK, ICON_PINK_LINK
            if top <= y < bottom and left <= x < right:
                img[y][x] = blue
            elif dist_to_segment(cx, cy, *ra, *rb) <= rw:
                img[y][x] = red
            elif dist_to_segment(cx, cy, *pa, *pb) <= pw:
                img[y][x] = pink
    return bmp8(size, size, palette, img)


def icon_svg():
    """The same icon as vector shapes: a bar with round ends is a stroked
    line with round caps, painted in the bitmap's order of precedence."""
    def colour(rgb):
        return "#%02x%02x%02x" % rgb

    def link(bar, rgb):
        (x1, y1), (x2, y2), half = bar
        return ('  <line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" '
                'stroke-linecap="round"/>\n' % (x1, y1, x2, y2, colour(rgb), 2 * half))

    left, top, right, bottom = ICON_BAND
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            % ((ICON_SIZE,) * 4)
            + '  <rect width="%d" height="%d" fill="%s"/>\n' % (ICON_SIZE, ICON_SIZE, colour(ICON_BLACK))
            + link(ICON_PINK_LINK, ICON_PINK)
            + link(ICON_RED_LINK, ICON_RED)
            + '  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>\n'
            % (left, top, right - left, bottom - top, colour(ICON_BLUE))
            + "</svg>\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in (("arrow_up.bmp", arrow(True)), ("arrow_down.bmp", arrow(False)), ("mainicon.bmp", icon())):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    os.makedirs(os.path.dirname(SVG_OUT), exist_ok=True)
    with open(SVG_OUT, "w", encoding="utf-8") as f:
        f.write(icon_svg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
