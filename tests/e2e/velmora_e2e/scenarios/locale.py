# SPDX-License-Identifier: MIT
"""The program in a language written right to left, Arabic, whose direction
the toolkit takes from its own Arabic catalogue: the boxes and the menu are
mirrored, and the picture is not: it is the English run's first picture
pixel for pixel, and its presses land where the buttons are painted. The program has no Arabic catalogue, so its texts stay English.

With VELMORA_SCREENSHOT=<dir> set, the scenario also saves the hint box, the
main window and the About box there as it sees them.
"""

import os
import subprocess

from ..checks import Failure, check
from ..frames import check_first_frame, check_frame_outline
from ..layout import HOLD, PLUS_X
from ..pixels import changed_area
from ..scene import move_x, only, steps_shown
from .about_box import close_about, open_about

HERE = os.path.dirname(os.path.abspath(__file__))
ICON = os.path.join(HERE, "..", "..", "..", "..", "res", "icons", "velmora-32.png")


def dark_columns(image, top=0, bottom=None):
    """The columns of the rows from top to bottom that hold a dark pixel: text."""
    bottom = image.height if bottom is None else bottom
    return [x for x in range(image.width)
            if any(max(image.pixel(x, y)) < 100 for y in range(top, bottom))]


def icon_at(image):
    """Where the program's 32x32 icon is drawn in the image: the left column
    of its first opaque row's run, or None."""
    raw = subprocess.run(["convert", ICON, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    opaque = [(i % 32, i // 32, tuple(raw[4 * i:4 * i + 3])) for i in range(32 * 32) if raw[4 * i + 3] == 255]
    check(opaque, "the icon has no opaque pixel")
    x0, y0, first = opaque[0]
    for y in range(image.height):
        for x in range(image.width):
            if image.pixel(x, y) != first:
                continue
            ox, oy = x - x0, y - y0
            if all(0 <= ox + px < image.width and 0 <= oy + py < image.height
                   and image.pixel(ox + px, oy + py) == rgb for px, py, rgb in opaque):
                return ox
    return None


def scenario_right_to_left(s):
    toolkit = "/usr/share/qt6/translations/qtbase_ar.qm"
    if not os.path.exists(toolkit):
        raise Failure("%s is missing: Debian's qt6-translations-l10n gives the toolkit its Arabic, "
                      "and with it the direction" % toolkit)
    shots = os.environ.get("VELMORA_SCREENSHOT")
    # The first picture in English, to hold the Arabic one against.
    arabic_env, s.app_env = s.app_env, s.english_env
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    english = s.steady_picture()
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window in English")
    s.app_env = arabic_env

    s.start_app()
    hint = s.hint_box()
    x, y, w, h = s.geometry(hint)
    box = s.steady_screen().crop(x, y, w, h)
    if shots:
        box.save_png(os.path.join(shots, "hint-ar.png"))
    # The OK button, below the text, sits at the box's left edge.
    ok = dark_columns(box, h // 2)
    check(ok and max(ok) < w // 2, "the hint box's OK button is not mirrored: its text spans x %s to %s of %d"
          % (min(ok, default=None), max(ok, default=None), w))
    print("hint box mirrored: its OK button at x %d to %d of %d" % (min(ok), max(ok), w))

    main = s.dismiss_hint(hint)
    first = s.steady_picture()
    mx, my, mw, _ = s.geometry(main)
    window = s.screen().crop(mx, my, mw, s.origin[1] - my)
    if shots:
        s.screen().crop(*s.geometry(main)).save_png(os.path.join(shots, "main-ar.png"))
    # The menu bar above the picture has its one menu at the right.
    title = dark_columns(window)
    check(title and min(title) > mw // 2, "the menu bar is not mirrored: its title spans x %s to %s of %d"
          % (min(title, default=None), max(title, default=None), mw))
    print("menu bar mirrored: its title at x %d to %d of %d" % (min(title), max(title), mw))

    # The picture, pixel for pixel the one of every language.
    check(first == english, "the first picture in Arabic differs from the one in English in the area %s"
          % (changed_area(english, first),))
    check_first_frame(first)
    held = s.hold(*PLUS_X, HOLD)
    moved = s.after_release()
    check_frame_outline(moved)
    n = only(steps_shown(moved, [], move_x, 10), "plus x")
    check(8 <= n <= 12, "holding plus x for %.2f s moved the cube %d steps" % (held, n))
    print("the first picture is the English run's, pixel for pixel; plus x held %.2f s: %d steps" % (held, n))

    about = open_about(s, main)
    ax, ay, aw, ah = s.geometry(about)
    shown = s.steady_screen().crop(ax, ay, aw, ah)
    if shots:
        shown.save_png(os.path.join(shots, "about-ar.png"))
    icon = icon_at(shown)
    check(icon is not None, "the About box shows no icon")
    check(icon > aw // 2, "the About box is not mirrored: its icon is at x %d of %d" % (icon, aw))
    print("About box mirrored: its icon at x %d of %d" % (icon, aw))
    close_about(s, about)
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")
