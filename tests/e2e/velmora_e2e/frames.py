# SPDX-License-Identifier: MIT
"""Checks of one frame of the picture, and the frames the harness expects."""

import math

from .checks import check
from .layout import BUTTONS, PICTURE_H, PICTURE_W
from .pixels import BLACK, BLUE, ORANGE, WHITE, Image, device, logical_view, pen
from .scene import move_x, steps_matching


def glyph_cover(rgb, behind):
    """How much of a blue glyph a pixel shows over a known colour: 0 for none,
    1 for solid blue, None when the pixel is no blend of the two."""
    span = [b - a for a, b in zip(behind, BLUE)]
    a = sum(d * (c - p) for d, c, p in zip(span, rgb, behind)) / sum(d * d for d in span)
    if not -0.02 <= a <= 1.02:
        return None
    if any(abs(p + a * d - c) > 6 for d, c, p in zip(span, rgb, behind)):
        return None
    return a


def check_first_frame(pic):
    # Border: x 0 and 599, y 0 and 399, black but where the axes cross it.
    axis_points = {(300, 0), (300, 399), (0, 200), (599, 200)}
    for x in range(PICTURE_W):
        for y in (0, PICTURE_H - 1):
            want = ORANGE if (x, y) in axis_points else BLACK
            check(pic.pixel(x, y) == want, "border pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))
    for y in range(PICTURE_H):
        for x in (0, PICTURE_W - 1):
            want = ORANGE if (x, y) in axis_points else BLACK
            check(pic.pixel(x, y) == want, "border pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))

    # Axes, blue only where an edge crosses them.
    for y in range(PICTURE_H):
        want = BLUE if y in (66, 125, 275, 333) else ORANGE
        check(pic.pixel(300, y) == want, "vertical axis pixel (300, %d) is %s" % (y, pic.pixel(300, y)))
    for x in range(PICTURE_W):
        want = BLUE if x in (166, 225, 375, 433) else ORANGE
        check(pic.pixel(x, 200) == want, "horizontal axis pixel (%d, 200) is %s" % (x, pic.pixel(x, 200)))

    # The two squares, corners included.
    blue = set()
    for lo, hi in ((166, 433), (225, 375)):
        lo_y, hi_y = lo - 100, hi - 100
        for x in range(lo, hi + 1):
            blue.update({(x, lo_y), (x, hi_y)})
        for y in range(lo_y, hi_y + 1):
            blue.update({(lo, y), (hi, y)})
    for x, y in sorted(blue):
        check(pic.pixel(x, y) == BLUE, "cube pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))

    # The four edges from the front corners to the back ones: one pixel per row,
    # within a pixel of the exact line.
    near_diagonal = set()
    for (x0, y0), (x1, y1) in (((433, 66), (375, 125)), ((166, 66), (225, 125)),
                               ((166, 333), (225, 275)), ((433, 333), (375, 275))):
        step = 1 if y1 > y0 else -1
        for y in range(y0, y1, step):
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0)
            row = [(c, y) for c in range(int(math.floor(x)) - 1, int(math.ceil(x)) + 2)]
            near_diagonal.update(row)
            hits = [p for p in row if pic.pixel(*p) == BLUE]
            check(hits, "no blue pixel near (%.1f, %d) on the edge %s-%s" % (x, y, (x0, y0), (x1, y1)))

    # Buttons: blue outline, orange inside except where a glyph covers it.
    for left, top, right, bottom in BUTTONS:
        inside = orange = text = 0
        for y in range(top, bottom):
            for x in range(left, right):
                c = pic.pixel(x, y)
                if x in (left, right - 1) or y in (top, bottom - 1):
                    check(c == BLUE, "button outline pixel (%d, %d) is %s" % (x, y, c))
                    continue
                cover = glyph_cover(c, ORANGE)
                check(cover is not None,
                      "button pixel (%d, %d) is %s, neither orange nor a glyph" % (x, y, c))
                inside += 1
                orange += c == ORANGE
                text += cover > 0.5
        check(orange * 2 > inside, "button %s is mostly not orange" % ((left, top, right, bottom),))
        check(text > 0, "no label glyph over the button %s" % ((left, top, right, bottom),))

    # Each label goes on past the buttons with its axis or plane name.
    for top in (10, 35, 60, 90, 115, 140):
        after = [(x, y) for y in range(top, top + 20) for x in range(56, 250)
                 if (glyph_cover(pic.pixel(x, y), WHITE) or 0) > 0.5]
        check(after, "no label text right of the buttons in the row at y %d" % top)

    # Everything else is white background, away from the text of the panel.
    for y in range(1, PICTURE_H - 1):
        for x in range(1, PICTURE_W - 1):
            if x == 300 or y == 200 or (x, y) in blue or (x, y) in near_diagonal:
                continue
            if x < 260 and y < 175:
                continue
            check(pic.pixel(x, y) == WHITE, "background pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))


def check_frame_outline(pic, edges_may_cross=False):
    # Any frame: the border and the panel stay where they are. The cube's
    # edges are drawn over the border, so after long motions one may cross
    # a pixel looked at (`edges_may_cross`).
    allowed = (BLACK, BLUE) if edges_may_cross else (BLACK,)
    for x, y in ((0, 0), (599, 0), (0, 399), (599, 399), (0, 100), (599, 300)):
        check(pic.pixel(x, y) in allowed, "border pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))
    for left, top, right, bottom in BUTTONS:
        check(pic.pixel(left, top) == BLUE and pic.pixel(right - 1, bottom - 1) == BLUE,
              "button %s lost its outline" % ((left, top, right, bottom),))


def check_frame_at_scale(pic, scale):
    """A first frame drawn at the scale, D(600) x D(400) device pixels: the
    logical picture read from the first device pixel of each logical one,
    and the device rows and columns of the border, the axes and every
    button's outline as the rule puts them, with their neighbours outside."""
    d = lambda x: device(x, scale)
    check((pic.width, pic.height) == (d(PICTURE_W), d(PICTURE_H)),
          "the picture is %dx%d, not %dx%d" % (pic.width, pic.height, d(PICTURE_W), d(PICTURE_H)))
    # Lines are drawn at device resolution, max(1, round(scale)) pixels wide,
    # so they may reach into a neighbouring logical pixel: the cube is found
    # by its corners and near its edges' middles.
    logical = logical_view(pic, scale)
    check_frame_outline(logical)
    check(steps_matching(logical, [], move_x, 10, most=0) == [0],
          "the picture at scale %s shows no starting cube" % scale)
    # Every button's label: glyphs of the device font over its orange.
    for left, top, right, bottom in BUTTONS:
        text = [(x, y) for y in range(d(top + 1), d(bottom - 1)) for x in range(d(left + 1), d(right - 1))
                if (glyph_cover(pic.pixel(x, y), ORANGE) or 0) > 0.5]
        check(text, "no label glyph over the button %s" % ((left, top, right, bottom),))

    def column(x, rows, want):
        for y in rows:
            check(pic.pixel(x, y) == want, "device pixel (%d, %d) is %s, not %s" % (x, y, pic.pixel(x, y), want))

    def row(y, columns, want):
        for x in columns:
            check(pic.pixel(x, y) == want, "device pixel (%d, %d) is %s, not %s" % (x, y, pic.pixel(x, y), want))

    # The border: the pen's width on every side, from the first device pixel
    # of logical column and row 0, up to the last of column 599 and row 399,
    # white inside it.
    p = pen(scale)
    for x in list(range(p)) + list(range(d(PICTURE_W) - p, d(PICTURE_W))):
        column(x, range(d(1), d(100)), BLACK)
    for y in list(range(p)) + list(range(d(PICTURE_H) - p, d(PICTURE_H))):
        row(y, range(d(310), d(590)), BLACK)
    column(p, range(p, d(9)), WHITE)
    column(d(PICTURE_W) - p - 1, range(d(210), d(390)), WHITE)
    row(p, range(d(310), d(590)), WHITE)
    row(d(PICTURE_H) - p - 1, range(d(310), d(590)), WHITE)
    # The axes, the pen's width from the first device pixel of x 300 and of
    # y 200, white beside them away from the cube.
    for x in range(d(300), d(300) + p):
        column(x, range(d(1), d(60)), ORANGE)
    for y in range(d(200), d(200) + p):
        row(y, range(d(440), d(599)), ORANGE)
    column(d(300) - 1, range(d(1), d(60)), WHITE)
    column(d(300) + p, range(d(1), d(60)), WHITE)
    row(d(200) - 1, range(d(440), d(PICTURE_W) - p), WHITE)
    row(d(200) + p, range(d(440), d(PICTURE_W) - p), WHITE)
    # Each button's outline the pen's width on every side, from the first
    # device pixel of its left column and top row up to the last of its
    # right column and bottom row, orange inside it, white outside.
    for left, top, right, bottom in BUTTONS:
        for x in list(range(d(left), d(left) + p)) + list(range(d(right) - p, d(right))):
            column(x, range(d(top), d(bottom)), BLUE)
        for y in list(range(d(top), d(top) + p)) + list(range(d(bottom) - p, d(bottom))):
            row(y, range(d(left), d(right)), BLUE)
        for x in (d(left) - 1, d(right)):
            column(x, range(d(top), d(bottom)), WHITE)
        for y in (d(top) - 1, d(bottom)):
            row(y, range(d(left), d(right)), WHITE)
        for x in (d(left) + p, d(right) - p - 1):
            column(x, (d(top) + p, d(bottom) - p - 1), ORANGE)
    # The cube's corners: the pen's square from each one's device position,
    # whole, whichever way the edges that meet there run.
    for x, y in ((166, 66), (433, 66), (433, 333), (166, 333), (225, 125), (375, 125), (375, 275),
                 (225, 275)):
        for dy in range(p):
            row(d(y) + dy, range(d(x), d(x) + p), BLUE)


def with_focus_mark(first, button, scale=1):
    """The first frame with the focus mark of `button` over it: the outline
    two logical pixels outside the button, as a rectangle's outline lies at
    the scale, every device pixel of it whose x + y is even inverted."""
    left, top, right, bottom = BUTTONS[button]
    d = lambda x: device(x, scale)
    p = pen(scale)
    l, t, r, b = left - 2, top - 2, right + 2, bottom + 2
    rgb = bytearray(first.rgb)
    for y in range(d(t), d(b)):
        for x in range(d(l), d(r)):
            on_outline = not (d(l) + p <= x < d(r) - p and d(t) + p <= y < d(b) - p)
            if on_outline and (x + y) % 2 == 0:
                i = 3 * (y * first.width + x)
                rgb[i : i + 3] = bytes(255 - c for c in rgb[i : i + 3])
    return Image(first.width, first.height, bytes(rgb))
