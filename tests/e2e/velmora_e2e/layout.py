# SPDX-License-Identifier: MIT
"""What the harness knows of the program's main window from outside: the
picture's size, the buttons in it and their names, and the timing of a hold."""

PICTURE_W, PICTURE_H = 600, 400

# The twelve buttons (left, top, right, bottom); the filled square covers
# left..right-1 and top..bottom-1.
BUTTONS = [(l, t, l + 20, t + 20) for t in (10, 35, 60, 90, 115, 140) for l in (10, 35)]
PLUS_X = (45, 20)
MINUS_Y = (20, 45)
PLUS_Y = (45, 45)
PLUS_XY = (45, 100)
MINUS_Z = (20, 70)

# The twelve buttons' names, in panel order.
BUTTON_NAMES = ["%s, %s" % (action, sign)
                for action in ("Move along x", "Move along y", "Move along z",
                               "Rotate in xy", "Rotate in xz", "Rotate in zy")
                for sign in ("minus", "plus")]

# Steps are timed by the program on a 100 ms timer; a hold of HOLD seconds
# gives about ten of them.
HOLD = 1.0
TICK = 0.1
