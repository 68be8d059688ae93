#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What a screen reader finds of a running program, through AT-SPI.

Run by the end-to-end harness with Debian's own interpreter, which has
python3-pyatspi, in the D-Bus session where the program runs:

    atspi_client.py PID tree          the program's accessible objects, as JSON
    atspi_client.py PID press NAME    does the Press action of the push button NAME

"tree" prints one object per line, depth first: its depth, role, name,
extents on the screen (x, y, width, height), states and action names.

"press" exits 0 when the program answers true, 3 when it answers false or
refuses the call, and 1 when it has no such button. A button that lists no
action is asked for its first all the same, as by a screen reader that read
the list while the button still offered Press.
"""

import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


# Roles by their constants, written as the constants name them ("push
# button" for ROLE_PUSH_BUTTON): the names that at-spi2-core gives them
# change between its releases ("button" since 2.56).
ROLES = {int(v): n[len("ROLE_"):].lower().replace("_", " ")
         for n, v in vars(pyatspi).items() if n.startswith("ROLE_") and isinstance(v, int)}


def role_of(obj):
    role = int(obj.getRole())
    return ROLES.get(role, "role %d" % role)


def describe(obj, depth):
    try:
        e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        extents = None
    try:
        action = obj.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    return {
        "depth": depth,
        "role": role_of(obj),
        "name": obj.name,
        "extents": extents,
        "states": sorted(pyatspi.stateToString(s) for s in obj.getState().getStates()),
        "actions": actions,
    }


def walk(obj, depth, visit):
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is None:
            continue
        if visit(child, depth) is False:
            return False
        if walk(child, depth + 1, visit) is False:
            return False
    return True


def main(argv):
    if len(argv) < 3 or argv[2] not in ("tree", "press") or (argv[2] == "press") != (len(argv) == 4):
        print("usage: %s PID tree | PID press NAME" % argv[0], file=sys.stderr)
        return 2
    app = application(int(argv[1]))
    if app is None:
        print("no accessible application with process id %s" % argv[1], file=sys.stderr)
        return 1

    if argv[2] == "tree":
        walk(app, 0, lambda obj, depth: print(json.dumps(describe(obj, depth))))
        return 0

    done = []

    def press(obj, depth):
        if role_of(obj) != "push button" or obj.name != argv[3]:
            return True
        action = obj.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if names and "Press" not in names:
            return True
        try:
            done.append(bool(action.doAction(names.index("Press") if names else 0)))
        except Exception as refused:
            print("the Press action was refused: %s" % refused, file=sys.stderr)
            done.append(False)
        return False

    walk(app, 0, press)
    if not done:
        print("no push button %r with a Press action" % argv[3], file=sys.stderr)
        return 1
    return 0 if done[0] else 3


if __name__ == "__main__":
    sys.exit(main(sys.argv))
