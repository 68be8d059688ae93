# SPDX-License-Identifier: MIT
"""The shell: the hint box, the main window and the About box, the menu, and
every way the program ends."""

import signal
import sys
import time

from ..checks import Failure, check, deadline_loop
from ..layout import PLUS_X
from ..pixels import changed_area
from .about_box import close_about


def scenario_shell(s):
    s.start_app()
    hint = s.hint_box()
    main = s.dismiss_hint(hint, "Escape")
    print("hint box shown alone, closed with Escape; main window up")

    picture = s.steady_picture()

    for closing_key in ("Escape", "Return"):
        s.open_menu(main)
        s.key(main, "a")
        about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
        check(len(about) == 1, "%d About boxes are open" % len(about))
        about = about[0]
        check(main in s.windows("^Velmora$"), "the main window went away when the About box opened")
        print("About box open; closing it with %s" % closing_key)

        # The main window takes no mouse input while the box is open.
        screen = s.steady_screen()
        s.hold(*PLUS_X, 0.5)
        time.sleep(0.3)
        area = changed_area(screen, s.screen())
        check(area is None, "a press on the main window changed the screen under the About box, "
                            "in the rectangle %s" % (area,))

        s.key(about, closing_key)
        deadline_loop(10, "the About box to close on %s" % closing_key,
                      lambda: not s.windows("^About Velmora$"))
        check(main in s.windows("^Velmora$"), "the main window went away with the About box")
        check(s.steady_picture() == picture, "the main window's picture changed with the About box")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_twins(s):
    # A second copy started beside the first runs on its own: nothing makes
    # the program single-instance.
    other = type(s)(s.binary, s.name)
    other.env, other.app_env = s.env, s.app_env
    s.start_app()
    other.start_app()
    try:
        hints = [deadline_loop(30, "the hint box of copy %d" % (i + 1),
                               lambda c=c: c.windows("^Velmora$")) for i, c in enumerate((s, other))]
        mains = []
        for i, (copy, hint) in enumerate(zip((s, other), hints)):
            check(len(hint) == 1, "a copy shows %d windows while its hint box is up" % len(hint))
            copy.key(hint[0], "Return")
            # The main window takes the focus as it appears, so the next key
            # waits for it: sent earlier, it could land there instead.
            main = deadline_loop(15, "the main window of copy %d" % (i + 1), copy.big_window)
            deadline_loop(10, "the main window of copy %d to take the focus" % (i + 1),
                          lambda: copy.has_focus(main))
            mains.append(main)
        print("two copies each show their main window")

        # Ending one leaves the other running.
        for copy, main, alive in ((other, mains[1], s), (s, mains[0], None)):
            copy.key(main, "Escape")
            copy.expect_exit("Escape on one copy's main window")
            if alive is not None:
                check(alive.big_window() is not None, "ending one copy took the other's window")
    except Failure:
        print("--- the second copy's output ---\n%s" % other.program_output(), file=sys.stderr)
        raise
    finally:
        other.close()


def scenario_close(s):
    # Every way to close the main window ends the program with status 0, each
    # in a run of its own.
    def menu_close(main):
        s.open_menu(main)
        s.key(main, "c")

    ways = [("Escape", lambda main: s.key(main, "Escape")),
            ("Return", lambda main: s.key(main, "Return")),
            ("Close on its menu", menu_close)]
    if s.has_title_bars():
        ways.append(("the title bar's close button", s.click_close_button))
    for what, close in ways:
        s.start_app()
        close(s.dismiss_hint(s.hint_box()))
        s.expect_exit(what)
        print("%s ended the program" % what)


def scenario_escape(s):
    # Esc ends the program whatever Alt did before, unless a menu is open:
    # then it closes the menu, and the next Esc ends the program. Each case
    # is a run of its own.
    for case in ("Alt", "Alt, the focus away and back", "Alt+V and Escape"):
        s.start_app()
        main = s.dismiss_hint(s.hint_box())
        s.focus(main)
        if case == "Alt+V and Escape":
            menu = s.open_menu(main)
            s.type_keys("Escape")
            deadline_loop(10, "the menu to close on Escape", lambda: not menu & s.all_visible())
            check(main in s.windows("^Velmora$"), "Escape on the open menu closed the main window")
        else:
            s.type_keys("alt")
            if case != "Alt":
                s.leave_and_regain_focus(main)
        check(s.has_focus(main), "the main window lost the focus after %s" % case)
        s.type_keys("Escape")
        s.expect_exit("%s, then Escape" % case, within=5)
        print("%s, then Escape: the program ended" % case)


def scenario_typeahead(s):
    # Keys typed ahead faster than the program reads them choose from the menu
    # again before the About box is up. What the second choice would do to the
    # main window must not happen while the box blocks it, nor afterwards.
    # On X11 only: on Wayland a menu opens a round trip later, so keys typed
    # that fast may reach the main window before the menu, as they should.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    for keys in (("alt+v", "a", "alt+v", "a"), ("alt+v", "a", "alt+v", "Return")):
        s.focus(main)
        # The program is stopped while the keys are typed, so that all of them
        # wait for it, sent to the main window, however slowly the keys go.
        # Running, it could open the About box before the last keys are
        # sent, and then they would be sent to the box: Return would close it.
        # Asking for the focus after them makes sure the server has sent them.
        s.app.send_signal(signal.SIGSTOP)
        try:
            s.xdotool("key", "--delay", "0", *keys, "getwindowfocus")
        finally:
            s.app.send_signal(signal.SIGCONT)
        about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
        time.sleep(1.0)
        about = s.windows("^About Velmora$")
        check(len(about) == 1, "%s opened %d About boxes" % (" ".join(keys), len(about)))
        close_about(s, about[0])
        time.sleep(1.0)
        check(main in s.windows("^Velmora$"), "the main window went away after %s" % " ".join(keys))
        check(not s.windows("^About Velmora$"), "another About box opened after %s" % " ".join(keys))
        print("%s: one About box, and the program runs on once it is closed" % " ".join(keys))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
