"""Holds while windows come and go: the About box opened during a hold and
released over or outside it, closed with the button held inside it, and the
main window closed during a hold."""

import time

from ..checks import Failure, check, deadline_loop
from ..layout import MINUS_Z
from ..pixels import overlaps
from ..scene import move_z, only, steps_shown
from ..wayland import WaylandSession, unanswered_at_destroy
from .about_box import close_about, open_about


def scenario_about_held(s):
    # The box goes while the left button is held inside it; the window and
    # its widgets must come down without a message reaching them.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    picture = s.steady_picture()
    for closing_key in ("Escape", "Return", "space"):
        about = open_about(s, main)
        x, y = s.client_corner(about)
        # The top-left corner is clear of the icon, the text and the OK button.
        s.move_pointer(x + 4, y + 4)
        s.xdotool("mousedown", "1")
        close_about(s, about, closing_key)
        s.release()
        print("About box closed by %s with the left button held inside it" % closing_key)
        check(main in s.windows("^Velmora$"), "the main window went away with the About box")
        check(s.steady_picture() == picture, "the main window's picture changed with the About box")
    if isinstance(s, WaylandSession):
        # The box closes on the key that has just repainted its OK button,
        # while the compositor's answer to that frame is on its way.
        early = unanswered_at_destroy(s.read_log(s.app_log))
        check(not early, "windows went before the compositor's answer to their last frame, "
              "(surface id, seconds after the frame): %s" % early)
        print("every window that went had the compositor's answer to its last frame first")
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def move_clear_of(s, window, main):
    """Moves a window (there is no window manager to refuse) to a corner of the
    screen clear of the main window, so that the whole picture shows."""
    _, _, w, h = s.geometry(window)
    for x, y in ((0, 0), (1280 - w, 0), (0, 1024 - h), (1280 - w, 1024 - h)):
        if not overlaps((x, y, w, h), s.geometry(main)):
            s.xdotool("windowmove", "--sync", window, str(x), str(y))
            return
    raise Failure("no corner of the screen is clear of the main window")


def minus_z_steps(s, what):
    """The number of minus-z steps the picture shows now, while it moves."""
    found = []

    def one():
        found[:] = steps_shown(s.picture(), [], move_z, -10, most=120)
        return len(found) == 1

    deadline_loop(5, "a picture of %s matching one number of steps" % what, one, interval=0.02)
    return found[0]


def hold_through_the_about_box(s, release_point):
    """Holds minus z, opens the About box from the keyboard during the hold,
    and releases the button at release_point(about, main). The motion goes on
    while the box is open and ends with the release, wherever it happens.

    On X11 only: a Wayland client can neither move its windows clear of each
    other nor take the pointer back from the menu's grab, so there a release
    outside the program's windows after the menu has closed goes unseen."""
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.press(*MINUS_Z)
    time.sleep(0.3)
    about = open_about(s, main)
    move_clear_of(s, about, main)
    opened = minus_z_steps(s, "the held minus z with the About box open")
    time.sleep(0.5)
    later = minus_z_steps(s, "the held minus z half a second later")
    print("minus z held with the About box open: %d steps, %d half a second later" % (opened, later))
    check(later - opened >= 3, "the cube made %d steps in half a second with the About box open"
          % (later - opened))

    s.move_pointer(*release_point(about, main))
    s.release()
    stopped = s.after_release()
    check(s.windows("^About Velmora$") == [about], "the About box went away with the release")
    n = only(steps_shown(stopped, [], move_z, -10, most=120), "minus z after the release")
    print("released: the cube stopped after %d steps" % n)

    close_about(s, about)
    time.sleep(0.5)
    check(s.steady_picture() == stopped, "the cube moved again once the About box closed")
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_hold_about(s):
    hold_through_the_about_box(s, lambda about, main: (s.geometry(about)[0] + 4, s.geometry(about)[1] + 4))


def scenario_hold_outside(s):
    def outside_both(about, main):
        for point in ((1275, 1019), (4, 4), (1275, 4), (4, 1019), (640, 1019), (640, 4)):
            if not any(overlaps(s.geometry(w), (point[0], point[1], 1, 1)) for w in (about, main)):
                return point
        raise Failure("no point of the screen lies outside both windows")

    hold_through_the_about_box(s, outside_both)


def scenario_close_held(s):
    # Windows go while the left button holds a button and each tick puts a
    # new picture on screen: the About box opened and closed during the
    # hold, then the main window closed, with the button still down. The X
    # server refuses no request on the way (main() reads the output for
    # errors), and the program ends with status 0.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.press(*MINUS_Z)
    time.sleep(0.3)
    about = open_about(s, main)
    time.sleep(0.3)
    close_about(s, about)
    time.sleep(0.3)
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window during a hold")
    s.release()
    print("About box and main window closed during a hold")
