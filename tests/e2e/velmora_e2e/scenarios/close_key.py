# SPDX-License-Identifier: MIT
"""Alt+F4, which the window's menu names beside Close: it closes the window
that has the focus, a box alone, where no window manager takes the key (on
X11 with none, and on weston, which binds no Alt+F4), and where openbox
takes it, as its rc.xml binds A-F4 to Close, the window closes once all the
same. Held down, the key closes the box it was pressed in and nothing
behind it; with the window's menu open, it closes the window."""

import time

from ..checks import check, deadline_loop
from ..wayland import WaylandSession
from .about_box import open_about
from .box_keys import REPEAT_DELAY_MS, REPEAT_RATE, hold_key_in

CLOSE = "alt+F4"


def close_by_key(s, window, held, what):
    """Closes the window with Alt+F4, pressed, or held down while it repeats."""
    if held:
        hold_key_in(s, window, CLOSE, what)
    else:
        s.key(window, CLOSE)
        deadline_loop(10, "%s to close on %s" % (what, CLOSE), lambda: window not in s.all_visible())


def scenario_close_key(s):
    if not isinstance(s, WaylandSession):
        s.run("xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEAT_RATE))
    # Held down where the program takes the key: the box closes, and its
    # repeats leave the window behind it. openbox closes the focused window
    # at each repeat of its binding, so there it is only pressed.
    holds = (False,) if s.wm is not None else (False, True)
    for held in holds:
        how = "held down" if held else "pressed"
        s.start_app()
        close_by_key(s, s.hint_box(), held, "the hint box")
        main = s.main_window()
        picture = s.steady_picture()
        print("%s %s in the hint box closed the hint box alone" % (CLOSE, how))

        about = open_about(s, main)
        close_by_key(s, about, held, "the About box")
        # Closed once: the main window is still there a moment later.
        time.sleep(0.5)
        check(main in s.windows("^Velmora$"), "the main window went away with the About box "
              "(%s %s)" % (CLOSE, how))
        check(s.steady_picture() == picture, "the main window's picture changed with the About box")
        print("%s %s in the About box closed the About box alone" % (CLOSE, how))

        s.key(main, CLOSE)
        s.expect_exit("%s on the main window" % CLOSE)
        print("%s on the main window ended the program" % CLOSE)

    # With the window's menu open the key closes the window all the same, as
    # openbox's binding does: the menu's grab of the keyboard keeps the key
    # from any window manager, so the menu hands it on.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.open_menu(main)
    s.type_keys(CLOSE)
    s.expect_exit("%s with the window's menu open" % CLOSE)
    print("%s with the window's menu open ended the program" % CLOSE)
