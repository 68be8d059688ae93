# SPDX-License-Identifier: MIT
"""The program's start: a session bus that does not answer, an accessibility
bus that does not, a session bus that answers slowly, and the command line,
which the program ignores whole."""

import os
import subprocess
import threading
import time

from ..buses import SilentBus, SilentOnceAuthenticated, SlowRelay, StoppedAccessibility, StoppedBus
from ..checks import check, deadline_loop
from ..processes import die_with_parent, log_file
from .access import has, window_named
from .hints import x_properties

# What the program says when it goes without the session bus.
NO_BUS = "velmora: the session bus does not answer; screen readers will not see the window"
NO_ACCESSIBILITY_BUS = ("velmora: the accessibility bus does not answer; screen readers will not see "
                        "the window")
# The most the program waits for the bus, and the time the harness gives any
# start for the hint box beyond it.
BUS_WAIT, START = 2, 10


def sockets(s):
    """Where the buses' sockets and the FIFO go: the program's runtime
    directory, which the logs kept after a failure leave out, as they cannot
    be copied."""
    return os.path.join(s.tmp, "runtime")


def velmora_lines(s):
    return [line for line in s.program_output().splitlines() if line.startswith("velmora:")]


def with_bus(base, address):
    """The program's environment `base` on the bus at that address, or with
    none given, its screen reader bridge on."""
    env = {k: v for k, v in base.items() if k not in ("NO_AT_BRIDGE", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    if address is not None:
        env.update(DBUS_SESSION_BUS_ADDRESS=address)
    return env


def start_without(s, cases, line):
    """Each bus of the cases costs the start its wait and no more, and the
    program says in the line that it goes without it, and ends as ever."""
    base = s.app_env
    for what, make, given in cases:
        bus = make()
        try:
            s.app_env = with_bus(base, bus.address if given else None)
            began = time.monotonic()
            s.start_app()
            deadline_loop(2 * BUS_WAIT + START, "the hint box with %s" % what,
                          lambda: s.windows("^Velmora$"))
            print("%s: the hint box after %.1f s" % (what, time.monotonic() - began))
            hint = s.hint_box()
            check(velmora_lines(s) == [line], "with %s the program said %s" % (what, velmora_lines(s)))
            if isinstance(bus, SilentBus):
                check(bus.connections >= 1, "the program never connected to the silent bus")
            main = s.dismiss_hint(hint)
            s.key(main, "Escape")
            s.expect_exit("Escape on the main window, with %s" % what)
            check(velmora_lines(s) == [line], "with %s the program said %s" % (what, velmora_lines(s)))
        finally:
            bus.close()
    s.app_env = base


def scenario_silent_bus(s):
    # A bus that takes the connection and never answers, or answers the
    # authentication and then nothing. The third is where the library looks
    # with no address given: the bus in the runtime directory.
    start_without(s, (
        ("a socket that takes the connection and never answers", lambda: SilentBus(sockets(s)), True),
        ("a socket that answers the authentication and then nothing",
         lambda: SilentOnceAuthenticated(sockets(s)), True),
        ("a session bus that is stopped", lambda: StoppedBus(s.tmp), True),
        ("a silent bus in the runtime directory", lambda: SilentBus(sockets(s), "bus"), False)), NO_BUS)


def scenario_silent_accessibility_bus(s):
    # The session bus answers, and the launcher of the accessibility bus on
    # it, but the accessibility bus does not; or the launcher does not.
    start_without(s, (
        ("a stopped accessibility bus", lambda: StoppedAccessibility(s.tmp), True),
        ("a stopped launcher of the accessibility bus",
         lambda: StoppedAccessibility(s.tmp, stop_launcher=True), True)), NO_ACCESSIBILITY_BUS)


def scenario_access_slow_bus(s):
    # A bus that answers within the program's wait, however slowly, is used:
    # a screen reader reads the hint box.
    s.start_accessibility()
    relay = SlowRelay(sockets(s), os.environ["DBUS_SESSION_BUS_ADDRESS"], BUS_WAIT / 2)
    try:
        s.app_env = with_bus(s.app_env, relay.address)
        s.start_app()
        hint = s.hint_box()
        box = deadline_loop(30, "the hint box in the accessible tree",
                            lambda: window_named(s.accessible_tree(), "alert", "Velmora"))
        check(has(box, "label", "To use the buttons keep those down."), "the hint's text is not readable")
        check(relay.connections >= 1 and relay.held_back,
              "the program did not use the slow bus (%d connections)" % relay.connections)
        check(not velmora_lines(s), "the program said %s" % velmora_lines(s))
        print("the bus's first answer held back %.1f s on each of %d connections; the hint box read"
              % (min(relay.held_back), relay.connections))
        s.accessible_press("OK")
        deadline_loop(10, "the hint box to close", lambda: hint not in s.windows("^Velmora$"))
        main = s.main_window()
        s.key(main, "Escape")
        s.expect_exit("Escape on the main window")
    finally:
        relay.close()


class StyleSheetTrap:
    """A FIFO where a style sheet is named: a program that opens it to read
    waits there for a writer, and the writer here then gives it a style sheet
    that paints every widget red, and says so."""

    RED = "* { background: #ff0000; color: #ff0000; }\n"

    def __init__(self, directory):
        self.path = os.path.join(directory, "red.qss")
        os.mkfifo(self.path)
        self.opened = False
        self.closing = False
        self.thread = threading.Thread(target=self._write, daemon=True)
        self.thread.start()

    def _write(self):
        with open(self.path, "w") as fifo:  # until a reader opens it
            if not self.closing:
                self.opened = True
                fifo.write(self.RED)

    def close(self):
        self.closing = True
        reader = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
        self.thread.join(10)
        os.close(reader)
        os.unlink(self.path)


# What the windows tell the X server about themselves, which the toolkit's
# options would change.
NAMED_BY = ("WM_NAME", "_NET_WM_NAME", "WM_ICON_NAME", "WM_CLASS")


def window_as_seen(s, window):
    props = x_properties(s, window)
    x, y, w, h = s.geometry(window)
    return {"properties": {k: props.get(k) for k in NAMED_BY}, "geometry": (x, y, w, h),
            "pixels": s.steady_screen().crop(x, y, w, h)}


def run_seen(s, arguments):
    """The hint box and the main window of a run with the arguments, as seen."""
    s.app_log = log_file(os.path.join(s.tmp, "velmora.log"))
    s.app = subprocess.Popen([s.binary, *arguments], env=s.app_env, stdout=s.app_log,
                             stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    def titled_as_ever():
        titles = [s.run("xdotool", "getwindowname", w).stdout.decode().strip() for w in s.windows(".*")]
        check(titles.count("Velmora") == len(titles), "the program's windows are titled %s" % titles)

    deadline_loop(30, "a window of the program", lambda: s.windows(".*"))
    titled_as_ever()
    hint = s.hint_box()
    seen = [window_as_seen(s, hint)]
    s.key(hint, "Return")
    deadline_loop(10, "the hint box to close", lambda: hint not in s.windows(".*"))
    deadline_loop(15, "another window of the program", lambda: s.windows(".*"))
    titled_as_ever()
    main = s.main_window()
    seen.append(window_as_seen(s, main))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
    check(not velmora_lines(s), "the program said %s" % velmora_lines(s))
    return seen


def scenario_arguments(s):
    # The toolkit's options would set the first window's title, mirror the
    # layout, read and apply a style sheet, take another style, place and
    # name the window, and choose the platform and the display; a file name
    # would be for a program that reads files. The windows must be as in a
    # run without arguments, and the style sheet never opened.
    plain = run_seen(s, [])
    trap = StyleSheetTrap(sockets(s))
    try:
        given = run_seen(s, ["-qwindowtitle", "Hacked", "-reverse", "-stylesheet", trap.path,
                             "-style", "windows", "-geometry", "200x100+5+5", "-name", "hacked",
                             "-platform", "offscreen", "-display", ":9999", "cube.obj"])
    finally:
        trap.close()
    check(not trap.opened, "the program opened the style sheet named on its command line")
    for what, a, b in zip(("the hint box", "the main window"), plain, given):
        for part in ("properties", "geometry"):
            check(a[part] == b[part], "with arguments %s has the %s %s, without %s"
                  % (what, part, b[part], a[part]))
        check(a["pixels"] == b["pixels"], "with arguments %s looks different" % what)
        print("%s: as without arguments, %s" % (what, a["properties"]["WM_NAME"]))
