# SPDX-License-Identifier: MIT
"""The keyboard alone, with real key events: the focus mark and Space held on
a button, Tab during that hold, and the window losing the focus during it."""

import signal
import time

from ..checks import Failure, check, stopped
from ..frames import check_first_frame, with_focus_mark
from ..layout import BUTTONS, HOLD
from ..pixels import changed_area
from ..scene import move_x, only, steps_matching, steps_shown
from ..wayland import WaylandSession

# The X server's delay before a held key repeats, and its repeats a second,
# set for the focus's runs: the key repeats all the while the focus is away
# and once it is back.
REPEAT_DELAY_MS, REPEAT_RATE = 250, 30
# How long the focus stays away, as a user's look at another window would:
# well past the moment the toolkit on X11 waits for a focus that comes
# straight back, which it takes for no loss at all.
AWAY = 1.0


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


def mark_ring(pic, button):
    """The pixels of the picture where the focus mark of `button` goes: the
    outline two pixels outside it."""
    left, top, right, bottom = BUTTONS[button]
    return [pic.pixel(x, y) for y in range(top - 2, bottom + 2) for x in range(left - 2, right + 2)
            if x in (left - 2, right + 1) or y in (top - 2, bottom + 1)]


def scenario_keys_space_tab(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()
    check_first_frame(first)
    rings = [(mark_ring(first, i), mark_ring(with_focus_mark(first, i), i)) for i in range(len(BUTTONS))]

    def marks(pic):
        """The buttons whose mark the picture shows; None when a ring is neither
        with the mark nor without it."""
        shown = []
        for i, (without, marked) in enumerate(rings):
            ring = mark_ring(pic, i)
            if ring == marked:
                shown.append(i)
            elif ring != without:
                return None
        return shown

    def marked_and_moving(pic):
        found = steps_matching(pic, [], move_x, -10, most=8)
        return marks(pic) == [0] and found and 0 not in found

    # Space as the first key holds the first button, minus x, with its mark:
    # the cube is to move only a few steps, clear of the marks' rings.
    s.focus(main)
    s.xdotool("keydown", "space")
    s.picture_until("the focus mark around the minus-x button, the cube moving, with Space held",
                    marked_and_moving,
                    lambda pic: "shows the marks %s and %s steps of minus x"
                    % (marks(pic), steps_matching(pic, [], move_x, -10, most=8)))
    print("Space as the first key: the focus mark is around the minus-x button and the cube moves")

    # Tab with Space still down moves the focus on and ends the hold there.
    s.type_keys("Tab")
    time.sleep(0.3)
    stopped = s.picture()
    time.sleep(0.5)
    check(s.picture() == stopped, "the cube still moves after Tab, with Space held")
    n = only(steps_shown(stopped, [], move_x, -10), "minus x held with Space until Tab")
    check(n >= 1, "Space held on minus x moved the cube no step before Tab")
    check(marks(stopped) == [1], "after Tab with Space held the marks are %s, not around plus x"
          % (marks(stopped),))
    print("Tab with Space held: the cube stopped after %d steps, the mark is around plus x" % n)

    # Space's release then changes nothing; a fresh press holds plus x.
    s.xdotool("keyup", "space")
    time.sleep(0.5)
    check(s.steady_picture() == stopped, "Space's release after Tab moved the cube")
    s.xdotool("keydown", "space")
    time.sleep(HOLD / 2)
    s.xdotool("keyup", "space")
    moved = s.after_release()
    m = only(steps_shown(moved, [(move_x, -10, n)], move_x, 10), "Space pressed again on plus x")
    check(m >= 2, "Space pressed again for %.1f s on plus x moved the cube %d steps" % (HOLD / 2, m))
    print("Space pressed again: %d steps of plus x" % m)

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_keys_focus_lost(s):
    """Space held on a button while the window loses the focus and takes it
    back: the key's repeats once the focus is back move nothing, and after
    Space's release a fresh press holds the button again. On X11 another
    program's window takes the focus, the window is minimised and restored,
    and it is dragged by its title bar, on plus x, minus x and plus x again,
    so that the cube stays in the picture; on Wayland another program's
    window opens over it. Tab held as the focus goes moves the focus no
    further once it is back."""
    wayland = isinstance(s, WaylandSession)
    if not wayland:
        s.run("xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEAT_RATE))
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()
    s.key(main, "Tab")
    marked = with_focus_mark(first, 1)
    s.picture_until("the focus mark around the plus-x button after Tab", lambda pic: pic == marked,
                    lambda pic: "differs from that in the rectangle %s" % (changed_area(marked, pic),))
    # The steps of x the picture has shown so far.
    history = []

    def steps_since(pic, step, what):
        n = only(steps_shown(pic, history, move_x, step), what)
        history.append((move_x, step, n))
        return n

    def moved(before, what):
        return s.picture_until("the cube to move with Space %s" % what, lambda pic: pic != before,
                               lambda pic: "is the picture from before Space went down")

    def hold_through(what, leave_and_regain, step):
        s.xdotool("keydown", "space")
        try:
            moved(s.picture(), "held")
            leave_and_regain()
            # A window shown again is drawn a moment later.
            s.picture_until("the picture shown again with the focus back",
                            lambda pic: steps_matching(pic, history, move_x, step),
                            lambda pic: "shows no number of steps of x")
            try:
                back = s.steady_picture()
            except Failure:
                raise Failure("%s with Space held, the cube moves on with no new press" % what)
            shown = steps_matching(back, history, move_x, step)
            check(shown, "%s with Space held, the cube moved on out of the picture with no new press" % what)
            time.sleep(HOLD)
            check(s.picture() == back, "%s with Space held, the cube moved again with no new press" % what)
        finally:
            s.xdotool("keyup", "space")
        held = only(shown, "Space held until the focus went")
        history.append((move_x, step, held))
        time.sleep(0.3)
        check(s.steady_picture() == back, "Space's release moved the cube, %s" % what)
        print("%s with Space held: %d steps until the focus went, none after it was back" % (what, held))
        s.xdotool("keydown", "space")
        try:
            moved(back, "pressed afresh")
        finally:
            s.xdotool("keyup", "space")
        again = steps_since(s.after_release(), step, "Space pressed afresh")
        check(again >= 1, "Space pressed afresh moved the cube %d steps" % again)
        print("a fresh press of Space after that: %d steps" % again)

    def away_in_sight():
        # The other window is in the screen's corner, clear of the picture.
        held = stopped(s.picture, "the picture with the focus away")
        time.sleep(AWAY)
        check(s.picture() == held, "the cube moved on with the focus away, Space held")

    def away_a_while():
        s.leave_and_regain_focus(main, lambda: time.sleep(AWAY))

    if wayland:
        hold_through("another program's window opened over it and closed", away_a_while, 10)
    else:
        with s.another_program() as other:
            # The new window took the focus as it opened.
            s.activate(main, "the main window")
            hold_through("another program's window took the focus and gave it back",
                         lambda: s.lend_focus(main, other, away_in_sight), 10)
        s.key(main, "Left")
        hold_through("minimised and restored", away_a_while, -10)
        s.key(main, "Right")
        hold_through("dragged by its title bar and back",
                     lambda: s.drag_by_title_bar(main, lambda: time.sleep(AWAY)), 10)

    # Any key held as the focus went is spent so: Tab's repeats once the
    # focus is back move the focus mark no further.
    s.xdotool("keydown", "Tab")
    try:
        away_a_while()
        s.picture_until("the picture shown again with the focus back",
                        lambda pic: steps_matching(pic, history, move_x, 10, most=0),
                        lambda pic: "shows the cube elsewhere")
        try:
            back = s.steady_picture()
        except Failure:
            raise Failure("with Tab held as the focus went, the focus mark moves on once it is back")
        time.sleep(HOLD)
        check(s.picture() == back, "with Tab held as the focus went, the focus mark moved on once it was back")
    finally:
        s.xdotool("keyup", "Tab")
    print("Tab held as the focus went: its repeats once the focus was back moved the focus mark no further")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_keys_while_stopped(s):
    # Tab, which no window has taken yet, pressed 20 times while the program
    # is stopped and reads nothing: once it goes on, every press moves the
    # focus, from the first button round the twelve to the ninth.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()
    check_first_frame(first)
    presses = 20
    want = presses % len(BUTTONS)
    marked = with_focus_mark(first, want)
    s.focus(main)
    s.app.send_signal(signal.SIGSTOP)
    try:
        s.xdotool("key", "--delay", "1", *["Tab"] * presses)
    finally:
        s.app.send_signal(signal.SIGCONT)
    s.picture_until("the focus mark around button %d after %d presses of Tab" % (want, presses),
                    lambda pic: pic == marked,
                    lambda pic: "shows the marks of the buttons %s"
                    % ([i for i in range(len(BUTTONS)) if mark_ring(pic, i) == mark_ring(
                        with_focus_mark(first, i), i)],))
    print("Tab pressed %d times while the program was stopped: the mark is around button %d"
          % (presses, want))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
