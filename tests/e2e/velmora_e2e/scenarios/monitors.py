"""The program on two monitors of one X screen at scales 1 and 2, under a
window manager: the main window moved from one to the other and back keeps
its logical size, its picture fills it at the monitor's scale, and a press
on a button's device pixels moves the cube as that button does. Where no
segment of the picture's size at 2 is to be had, the toolkit paints it from
the move on, and the trace says why once."""

import re
import time

from ..checks import check, deadline_loop
from ..frames import check_frame_at_scale
from ..layout import BUTTONS, PICTURE_H, PICTURE_W, TICK
from ..pixels import device, find_picture, logical_view
from ..scene import move_x, move_y, only, steps_shown
from .present import check_presenter


def check_fills(s, main, where):
    """The picture D(600) x D(400) device pixels at the scale, the window's
    whole client area but for the menu bar above."""
    d = lambda x: device(x, s.SCALE)
    wx, wy, ww, wh = s.geometry(main)
    px, py = s.origin
    check(px == wx and px + d(PICTURE_W) == wx + ww and py + d(PICTURE_H) == wy + wh,
          "on %s the %dx%d picture at %s does not fill the window %s to its sides and bottom"
          % (where, d(PICTURE_W), d(PICTURE_H), s.origin, (wx, wy, ww, wh)))
    print("on %s at scale %s: the picture is %dx%d at %s, the window %s"
          % (where, s.SCALE, d(PICTURE_W), d(PICTURE_H), s.origin, (wx, wy, ww, wh)))


def press_edge(s, main, button, transform, step, history, where):
    """Holds the left button on the last device pixel of the button's right
    edge, which its hit test takes as its own: at any other scale than the
    monitor's that pixel is another logical one, off the button. The cube
    then shows some steps of the button's motion after those before."""
    left, top, right, bottom = BUTTONS[button]
    d = lambda x: device(x, s.SCALE)
    dx, dy = d(right + 1) - 1, (d(top) + d(bottom)) // 2
    before = s.picture()
    s.move_pointer(s.origin[0] + dx, s.origin[1] + dy)
    s.xdotool("mousedown", "1")
    time.sleep(3 * TICK)
    s.xdotool("mouseup", "1")
    deadline_loop(5, "a press on device pixel (%d, %d) of button %d on %s to move the cube"
                  % (dx, dy, button, where), lambda: s.picture() != before)
    s.move_pointer(*s.point_outside(main))
    moved = logical_view(s.after_release(), s.SCALE)
    # Held for three of the program's steps; a cube moved far enough along
    # y may look like one moved further.
    found = [n for n in steps_shown(moved, history, transform, step) if n <= 10]
    n = only(found, "%s by %d on %s" % (transform.__name__, step, where))
    check(n >= 1, "a press on button %d on %s did not move the cube" % (button, where))
    history.append((transform, step, n))
    print("on %s a press on device pixel (%d, %d) of button %d: %d steps of %s by %d"
          % (where, dx, dy, button, n, transform.__name__, step))


def move_to(s, main, name):
    """Moves the main window 100 pixels in from the monitor's corner and
    waits for it to take its logical size and its picture at the scale."""
    was = s.SCALE
    left, top, scale = s.MONITORS[name]
    _, _, w, h = s.geometry(main)
    s.xdotool("windowmove", main, str(left + 100), str(top + 100))
    s.SCALE = scale
    size = (device(w / was, scale), device(h / was, scale))
    deadline_loop(10, "the main window to take %dx%d device pixels on %s" % (size + (name,)),
                  lambda: s.geometry(main)[2:] == size)
    s.origin = deadline_loop(10, "the picture at scale %s on %s" % (scale, name),
                             lambda: find_picture(s.screen(), scale))


def scenario_monitors(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    x, y, _, _ = s.geometry(main)
    here = s.monitor_at(x, y)
    there = next(m for m in s.MONITORS if m != here)
    s.move_pointer(*s.point_outside(main))
    history = []
    # Where the window is, and the button pressed there.
    for where, button, transform, step in ((None, 1, move_x, 10), (there, 2, move_y, -10),
                                           (here, 0, move_x, -10)):
        if where is not None:
            move_to(s, main, where)
        where = where or here
        picture = s.steady_picture()
        if not history:
            check_frame_at_scale(picture, s.SCALE)
            said = re.findall(r"the toolkit paints the window's picture: .*", s.program_output())
            check(not said, "at the start on %s: %s" % (where, said))
        check_fills(s, main, where)
        press_edge(s, main, button, transform, step, history, where)
    why = check_presenter(s)
    print("the picture %s" % ("presented from shared memory throughout" if why is None
                              else "painted by the toolkit from the move on: " + why))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
