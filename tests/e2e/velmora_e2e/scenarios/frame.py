# SPDX-License-Identifier: MIT
"""The picture and the mouse on its buttons: the first frame pixel by pixel,
and the steps a hold makes.

With VELMORA_SCREENSHOT=<file.png> set, the frame scenario also saves the
whole main window, menu bar included, as it looks right after start-up.
"""

import os
import re
import time

from ..checks import check
from ..frames import check_first_frame, check_frame_outline
from ..layout import BUTTONS, HOLD, MINUS_Y, PICTURE_H, PICTURE_W, PLUS_X, PLUS_XY, TICK
from ..pixels import changed_area, device, logical_view
from ..scene import move_x, move_y, only, rotate_xy, steps_matching, steps_shown


def scenario_frame(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()

    shot = os.environ.get("VELMORA_SCREENSHOT")
    if shot:
        x, y, w, h = s.geometry(main)
        s.screen().crop(x, y, w, h).save_png(shot)
        print("saved the main window as %s" % shot)

    check_first_frame(first)
    check(steps_shown(first, [], move_x, 10) == [0], "the first frame does not show the starting cube")

    # A press off every button starts nothing.
    s.hold(300, 300, 0.5)
    check(s.after_release() == first, "a press away from the buttons changed the picture")

    # Holding the plus-x button moves the cube right by one step per tick.
    held = s.hold(*PLUS_X, HOLD)
    moved = s.after_release()
    check_frame_outline(moved)
    n_move = only(steps_shown(moved, [], move_x, 10), "plus x")
    print("plus x held %.2f s: %d steps" % (held, n_move))
    check(8 <= n_move <= 12, "holding plus x for %.2f s moved the cube %d steps" % (held, n_move))
    history = [(move_x, 10, n_move)]

    # Holding the plus-xy button turns it.
    held = s.hold(*PLUS_XY, HOLD)
    turned = s.after_release()
    check(turned != moved, "holding the plus-xy button did not change the picture")
    check_frame_outline(turned)
    # A quarter turn maps the cube onto itself, so the picture tells the steps
    # only up to nine of them; the length of the hold picks among those.
    found = steps_shown(turned, history, rotate_xy, 10)
    n_turn = min(found, key=lambda n: abs(n - held / TICK))
    print("plus xy held %.2f s: %d steps" % (held, n_turn))
    check(8 <= n_turn <= 12, "holding plus xy for %.2f s turned the cube %d steps" % (held, n_turn))
    history.append((rotate_xy, 10, n_turn))

    # A press whose release happens outside the window still ends the motion.
    # Leaving the window while the button is held does not stop the motion;
    # the release outside it does.
    away = s.point_outside(main)
    start = s.press(*MINUS_Y)
    time.sleep(0.4)
    s.move_pointer(*away)
    time.sleep(HOLD - 0.4)
    held = s.release() - start
    outside = s.after_release()
    n_out = only(steps_shown(outside, history, move_y, -10), "minus y")
    print("minus y released outside after %.2f s: %d steps" % (held, n_out))
    check(8 <= n_out <= 12, "holding minus y for %.2f s, partly outside the window, moved the cube %d steps"
          % (held, n_out))

    # The motion left nothing running that keeps the program from ending.
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_doubleclick(s):
    # The second press of a double-click is a press like the first: holding
    # it moves the cube.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.steady_picture()
    s.move_pointer(*s.client_point(*PLUS_X))
    start = time.monotonic()
    s.xdotool("click", "1", "sleep", "0.05", "mousedown", "1")
    time.sleep(HOLD)
    held = s.release() - start - 0.05
    moved = s.after_release()
    n = only(steps_shown(moved, [], move_x, 10), "plus x")
    print("plus x clicked, then held %.2f s: %d steps" % (held, n))
    check(8 <= n <= 12, "holding plus x for %.2f s right after a click moved the cube %d steps" % (held, n))


def picture_window(s, main):
    """The X window of the main window's picture, its child of the picture's size."""
    size = "%dx%d" % (device(PICTURE_W, s.SCALE), device(PICTURE_H, s.SCALE))
    tree = s.run("xwininfo", "-children", "-id", str(main)).stdout.decode()
    found = re.findall(r"^\s+(0x[0-9a-f]+) .*: \(.*\)\s+%s\+" % size, tree, re.M)
    check(len(found) == 1, "the main window has %d children of %s pixels: %s" % (len(found), size, tree))
    return found[0]


def scenario_unmapped_picture(s):
    # Another client unmaps the picture's own window: the server gives the
    # presses over it to the main window, where no picture is shown, and
    # they press nothing, neither the seventh button under the pointer nor
    # the ninth 19 pixels below. Mapped again, the window shows the same
    # picture, and a hold of the seventh button, minus xy, turns the cube.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()
    child = picture_window(s, main)
    left, top, right, bottom = BUTTONS[6]
    seventh = s.client_point((left + right) // 2, (top + bottom) // 2)
    s.xdotool("windowunmap", "--sync", child)
    s.move_pointer(*seventh)
    s.xdotool("mousedown", "1")
    time.sleep(3 * TICK)
    s.xdotool("mouseup", "1")
    s.xdotool("windowmap", "--sync", child)
    s.move_pointer(*s.point_outside(main))
    shown = s.after_release()
    check(shown == first, "a hold over the unmapped picture changed it, in the rectangle %s"
          % (changed_area(first, shown),))
    print("a hold on the seventh button with the picture's window unmapped pressed nothing")
    s.move_pointer(*seventh)
    s.xdotool("mousedown", "1")
    time.sleep(3 * TICK)
    s.xdotool("mouseup", "1")
    turned = s.after_release()
    found = steps_matching(logical_view(turned, s.SCALE), [], rotate_xy, -10, most=8)
    check(len(found) == 1 and found[0] >= 1, "a hold of the seventh button, mapped again, shows "
          "%s steps of minus xy" % found)
    print("mapped again, a hold of the seventh button turned the cube %d steps of minus xy" % found[0])
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
