# SPDX-License-Identifier: MIT
"""A screen reader's view at a screen scale above 1: the toolkit's bridge
gives every object's extents in the toolkit's logical pixels, its own
widgets' (the menu bar, the About box's icon and OK button) as the picture's
buttons', which therefore report the logical pixels that hold their painted
device pixels."""

import math
from fractions import Fraction

from ..checks import check, deadline_loop
from ..layout import BUTTON_NAMES, BUTTONS
from ..pixels import device
from .about_box import open_about
from .access import picture_buttons, window_named

# The About box's icon, 32 x 32 logical pixels.
ICON = 32


def logical(rect, scale):
    """A rectangle of device pixels (x, y, width, height) as the logical
    pixels that hold it, rounded outwards."""
    x, y, w, h = rect
    left, top = math.floor(Fraction(x) / scale), math.floor(Fraction(y) / scale)
    right, bottom = math.ceil(Fraction(x + w) / scale), math.ceil(Fraction(y + h) / scale)
    return [left, top, right - left, bottom - top]


def scenario_access_scaled(s):
    scale = Fraction(s.SCALE)
    check(scale > 1, "the scenario needs a scale above 1, not %s" % scale)
    s.start_accessibility()
    # The bridge on, and the platform's scale kept.
    s.app_env = dict(s.env, **s.APP_ENV)
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    tree = deadline_loop(15, "the twelve buttons in the accessible tree",
                         lambda: (lambda t: t if picture_buttons(t) else None)(s.accessible_tree()))

    # The toolkit's menu bar spans the window's width in logical pixels.
    wx, wy, ww, _ = s.geometry(main)
    bar = [o for o in window_named(tree, "dialog", "Velmora") if o["role"] == "menu bar"]
    check(len(bar) == 1, "the main window has %d menu bars" % len(bar))
    want = logical((wx, wy, ww, 1), scale)[:3]
    check(bar[0]["extents"][:3] == want, "the menu bar lies at %s, the window at %s device pixels"
          % (bar[0]["extents"], (wx, wy, ww)))
    print("the menu bar at %s, in the logical pixels of the window at %s" % (bar[0]["extents"], (wx, wy, ww)))

    # The buttons in the same unit: the logical pixels of their device pixels.
    ox, oy = s.origin
    for b, name, (left, top, right, bottom) in zip(picture_buttons(tree), BUTTON_NAMES, BUTTONS):
        painted = (ox + device(left, scale), oy + device(top, scale),
                   device(right, scale) - device(left, scale), device(bottom, scale) - device(top, scale))
        check(b["extents"] == logical(painted, scale),
              "%s lies at %s, painted at %s device pixels" % (name, b["extents"], painted))
    print("the buttons at the logical pixels of their device pixels, the first at %s, painted at %s"
          % (picture_buttons(tree)[0]["extents"],
             (ox + device(10, scale), oy + device(10, scale), device(30, scale) - device(10, scale))))

    # The About box's icon is 32 logical pixels square, painted on more
    # device pixels, and its OK button lies inside the box's logical pixels.
    about = open_about(s, main)
    objects = deadline_loop(15, "the About box in the accessible tree",
                            lambda: window_named(s.accessible_tree(), "dialog", "About Velmora"))
    images = [o for o in objects if o["role"] == "image"]
    check(len(images) == 1 and images[0]["extents"][2:] == [ICON, ICON],
          "the About box's icon lies at %s" % [o["extents"] for o in images])
    box = logical(s.geometry(about), scale)
    ok = [o for o in objects if o["role"] == "push button" and o["name"] == "OK"]
    check(len(ok) == 1, "the About box has %d OK buttons" % len(ok))
    x, y, w, h = ok[0]["extents"]
    check(box[0] <= x and box[1] <= y and x + w <= box[0] + box[2] and y + h <= box[1] + box[3],
          "the About box's OK button at %s lies outside the box's logical pixels %s" % (ok[0]["extents"], box))
    print("the About box's icon at %s and OK at %s, in its logical pixels %s"
          % (images[0]["extents"], ok[0]["extents"], box))
    s.accessible_press("OK")
    deadline_loop(10, "the About box to close", lambda: not s.windows("^About Velmora$"))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
