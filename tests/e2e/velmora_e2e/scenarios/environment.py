# SPDX-License-Identifier: MIT
"""What the program's surroundings do to it while it runs: files that may not
grow to the picture's shared memory, nor to the memory the toolkit draws a
window in. A failure to run is one line and status 1; anything less leaves
the toolkit painting the picture."""

import subprocess

from ..checks import Failure, check
from ..layout import HOLD, PLUS_X
from ..pixels import logical_view
from ..scene import move_x, only, steps_shown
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
