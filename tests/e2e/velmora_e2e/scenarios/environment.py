# SPDX-License-Identifier: MIT
"""What the program's surroundings do to it while it runs: files that may not
grow to the picture's shared memory, nor to the memory the toolkit draws a
window in, the X server closing the connection the picture is presented on,
and the compositor killed. A failure to run is one line and status 1;
anything less leaves the toolkit painting the picture."""

import re
import shutil
import signal
import subprocess
import time

from ..checks import Failure, check
from ..layout import HOLD, PLUS_X
from ..pixels import logical_view
from ..scene import move_x, only, steps_shown
from .about_box import cover_and_uncover
from .present import check_presenter, first_frame


def velmora_lines(s):
    return [line for line in s.program_output().splitlines() if line.startswith("velmora:")]


def check_holds(s, main, what):
    """A hold of plus x moves the cube its steps on screen; returns the picture."""
    held = s.hold(*PLUS_X, HOLD)
    s.move_pointer(*s.point_outside(main))
    moved = s.after_release()
    n = only(steps_shown(logical_view(moved, s.SCALE), [], move_x, 10), "plus x %s" % what)
    check(8 <= n <= 12, "holding plus x for %.2f s %s moved the cube %d steps on screen" % (held, what, n))
    return moved, n


def scenario_small_files(s):
    # Where the program's files may not grow to the size of the picture's
    # shared memory, sizing it fails as any segment that cannot be had,
    # rather than ending the program with SIGXFSZ as the main window opens:
    # the toolkit paints the picture, the debug trace says why, and the
    # program goes on and ends as ever.
    main, _ = first_frame(s)
    why = check_presenter(s)
    _, n = check_holds(s, main, "with the toolkit painting")
    check(not velmora_lines(s), "the program said %s" % velmora_lines(s))
    print("the first frame and %d steps of plus x, painted by the toolkit: %s" % (n, why))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


# What the program says where the toolkit cannot make the memory of a window.
NO_WINDOW_MEMORY = "velmora: cannot make the memory to draw a window in: File too large"


def scenario_no_window_memory(s):
    # Where the files may not grow even to the memory the toolkit draws the
    # main window in, the window cannot be shown: the program says so in one
    # line and ends with status 1 as the main window opens, rather than
    # crashing in the toolkit's drawing.
    s.start_app()
    s.key(s.hint_box(), "Return")
    try:
        status = s.app.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs 15 s after the hint box was closed")
    lines = velmora_lines(s)
    check(status == 1 and lines == [NO_WINDOW_MEMORY],
          "the main window opened: status %d, and the program said %s" % (status, lines))
    print("the main window opened: status 1 and \"%s\"" % lines[0])


def x_clients(s):
    """The X server's clients as xrestop reports them: for each, its resource
    base (an id of its own resources) and how many windows and graphics
    contexts it holds."""
    check(shutil.which("xrestop") is not None, "xrestop is not installed")
    text = s.run("xrestop", "-b", "-m", "1").stdout.decode(errors="replace")
    clients = []
    for block in re.split(r"^\d+ - ", text, flags=re.M)[1:]:
        fields = dict(re.findall(r"^\s*(\w[\w ]*?)\s*: (\S+)", block, re.M))
        clients.append((fields["res_base"], int(fields["windows"]), int(fields["GCs"])))
    return clients


# What the program says when the picture's connection is lost alone.
LOST_PICTURE = re.compile(r"velmora: lost the picture's connection to display ':\d+'; "
                          r"the toolkit paints the picture from now on")


def scenario_picture_connection_killed(s):
    # Another client kills the connection the picture is presented on
    # (XKillClient on one of its resources), and the toolkit's lives on:
    # the program says so in one line as it next presents, and the toolkit
    # paints the picture from then on: the window exposed again, and a
    # hold's steps; the program ends as ever.
    s.start_app()
    hint = s.hint_box()
    before = {base for base, _, _ in x_clients(s)}
    main = s.dismiss_hint(hint)
    s.move_pointer(*s.point_outside(main))
    first = s.steady_picture()
    check(check_presenter(s) is None, "the picture is not presented from shared memory")
    # The presenter's connection came with the main window's picture: it
    # holds no window and its one graphics context.
    presenter = [base for base, windows, contexts in x_clients(s)
                 if base not in before and windows == 0 and contexts == 1]
    check(len(presenter) == 1, "the program's new connections with a graphics context and no window "
          "are %s, not one" % presenter)
    s.run("xkill", "-id", presenter[0])
    # Its loss is found as the picture is next presented: when the window is
    # exposed again.
    covered = cover_and_uncover(s, main, 150, 100)
    shown = s.steady_picture()
    check(shown == first, "the picture exposed again once its connection was killed differs from "
          "the one before")
    _, n = check_holds(s, main, "once the picture's connection was killed")
    lines = velmora_lines(s)
    check(len(lines) == 1 and LOST_PICTURE.fullmatch(lines[0]),
          "the program said %s, not one line that the picture's connection was lost" % lines)
    said = re.findall(r"the toolkit paints the window's picture: (.*)", s.program_output())
    check(said == ["the connection to the display broke"], "the trace says %s" % said)
    print("the picture's connection %s killed: the picture whole again after the About box at %s "
          "covered it, %d steps of plus x, and %s" % (presenter[0], covered, n, lines[0]))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


# The compositor killed this many times, each during a hold: the toolkit's
# event thread and its main thread, drawing a frame a tick, find the
# connection broken at about the same moment.
COMPOSITOR_KILLS = 40


def scenario_compositor_killed(s):
    # However the toolkit's threads find the compositor gone, the program
    # says so in one line and ends with status 1, each of the times.
    lost = "velmora: lost the connection to Wayland display '%s'" % s.SOCKET
    for run in range(1, COMPOSITOR_KILLS + 1):
        if run > 1:
            s.start_compositor()
        s.start_app()
        s.dismiss_hint(s.hint_box())
        s.press(*PLUS_X)
        # Some ticks into the hold.
        time.sleep(3 * HOLD / 10 + (run % 4) * HOLD / 40)
        s.weston.send_signal(signal.SIGKILL)
        s.weston.wait(10)
        s.release()
        try:
            status = s.app.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs 15 s after the compositor was killed, run %d" % run)
        lines = velmora_lines(s)
        check(status == 1 and lines == [lost], "the compositor killed during a hold, run %d of %d: "
              "status %d, and the program said %s" % (run, COMPOSITOR_KILLS, status, lines))
    print("the compositor killed during a hold %d times: each time status 1 and \"%s\""
          % (COMPOSITOR_KILLS, lost))
