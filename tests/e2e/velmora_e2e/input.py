# SPDX-License-Identifier: MIT
"""Real input through xdotool: keys into a window with the keyboard focus,
and the pointer and its left button."""

import re
import time

from .checks import check, deadline_loop
from .pixels import device


class Input:
    """A session's keyboard and pointer. Needs the session's xdotool(), wm,
    all_visible(), origin and SCALE."""

    # --- keyboard

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def has_focus(self, window):
        return self.xdotool("getwindowfocus", ok=(0, 1)) == [window]

    def key(self, window, *keys):
        """Types the keys into the window, giving it the focus first."""
        self.focus(window)
        self.type_keys(*keys)

    def type_keys(self, *keys):
        """Types the keys into whichever window has the focus."""
        self.xdotool("key", "--delay", "50", *keys)

    def leave_and_regain_focus(self, window):
        """Takes the keyboard focus away from the window and gives it back as
        a user would: here by minimising the window and restoring it."""
        check(self.wm is not None, "minimising a window needs a window manager")
        self.xdotool("windowminimize", "--sync", window)
        deadline_loop(10, "the window to be minimised", lambda: window not in self.all_visible())
        self.xdotool("windowactivate", "--sync", window)
        deadline_loop(10, "the restored window to take the focus", lambda: self.has_focus(window))

    # --- mouse

    def client_point(self, x, y):
        # The middle of the logical pixel's device span.
        return tuple(o + (device(c, self.SCALE) + device(c + 1, self.SCALE) - 1) // 2
                     for o, c in zip(self.origin, (x, y)))

    def move_pointer(self, x, y):
        # Not "mousemove --sync": that waits for a motion forever when the
        # pointer is there already.
        self.xdotool("mousemove", str(x), str(y))

        def there():
            text = " ".join(self.xdotool("getmouselocation", "--shell"))
            at = dict(re.findall(r"(\w+)=(-?\d+)", text))
            return (int(at["X"]), int(at["Y"])) == (x, y)

        deadline_loop(5, "the pointer to reach (%d, %d)" % (x, y), there, interval=0.01)

    def press(self, x, y):
        self.move_pointer(*self.client_point(x, y))
        self.xdotool("mousedown", "1")
        return time.monotonic()

    def release(self):
        self.xdotool("mouseup", "1")
        return time.monotonic()

    def hold(self, x, y, seconds):
        start = self.press(x, y)
        time.sleep(seconds)
        return self.release() - start
