# SPDX-License-Identifier: MIT
"""Presents of what changed alone: the screen still shows the whole picture,
during the motion and once it stops, as a present of all of it shows it."""

import time

from ..checks import check, deadline_loop
from ..frames import check_frame_outline
from ..layout import HOLD, MINUS_Y, MINUS_Z, PLUS_X, PLUS_XY, TICK
from ..pixels import changed_area, logical_view
from ..scene import move_x, move_y, move_z, rotate_xy, steps_matching
from .about_box import cover_and_uncover


def exposed_again(s, main, how):
    """Has the window's picture presented whole again: minimised and
    restored, or covered by the About box over the picture and uncovered."""
    if how == "minimised and restored":
        s.leave_and_regain_focus(main)
        return how
    covered = cover_and_uncover(s, main, 200, 60)
    return "covered by the About box at %s and uncovered" % (covered,)


def scenario_damage(s):
    # Each tick presents the rectangles its frame changed. Holds that move
    # the cube along each axis and turn it show, at every look during the
    # motion, the border and the panel in place and the cube at one of its
    # steps; and once the motion stops, the very picture that the window
    # shows after it was minimised and restored, or covered and uncovered,
    # each of which presents the picture whole. A rectangle left out, put in
    # the wrong place or at the wrong scale leaves pixels of an earlier frame.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.move_pointer(*s.point_outside(main))
    s.steady_picture()
    holds = [(PLUS_X, move_x, 10, "minimised and restored"),
             (PLUS_XY, rotate_xy, 10, "covered"),
             (MINUS_Y, move_y, -10, "minimised and restored"),
             (MINUS_Z, move_z, -10, "covered")]
    history = []
    for button, transform, step, how in holds:
        start = s.press(*button)
        looks = 0
        while time.monotonic() - start < HOLD:
            # A look may fall between two puts of one present; the next
            # look is a tick later.
            def whole_frame():
                pic = logical_view(s.picture(), s.SCALE)
                # Four holds in turn take the cube across the border.
                check_frame_outline(pic, edges_may_cross=True)
                return steps_matching(pic, history, transform, step)

            deadline_loop(4 * TICK, "a look during the %s hold to show the cube at one of its steps"
                          % transform.__name__, whole_frame, interval=0.01)
            looks += 1
        s.release()
        s.move_pointer(*s.point_outside(main))
        shown = s.after_release()
        found = steps_matching(logical_view(shown, s.SCALE), history, transform, step)
        check(found, "after the %s hold the picture shows no step of it" % transform.__name__)
        n = min(found, key=lambda k: abs(k - HOLD / TICK))
        history.append((transform, step, n))
        said = exposed_again(s, main, how)
        again = s.steady_picture()
        check(again == shown, "the picture presented whole after the window was %s differs from the one "
              "the %s hold left in the rectangle %s" % (said, transform.__name__, changed_area(shown, again)))
        print("%s held: %d steps, %d looks during it; the same picture once the window was %s"
              % (transform.__name__, n, looks, said))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
