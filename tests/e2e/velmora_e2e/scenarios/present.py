# SPDX-License-Identifier: MIT
"""How the picture reaches the screen: presented from shared memory, or
painted by the toolkit where that cannot be."""

import re
import time

from ..checks import check
from ..frames import check_first_frame, check_frame_at_scale, check_frame_outline, with_focus_mark
from ..layout import HOLD, PICTURE_H, PICTURE_W, PLUS_X, PLUS_Y, TICK
from ..pixels import Image, changed_area, device, logical_view, overlaps
from ..scene import move_x, move_y, only, steps_matching, steps_shown
from ..session import OverTcp, Session
from ..wayland import protocol_text
from .about_box import cover_and_uncover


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
    (held_key_filter.h) alone: the presenter's own goes as the toolkit
    takes the picture."""
    if isinstance(s, OverTcp):
        n = s.x_connections()
        check(n == 2, "%s the program holds %d connections to the X server, not 2" % (when, n))


def shows(s, what, want):
    """Waits for the session's picture to be `want`, and fails saying where
    the last one differed."""
    return s.picture_until(what, lambda pic: pic == want,
                           lambda pic: "differs from it in the rectangle %s" % (changed_area(want, pic),))


def first_frame(s):
    """Starts the program and checks its first frame: returns the main
    window and the picture. The pointer waits outside the window, so that
    the cursor's image, which is larger at scale 2, never covers the
    picture."""
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.move_pointer(*s.point_outside(main))
    first = s.steady_picture()
    if s.SCALE == 1:
        check_first_frame(first)
    else:
        check_frame_at_scale(first, s.SCALE)
    return main, first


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
        main, first = first_frame(s)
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
        covered = cover_and_uncover(s, main, 150, 100)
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


# What the program's own surface and the toolkit's window surface send while
# the picture goes straight to the compositor (the protocol log, wayland.py).
SUBSURFACE = re.compile(r"-> wl_subcompositor@\d+\.get_subsurface\(new id wl_subsurface@\d+, "
                        r"wl_surface@(\d+), wl_surface@(\d+)\)")


def held_button(s):
    """The button present_held holds, the motion a step of it makes, and its
    name: plus x, or, where the session says so, plus y, whose cube crosses
    the picture's top border."""
    return (PLUS_Y, move_y, "plus y") if getattr(s, "HOLD_PLUS_Y", False) else (PLUS_X, move_x, "plus x")


def pictures_by_steps(s, most):
    """The pictures of n steps of the held button that a copy on X11 at the
    session's scale shows while the button is held, by n: read as often as
    the screen can be until the cube has made `most` steps, so that few
    numbers are missed."""
    button, motion, name = held_button(s)
    env = getattr(s, "X11_APP_ENV", None)
    on_x11 = type("OnX11", (Session,), {"APP_ENV": s.APP_ENV if env is None else env,
                                        "SCALE": s.SCALE, "SCREEN": s.SCREEN})
    reference = on_x11(s.binary, s.name)
    try:
        reference.start_server()
        reference.start_app()
        main = reference.dismiss_hint(reference.hint_box())
        check_presenter(reference)
        found = {0: reference.steady_picture()}
        # Read now, told apart once the button is up.
        read = []
        start = reference.press(*button)
        while time.monotonic() - start < (most + 0.5) * TICK:
            read.append(reference.picture())
        reference.release()
        for pic in read:
            # A step a tick, from the press: no more than a few past `most`.
            n = only(steps_matching(logical_view(pic, s.SCALE), [], motion, 10, most=most + 4),
                     name + " on X11")
            found.setdefault(n, pic)
        reference.key(main, "Escape")
        reference.expect_exit("Escape on the main window")
        return found
    finally:
        reference.close()


def with_rectangle_of(pic, other, area):
    """The picture with the rectangle (x, y, width, height) taken from another."""
    x, y, w, h = area
    rgb = bytearray(pic.rgb)
    for row in range(y, y + h):
        at = slice(3 * (row * pic.width + x), 3 * (row * pic.width + x + w))
        rgb[at] = other.rgb[at]
    return Image(pic.width, pic.height, bytes(rgb))


def scenario_present_held(s):
    # On Wayland the picture goes to the compositor from the program's own
    # buffers, and the debug trace says so. Held, the button moves the cube a
    # step a tick: every picture read meanwhile is the whole picture of the
    # steps it shows, pixel for pixel as the copy on X11 presents it, with
    # no rectangle of an older frame left in any buffer; the program's
    # own surface takes a commit a tick, with the damage of what changed,
    # and the toolkit's window surface none.
    most = 16
    button, motion, name = held_button(s)
    want = pictures_by_steps(s, most)
    check(len(want) > most * 3 // 4, "the copy on X11 showed only the steps %s" % sorted(want))
    main, first = first_frame(s)
    # The toolkit renders the labels' font for the two platforms a little
    # apart; the labels lie in the panel, above the x axis and left of the y
    # axis, where moving along x never takes the cube.
    labels = changed_area(want[0], first)
    if labels is not None:
        x, y, w, h = labels
        check(x + w <= device(PICTURE_W // 2, s.SCALE) and y + h <= device(PICTURE_H // 2, s.SCALE),
              "the first frame differs from that of the copy on X11 in the rectangle %s, outside "
              "the panel" % (labels,))
        want = {n: with_rectangle_of(pic, first, labels) for n, pic in want.items()}

    log_before = len(s.read_log(s.app_log))
    start = s.press(*button)
    read = []
    while time.monotonic() - start < HOLD:
        read.append(s.picture())
    s.release()
    # Sliced before it is read as libwayland 1.21 wrote it, which changes its length.
    held = protocol_text(s.read_log(s.app_log)[log_before:])
    seen = []
    for pic in read:
        found = steps_matching(logical_view(pic, s.SCALE), [], motion, 10, most=most)
        if len(found) != 1:
            # Where it differs least from a picture of the copy on X11.
            areas = [changed_area(want[k], pic) for k in sorted(want)]
            least = min(areas, key=lambda a: a[2] * a[3] if a else 0)
            check(False, "a picture read during the hold shows %s steps; it differs from the "
                  "nearest picture of the copy on X11 in the rectangle %s" % (found, least))
        n = found[0]
        if n in want:
            check(pic == want[n], "the picture read during the hold that shows %d steps differs from "
                  "the whole picture of them in the rectangle %s" % (n, changed_area(want[n], pic)))
        check_frame_outline(logical_view(pic, s.SCALE))
        seen.append(n)
    s.move_pointer(*s.point_outside(main))
    moved = s.after_release()
    n = only(steps_matching(logical_view(moved, s.SCALE), [], motion, 10, most=most), name)
    if n in want:
        check(moved == want[n], "the picture after the hold differs from the whole picture of its "
              "%d steps in the rectangle %s" % (n, changed_area(want[n], moved)))

    shown = sorted(set(seen))
    compared = sorted(set(shown) & set(want))
    check(len(compared) >= 4, "the pictures read during the hold showed the steps %s, of which the "
          "copy on X11 showed only %s" % (shown, compared))
    print("%s held: %d pictures read showed the steps %s, each the whole picture of them as the "
          "copy on X11 showed %s; %d steps after the release" % (name, len(seen), shown, compared, n))

    # What showed it, once what was shown is known.
    said = re.findall(r"the window's picture goes to the compositor from the program's own buffers",
                      s.program_output())
    check(len(said) == 1, "the trace says %d times that the picture goes from the program's own "
          "buffers" % len(said))
    check_presenter(s)
    log = protocol_text(s.read_log(s.app_log))
    made = SUBSURFACE.findall(log)
    check(len(made) == 1, "the program made %d subsurfaces, by the %d lines of its protocol log"
          % (len(made), log.count("\n")))
    own, window = made[0]
    commits = re.findall(r"-> wl_surface@%s\.commit\(\)" % own, held)
    damage = [tuple(map(int, d)) for d in
              re.findall(r"-> wl_surface@%s\.damage_buffer\((\d+), (\d+), (\d+), (\d+)\)" % own, held)]
    whole = (0, 0, device(PICTURE_W, s.SCALE), device(PICTURE_H, s.SCALE))
    # Each number of steps that a picture read showed after the first took a
    # commit of its own.
    moves = len([n for n in shown if n > 0])
    check(len(commits) >= moves, "the program's own surface took %d commits during the hold, which "
          "showed %d numbers of steps after the first" % (len(commits), moves))
    check(damage and whole not in damage,
          "the commits during the hold did not damage only what changed: %s" % damage[:8])
    toolkit = re.findall(r"-> wl_surface@%s\.commit\(\)" % window, held)
    check(not toolkit, "the toolkit committed the window's surface %d times during the hold"
          % len(toolkit))
    print("during the hold: %d commits of the program's own surface, damaging %d rectangles, "
          "none of the window's" % (len(commits), len(damage)))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
