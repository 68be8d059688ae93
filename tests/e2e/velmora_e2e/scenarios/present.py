"""How the picture reaches the screen: presented from shared memory, or
painted by the toolkit where that cannot be."""

import re

from ..checks import check
from ..frames import check_first_frame, check_frame_at_scale, check_frame_outline, with_focus_mark
from ..layout import HOLD, PICTURE_H, PICTURE_W, PLUS_X
from ..pixels import changed_area, device, logical_view, overlaps
from ..scene import move_x, only, steps_shown
from ..session import OverTcp, Session
from .about_box import close_about, open_about


def check_presenter(s):
    """The debug trace (ci and sanitize builds) names why the toolkit paints
    the main window's picture, where the session calls for that, and is
    silent where the picture goes straight from shared memory. Returns what
    it said."""
    said = re.findall(r"the toolkit paints the window's picture: (.*)", s.program_output())
    if s.FALLBACK is None:
        check(not said, "the picture is not presented from shared memory: %s" % said)
        return None
    check(len(said) == 1 and re.fullmatch(s.FALLBACK, said[0]),
          "the trace says %s, not that the toolkit paints the picture because %s" % (said, s.FALLBACK))
    return said[0]


def check_connections(s, when):
    """Where the session can count them, the program holds the toolkit's
    connection to the X server and the one its key presses are reported on
    (qt_held_key_filter.h) alone: the presenter's own goes as the toolkit
    takes the picture."""
    if isinstance(s, OverTcp):
        n = s.x_connections()
        check(n == 2, "%s the program holds %d connections to the X server, not 2" % (when, n))


def shows(s, what, want):
    """Waits for the session's picture to be `want`, and fails saying where
    the last one differed."""
    return s.picture_until(what, lambda pic: pic == want,
                           lambda pic: "differs from it in the rectangle %s" % (changed_area(want, pic),))


def scenario_present(s):
    # What the screen shows is the surface at every turn: the first frame,
    # the frame with the focus mark, the frame a hold left, and that frame
    # again once the window has been minimised and restored and once a box
    # has covered it and gone. Where the toolkit paints the picture at scale
    # 1, a copy on an X server of the ordinary kind, presenting from shared
    # memory, shows the same first pictures pixel for pixel. At a scale the
    # picture is drawn in device pixels, D(600) x D(400): its border, axes
    # and buttons are checked on the device rows and columns of the rule, and
    # the focus mark on the device pixels of its logical ones.
    reference = Session(s.binary, s.name) if s.FALLBACK is not None and s.SCALE == 1 else None
    try:
        s.start_app()
        main = s.dismiss_hint(s.hint_box())
        # The pointer waits outside the window, so that the cursor's image,
        # which is larger at scale 2, never covers the picture.
        s.move_pointer(*s.point_outside(main))
        first = s.steady_picture()
        if s.SCALE == 1:
            check_first_frame(first)
        else:
            check_frame_at_scale(first, s.SCALE)
        why = check_presenter(s)
        check_connections(s, "with its first frame shown")
        s.key(main, "Tab")
        marked = shows(s, "the first frame with the focus mark around the plus-x button after Tab",
                       with_focus_mark(first, 1, s.SCALE))
        print("first frame, and the focus mark after Tab; %s"
              % ("presented from shared memory" if why is None else "the toolkit paints: " + why))

        if reference is not None:
            reference.start_server()
            reference.start_app()
            other = reference.dismiss_hint(reference.hint_box())
            check_presenter(reference)
            shows(reference, "the first frame of a copy that presents from shared memory", first)
            reference.key(other, "Tab")
            shows(reference, "the frame with the focus mark of a copy that presents from shared memory",
                  marked)
            reference.key(other, "Escape")
            reference.expect_exit("Escape on the main window")
            print("the same two pictures as a copy that presents from shared memory")

        held = s.hold(*PLUS_X, HOLD)
        s.move_pointer(*s.point_outside(main))
        moved = s.after_release()
        check_frame_outline(logical_view(moved, s.SCALE))
        n = only(steps_shown(logical_view(moved, s.SCALE), [], move_x, 10), "plus x")
        check(8 <= n <= 12, "holding plus x for %.2f s moved the cube %d steps" % (held, n))

        s.leave_and_regain_focus(main)
        shows(s, "the picture of before the window was minimised and restored", moved)
        about = open_about(s, main)
        x, y = s.origin
        s.xdotool("windowmove", "--sync", about, str(x + 150), str(y + 100))
        covered = s.geometry(about)
        check(overlaps(covered, (x, y, device(PICTURE_W, s.SCALE), device(PICTURE_H, s.SCALE)), margin=0),
              "the About box at %s does not cover the picture" % (covered,))
        s.steady_screen()
        close_about(s, about)
        shows(s, "the picture of before the About box at %s covered it" % (covered,), moved)
        check(s.after_release() == moved, "the picture changed again after the About box went")
        print("plus x held %.2f s: %d steps; the same picture after minimise and restore and after "
              "the About box covered %s" % (held, n, covered))
        check_connections(s, "after the About box went")
        s.key(main, "Escape")
        s.expect_exit("Escape on the main window")
    finally:
        if reference is not None:
            reference.close()
