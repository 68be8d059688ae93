# SPDX-License-Identifier: MIT
"""The program on two monitors of one X screen at scales 1 and 2, under a
window manager: the main window moved from one to the other and back keeps
its logical size, its picture fills it at the monitor's scale, and a press
on a button's device pixels moves the cube as that button does; the About
box shows the icon's image for the scale of the monitor it is on. Where no
segment of the picture's size at 2 is to be had, the toolkit paints it from
the move on, and the trace says why once. Copies started with the pointer on
one monitor or the other open their windows there."""

import os
import re
import sys
import time

from ..checks import Failure, check, deadline_loop, steady
from ..frames import check_frame_at_scale
from ..layout import BUTTONS, PICTURE_H, PICTURE_W, TICK
from ..pixels import device, find_picture, logical_view
from ..processes import E2E_DIR
from ..scene import move_x, move_y, only, steps_shown
from .about_box import close_about, open_about
from .placement import frame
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


ICONS = os.path.join(E2E_DIR, "..", "..", "res", "icons")


def icon_image(s, size):
    """The program's icon image of the size: its pixels, as (x, y, rgb), where
    it is opaque, and so shown as it is over any background."""
    raw = s.run("convert", os.path.join(ICONS, "velmora-%d.png" % size), "-depth", "8", "rgba:-").stdout
    return [(i % size, i // size, raw[4 * i : 4 * i + 3]) for i in range(size * size) if raw[4 * i + 3] == 255]


def shows_icon(s, window, size):
    """Whether the window shows the icon's own image of the size, pixel for
    pixel, rather than another image enlarged or reduced to it."""
    x, y, w, h = s.geometry(window)
    shot = s.screen().crop(x, y, w, h)
    opaque = icon_image(s, size)
    # Anchored on the opaque pixel whose colour the window shows least.
    counts = {}
    for i in range(0, len(shot.rgb), 3):
        counts[shot.rgb[i : i + 3]] = counts.get(shot.rgb[i : i + 3], 0) + 1
    ax, ay, colour = min(opaque, key=lambda p: counts.get(p[2], 0))
    for i in range(0, len(shot.rgb), 3):
        if shot.rgb[i : i + 3] != colour:
            continue
        left, top = (i // 3) % w - ax, (i // 3) // w - ay
        if 0 <= left <= w - size and 0 <= top <= h - size and all(
                shot.pixel(left + px, top + py) == tuple(rgb) for px, py, rgb in opaque):
            return True
    return False


def check_about_icon(s, main, where):
    """The About box opened over the main window, on the monitor at scale 2,
    shows the icon's 64-pixel image; moved to the monitor at 1, its 32-pixel one."""
    about = open_about(s, main)
    for name in (where, next(m for m in s.MONITORS if m != where)):
        left, top, scale = s.MONITORS[name]
        if name != where:
            s.xdotool("windowmove", about, str(left + 50), str(top + 50))
            deadline_loop(10, "the About box on %s" % name,
                          lambda: s.monitor_at(*s.geometry(about)[:2]) == name)
        size = int(32 * scale)
        deadline_loop(10, "the About box on %s at scale %s to show the icon's %d-pixel image"
                      % (name, scale, size), lambda: shows_icon(s, about, size))
        print("the About box on %s shows the icon's %d-pixel image" % (name, size))
    close_about(s, about)
    s.monitor_at(*s.geometry(main)[:2])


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
        if s.SCALE == 2:
            check_about_icon(s, main, where)
        press_edge(s, main, button, transform, step, history, where)
    why = check_presenter(s)
    print("the picture %s" % ("presented from shared memory throughout" if why is None
                              else "painted by the toolkit from the move on: " + why))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def monitor_holding(s, rect, what):
    """The monitor that wholly holds the rectangle, (x, y, width, height)."""
    x, y, w, h = rect
    for name, (left, top, _) in s.MONITORS.items():
        width = s.MONITOR_SIZES[name][0]
        if left <= x and x + w <= left + width and top <= y and y + h <= top + s.MONITOR_SIZES[name][1]:
            return name
    raise Failure("%s at %s lies on no one monitor" % (what, rect))


def check_opens_on(s, copy, window, name, what):
    """The window, its frame under a window manager, wholly on the monitor;
    with no window manager, centred on it to a logical pixel of rounding."""
    rect = frame(copy, window) if s.window_manager else copy.geometry(window)
    on = monitor_holding(s, rect, what)
    check(on == name, "%s opened on %s at %s, not on %s, which holds the pointer" % (what, on, rect, name))
    if not s.window_manager:
        # To a logical pixel, which is two device pixels at 2.
        left, top, scale = s.MONITORS[name]
        width, height = s.MONITOR_SIZES[name]
        x, y, w, h = rect
        slack = 2 * scale
        check(abs(2 * x + w - (2 * left + width)) <= slack and abs(2 * y + h - (2 * top + height)) <= slack,
              "%s at %s is not centred on %s" % (what, rect, name))
    print("%s: at %s on %s" % (what, rect, name))
    return rect


def scenario_pointer_monitor(s):
    """Copies started with the pointer on one monitor, then the other: each
    opens its hint box and its main window there. With no window manager the
    program centres them on that monitor; openbox, told to place new windows
    under the pointer, places them by its own policy, and a copy's main window
    opened beside another's on the same monitor does not cover it exactly."""
    order = ("RIGHT", "LEFT", "LEFT") if s.window_manager else ("RIGHT", "LEFT")
    copies, mains = [], []
    try:
        for i, name in enumerate(order):
            left, top, _ = s.MONITORS[name]
            width, height = s.MONITOR_SIZES[name]
            s.move_pointer(left + width // 2, top + height // 2)
            copy = s if i == 0 else type(s)(s.binary, s.name)
            if i:
                copy.env, copy.app_env, copy.window_manager = s.env, s.app_env, s.window_manager
            copies.append(copy)
            copy.start_app()
            hint = deadline_loop(30, "the hint box of copy %d" % (i + 1), lambda: copy.windows("^Velmora$"))[0]
            check_opens_on(s, copy, hint, name, "copy %d's hint box" % (i + 1))
            copy.key(hint, "Return")
            main = deadline_loop(15, "the main window of copy %d" % (i + 1), copy.big_window)
            # Settled: it may grow as it takes the scale of the monitor it opened on.
            steady(lambda: copy.geometry(main), "copy %d's main window" % (i + 1))
            rect = check_opens_on(s, copy, main, name, "copy %d's main window" % (i + 1))
            for j, (other, other_rect) in enumerate(mains):
                check(rect != other_rect, "copies %d and %d's main windows are at %s, on top of each other"
                      % (j + 1, i + 1, rect))
            mains.append((main, rect))
        for copy, (main, _) in zip(reversed(copies), reversed(mains)):
            copy.key(main, "Escape")
            copy.expect_exit("Escape on a copy's main window")
    except Failure:
        for i, copy in enumerate(copies[1:]):
            print("--- copy %d's output ---\n%s" % (i + 2, copy.program_output()), file=sys.stderr)
        raise
    finally:
        for copy in copies[1:]:
            copy.close()
