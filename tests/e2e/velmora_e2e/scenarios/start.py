"""The program's start: a session bus that does not answer, and one that
answers slowly."""

import os
import time

from ..buses import SilentBus, SlowRelay, StoppedBus
from ..checks import check, deadline_loop
from .access import has, window_named

# What the program says when it goes without the session bus.
NO_BUS = "velmora: the session bus does not answer; screen readers will not see the window"
# The most the program waits for the bus, and the time the harness gives any
# start for the hint box beyond it.
BUS_WAIT, START = 2, 10


def sockets(s):
    """Where the buses' sockets and the FIFO go: a folder the logs kept after
    a failure leave out, as they cannot be copied."""
    return os.path.join(s.tmp, "runtime")


def velmora_lines(s):
    return [line for line in s.program_output().splitlines() if line.startswith("velmora:")]


def with_bus(s, address):
    """The program's environment on the bus at that address, its screen
    reader bridge on."""
    env = {k: v for k, v in s.env.items() if k != "NO_AT_BRIDGE"}
    env.update(DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    return env


def scenario_silent_bus(s):
    # A bus that takes the connection and never answers costs the start its
    # wait for the bus and no more, and the program says it goes without.
    base = s.app_env
    for what, make in (("a socket that takes the connection and never answers",
                        lambda: SilentBus(sockets(s))),
                       ("a session bus that is stopped", lambda: StoppedBus(s.tmp))):
        bus = make()
        try:
            s.app_env = with_bus(s, bus.address)
            began = time.monotonic()
            s.start_app()
            deadline_loop(BUS_WAIT + START, "the hint box with %s" % what,
                          lambda: s.windows("^Velmora$"))
            print("%s: the hint box after %.1f s" % (what, time.monotonic() - began))
            hint = s.hint_box()
            check(velmora_lines(s) == [NO_BUS], "with %s the program said %s" % (what, velmora_lines(s)))
            if isinstance(bus, SilentBus):
                check(bus.connections >= 1, "the program never connected to the silent bus")
            main = s.dismiss_hint(hint)
            s.key(main, "Escape")
            s.expect_exit("Escape on the main window, with %s" % what)
            check(velmora_lines(s) == [NO_BUS], "with %s the program said %s" % (what, velmora_lines(s)))
        finally:
            bus.close()
    s.app_env = base


def scenario_access_slow_bus(s):
    # A bus that answers within the program's wait, however slowly, is used:
    # a screen reader reads the hint box.
    s.start_accessibility()
    relay = SlowRelay(sockets(s), os.environ["DBUS_SESSION_BUS_ADDRESS"], BUS_WAIT / 2)
    try:
        s.app_env = with_bus(s, relay.address)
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
