# SPDX-License-Identifier: MIT
"""Reading the screen back, with ImageMagick's import, and the program's
picture on it."""

import os
import time

from .checks import Failure, check, deadline_loop, steady
from .layout import PICTURE_H, PICTURE_W
from .pixels import device, parse_ppm


class Screen:
    """A session's screen and the picture on it. Needs the session's run(),
    xvfb, origin (the picture's top-left pixel on the screen), SCALE and
    run_name()."""

    def screen(self):
        return parse_ppm(self.run("import", "-window", "root", "-depth", "8", "ppm:-").stdout)

    def picture(self):
        """The picture as drawn, in device pixels: D(600) x D(400) at the scale."""
        x, y = self.origin
        return self.screen().crop(x, y, device(PICTURE_W, self.SCALE), device(PICTURE_H, self.SCALE))

    def steady_picture(self):
        """The picture once two reads in a row agree."""
        return steady(self.picture, "the picture")

    def picture_until(self, what, done, saw, timeout=10):
        """Reads the picture until done(picture) holds and returns it; after
        timeout seconds fails, telling what it waited for and, from
        saw(picture), what the last read showed."""
        last = []

        def probe():
            last[:] = [self.picture()]
            return done(last[0])

        try:
            deadline_loop(timeout, what, probe)
        except Failure as failure:
            raise Failure("%s; the last picture %s" % (failure, saw(last[0])))
        return last[0]

    def steady_screen(self):
        """The screen once two reads in a row agree: windows that have just
        opened or taken the focus may still be drawing their frames."""
        return steady(self.screen, "the screen")

    def save_failure_screen(self):
        if self.xvfb is None or self.xvfb.poll() is not None:
            return None
        path = os.path.abspath("%s-failure.png" % self.run_name())
        try:
            self.screen().save_png(path)
            return path
        except Exception:
            return None

    def after_release(self):
        """The picture once the motion has stopped, checked by two reads half a second apart."""
        time.sleep(0.2)
        first = self.steady_picture()
        time.sleep(0.5)
        check(self.picture() == first, "the picture still changes after the button was released")
        return first
