# SPDX-License-Identifier: MIT
"""What the windows tell the desktop: on X11 their properties under openbox,
on Wayland the program's requests in its protocol log."""

import os
import re
import subprocess
import time

from ..checks import Failure, check, deadline_loop
from ..layout import PLUS_X
from ..processes import die_with_parent, kill_all, log_file
from ..wayland import WaylandSession, protocol_text
from .about_box import close_about, open_about


# _MOTIF_WM_HINTS: which of its fields count, and the bits for maximising.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_MAXIMIZE = 1, 0x10
MWM_DECOR_ALL, MWM_DECOR_MAXIMIZE = 1, 0x40


def x_properties(s, window):
    """The window's properties as xprop lists them: name, then the text after "=" or ":"."""
    text = s.run("xprop", "-notype", "-id", window).stdout.decode(errors="replace")
    props = {}
    for line in text.splitlines():
        m = re.match(r"^(\w+)(?:\(\w+\))?\s*[=:]\s*(.*)$", line)
        if m:
            props[m.group(1)] = m.group(2).strip()
    return props


def check_x_window(s, window, what, modal, owner=None):
    """The hints of one window under openbox: no way to maximise it, and modal
    over its owner or over nothing."""
    props = deadline_loop(10, "openbox to list what %s allows" % what,
                          lambda: (lambda p: "_NET_WM_ALLOWED_ACTIONS" in p and p)(x_properties(s, window)))
    allowed = props["_NET_WM_ALLOWED_ACTIONS"]
    check("MAXIMIZE" not in allowed, "%s may be maximised: %s" % (what, allowed))
    motif = [int(v, 16) for v in props.get("_MOTIF_WM_HINTS", "").split(",") if v.strip()]
    check(len(motif) >= 3, "%s has no _MOTIF_WM_HINTS" % what)
    flags, functions, decorations = motif[:3]
    if flags & MWM_HINTS_FUNCTIONS:
        # With the "all" bit set, the other bits name what is taken away.
        maximise = bool(functions & MWM_FUNC_MAXIMIZE) != bool(functions & MWM_FUNC_ALL)
        check(not maximise, "%s's motif functions 0x%x allow maximising" % (what, functions))
    if flags & MWM_HINTS_DECORATIONS:
        maximise = bool(decorations & MWM_DECOR_MAXIMIZE) != bool(decorations & MWM_DECOR_ALL)
        check(not maximise, "%s's motif decorations 0x%x have a maximise button" % (what, decorations))
    sizes = s.run("xprop", "-id", window, "WM_NORMAL_HINTS").stdout.decode()
    least = re.search(r"minimum size: (\d+) by (\d+)", sizes)
    most = re.search(r"maximum size: (\d+) by (\d+)", sizes)
    check(least and most and least.groups() == most.groups(), "%s has no fixed size: %s" % (what, sizes))

    states = props.get("_NET_WM_STATE", "")
    check(("_NET_WM_STATE_MODAL" in states) == modal,
          "%s is%s modal: _NET_WM_STATE %s" % (what, "" if "MODAL" in states else " not", states or "empty"))
    transient = props.get("WM_TRANSIENT_FOR", "")
    if modal:
        check("window id" in transient, "%s stands over no window" % what)
    else:
        check(not transient, "%s stands over a window: %s" % (what, transient))
    if owner is not None:
        m = re.search(r"0x[0-9a-f]+", transient)
        check(m and int(m.group(0), 16) == int(owner), "%s stands over %s, not over its owner %s"
              % (what, transient, hex(int(owner))))
    print("%s: no maximise, %s" % (what, "modal" if modal else "not modal"))


def check_x_leaves_full_screen(s, window, what, picture=None):
    """A window of a fixed size that the window manager makes full screen
    (openbox offers it to every normal window and dialog, whatever its size
    hints) leaves the state at once: within a second it has its place, its
    size and its frame again, and the main window its picture."""
    place = s.geometry(window)
    frame = x_properties(s, window).get("_NET_FRAME_EXTENTS")
    # Every value _NET_WM_STATE takes, from the one it has now: the window
    # must be seen full screen, or the request did nothing to show.
    spy_log = log_file(os.path.join(s.tmp, "full-screen-%s.log" % window))
    spy = subprocess.Popen(["xprop", "-spy", "-notype", "-id", window, "_NET_WM_STATE"], env=s.env,
                           stdout=spy_log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    try:
        s.run("wmctrl", "-i", "-r", window, "-b", "add,fullscreen")

        def back():
            states = [line for line in s.read_log(spy_log).splitlines() if "_NET_WM_STATE" in line]
            went = any("FULLSCREEN" in line for line in states)
            return (went and "FULLSCREEN" not in states[-1] and s.geometry(window) == place
                    and x_properties(s, window).get("_NET_FRAME_EXTENTS") == frame)

        try:
            deadline_loop(1, "%s to leave the full screen" % what, back)
        except Failure as failure:
            raise Failure("%s: _NET_WM_STATE went %s; the window is at %s with the frame %s, was at "
                          "%s with %s" % (failure, s.read_log(spy_log).strip().splitlines(),
                                          s.geometry(window),
                                          x_properties(s, window).get("_NET_FRAME_EXTENTS"), place, frame))
    finally:
        kill_all(spy)
        spy_log.close()
    if picture is not None:
        check(s.steady_picture() == picture, "%s's picture changed after it was made full screen" % what)
    print("%s made full screen: back at once, at %s with its frame" % (what, place))


class Toplevel:
    """One of the program's Wayland windows as its protocol log tells it."""

    def __init__(self, surface):
        self.surface = surface
        self.title = None
        self.min_size = self.max_size = None
        self.parent = None
        self.configures = []  # (width, height) the compositor asked for


def wayland_toplevels(log):
    """The program's toplevels, in the order it made them."""
    surfaces, by_id, made = {}, {}, []
    for line in protocol_text(log).splitlines():
        m = re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line)
        if m:
            surfaces[m.group(1)] = m.group(2)
            continue
        m = re.search(r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line)
        if m:
            by_id[m.group(2)] = Toplevel(surfaces.get(m.group(1)))
            made.append(by_id[m.group(2)])
            continue
        m = re.search(r"(->)? ?xdg_toplevel@(\d+)\.(\w+)\((.*)\)", line)
        if not m or m.group(2) not in by_id:
            continue
        top, request, args = by_id[m.group(2)], m.group(3), m.group(4)
        if m.group(1) and request == "set_title":
            top.title = args.strip('"')
        elif m.group(1) and request in ("set_min_size", "set_max_size"):
            setattr(top, request[4:], tuple(int(v) for v in args.split(",")))
        elif m.group(1) and request == "set_parent":
            p = re.search(r"xdg_toplevel@(\d+)", args)
            top.parent = by_id.get(p.group(1)) if p else None
        elif not m.group(1) and request == "configure":
            w, h = (int(v) for v in args.split(",")[:2])
            top.configures.append((w, h))
    return made


def scenario_hints(s):
    # What each window tells the desktop: none can be maximised, as none can
    # change its size; the main window is the application's and modal over
    # nothing, the hint box and the About box are modal, each over its owner.
    s.start_app()
    hint = s.hint_box()
    if isinstance(s, WaylandSession):
        main = s.dismiss_hint(hint)
        about = open_about(s, main)
        close_about(s, about)
        tops = wayland_toplevels(s.read_log(s.app_log))
        check([t.title for t in tops] == ["Velmora", "Velmora", "About Velmora"],
              "the program made the windows %s" % [t.title for t in tops])
        for what, top in zip(("the hint box", "the main window", "the About box"), tops):
            check(top.min_size and top.min_size == top.max_size,
                  "%s has no fixed size: %s to %s" % (what, top.min_size, top.max_size))
        check(tops[1].parent is None, "the main window is given a parent")
        check(tops[2].parent is tops[1], "the About box stands over no window or the wrong one")
        print("Wayland: every window of a fixed size; the About box over the main window")

        # The toolkit's title bar has a maximise button whatever the window
        # says, centred 40 pixels in from the frame's right edge and 15 down.
        # The window does not stay maximised: it keeps its place and size, and
        # the button still shows "maximise", not "restore".
        # A click on the title first, so that the bar is drawn as active. A
        # hold before that, so that the compositor has taken a frame of the
        # window in its present state, as it has of any window in use; a
        # compositor that has agreed to maximise it would then refuse the
        # next frame, the one a hold after the click draws.
        s.hold(*PLUS_X, 0.25)
        x, y, w, h = s.geometry(main)
        s.move_pointer(x + w // 2, y + 10)
        s.xdotool("click", "1")
        time.sleep(0.5)
        bar = s.steady_screen().crop(x, y, w, 30)
        s.move_pointer(x + w - 40, y + 15)
        s.xdotool("click", "1")
        time.sleep(1.0)
        check(s.geometry(main) == (x, y, w, h), "the main window moved or changed size on maximise")
        check(s.steady_screen().crop(x, y, w, 30) == bar, "the main window's title bar changed on maximise")
        last = wayland_toplevels(s.read_log(s.app_log))[1].configures[-1]
        check(last == (0, 0), "the compositor last asked the main window for %dx%d" % last)
        s.hold(*PLUS_X, 0.25)
        time.sleep(0.5)
        s.app_alive()
        check(s.geometry(main) == (x, y, w, h), "the main window moved or changed size on its next frame")
        print("Wayland: the main window's maximise button leaves it as it was")
    else:
        check_x_window(s, hint, "the hint box", modal=True)
        main = s.dismiss_hint(hint)
        check_x_window(s, main, "the main window", modal=False)
        check_x_leaves_full_screen(s, main, "the main window", s.steady_picture())
        about = open_about(s, main)
        check_x_window(s, about, "the About box", modal=True, owner=main)
        check_x_leaves_full_screen(s, about, "the About box")
        close_about(s, about)
