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


def unchanged(read, waiting, pause, interval):
    """What read() gives once two reads in a row agree, each read after
    pause seconds, the next try interval seconds after one that disagreed."""
    last = [read()]

    def settled():
        time.sleep(pause)
        now = read()
        same = now == last[0]
        last[0] = now
        return same

    deadline_loop(10, waiting, settled, interval=interval)
    return last[0]


def stopped(read, what, still=0.5):
    """What read() gives once it has not changed for still seconds: longer
    than the toolkit, on 6.8 400 ms, takes to tell a window it has lost the
    focus to another program's."""
    return unchanged(read, "%s to stop changing" % what, still, 0)


def steady(read, what):
    return unchanged(read, "%s to settle" % what, 0, 0.1)
