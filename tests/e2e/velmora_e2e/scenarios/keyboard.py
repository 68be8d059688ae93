"""The keyboard alone, with real key events: the focus mark and Space held on
a button."""

import time

from ..checks import check
from ..frames import check_first_frame, with_focus_mark
from ..layout import HOLD
from ..pixels import changed_area
from ..scene import move_x, only, steps_shown


def scenario_keys(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()
    check_first_frame(first)

    # Tab takes the focus from the first button to the second and shows its mark.
    s.key(main, "Tab")
    marked = with_focus_mark(first, 1)
    s.picture_until("the first frame with the focus mark around the plus-x button after Tab",
                    lambda pic: pic == marked,
                    lambda pic: "differs from that in the rectangle %s" % (changed_area(marked, pic),))
    print("Tab: the focus mark is around the plus-x button")

    # Space held on it is the left button held on it; the keyboard's
    # auto-repeat goes on while the key is down.
    s.focus(main)
    start = time.monotonic()
    s.xdotool("keydown", "space")
    time.sleep(HOLD)
    s.xdotool("keyup", "space")
    held = time.monotonic() - start
    moved = s.after_release()
    n = only(steps_shown(moved, [], move_x, 10), "Space held on plus x")
    print("Space held %.2f s on plus x: %d steps" % (held, n))
    check(8 <= n <= 12, "holding Space for %.2f s moved the cube %d steps" % (held, n))

    # A mouse press hides the mark: the buttons and the marks' room around
    # them are the first frame's again.
    s.press(300, 300)
    s.release()
    buttons = (0, 0, 60, 165)
    s.picture_until("the buttons as in the first frame, without the focus mark, after a mouse press",
                    lambda pic: pic.crop(*buttons) == first.crop(*buttons),
                    lambda pic: "differs from the first frame around the buttons in the rectangle %s"
                    % (changed_area(first.crop(*buttons), pic.crop(*buttons)),))
    pressed = s.after_release()
    check(pressed.crop(*buttons) == first.crop(*buttons), "the focus mark came back after a mouse press")
    print("a mouse press took the mark away")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
