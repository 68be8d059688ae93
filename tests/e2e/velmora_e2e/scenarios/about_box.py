# SPDX-License-Identifier: MIT
"""The About box against the main window: opening it from the keyboard and
closing it, as scenarios of several groups do."""

from ..checks import check, deadline_loop
from ..layout import PICTURE_H, PICTURE_W
from ..pixels import device, overlaps


def open_about(s, main):
    """Opens the About box from the keyboard, Alt+V then A, and returns it."""
    s.open_menu(main)
    s.key(main, "a")
    about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
    check(len(about) == 1, "%d About boxes are open" % len(about))
    return about[0]


def close_about(s, about, key="Escape"):
    s.key(about, key)
    deadline_loop(10, "the About box to close on %s" % key, lambda: not s.windows("^About Velmora$"))


def cover_and_uncover(s, main, dx, dy):
    """Opens the About box over the main window's picture, (dx, dy) from its
    top-left corner, lets the screen settle and closes the box: the picture
    is exposed again. Returns where the box was."""
    about = open_about(s, main)
    x, y = s.origin
    s.xdotool("windowmove", "--sync", about, str(x + dx), str(y + dy))
    covered = s.geometry(about)
    check(overlaps(covered, (x, y, device(PICTURE_W, s.SCALE), device(PICTURE_H, s.SCALE)), margin=0),
          "the About box at %s does not cover the picture" % (covered,))
    s.steady_screen()
    close_about(s, about)
    return covered
