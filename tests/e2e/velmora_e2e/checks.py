# SPDX-License-Identifier: MIT
"""How a run fails: a check that does not hold, or a wait that goes on too long."""

import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def deadline_loop(timeout, what, probe, interval=0.05):
    """Polls probe() until it returns something true, or fails after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stopped(read, what, still=0.5):
    """What read() gives once it has not changed for still seconds: longer
    than the toolkit, on 6.8 400 ms, takes to tell a window it has lost the
    focus to another program's."""
    last = [read()]

    def settled():
        time.sleep(still)
        now = read()
        same = now == last[0]
        last[0] = now
        return same

    deadline_loop(10, "%s to stop changing" % what, settled, interval=0)
    return last[0]


def steady(read, what):
    last = [read()]

    def settled():
        now = read()
        same = now == last[0]
        last[0] = now
        return same

    deadline_loop(10, "%s to settle" % what, settled, interval=0.1)
    return last[0]
