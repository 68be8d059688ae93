# SPDX-License-Identifier: MIT
"""Keys that go to a box: a key held down in the hint box or the About box,
whose press closes the box, and a key sent to a box while the window under it
has the focus, reach neither that window nor anything behind it, and the
main window takes its next fresh press as its own; and the focus comes back
to the main window as the About box closes. On X11 the server repeats the
held key to whichever window has the focus; on Wayland the toolkit repeats
it for the window that has the keyboard."""

import time

from ..checks import check, deadline_loop
from ..wayland import WaylandSession
from .about_box import close_about, open_about

# The X server's delay before a held key repeats, and its repeats a second,
# set for the run; the wait below is well past the delay.
REPEAT_DELAY_MS, REPEAT_RATE = 250, 30
REPEATS_BEGUN = 1.5


def hold_key_in(s, box, key, what):
    """Presses the key in the box, which has the focus, and holds it while
    it repeats. On X11 xdotool types it with XTEST, as into the window with
    the focus, and the server repeats it."""
    check(s.has_focus(box), "%s does not have the focus" % what)
    s.xdotool("keydown", *(() if isinstance(s, WaylandSession) else ("--window", box)), key)
    try:
        deadline_loop(10, "%s to close on %s" % (what, key), lambda: box not in s.all_visible())
        time.sleep(REPEATS_BEGUN)
        s.app_alive()
    finally:
        s.xdotool("keyup", key)


def scenario_box_keys(s):
    if not isinstance(s, WaylandSession):
        s.run("xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEAT_RATE))
    s.start_app()
    hint = s.hint_box()
    hold_key_in(s, hint, "Return", "the hint box")
    main = s.main_window()
    picture = s.steady_picture()
    print("Return held down in the hint box closed the hint box alone")

    about = open_about(s, main)
    hold_key_in(s, about, "Return", "the About box")
    check(main in s.windows("^Velmora$"), "the main window went away with the About box")
    check(s.steady_picture() == picture, "the main window's picture changed with the About box")
    print("Return held down in the About box closed the About box alone")

    if not isinstance(s, WaylandSession):
        # Sent to the box while the main window has the focus, the key is an
        # event of the box's window, which the toolkit hands to its focus
        # window. Only X11 lets a client send keys to a window of its choosing.
        about = open_about(s, main)
        s.focus(main)
        s.xdotool("keydown", "--window", about, "Return")
        s.xdotool("keyup", "--window", about, "Return", ok=(0, 1))
        # A window manager may have handed the focus back to the box, and
        # xdotool then pressed the key with XTEST, as into the focused
        # window; released so, the key is down no more whichever it was.
        s.xdotool("keyup", "Return")
        time.sleep(1.0)
        check(main in s.windows("^Velmora$"), "Return sent to the About box reached the main window")
        if s.windows("^About Velmora$"):
            close_about(s, about, "Return")
        print("Return sent to the About box while the main window has the focus reached only the box")

    # The held Returns' releases may have reached no window of the program:
    # the main window's next Return is a press of its own all the same.
    s.key(main, "Return")
    s.expect_exit("Return on the main window after the boxes")


def scenario_about_focus(s):
    # Closed with Return, the About box gives the focus back to the main
    # window, which then takes the keys typed with no window named.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    for closing_key in ("Return", "Escape"):
        about = open_about(s, main)
        close_about(s, about, closing_key)
        deadline_loop(10, "the main window to take the focus back from the About box closed with %s"
                      % closing_key, lambda: s.has_focus(main))
        print("the About box closed with %s gave the focus back to the main window" % closing_key)
    s.type_keys("Tab", "space")
    time.sleep(0.3)
    s.type_keys("Escape")
    s.expect_exit("Escape typed after the About box closed")
