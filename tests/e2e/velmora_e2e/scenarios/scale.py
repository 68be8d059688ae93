# SPDX-License-Identifier: MIT
"""The program on a scaled screen: the picture fills the client area at the
device resolution, and a press lands where it is seen; also where the scale
changes while the program runs."""

import time

from ..checks import check, deadline_loop
from ..frames import check_frame_at_scale
from ..layout import BUTTONS, PICTURE_H, PICTURE_W, TICK
from ..pixels import changed_area, device, find_picture
from ..scene import move_x, move_y
from ..wayland import WaylandSession
from .monitors import check_fills, press_edge


def hold_device(s, dx, dy):
    """The left button held on the device pixel (dx, dy) of the picture for
    a few of the program's steps."""
    s.move_pointer(s.origin[0] + dx, s.origin[1] + dy)
    s.xdotool("mousedown", "1")
    time.sleep(3 * TICK)
    s.xdotool("mouseup", "1")


def scenario_scale(s):
    # The picture is D(600) x D(400) device pixels and is the whole client
    # area: no margin on any side but the menu bar's above.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.move_pointer(*s.point_outside(main))
    d = lambda x: device(x, s.SCALE)
    first = s.steady_picture()
    check_frame_at_scale(first, s.SCALE)
    wx, wy, ww, wh = s.geometry(main)
    px, py = s.origin
    # On Wayland the toolkit draws the window's frame around the client area.
    check(isinstance(s, WaylandSession)
          or (px == wx and px + d(PICTURE_W) == wx + ww and py + d(PICTURE_H) == wy + wh),
          "the %dx%d picture at %s does not fill the window %s to its sides and bottom"
          % (d(PICTURE_W), d(PICTURE_H), s.origin, (wx, wy, ww, wh)))
    print("the picture is %dx%d at %s, the window %s" % (d(PICTURE_W), d(PICTURE_H), s.origin, (wx, wy, ww, wh)))

    # Presses on each side of the plus-x button's four edges, in the middle
    # of the edge. The program's hit test takes the square's right and
    # bottom edges, logical x 55 and y 30, as its own: their device pixels
    # press it, the ones just beyond and those left of and above the square
    # press nothing.
    left, top, right, bottom = BUTTONS[1]
    mid_x, mid_y = (d(left) + d(right)) // 2, (d(top) + d(bottom)) // 2
    columns = (d(left) - 1, d(left), d(right + 1) - 1, d(right + 1))
    rows = (d(top) - 1, d(top), d(bottom + 1) - 1, d(bottom + 1))
    cases = ([((x, mid_y), k in (1, 2)) for k, x in enumerate(columns)]
             + [((mid_x, y), k in (1, 2)) for k, y in enumerate(rows)])
    for (dx, dy), moves in cases:
        before = s.picture()
        hold_device(s, dx, dy)
        if moves:
            deadline_loop(5, "a press on device pixel (%d, %d) of the plus-x button to move the cube"
                          % (dx, dy), lambda: s.picture() != before)
            s.move_pointer(*s.point_outside(main))
            s.after_release()
        else:
            s.move_pointer(*s.point_outside(main))
            time.sleep(0.5)
            after = s.picture()
            check(after == before, "a press on device pixel (%d, %d), just outside the plus-x "
                  "button, changed the picture in %s" % (dx, dy, changed_area(before, after)))
    print("presses on both sides of the plus-x button's edges at device columns %s and rows %s: "
          "only those inside moved the cube" % (columns, rows))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_scale_change(s):
    """The desktop's scale changed while the program runs, the window staying
    on its monitor, as a user's setting does (Xft/DPI from 96 to 192): the
    main window keeps its logical size, its picture fills it at the new
    scale, and a press on a button's device pixels moves the cube as that
    button does."""
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    # In the screen's top-left corner, where it has room to grow to twice its size.
    s.xdotool("windowmove", main, "20", "20")
    deadline_loop(10, "the main window to move", lambda: s.geometry(main)[:2] == (20, 20))
    s.origin = deadline_loop(10, "the picture at scale 1", lambda: find_picture(s.screen(), 1))
    s.move_pointer(*s.point_outside(main))
    history = []
    for scale, button, transform, step in ((1, 1, move_x, 10), (2, 2, move_y, -10)):
        if scale != s.SCALE:
            _, _, w, h = s.geometry(main)
            size = (device(w / s.SCALE, scale), device(h / s.SCALE, scale))
            s.set_dpi(96 * scale)
            s.SCALE = scale
            deadline_loop(10, "the main window to take %dx%d device pixels at scale %s" % (size + (scale,)),
                          lambda: s.geometry(main)[2:] == size)
            s.origin = deadline_loop(10, "the picture at scale %s" % scale,
                                     lambda: find_picture(s.screen(), scale))
        picture = s.steady_picture()
        if not history:
            check_frame_at_scale(picture, scale)
        check_fills(s, main, "the screen")
        press_edge(s, main, button, transform, step, history, "the screen")
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")

