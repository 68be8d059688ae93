# SPDX-License-Identifier: MIT
"""The end-to-end harness: the real velmora program on a private X server,
driven with real input and checked against pictures the harness computes on
its own.

run_e2e.py, beside this package, runs one scenario. Its parts:

    session.py         the X session: Xvfb, openbox, the program, the tools
    wayland.py         the Wayland session: weston inside the Xvfb
    accessibility.py   the accessibility bus and a screen reader's queries
    screen.py          reading the screen and the picture on it
    input.py           keys and the pointer
    pixels.py          images, colours, finding the picture, blocks at a scale
    scene.py           the scene arithmetic, written out again
    frames.py          checks of one frame, and the frames expected
    layout.py          the picture's size, its buttons, the timing of a hold
    checks.py          failures and waits
    build.py           what the build under test carries
    processes.py       the children's logs and their ends
    scenarios/         the scenarios, one file per group

Other checks of the real program (the package's, memcheck's) take their
session and its helpers from here.
"""

from .checks import Failure, check, deadline_loop
from .layout import PICTURE_H, PICTURE_W, PLUS_X
from .pixels import find_picture
from .processes import die_with_parent
from .session import X_ERROR, Session
from .wayland import protocol_text

__all__ = ["Failure", "check", "deadline_loop", "PICTURE_H", "PICTURE_W", "PLUS_X", "find_picture",
           "die_with_parent", "X_ERROR", "Session", "protocol_text"]
