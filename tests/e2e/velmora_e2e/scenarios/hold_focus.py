# SPDX-License-Identifier: MIT
"""A hold of the mouse button ends, with the button still down, when another
program's window takes the keyboard focus (on X11 with no window manager,
given the focus as a window manager would; on weston, which gives it to a
window as it opens) and when the main window is minimised (under openbox):
the release may then go to the other window, and the program does not wait
for it. The cube stays where the hold left it, through the release and
after."""

import subprocess
import time

from ..checks import check, deadline_loop, stopped
from ..layout import MINUS_Z, PICTURE_H, PICTURE_W
from ..pixels import overlaps
from ..processes import die_with_parent
from ..wayland import WaylandSession
from .hold import minus_z_steps, move_clear_of, uncovered


def stays(s, what, hidden=None):
    """The picture once settled, checked not to move for half a second; where
    another window covers part of it, the rest of it."""
    read = lambda: uncovered(s.picture(), hidden)
    held = stopped(read, "the picture %s" % what)
    time.sleep(0.5)
    check(read() == held, "the cube still moves %s" % what)
    return held


def covered_by(s, view):
    """The part of the picture, in picture pixels, that another program's
    view covers, or None: weston puts a new window where it likes."""
    x, y = (view.x - s.origin[0]) // s.SCALE, (view.y - s.origin[1]) // s.SCALE
    w, h = -(-view.width // s.SCALE) + 1, -(-view.height // s.SCALE) + 1
    return (x, y, w, h) if overlaps((x, y, w, h), (0, 0, PICTURE_W, PICTURE_H), margin=0) else None


def scenario_hold_focus(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.press(*MINUS_Z)
    time.sleep(0.3)
    moving = minus_z_steps(s, "the held minus z")
    other = None
    try:
        hidden = None
        if isinstance(s, WaylandSession):
            what = "with another program's window opened over it"
            other = subprocess.Popen(["weston-simple-shm"], env=s.app_env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
            view = deadline_loop(10, "another program's window to take the focus", lambda: (
                lambda vs: vs[0] if vs and not s.has_focus(main) else None)(
                    [v for v in s.views() if v.pid == other.pid and v.role == "xdg_toplevel"]))
            hidden = covered_by(s, view)
        elif s.wm is None:
            what = "with another program's window focused"
            other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "another program"], env=s.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=die_with_parent)
            found = deadline_loop(10, "xmessage's window", lambda: s.xdotool(
                "search", "--onlyvisible", "--name", "^xmessage$", ok=(0, 1)))
            move_clear_of(s, found[0], main)
            s.focus(found[0])
            check(not s.has_focus(main), "the main window kept the focus")
        else:
            what = "after the main window was minimised and restored"
            s.xdotool("windowminimize", "--sync", main)
            deadline_loop(10, "the window to be minimised", lambda: main not in s.all_visible())
            s.xdotool("windowactivate", "--sync", main)
            deadline_loop(10, "the restored window to take the focus", lambda: s.has_focus(main))
        held = stays(s, "%s, the button still down" % what, hidden)
        s.release()
        time.sleep(0.3)
        check(uncovered(s.picture(), hidden) == held, "the release moved the cube %s" % what)
    finally:
        if other is not None:
            other.kill()
            other.wait()
    if isinstance(s, WaylandSession):
        deadline_loop(10, "the other program's window to go",
                      lambda: not [v for v in s.views() if v.pid == other.pid])
    stopped = minus_z_steps(s, "the hold ended %s" % what)
    print("minus z held: %d steps and moving; %d once the hold ended %s, through the release"
          % (moving, stopped, what))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
