# SPDX-License-Identifier: MIT
"""The program as a Wayland client.

On Wayland the program runs on weston, the reference compositor, with its
X11 backend: weston's output is one window on the Xvfb, and the program is a
Wayland client of weston with the toolkit's Wayland platform, drawing its own
title bars. This keeps the X tools: xdotool's pointer motion, buttons and
keys reach weston's window as X input, and weston passes them on as Wayland
input, as it would a real seat's. With the pixman renderer weston puts every
output frame into its X window, so import reads the screen back exactly.
What X cannot tell about the Wayland windows comes from the two ends of the
protocol: weston's scene graph (its debug protocol, read with weston-debug)
gives each window's role, owner, title and place on the output, and the
program's own protocol log (WAYLAND_DEBUG=client) tells which of its
surfaces has the keyboard focus. weston starts with no panel, no on-screen
keyboard, no animations and a blank cursor theme, so that what it draws over
the windows never shows in the pictures. As on a desktop, a window takes the keyboard focus when it
opens or when it is clicked; the session clicks a window's title bar to give
it the focus. (A headless wlroots compositor would need an unprivileged user
and virtual input devices; weston under Xvfb needs neither.)
"""

import os
import re
import struct
import subprocess
from fractions import Fraction

from .checks import check, deadline_loop
from .processes import die_with_parent, kill_all, log_file
from .session import Session, WithFileLimit


def start_weston(env, directory, size, socket, log, cursor_theme=None, preexec_fn=None, scale=1):
    """weston with its X11 backend and the pixman renderer on the Xvfb of
    `env`, its output one window of `size` pixels at the output scale
    `scale`, a desktop with no panel, no animations and no input method, its
    config in `directory`; with `cursor_theme`, the pointer drawn from that
    theme."""
    width, height = (n // scale for n in size)
    config = os.path.join(directory, "weston.ini")
    with open(config, "w") as f:
        f.write("[core]\nidle-time=0\n"
                "[shell]\npanel-position=none\nbackground-color=0xff808080\n"
                + (f"cursor-theme={cursor_theme}\n" if cursor_theme else "")
                + "animation=none\nclose-animation=none\nstartup-animation=none\n"
                "focus-animation=none\n[input-method]\npath=\n")
    return subprocess.Popen(
        ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={width}",
         f"--height={height}", f"--scale={scale}", "--socket=" + socket, "--config=" + config, "--debug"],
        env=env, stdout=log, stderr=subprocess.STDOUT, preexec_fn=preexec_fn)


class View:
    """One surface that weston shows, as its scene graph describes it."""

    def __init__(self, role, pid, surface, label, x0, y0, x1, y1):
        self.role, self.pid, self.surface, self.label = role, pid, surface, label
        self.x, self.y, self.width, self.height = x0, y0, x1 - x0, y1 - y0
        m = re.match(r"top-level window '(.*)'( of .*)?$", label)
        self.title = m.group(1) if m else None


def parse_scene_graph(text):
    views, head = [], None
    for line in text.splitlines():
        m = re.match(r"\s*View \d+ \(role (.*?), PID (\d+), surface ID (\d+), (.*), 0x[0-9a-f]+\):$", line)
        if m:
            head = m.groups()
            continue
        m = re.match(r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)$", line)
        if m and head:
            role, pid, surface, label = head
            views.append(View(role, int(pid), int(surface), label, *map(int, m.groups())))
            head = None
    return views


class ProtocolLog:
    """Follows the program's Wayland protocol log: which of its surfaces exist,
    which popup belongs to which surface, and which surface has the keyboard
    focus. Object ids are reused, so a surface is named by its id and how many
    surfaces have had that id: "wl_surface@16#2"."""

    def __init__(self, path):
        self.path, self.offset, self.rest = path, 0, b""
        self.generation = {}  # surface id: surfaces made with that id so far
        self.xdg = {}  # xdg_surface id: its wl_surface id
        self.parent = {}  # popup's wl_surface id: its parent's wl_surface id
        self.keyboard = None  # the surface id with the keyboard focus

    def name(self, surface):
        return "wl_surface@%d#%d" % (surface, self.generation.get(surface, 0))

    def update(self):
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            data = self.rest + f.read()
        self.offset += len(data) - len(self.rest)
        *lines, self.rest = data.split(b"\n")
        for line in lines:
            self.feed(protocol_text(line.decode(errors="replace")))

    def feed(self, line):
        m = re.search(r"-> wl_compositor@\d+\.create_surface\(new id wl_surface@(\d+)\)", line)
        if m:
            surface = int(m.group(1))
            self.generation[surface] = self.generation.get(surface, 0) + 1
            self.parent.pop(surface, None)
            return
        m = re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), "
                      r"wl_surface@(\d+)\)", line)
        if m:
            self.xdg[int(m.group(1))] = int(m.group(2))
            return
        m = re.search(r"-> xdg_surface@(\d+)\.get_popup\(new id xdg_popup@\d+, xdg_surface@(\d+),", line)
        if m:
            popup, owner = (self.xdg.get(int(g)) for g in m.groups())
            if popup is not None and owner is not None:
                self.parent[popup] = owner
            return
        m = re.search(r"-> wl_surface@(\d+)\.destroy\(\)", line)
        if m and self.keyboard == int(m.group(1)):
            self.keyboard = None
            return
        m = re.search(r"\] wl_keyboard@\d+\.(enter|leave)\(\d+, (wl_surface@(\d+)|nil)", line)
        if m:
            self.keyboard = int(m.group(3)) if m.group(1) == "enter" and m.group(3) else None

    def focus_within(self, name):
        """Whether the keyboard focus is on the named surface or on a popup of it."""
        self.update()
        surface = self.keyboard
        while surface is not None:
            if self.name(surface) == name:
                return True
            surface = self.parent.get(surface)
        return False


# The client library's protocol log changed its form in libwayland 1.22:
# "[t] {Default Queue}  -> wl_surface#5.frame(new id wl_callback#9)" where
# 1.21 wrote "[t]  -> wl_surface@5.frame(new id wl_callback@9)".
QUEUE_TAG = re.compile(r"^(\[\s*\d+\.\d+\]) \{[^}\n]*\}", re.M)
OBJECT_ID = re.compile(r"\b([A-Za-z_]\w*)#(\d+)\b")


def protocol_text(text):
    """The protocol log's lines, whichever release wrote them, in the form of
    libwayland 1.21, which the parsers here read."""
    return OBJECT_ID.sub(r"\1@\2", QUEUE_TAG.sub(r"\1", text))


def is_protocol_line(line):
    return re.match(r"\[\s*\d+\.\d+\] ", line) is not None


# How long the program waits for the compositor's answer to a window's last
# frame before the window goes.
FRAME_ANSWER = 0.1


def unanswered_at_destroy(log):
    """The surfaces the program destroyed before the compositor's answer to
    their last frame had come, sooner than FRAME_ANSWER after they asked for
    it: (surface id, seconds from the request to the destroy) for each."""
    pending, found = {}, []
    for line in protocol_text(log).splitlines():
        m = re.match(r"\[\s*(\d+\.\d+)\] (.*)$", line)
        if not m:
            continue
        at, text = float(m.group(1)) / 1000.0, m.group(2)
        r = re.match(r"\s*-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\)", text)
        if r:
            pending[int(r.group(1))] = (int(r.group(2)), at)
            continue
        r = re.match(r"wl_callback@(\d+)\.done\(", text)
        if r:
            pending = {k: v for k, v in pending.items() if v[0] != int(r.group(1))}
            continue
        r = re.match(r"\s*-> wl_surface@(\d+)\.destroy\(\)", text)
        if r and int(r.group(1)) in pending:
            _, asked = pending.pop(int(r.group(1)))
            if at - asked < FRAME_ANSWER:
                found.append((int(r.group(1)), at - asked))
    return found


class WaylandSession(Session):
    """The program as a Wayland client of weston, whose output is a window on
    a private Xvfb (see the top of this file)."""

    SCREEN = (1280, 1024)  # weston's output, at the top left of the Xvfb
    SOCKET = "velmora-e2e"
    # weston's output scale: its pixels per pixel of the desktop's layout.
    OUTPUT_SCALE = 1
    # The environment a copy on X11 at the session's SCALE runs with.
    X11_APP_ENV = None

    def __init__(self, binary, name, window_manager=False):
        super().__init__(binary, name)
        self.weston = None
        self.protocol = None

    def start_server(self):
        width, height = self.SCREEN
        # The Xvfb is a little larger than weston's window, so that the
        # pointer can wait outside it: weston takes the pointer's position
        # when it enters the window and follows its motion from there.
        self.start_xvfb((width + 20, height + 20))
        cursors = self.blank_cursor_theme()
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, XCURSOR_PATH=cursors, XCURSOR_THEME="blank")
        self.start_compositor()
        self.app_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.app_env.update(self.APP_ENV, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        # A sanitized build takes whole allocation stacks, through the system
        # libraries, so that the leak suppressions can name them.
        self.app_env["ASAN_OPTIONS"] = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"),
                                                              "fast_unwind_on_malloc=0")))

    def start_compositor(self):
        """Starts weston on the session's Xvfb, as at the start, or again
        once it has ended, and waits for its desktop. The pointer waits
        outside its window, to enter it."""
        width, height = self.SCREEN
        self.xdotool("mousemove", str(width + 10), str(height + 10))
        self.weston_log = log_file(os.path.join(self.tmp, "weston.log"))
        self.weston = start_weston(self.env, self.tmp, self.SCREEN, self.SOCKET, self.weston_log,
                                   cursor_theme="blank", preexec_fn=die_with_parent,
                                   scale=self.OUTPUT_SCALE)

        def output_window():
            check(self.weston.poll() is None, "weston ended at start: " + self.read_log(self.weston_log))
            m = re.search(r"x11 output \d+x\d+, window id (\d+)", self.read_log(self.weston_log))
            return m and m.group(1)

        window = deadline_loop(15, "weston's output window", output_window)
        deadline_loop(15, "weston's desktop", lambda: any(v.label.startswith("background")
                                                          for v in self.views()))
        # Keys go to the X window with the focus: weston's, from now on.
        self.xdotool("windowfocus", "--sync", window)

    def blank_cursor_theme(self):
        """A cursor theme whose every cursor is one transparent pixel, in the
        Xcursor file format: weston draws the cursor into the output."""
        image = 0xFFFD0002
        data = (b"Xcur" + struct.pack("<III", 16, 0x10000, 1) + struct.pack("<III", image, 24, 28)
                + struct.pack("<9I", 36, image, 24, 1, 1, 1, 0, 0, 0) + struct.pack("<I", 0))
        root = os.path.join(self.tmp, "icons")
        os.makedirs(os.path.join(root, "blank", "cursors"))
        with open(os.path.join(root, "blank", "index.theme"), "w") as f:
            f.write("[Icon Theme]\nName=blank\n")
        for name in CURSOR_NAMES:
            with open(os.path.join(root, "blank", "cursors", name), "wb") as f:
                f.write(data)
        return root

    def start_app(self):
        super().start_app()
        self.protocol = ProtocolLog(self.app_log.name)

    def stop(self):
        kill_all(self.app, self.weston, self.xvfb)

    def run_name(self):
        return "e2e-wayland-%s" % self.name

    def program_output(self):
        return "".join(line for line in self.read_log(self.app_log).splitlines(True)
                       if not is_protocol_line(line))

    # --- what weston shows

    def views(self):
        """What weston shows, placed in the pixels of its output's window."""
        views = parse_scene_graph(self.run("weston-debug", "scene-graph").stdout.decode(errors="replace"))
        for v in views:
            v.x, v.y, v.width, v.height = (n * self.OUTPUT_SCALE for n in (v.x, v.y, v.width, v.height))
        return views

    def app_views(self):
        self.app_alive()
        views = [v for v in self.views() if v.pid == self.app.pid and v.role != "wl_pointer-cursor"]
        self.protocol.update()
        return {self.protocol.name(v.surface): v for v in views}

    def windows(self, title_pattern):
        return [name for name, v in self.app_views().items()
                if v.role == "xdg_toplevel" and re.search(title_pattern, v.title or "")]

    def all_visible(self):
        return set(self.app_views())

    def geometry(self, window):
        view = self.app_views().get(window)
        check(view is not None, "the window %s is not on the screen" % window)
        return view.x, view.y, view.width, view.height

    def screen(self):
        return super().screen().crop(0, 0, *self.SCREEN)

    # --- keyboard focus

    def has_focus(self, window):
        self.app_alive()
        return self.protocol.focus_within(window)

    def focus(self, window):
        """Clicks the window's title bar unless it has the focus already, at
        its middle or else where no other window stands over it: weston puts
        windows where it likes, and another's, another copy's say, may cover
        the middle."""
        if self.has_focus(window):
            return
        x, y, w, _ = self.geometry(window)
        target = self.app_views()[window]
        others = [v for v in self.views() if v.role == "xdg_toplevel"
                  and (v.pid, v.surface) != (target.pid, target.surface)]

        def clear(px):
            return not any(o.x <= px < o.x + o.width and o.y <= y + 10 < o.y + o.height
                           for o in others)

        # Left of the buttons at the right end.
        along = [x + w // 2] + list(range(x + 10, x + w - 60, 10))
        self.move_pointer(next((px for px in along if clear(px)), x + w // 2), y + 10)
        self.xdotool("click", "1")
        deadline_loop(10, "the window %s to take the focus" % window, lambda: self.has_focus(window))

    def has_title_bars(self):
        return True

    def client_corner(self, window):
        # The toolkit's frame: a title bar 30 pixels high, a border of 3 elsewhere.
        x, y, _, _ = self.geometry(window)
        return x + 3, y + 30

    def click_close_button(self, window):
        # The toolkit's title bar has its close button at the right end,
        # centred 18 pixels in from the frame's edge and 15 down.
        x, y, w, _ = self.geometry(window)
        self.move_pointer(x + w - 18, y + 15)
        self.xdotool("click", "1")

    def leave_and_regain_focus(self, window, away=None):
        """Takes the keyboard focus away from the window and gives it back as
        a user would, once away(), where given, has returned. weston offers no
        way back to a minimised window, so another program's window opens over
        it and closes again."""
        other_log = log_file(os.path.join(self.tmp, "other.log"))
        other = subprocess.Popen(["weston-simple-shm"], env=self.app_env, stdout=other_log,
                                 stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        try:
            deadline_loop(10, "another window to take the focus",
                          lambda: other.poll() is None and not self.has_focus(window)
                          and any(v.pid == other.pid for v in self.views()))
            if away is not None:
                away()
        finally:
            other.kill()
            other.wait()
        deadline_loop(10, "the window to take the focus back", lambda: self.has_focus(window))


class WaylandWithSmallFiles(WithFileLimit, WaylandSession):
    """The program on weston allowed files of 2 MiB: the toolkit's buffer of
    the main window fits, the pool of the picture's own three buffers,
    2,880,000 bytes, does not, and the toolkit paints the picture."""

    FILE_LIMIT = 2 << 20


class WaylandWithTinyFiles(WaylandWithSmallFiles):
    """As WaylandWithSmallFiles, but allowed files of 512 KiB: the hint box's
    buffer fits, the toolkit's buffer of the main window, about 1.1 MB, does
    not."""

    FILE_LIMIT = 512 << 10


class WaylandAtScaleTwo(WaylandSession):
    """The program on weston with the toolkit scaling it by 2 itself: its
    windows' surfaces and their buffers have as many pixels as the picture."""

    APP_ENV = {"QT_SCALE_FACTOR": "2"}
    SCALE = 2


class WaylandAtScaleOneAndAHalf(WaylandSession):
    """As WaylandAtScaleTwo, by 1.5."""

    APP_ENV = {"QT_SCALE_FACTOR": "1.5"}
    SCALE = Fraction(3, 2)


class WaylandAtScaleThree(WaylandSession):
    """As WaylandAtScaleTwo, by 3, on an output large enough for the
    1800x1200 picture and the window's frame."""

    SCREEN = (2000, 1500)
    APP_ENV = {"QT_SCALE_FACTOR": "3"}
    SCALE = 3


def on_output_at_scale_two(factor):
    """Sessions on weston's output at scale 2, with the toolkit scaling the
    program by QT_SCALE_FACTOR=factor on top: a device pixel ratio of
    2 x factor, which need not be whole, on buffers of scale 2, as a
    desktop's fractional scale gives the toolkit. The copy on X11 that the
    pictures are compared with runs at the same ratio, on a screen of the
    same size, which takes the window at 2.25 whole. The hold of
    present_held is of plus y, whose edges cross the picture's top border."""
    ratio = 2 * Fraction(factor)
    return type("WaylandOnOutputAtScaleTwo", (WaylandSession,), {
        "SCREEN": (1600, 1200), "OUTPUT_SCALE": 2, "SCALE": ratio,
        "APP_ENV": {"QT_SCALE_FACTOR": factor},
        "X11_APP_ENV": {"QT_SCALE_FACTOR": "%g" % ratio}, "HOLD_PLUS_Y": True})


# Every cursor the toolkit or weston's desktop may ask a theme for.
CURSOR_NAMES = """
    X_cursor all-scroll arrow bd_double_arrow bottom_left_corner bottom_right_corner bottom_side
    cell circle col-resize context-menu copy cross crosshair default dnd-ask dnd-copy dnd-link
    dnd-move dnd-no-drop dnd-none e-resize ew-resize fd_double_arrow fleur grab grabbing
    h_double_arrow hand hand1 hand2 help left_ptr left_ptr_help left_ptr_watch left_side link move
    n-resize ne-resize nesw-resize no-drop not-allowed ns-resize nw-resize nwse-resize openhand
    pointer progress question_arrow right_side row-resize s-resize sb_h_double_arrow
    sb_v_double_arrow se-resize size_all size_bdiag size_fdiag size_hor size_ver split_h split_v
    sw-resize text top_left_arrow top_left_corner top_right_corner top_side v_double_arrow
    vertical-text w-resize wait watch xterm zoom-in zoom-out
""".split()
