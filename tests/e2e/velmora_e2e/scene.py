# SPDX-License-Identifier: MIT
"""The scene, as the program computes it.

The harness computes the pictures it expects on its own, from the scene
arithmetic written out again here, so the checks do not share the program's
code.
"""

import math
import struct

from .checks import check
from .layout import PICTURE_H, PICTURE_W
from .pixels import BLUE


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


class Point:
    def __init__(self, x, y, z):
        self.x, self.y, self.z = f32(x), f32(y), f32(z)
        self.px = self.py = self.pz = 0.0


def starting_cube():
    # Edge k joins points 2k and 2k+1.
    corners = {
        "RTF": (100, 100, 100), "RBF": (100, -100, 100), "LBF": (-100, -100, 100), "LTF": (-100, 100, 100),
        "RTB": (100, 100, -100), "RBB": (100, -100, -100), "LBB": (-100, -100, -100), "LTB": (-100, 100, -100),
    }
    order = ["RTF", "RBF", "RBF", "LBF", "LBF", "LTF", "LTF", "RTF",
             "RTB", "RBB", "RBB", "LBB", "LBB", "LTB", "LTB", "RTB",
             "RTF", "RTB", "LTF", "LTB", "LBF", "LBB", "RBF", "RBB"]
    return [Point(*corners[name]) for name in order]


def move_x(shape, step):
    d = f32(step)
    for p in shape:
        p.x, p.px = f32(d + p.x), f32(d + p.px)


def move_y(shape, step):
    d = f32(step)
    for p in shape:
        p.y, p.py = f32(d + p.y), f32(d + p.py)


def move_z(shape, step):
    d = f32(step)
    for p in shape:
        p.z, p.pz = f32(d + p.z), f32(d + p.pz)


def rotate_xy(shape, degrees):
    phi = f32((float(-degrees) * math.pi) / 180.0)
    c, s = f32(math.cos(phi)), f32(math.sin(phi))
    for p in shape:
        u, v = f32(p.x - p.px), f32(p.y - p.py)
        a = f32(f32(f32(u * c) - f32(v * s)) + p.px)
        b = f32(f32(f32(u * s) + f32(v * c)) + p.py)
        p.x, p.y = a, b


def depth_scale(z):
    c = f32(z / f32(300.0))
    if c > 0:
        return f32(c + 1.0)
    if c < 0:
        return f32(1.0 / f32(c - 1.0)) * -1.0
    return 1.0


def project(p):
    k = depth_scale(p.z)
    fx = f32(f32(p.x * k) + 300.0)
    fy = f32(200.0 - f32(p.y * k))
    return int(fx), int(fy)


def edges(shape):
    return [(project(shape[2 * k]), project(shape[2 * k + 1])) for k in range(12)]


def under_buttons(x, y):
    return 10 <= x <= 55 and 10 <= y <= 160


def in_picture(x, y):
    return 0 <= x < PICTURE_W and 0 <= y < PICTURE_H


def shape_probes(shape):
    """Pixels that must be blue in a frame of this shape: every corner exactly
    (each is the first point of some edge), and a 3x3 neighbourhood around
    each edge's middle, where the rasterised line passes within a pixel."""
    exact, near = set(), []
    for (x0, y0), (x1, y1) in edges(shape):
        exact.add((x0, y0))
        mx, my = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        near.append((int(round(mx)), int(round(my))))
    exact = [p for p in exact if in_picture(*p) and not under_buttons(*p)]
    near = [p for p in near if in_picture(*p) and not under_buttons(*p)]
    return exact, near


def shows_shape(pic, shape):
    exact, near = shape_probes(shape)
    if len(exact) + len(near) < 8:
        return False
    if any(pic.pixel(x, y) != BLUE for x, y in exact):
        return False
    for cx, cy in near:
        around = [(cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        if not any(in_picture(x, y) and pic.pixel(x, y) == BLUE for x, y in around):
            return False
    return True


def steps_matching(pic, history, transform, step, most=30):
    """The numbers of steps of transform(shape, step), applied after history,
    that the picture can show; none, it may be."""
    found = []
    for n in range(most + 1):
        shape = starting_cube()
        for f, s, count in history:
            for _ in range(count):
                f(shape, s)
        for _ in range(n):
            transform(shape, step)
        if shows_shape(pic, shape):
            found.append(n)
    return found


def steps_shown(pic, history, transform, step, most=30):
    """As steps_matching, failing when the picture shows no number of steps."""
    found = steps_matching(pic, history, transform, step, most)
    check(found, "the picture shows no number of steps of %s" % transform.__name__)
    return found


def only(found, what):
    check(len(found) == 1, "the picture of %s matches %s steps" % (what, found))
    return found[0]
