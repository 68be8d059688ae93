"""The About box against the main window: opening it from the keyboard and
closing it, as scenarios of several groups do."""

from ..checks import check, deadline_loop


def open_about(s, main):
    """Opens the About box from the keyboard, Alt+V then A, and returns it."""
    s.open_menu(main)
    s.key(main, "a")
    about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
    check(len(about) == 1, "%d About boxes are open" % len(about))
    return about[0]


def close_about(s, about, key="Escape"):
    s.key(about, key)
    deadline_loop(10, "the About box to close on %s" % key, lambda: not s.windows("^About Velmora$"))
