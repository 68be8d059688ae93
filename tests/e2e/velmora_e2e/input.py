# SPDX-License-Identifier: MIT
"""Real input through xdotool: keys into a window with the keyboard focus,
and the pointer and its left button."""

import contextlib
import os
import re
import subprocess
import time

from .checks import check, deadline_loop
from .pixels import device
from .processes import die_with_parent, log_file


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

    def leave_and_regain_focus(self, window, away=None):
        """Takes the keyboard focus away from the window and gives it back as
        a user would: here by minimising the window and restoring it, once
        away(), where given, has returned."""
        check(self.wm is not None, "minimising a window needs a window manager")
        self.xdotool("windowminimize", "--sync", window)
        deadline_loop(10, "the window to be minimised", lambda: window not in self.all_visible())
        if away is not None:
            away()
        self.xdotool("windowactivate", "--sync", window)
        deadline_loop(10, "the restored window to take the focus", lambda: self.has_focus(window))

    @contextlib.contextmanager
    def another_program(self):
        """Another program's small window, in the screen's corner clear of the
        program's windows, while the block runs: its id."""
        other_log = log_file(os.path.join(self.tmp, "other.log"))
        other = subprocess.Popen(["xmessage", "-name", "velmora-e2e-other", "-geometry", "-0-0",
                                  "another program"], env=self.env, stdout=other_log,
                                 stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        try:
            yield deadline_loop(10, "another program's window", lambda: self.xdotool(
                "search", "--onlyvisible", "--classname", "velmora-e2e-other", ok=(0, 1)))[0]
        finally:
            other.kill()
            other.wait()

    def lend_focus(self, window, other, away=None):
        """The other window takes the keyboard focus from the window, which
        takes it back once away(), where given, has returned, as a user's
        clicks on the one and the other would hand it on."""
        self.activate(other, "another program's window")
        if away is not None:
            away()
        self.activate(window, "the window, taking the focus back,")

    def drag_by_title_bar(self, window, away=None):
        """Holds the left button on the window manager's title bar of the
        window and drags the window away, and once away(), where given, has
        returned, back to its place, where the button goes up. The window
        manager holds the keyboard for the drag, which takes the focus from
        the window as long as it lasts."""
        check(self.wm is not None, "dragging a window by its title bar needs a window manager")
        x, y, w, _ = self.geometry(window)
        grip = (x + w // 4, y - 10)
        self.move_pointer(*grip)
        self.xdotool("mousedown", "1")
        try:
            # In steps, as a hand moves: the window manager begins a drag
            # on a motion once it has taken the press.
            for d in (5, 10, 20, 40):
                self.move_pointer(grip[0] + d, grip[1] + d)
            deadline_loop(10, "the window manager to drag the window",
                          lambda: self.geometry(window)[:2] != (x, y))
            if away is not None:
                away()
            self.move_pointer(*grip)
            deadline_loop(10, "the window manager to drag the window back",
                          lambda: self.geometry(window)[:2] == (x, y))
        finally:
            self.xdotool("mouseup", "1")
        deadline_loop(10, "the window to have the focus after the drag", lambda: self.has_focus(window))

    def activate(self, window, what):
        """Has the window manager give the window the keyboard focus, as a
        click on it would."""
        check(self.wm is not None, "handing the focus from window to window needs a window manager")
        self.xdotool("windowactivate", "--sync", window)
        deadline_loop(10, "%s to take the focus" % what, lambda: self.has_focus(window))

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
