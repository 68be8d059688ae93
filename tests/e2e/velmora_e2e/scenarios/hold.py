# SPDX-License-Identifier: MIT
"""Holds while windows come and go: the About box opened during a hold and
released over it, over the main window or outside both, or opened from the
window's menu that dropped down over the held button, closed with the button
held inside it, and the main window closed during a hold."""

import time

from ..checks import Failure, check, deadline_loop, steady
from ..layout import MINUS_Z, PICTURE_H, PICTURE_W, PLUS_X
from ..pixels import Image, overlaps
from ..scene import move_z, only, steps_shown
from ..build import carries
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
    if isinstance(s, WaylandSession) and carries("wayland_frame_sync"):
        # The box closes on the key that has just repainted its OK button,
        # while the compositor's answer to that frame is on its way; where
        # the toolkit lets go of the answer safely, the window need not wait.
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


def covering(s, window):
    """The part of the picture that a window covers, in picture pixels, or None."""
    x, y, w, h = s.geometry(window)
    x, y = (x - s.origin[0]) // s.SCALE, (y - s.origin[1]) // s.SCALE
    w, h = -(-w // s.SCALE) + 1, -(-h // s.SCALE) + 1
    return (x, y, w, h) if overlaps((x, y, w, h), (0, 0, PICTURE_W, PICTURE_H), margin=0) else None


def uncovered(pic, hidden):
    """The picture with the part a window covers blacked out: what is left to
    compare of two reads while the window is up."""
    if hidden is None:
        return pic
    x, y, w, h = hidden
    x0, x1 = max(x, 0), min(x + w, pic.width)
    rgb = bytearray(pic.rgb)
    for row in range(max(y, 0), min(y + h, pic.height)):
        rgb[3 * (row * pic.width + x0) : 3 * (row * pic.width + x1)] = bytes(3 * (x1 - x0))
    return Image(pic.width, pic.height, bytes(rgb))


def hold_through_the_about_box(s, release_point, what):
    """Holds minus z, opens the About box from the keyboard during the hold,
    and releases the button at release_point(about, main). The motion goes on
    while the box is open and ends with the release, wherever it happens, and
    closing the box with Return sets nothing going again.

    On X11 the box is moved clear of the main window. A Wayland client can
    move none of its windows, so there the box stays where the compositor put
    it, and the picture is compared where the box leaves it uncovered."""
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.press(*MINUS_Z)
    time.sleep(0.3)
    about = open_about(s, main)
    if not isinstance(s, WaylandSession):
        move_clear_of(s, about, main)
    hidden = covering(s, about)
    if hidden is None:
        opened = minus_z_steps(s, "the held minus z with the About box open")
        time.sleep(0.5)
        later = minus_z_steps(s, "the held minus z half a second later")
        print("minus z held with the About box open: %d steps, %d half a second later" % (opened, later))
        check(later - opened >= 3, "the cube made %d steps in half a second with the About box open"
              % (later - opened))
    else:
        opened = uncovered(s.picture(), hidden)
        time.sleep(0.5)
        check(uncovered(s.picture(), hidden) != opened,
              "the cube did not move in half a second with the About box open over %s of the picture"
              % (hidden,))
        print("minus z held with the About box open over %s of the picture: the cube moves" % (hidden,))

    s.move_pointer(*release_point(about, main))
    s.release()
    time.sleep(0.2)
    stopped = steady(lambda: uncovered(s.picture(), hidden), "the picture after the release")
    time.sleep(0.5)
    check(uncovered(s.picture(), hidden) == stopped,
          "the picture still changes after the button was released %s" % what)
    check(s.windows("^About Velmora$") == [about], "the About box went away with the release")

    close_about(s, about, "Return")
    time.sleep(0.5)
    closed = s.steady_picture()
    check(uncovered(closed, hidden) == stopped, "the cube moved on while the About box was open "
          "after the release %s" % what)
    n = only(steps_shown(closed, [], move_z, -10, most=120), "minus z after the release")
    time.sleep(0.5)
    check(s.steady_picture() == closed, "the cube moved again once the About box closed")
    print("released %s: the cube stopped after %d steps, and stays once the box is closed" % (what, n))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_hold_about(s):
    # Released over the box, in its client area and, where the toolkit draws
    # it, on its title bar, and over the main window that the box blocks:
    # each a run of its own.
    def on_the_box(about, main):
        x, y = s.client_corner(about)
        return x + 4, y + 4

    def on_the_title_bar(about, main):
        x, y, w, _ = s.geometry(about)
        return x + w // 2, y + 10

    def on_the_main_window(about, main):
        hidden = covering(s, about)
        for point in ((300, 390), (590, 390), (300, 200), (590, 200), (5, 390)):
            if hidden is None or not overlaps(hidden, (point[0], point[1], 1, 1), margin=2):
                return s.client_point(*point)
        raise Failure("the About box covers the main window's picture")

    releases = [("over the About box", on_the_box), ("over the main window", on_the_main_window)]
    if s.has_title_bars():
        releases.insert(1, ("on the About box's title bar", on_the_title_bar))
    for what, point in releases:
        hold_through_the_about_box(s, point, what)


def scenario_hold_outside(s):
    # On X11 only: a Wayland compositor sends no client a release over
    # another program's window.
    def outside_both(about, main):
        for point in ((1275, 1019), (4, 4), (1275, 4), (4, 1019), (640, 1019), (640, 4)):
            if not any(overlaps(s.geometry(w), (point[0], point[1], 1, 1)) for w in (about, main)):
                return point
        raise Failure("no point of the screen lies outside both windows")

    hold_through_the_about_box(s, outside_both, "outside the program's windows")


def hold_under_the_menu(s, button, what, onto_the_popup=False):
    """Holds the button, opens the About box from the window's menu, which
    drops down over it, and releases the button where it went down, the
    pointer never moved; or, onto_the_popup, moves the pointer onto the
    menu's popup before the About box opens, and releases it there. The cube
    leaves the picture within 2.4 s of a move along y, so what follows is
    read in the first two seconds of the hold."""
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    wayland = isinstance(s, WaylandSession)
    at = s.client_point(*button)
    s.press(*button)
    popup = s.open_menu(main)
    if onto_the_popup:
        x, y, _, h = s.geometry(sorted(popup)[0])
        at = (x + 10, y + h // 2)
        s.move_pointer(*at)
    if wayland:
        check(any(overlaps(s.geometry(p), (at[0], at[1], 1, 1), margin=0) for p in popup),
              "the menu's popup %s is not under the pointer at %s" % ([s.geometry(p) for p in popup], at))
    s.key(main, "a")
    about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))[0]
    if not wayland:
        move_clear_of(s, about, main)
    hidden = covering(s, about)
    time.sleep(0.1)
    opened = uncovered(s.picture(), hidden)
    time.sleep(0.3)
    if wayland:
        check(uncovered(s.picture(), hidden) == opened,
              "the hold of %s goes on with the About box open, after the menu's popup that had the "
              "pointer went" % what)
    else:
        check(uncovered(s.picture(), hidden) != opened,
              "the hold of %s stopped with the About box open, before its release" % what)
    s.release()
    time.sleep(0.3)
    released = uncovered(s.picture(), hidden)
    time.sleep(0.5)
    check(uncovered(s.picture(), hidden) == released,
          "the cube still moves after the hold of %s was released under the About box" % what)
    close_about(s, about, "Return")
    time.sleep(0.3)
    closed = s.picture()
    check(uncovered(closed, hidden) == released,
          "the cube moved on after the release of the hold of %s, until the About box closed" % what)
    time.sleep(0.5)
    check(s.picture() == closed, "the cube moved again once the About box closed")
    print("the hold of %s, the menu's popup under the pointer, released with the About box open: "
          "the cube stopped %s" % (what, "as the popup went" if wayland else "at the release"))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_hold_under_menu(s):
    # The window's menu drops down over the held button, of the x row or the
    # y row, or the pointer moves onto it from a button it leaves clear, and
    # its entry opens the About box. On X11 the release reaches the program
    # and the motion goes on until it. On weston the pointer went to the
    # popup, which is gone as the box opens, and the compositor sends that
    # release to no window: the hold ends as the popup goes. Either way the
    # motion stops for good. The y row's point is the part of its button that
    # the popup covers.
    for button, what, onto in ((PLUS_X, "plus x", False), ((20, 40), "minus y", False),
                               (MINUS_Z, "minus z, the pointer moved onto the popup", True)):
        hold_under_the_menu(s, button, what, onto)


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
