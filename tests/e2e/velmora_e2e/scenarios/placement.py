# SPDX-License-Identifier: MIT
"""Where the windows open under a window manager on a small screen: each
frame, title bar included, wholly on the screen, the main window centred on
it and the About box over the main window; a frame larger than the screen
at its top-left corner."""

import re

from ..checks import check, deadline_loop
from .about_box import close_about, open_about


def frame(s, window):
    """The window's frame on the screen, (x, y, width, height), from its
    client area and the extents the window manager gives it."""
    def extents():
        text = s.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout.decode()
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", text)
        return m and tuple(int(v) for v in m.groups())

    left, right, top, bottom = deadline_loop(10, "openbox to frame the window", extents)
    x, y, w, h = s.geometry(window)
    return x - left, y - top, w + left + right, h + top + bottom


def check_placed(s, window, what, over=None):
    """The frame wholly on the screen where it fits, else at its top-left
    corner; centred on the screen or over the frame over, to a device pixel
    or two of rounding at a scale."""
    # The window manager frames a window as it maps it: the place read first
    # may be the one it had before it moved to be wholly on the screen.
    def settled():
        first = frame(s, window)
        return first == frame(s, window) and first

    x, y, w, h = deadline_loop(10, "%s to keep its place" % what, settled)
    width, height = s.SCREEN
    if over is None:
        over = (0, 0, width, height)
    for axis, start, length, room, middle in (("x", x, w, width, over[0] + over[2] / 2),
                                              ("y", y, h, height, over[1] + over[3] / 2)):
        if length > room:
            # At a fractional scale the window is placed to a logical pixel,
            # its frame to a device pixel.
            check(0 <= start <= (0 if s.SCALE == 1 else 2),
                  "%s's frame, %d pixels along %s on a screen of %d, starts at %d, not 0"
                  % (what, length, axis, room, start))
        else:
            check(0 <= start and start + length <= room,
                  "%s's frame spans %s %d to %d, off the screen's 0 to %d"
                  % (what, axis, start, start + length, room))
            centre = start + length / 2
            check(abs(centre - min(max(middle, length / 2), room - length / 2)) <= 2,
                  "%s's frame is centred at %s %.1f, not %.1f" % (what, axis, centre, middle))
    print("%s: the frame at %s on the %dx%d screen" % (what, (x, y, w, h), width, height))
    return x, y, w, h


def scenario_placement(s):
    s.start_app()
    hint = deadline_loop(30, "the hint box", lambda: s.windows("^Velmora$"))[0]
    # The program's first window is placed before the window manager has told
    # it the frame's size: on the screen, but not necessarily centred.
    x, y, w, h = frame(s, hint)
    check(0 <= x and x + w <= s.SCREEN[0] and 0 <= y and y + h <= s.SCREEN[1],
          "the hint box's frame %s lies off the %dx%d screen" % ((x, y, w, h), *s.SCREEN))
    print("the hint box: the frame at %s" % ((x, y, w, h),))
    s.key(hint, "Return")
    deadline_loop(10, "the hint box to close", lambda: hint not in s.windows("^Velmora$"))
    main = deadline_loop(15, "the main window", s.big_window)
    placed = check_placed(s, main, "the main window")
    if placed[2] <= s.SCREEN[0] and placed[3] <= s.SCREEN[1]:
        # The picture is wholly on the screen, and so the program started.
        s.main_window()
    about = open_about(s, main)
    check_placed(s, about, "the About box", over=placed)
    close_about(s, about)
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
