# SPDX-License-Identifier: MIT
"""Pictures as the screen shows them: images read back from the X server,
the colours of the program's picture, the device pixels of a logical one at
a scale, finding the picture on the screen, and rectangles on the screen."""

import math
import struct
import zlib
from fractions import Fraction

from .checks import check
from .layout import PICTURE_H, PICTURE_W


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
ORANGE = (255, 127, 0)
BLUE = (0, 0, 255)


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def __eq__(self, other):
        return (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i : i + 3])

    def crop(self, x, y, w, h):
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        rows = [self.rgb[3 * (r * self.width + x0) : 3 * (r * self.width + x1)] for r in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def save_png(self, path):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[r * stride : (r + 1) * stride] for r in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", header))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def parse_ppm(data):
    # Binary PPM: "P6", width, height, maxval, each followed by one whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos : pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected PPM header %r" % fields)
    w, h = int(fields[1]), int(fields[2])
    rgb = data[pos + 1 : pos + 1 + 3 * w * h]
    check(len(rgb) == 3 * w * h, "short PPM image")
    return Image(w, h, rgb)


def changed_area(before, after):
    """The smallest rectangle (x, y, width, height) holding every pixel that
    differs between two pictures of one size."""
    xs, ys = [], []
    for y in range(before.height):
        row = slice(3 * y * before.width, 3 * (y + 1) * before.width)
        if before.rgb[row] != after.rgb[row]:
            ys.append(y)
            xs += [x for x in range(before.width) if before.pixel(x, y) != after.pixel(x, y)]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if ys else None


def device(x, scale):
    """D(x): the first device pixel of logical pixel x at the scale, as the
    program's rule has it: round(scale * x), halves up. Exact for a scale
    given as a fraction."""
    return math.floor(Fraction(scale) * x + Fraction(1, 2))


def span(x, scale):
    """The device pixels of logical pixel x: range(D(x), D(x + 1))."""
    return range(device(x, scale), device(x + 1, scale))


def pen(scale):
    """The width in device pixels of a line or a one-pixel outline at the
    scale: max(1, round(scale)), halves up. A line's pen covers that many
    device pixels from the first one of its logical pixel, a rectangle's
    left and top outlines too, and its right and bottom ones end at the last
    device pixel of their logical pixel."""
    return max(1, math.floor(Fraction(scale) + Fraction(1, 2)))


def find_picture(screen, scale=1):
    """The top-left corner of the black-bordered 600x400 picture drawn at
    the scale, D(600) x D(400) device pixels, or None.

    Its top rows are black but for the orange vertical axis at x = 300, the
    pen's width from D(300); inside the border's pen, white."""
    d = lambda x: device(x, scale)
    p = pen(scale)
    top = bytes(BLACK * d(300) + ORANGE * p + BLACK * (d(600) - d(300) - p))
    width, height = d(PICTURE_W), d(PICTURE_H)
    stride = 3 * screen.width
    for y in range(screen.height - height + 1):
        row = screen.rgb[y * stride : (y + 1) * stride]
        at = row.find(top)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if (screen.pixel(x, y + height - 1) == BLACK
                        and screen.pixel(x + width - 1, y + height - 1) == BLACK
                        and screen.pixel(x + p, y + p) == WHITE
                        and screen.pixel(x, y + d(200)) == ORANGE):
                    return x, y
            at = row.find(top, at + 1)
    return None


def logical_view(image, scale):
    """The 600x400 picture read from one drawn at the scale: one device pixel
    of each logical pixel. A fill covers the whole span of its logical
    pixels, and an outline the pen's width from the first device pixel of
    its left or top logical pixel and up to the last of its right or bottom
    one. Where no span is wider than the pen (at 1, 1.5, 1.75, 2 and 3),
    each span's first pixel is under both; where every span is at least the
    pen and less than twice it (at 2.25), the pen's last pixel is; at 1.25
    no one pixel is. So this is the logical picture there but for lines and
    glyphs, which are drawn at device resolution."""
    if scale == 1:
        return image
    p = pen(scale)
    widths = {len(span(x, scale)) for x in range(max(PICTURE_W, PICTURE_H))}
    if max(widths) <= p:
        at = 0
    else:
        check(p <= min(widths) and max(widths) < 2 * p,
              "at scale %s the spans of logical pixels are %s device pixels wide, the pen %d: no one "
              "device pixel of a logical pixel is under both its left and its right outline"
              % (scale, sorted(widths), p))
        at = p - 1
    xs = [device(x, scale) + at for x in range(PICTURE_W)]
    rows = []
    for y in range(PICTURE_H):
        row = 3 * (device(y, scale) + at) * image.width
        rows.append(b"".join(image.rgb[row + 3 * x : row + 3 * x + 3] for x in xs))
    return Image(PICTURE_W, PICTURE_H, b"".join(rows))


def overlaps(a, b, margin=20):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax - margin < bx + bw and bx - margin < ax + aw and ay - margin < by + bh and by - margin < ay + ah
