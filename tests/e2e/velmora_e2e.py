#!/usr/bin/python3
"""End-to-end runs of the real velmora program.

    velmora_e2e.py BINARY SCENARIO [--platform x11|wayland|x11-without-mit-shm|x11-at-scale-2]

The scenarios are the functions named in SCENARIOS at the end of this file;
run without arguments, the script lists them.

Each scenario starts a private X server, Xvfb, starts the program and drives
it with real input through xdotool, reading the screen back with
ImageMagick's import. Everything started here is torn down on every way out.

On X11 (the default) the program runs on the Xvfb itself. There is no window
manager, so windows have no decorations and nothing else takes the keyboard
focus, unless the scenario needs one (minimising and restoring a window, or
reading what it allows a window, with xprop): then openbox manages the screen.

Two more X11 platforms run the program where the toolkit paints its picture
rather than the program presenting it from shared memory: on an Xvfb without
the MIT-SHM extension, and at QT_SCALE_FACTOR=2, where the harness reads each
picture pixel as a block of 2 x 2.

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

The harness computes the pictures it expects on its own, from the scene
arithmetic written out again below, so the checks do not share the
program's code.

With VELMORA_SCREENSHOT=<file.png> set, the frame scenario also saves the
whole main window, menu bar included, as it looks right after start-up.
"""

import argparse
import ctypes
import json
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
ORANGE = (255, 127, 0)
BLUE = (0, 0, 255)

PICTURE_W, PICTURE_H = 600, 400

# The twelve buttons (left, top, right, bottom); the filled square covers
# left..right-1 and top..bottom-1.
BUTTONS = [(l, t, l + 20, t + 20) for t in (10, 35, 60, 90, 115, 140) for l in (10, 35)]
PLUS_X = (45, 20)
MINUS_Y = (20, 45)
PLUS_XY = (45, 100)
MINUS_Z = (20, 70)

# A screen reader's side: Debian's python3-pyatspi lives in Debian's own
# interpreter, which runs the client whatever runs this script.
ATSPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ATSPI_PYTHON = "/usr/bin/python3"
ATSPI_CLIENT = os.path.join(HERE, "atspi_client.py")

# The twelve buttons' names, in panel order.
BUTTON_NAMES = ["%s, %s" % (action, sign)
                for action in ("Move along x", "Move along y", "Move along z",
                               "Rotate in xy", "Rotate in xz", "Rotate in zy")
                for sign in ("minus", "plus")]

# Steps are timed by the program on a 100 ms timer; a hold of HOLD seconds
# gives about ten of them.
HOLD = 1.0
TICK = 0.1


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


def log_file(path):
    """A new, empty log for a child's output, read back while it runs. It is
    opened for appending: the child shares its file offset with the reader,
    and would otherwise write wherever the last read left the offset."""
    open(path, "w").close()
    return open(path, "a+")


def kill_all(*procs):
    """Kills the processes that are still running, in order, and reaps them."""
    for proc in procs:
        if proc is not None and proc.poll() is None:
            proc.kill()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


def die_with_parent():
    # If this script is killed (a CTest timeout), the server and the program go too.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


# ---------------------------------------------------------------- pictures


class Image:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def __eq__(self, other):
        return (self.width, self.height, self.rgb) == (other.width, other.height, other.rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i : i + 3])

    def crop(self, x, y, w, h):
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        rows = [self.rgb[3 * (r * self.width + x0) : 3 * (r * self.width + x1)] for r in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def save_png(self, path):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        stride = 3 * self.width
        raw = b"".join(b"\0" + self.rgb[r * stride : (r + 1) * stride] for r in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", header))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def parse_ppm(data):
    # Binary PPM: "P6", width, height, maxval, each followed by one whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        start = pos
        while not data[pos : pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected PPM header %r" % fields)
    w, h = int(fields[1]), int(fields[2])
    rgb = data[pos + 1 : pos + 1 + 3 * w * h]
    check(len(rgb) == 3 * w * h, "short PPM image")
    return Image(w, h, rgb)


# ---------------------------------------------------------------- the scene, as the program computes it


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


class Point:
    def __init__(self, x, y, z):
        self.x, self.y, self.z = f32(x), f32(y), f32(z)
        self.px = self.py = self.pz = 0.0


def starting_cube():
    # Edge k joins points 2k and 2k+1.
    corners = {
        "RTF": (100, 100, 100), "RBF": (100, -100, 100), "LBF": (-100, -100, 100), "LTF": (-100, 100, 100),
        "RTB": (100, 100, -100), "RBB": (100, -100, -100), "LBB": (-100, -100, -100), "LTB": (-100, 100, -100),
    }
    order = ["RTF", "RBF", "RBF", "LBF", "LBF", "LTF", "LTF", "RTF",
             "RTB", "RBB", "RBB", "LBB", "LBB", "LTB", "LTB", "RTB",
             "RTF", "RTB", "LTF", "LTB", "LBF", "LBB", "RBF", "RBB"]
    return [Point(*corners[name]) for name in order]


def move_x(shape, step):
    d = f32(step)
    for p in shape:
        p.x, p.px = f32(d + p.x), f32(d + p.px)


def move_y(shape, step):
    d = f32(step)
    for p in shape:
        p.y, p.py = f32(d + p.y), f32(d + p.py)


def move_z(shape, step):
    d = f32(step)
    for p in shape:
        p.z, p.pz = f32(d + p.z), f32(d + p.pz)


def rotate_xy(shape, degrees):
    phi = f32((float(-degrees) * math.pi) / 180.0)
    c, s = f32(math.cos(phi)), f32(math.sin(phi))
    for p in shape:
        u, v = f32(p.x - p.px), f32(p.y - p.py)
        a = f32(f32(f32(u * c) - f32(v * s)) + p.px)
        b = f32(f32(f32(u * s) + f32(v * c)) + p.py)
        p.x, p.y = a, b


def depth_scale(z):
    c = f32(z / f32(300.0))
    if c > 0:
        return f32(c + 1.0)
    if c < 0:
        return f32(1.0 / f32(c - 1.0)) * -1.0
    return 1.0


def project(p):
    k = depth_scale(p.z)
    fx = f32(f32(p.x * k) + 300.0)
    fy = f32(200.0 - f32(p.y * k))
    return int(fx), int(fy)


def edges(shape):
    return [(project(shape[2 * k]), project(shape[2 * k + 1])) for k in range(12)]


def under_buttons(x, y):
    return 10 <= x <= 55 and 10 <= y <= 160


def in_picture(x, y):
    return 0 <= x < PICTURE_W and 0 <= y < PICTURE_H


def shape_probes(shape):
    """Pixels that must be blue in a frame of this shape: every corner exactly
    (each is the first point of some edge), and a 3x3 neighbourhood around
    each edge's middle, where the rasterised line passes within a pixel."""
    exact, near = set(), []
    for (x0, y0), (x1, y1) in edges(shape):
        exact.add((x0, y0))
        mx, my = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        near.append((int(round(mx)), int(round(my))))
    exact = [p for p in exact if in_picture(*p) and not under_buttons(*p)]
    near = [p for p in near if in_picture(*p) and not under_buttons(*p)]
    return exact, near


def shows_shape(pic, shape):
    exact, near = shape_probes(shape)
    if len(exact) + len(near) < 8:
        return False
    if any(pic.pixel(x, y) != BLUE for x, y in exact):
        return False
    for cx, cy in near:
        around = [(cx + dx, cy + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        if not any(in_picture(x, y) and pic.pixel(x, y) == BLUE for x, y in around):
            return False
    return True


def steps_matching(pic, history, transform, step, most=30):
    """The numbers of steps of transform(shape, step), applied after history,
    that the picture can show; none, it may be."""
    found = []
    for n in range(most + 1):
        shape = starting_cube()
        for f, s, count in history:
            for _ in range(count):
                f(shape, s)
        for _ in range(n):
            transform(shape, step)
        if shows_shape(pic, shape):
            found.append(n)
    return found


def steps_shown(pic, history, transform, step, most=30):
    """As steps_matching, failing when the picture shows no number of steps."""
    found = steps_matching(pic, history, transform, step, most)
    check(found, "the picture shows no number of steps of %s" % transform.__name__)
    return found


def only(found, what):
    check(len(found) == 1, "the picture of %s matches %s steps" % (what, found))
    return found[0]


# ---------------------------------------------------------------- the X session


class Session:
    """The program on a private Xvfb: with no window manager, or with openbox
    when window_manager is set."""

    # The screen, where the windows can be.
    SCREEN = (1280, 1024)
    # What the X server is started with beyond the screen, what the program
    # is run with beyond the display, and the device pixels per picture pixel.
    XVFB_OPTIONS = ()
    APP_ENV = {}
    SCALE = 1
    # Why the toolkit paints the main window's picture here, as the debug
    # trace says it; None where it is presented from shared memory.
    FALLBACK = None

    def __init__(self, binary, name, window_manager=False):
        self.binary = binary
        self.name = name
        self.window_manager = window_manager
        self.xvfb = None
        self.wm = None
        self.app = None
        self.atspi = None
        self.tmp = tempfile.mkdtemp(prefix="velmora-e2e-")
        self.origin = None  # screen position of the picture's top-left pixel

    # --- life cycle

    def start_server(self):
        self.start_xvfb(self.SCREEN)
        self.app_env = dict(self.env, **self.APP_ENV)
        if self.window_manager:
            self.start_window_manager()

    def start_xvfb(self, size):
        read_end, write_end = os.pipe()
        self.xvfb_log = log_file(os.path.join(self.tmp, "xvfb.log"))
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % size,
             "-dpi", "96", "-nolisten", "tcp", "-noreset", *self.XVFB_OPTIONS],
            pass_fds=(write_end,), stdout=self.xvfb_log, stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        end = time.monotonic() + 15
        os.set_blocking(read_end, False)
        while not number.endswith(b"\n"):
            check(self.xvfb.poll() is None, "Xvfb ended at start: " + self.read_log(self.xvfb_log))
            check(time.monotonic() < end, "Xvfb gave no display number")
            try:
                number += os.read(read_end, 16)
            except BlockingIOError:
                time.sleep(0.02)
        os.close(read_end)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR",
                                 "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_STYLE_OVERRIDE",
                                 "QT_ENABLE_HIGHDPI_SCALING", "XAUTHORITY")}
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(DISPLAY=":" + number.decode().strip(), QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1")
        # Leaks inside system libraries are not ours to fix; ours still fail the run.
        self.env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.join(HERE, "lsan.supp")

    def start_window_manager(self):
        self.wm_log = log_file(os.path.join(self.tmp, "openbox.log"))
        env = dict(self.env, XDG_CONFIG_HOME=os.path.join(self.tmp, "config"),
                   XDG_CACHE_HOME=os.path.join(self.tmp, "cache"))
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=self.wm_log,
                                   stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

        def managing():
            check(self.wm.poll() is None, "openbox ended at start: " + self.read_log(self.wm_log))
            done = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", ok=(0, 1))
            return b"window id" in done.stdout

        deadline_loop(15, "openbox to manage the screen", managing)

    def start_accessibility(self):
        """Starts the desktop's accessibility bus in this script's own D-Bus
        session and turns the program's accessibility bridge on."""
        bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        check(bus, "no D-Bus session: run this scenario under dbus-run-session")
        check(os.path.exists(ATSPI_LAUNCHER), "%s is missing (Debian's at-spi2-core)" % ATSPI_LAUNCHER)
        check(os.path.exists(ATSPI_PYTHON), "%s is missing" % ATSPI_PYTHON)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus
        self.env.pop("NO_AT_BRIDGE", None)
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.app_env = self.env
        self.atspi_log = log_file(os.path.join(self.tmp, "atspi.log"))
        # In a process group of its own, with the bus it starts: stopping the
        # group leaves no bus behind, and a launcher told to stop ends its bus.
        def own_group():
            os.setpgid(0, 0)
            ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG

        self.atspi = subprocess.Popen([ATSPI_LAUNCHER, "--launch-immediately"], env=self.env,
                                      stdout=self.atspi_log, stderr=subprocess.STDOUT,
                                      preexec_fn=own_group)

    def start_app(self):
        self.app_log = log_file(os.path.join(self.tmp, "velmora.log"))
        self.app = subprocess.Popen([self.binary], env=self.app_env, stdout=self.app_log,
                                    stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

    def stop_accessibility(self):
        if self.atspi is None:
            return
        if self.atspi.poll() is None:
            self.atspi.terminate()
            try:
                self.atspi.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        try:
            os.killpg(self.atspi.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.atspi.wait()

    def stop(self):
        self.stop_accessibility()
        kill_all(self.app, self.wm, self.xvfb)

    def close(self):
        """Stops everything the session started and removes its files."""
        self.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def report_failure(self):
        """Tells what the screen and the program showed when a check failed,
        and keeps the logs of everything the session started."""
        path = self.save_failure_screen()
        if path:
            print("screen at the failure: %s" % path, file=sys.stderr)
        kept = os.path.abspath("%s-failure-logs" % self.run_name())
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(self.tmp, kept, ignore=shutil.ignore_patterns("runtime", "icons", "config", "cache"))
        print("the session's logs (on Wayland velmora.log holds the protocol): %s" % kept, file=sys.stderr)
        if self.app is not None:
            print("--- velmora output ---\n%s" % self.program_output(), file=sys.stderr)

    def run_name(self):
        """Names the files left behind by a failed run."""
        return "e2e-%s" % self.name

    def program_output(self):
        """What the program wrote to its standard output and error."""
        return self.read_log(self.app_log)

    def read_log(self, f):
        # The child's writes go to the end of the file even while this read
        # has moved the offset they share (log_file opens for appending).
        f.flush()
        f.seek(0)
        return f.read()

    # --- tools

    def run(self, *argv, timeout=10, ok=(0,)):
        try:
            done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("%s did not finish within %d s" % (" ".join(argv), timeout))
        if done.returncode not in ok:
            raise Failure("%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                 done.stderr.decode(errors="replace").strip()))
        return done

    def xdotool(self, *args, ok=(0,)):
        return self.run("xdotool", *args, ok=ok).stdout.decode().split()

    def app_alive(self):
        check(self.app.poll() is None, "velmora ended unexpectedly with status %s" % self.app.returncode)

    def windows(self, title_pattern):
        """The visible windows of the program whose title matches the pattern."""
        self.app_alive()
        found = self.xdotool("search", "--onlyvisible", "--name", title_pattern, ok=(0, 1))
        return [w for w in found if self.window_pid(w) == self.app.pid]

    def window_pid(self, window):
        done = self.run("xdotool", "getwindowpid", window, ok=(0, 1))
        text = done.stdout.decode().strip()
        return int(text) if text.isdigit() else None

    def geometry(self, window):
        # xwininfo, as xdotool's answer is off by the frame's border under a
        # window manager.
        text = self.run("xwininfo", "-id", window).stdout.decode()
        g = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)$", text, re.M))
        return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]),
                int(g["Width"]), int(g["Height"]))

    def all_visible(self):
        return set(self.xdotool("search", "--onlyvisible", "--name", "", ok=(0, 1)))

    def open_menu(self, main):
        """Opens the window's menu from the keyboard, waits for its popup and
        returns the windows that opened."""
        before = self.all_visible()
        self.key(main, "alt+v")
        return deadline_loop(10, "the menu to open on Alt+V", lambda: self.all_visible() - before)

    def point_outside(self, window):
        """A point of the screen well away from the window."""
        x, y, w, h = self.geometry(window)
        right, bottom = self.SCREEN[0] - 5, self.SCREEN[1] - 5
        for px, py in ((right, bottom), (4, 4), (right, 4), (4, bottom)):
            if not (x - 20 <= px < x + w + 20 and y - 20 <= py < y + h + 20):
                return px, py
        raise Failure("the main window covers the whole screen")

    # --- what a screen reader finds

    def accessible_tree(self):
        """The program's accessible objects, depth first, as dictionaries."""
        self.app_alive()
        done = self.run(ATSPI_PYTHON, ATSPI_CLIENT, str(self.app.pid), "tree", timeout=30, ok=(0, 1))
        if done.returncode != 0:
            return []
        return [json.loads(line) for line in done.stdout.decode().splitlines() if line.strip()]

    def accessible_press(self, name):
        self.run(ATSPI_PYTHON, ATSPI_CLIENT, str(self.app.pid), "press", name, timeout=30)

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

    def has_title_bars(self):
        """Whether the toolkit draws the windows' title bars: not on X11, where
        that is the window manager's job."""
        return False

    def client_corner(self, window):
        """The screen point of the top-left pixel of the window's client area,
        which on X11 is the whole window."""
        x, y, _, _ = self.geometry(window)
        return x, y

    def leave_and_regain_focus(self, window):
        """Takes the keyboard focus away from the window and gives it back as
        a user would: here by minimising the window and restoring it."""
        check(self.wm is not None, "minimising a window needs a window manager")
        self.xdotool("windowminimize", "--sync", window)
        deadline_loop(10, "the window to be minimised", lambda: window not in self.all_visible())
        self.xdotool("windowactivate", "--sync", window)
        deadline_loop(10, "the restored window to take the focus", lambda: self.has_focus(window))

    def screen(self):
        return parse_ppm(self.run("import", "-window", "root", "-depth", "8", "ppm:-").stdout)

    def picture(self):
        x, y = self.origin
        if self.SCALE == 1:
            return self.screen().crop(x, y, PICTURE_W, PICTURE_H)
        # A window being restored, say, shows part of its next picture for a
        # moment; a picture pixel not shown as one block for long is a fault.
        return deadline_loop(10, "every pixel of the picture to show as a block of %d x %d"
                             % (self.SCALE, self.SCALE),
                             lambda: shrink(self.screen().crop(x, y, PICTURE_W * self.SCALE,
                                                               PICTURE_H * self.SCALE), self.SCALE))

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

    # --- the program's windows

    def hint_box(self):
        """Waits for the hint box and checks it is the program's only visible window."""
        hint = deadline_loop(30, "the hint box titled \"Velmora\"", lambda: self.windows("^Velmora$"))
        check(len(hint) == 1, "%d windows titled \"Velmora\" while the hint box shows" % len(hint))
        hint = hint[0]
        _, _, w, h = self.geometry(hint)
        check(w < PICTURE_W or h < PICTURE_H,
              "the first window is %dx%d: the main window rather than the hint box" % (w, h))
        check(self.windows(".*") == [hint], "another window is visible beside the hint box")
        check(find_picture(self.screen(), self.SCALE) is None,
              "the cube picture is on screen before the hint is closed")
        return hint

    def dismiss_hint(self, hint, key="Return"):
        self.key(hint, key)
        deadline_loop(10, "the hint box to close", lambda: hint not in self.windows("^Velmora$"))
        return self.main_window()

    def big_window(self):
        """The program's visible window large enough to hold the picture, if any."""
        for w in self.windows("^Velmora$"):
            _, _, width, height = self.geometry(w)
            if width >= PICTURE_W and height >= PICTURE_H:
                return w
        return None

    def main_window(self):
        main = deadline_loop(15, "the main window", self.big_window)
        wx, wy, ww, wh = self.geometry(main)
        self.origin = deadline_loop(10, "the 600x400 picture in the main window",
                                    lambda: find_picture(self.screen(), self.SCALE))
        px, py = self.origin
        pw, ph = PICTURE_W * self.SCALE, PICTURE_H * self.SCALE
        check(wx <= px and wy <= py and px + pw <= wx + ww and py + ph <= wy + wh,
              "the picture at %s lies outside the main window %s" % (self.origin, (wx, wy, ww, wh)))
        return main

    def expect_exit(self, after, within=15):
        """Waits for the program to end on its own and checks its status is 0."""
        try:
            status = self.app.wait(timeout=within)
        except subprocess.TimeoutExpired:
            raise Failure("velmora is still running %d s after %s" % (within, after))
        check(status == 0, "velmora ended with status %d after %s" % (status, after))

    # --- mouse

    def client_point(self, x, y):
        # The middle of the pixel's block.
        return (self.origin[0] + x * self.SCALE + self.SCALE // 2,
                self.origin[1] + y * self.SCALE + self.SCALE // 2)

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

    def after_release(self):
        """The picture once the motion has stopped, checked by two reads half a second apart."""
        time.sleep(0.2)
        first = self.steady_picture()
        time.sleep(0.5)
        check(self.picture() == first, "the picture still changes after the button was released")
        return first


class WithoutSharedMemory(Session):
    """The program on an X server without the MIT-SHM extension, as a remote
    display is: the toolkit paints the picture."""

    XVFB_OPTIONS = ("-extension", "MIT-SHM")
    FALLBACK = "the display has no MIT-SHM extension"


class AtScaleTwo(Session):
    """The program at a device scale of 2: the toolkit paints the picture,
    each of its pixels a block of 2 x 2."""

    APP_ENV = {"QT_SCALE_FACTOR": "2"}
    SCALE = 2
    FALLBACK = "the window is shown at a scale of 2"


# ---------------------------------------------------------------- the Wayland session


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
            self.feed(line.decode(errors="replace"))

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
    for line in log.splitlines():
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
        self.xdotool("mousemove", str(width + 10), str(height + 10))
        cursors = self.blank_cursor_theme()
        config = os.path.join(self.tmp, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n"
                    "[shell]\npanel-position=none\nbackground-color=0xff808080\ncursor-theme=blank\n"
                    "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n"
                    "[input-method]\npath=\n")
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, XCURSOR_PATH=cursors, XCURSOR_THEME="blank")
        self.weston_log = log_file(os.path.join(self.tmp, "weston.log"))
        self.weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=%d" % width,
             "--height=%d" % height, "--socket=" + self.SOCKET, "--config=" + config, "--debug"],
            env=self.env, stdout=self.weston_log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

        def output_window():
            check(self.weston.poll() is None, "weston ended at start: " + self.read_log(self.weston_log))
            m = re.search(r"x11 output \d+x\d+, window id (\d+)", self.read_log(self.weston_log))
            return m and m.group(1)

        window = deadline_loop(15, "weston's output window", output_window)
        deadline_loop(15, "weston's desktop", lambda: any(v.label.startswith("background")
                                                          for v in self.views()))
        # Keys go to the X window with the focus: weston's, from now on.
        self.xdotool("windowfocus", "--sync", window)
        self.app_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.app_env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        # A sanitized build takes whole allocation stacks, through the system
        # libraries, so that the leak suppressions can name them.
        self.app_env["ASAN_OPTIONS"] = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"),
                                                              "fast_unwind_on_malloc=0")))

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
        return parse_scene_graph(self.run("weston-debug", "scene-graph").stdout.decode(errors="replace"))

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
        """Clicks the window's title bar unless it has the focus already."""
        if self.has_focus(window):
            return
        x, y, w, _ = self.geometry(window)
        self.move_pointer(x + w // 2, y + 10)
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

    def leave_and_regain_focus(self, window):
        """Takes the keyboard focus away from the window and gives it back as
        a user would. weston offers no way back to a minimised window, so
        another program's window opens over it and closes again."""
        other_log = log_file(os.path.join(self.tmp, "other.log"))
        other = subprocess.Popen(["weston-simple-shm"], env=self.app_env, stdout=other_log,
                                 stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        try:
            deadline_loop(10, "another window to take the focus",
                          lambda: other.poll() is None and not self.has_focus(window)
                          and any(v.pid == other.pid for v in self.views()))
        finally:
            other.kill()
            other.wait()
        deadline_loop(10, "the window to take the focus back", lambda: self.has_focus(window))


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


def steady(read, what):
    last = [read()]

    def settled():
        now = read()
        same = now == last[0]
        last[0] = now
        return same

    deadline_loop(10, "%s to settle" % what, settled, interval=0.1)
    return last[0]


def changed_area(before, after):
    """The smallest rectangle (x, y, width, height) holding every pixel that
    differs between two pictures of one size."""
    xs, ys = [], []
    for y in range(before.height):
        row = slice(3 * y * before.width, 3 * (y + 1) * before.width)
        if before.rgb[row] != after.rgb[row]:
            ys.append(y)
            xs += [x for x in range(before.width) if before.pixel(x, y) != after.pixel(x, y)]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if ys else None


def find_picture(screen, scale=1):
    """The top-left corner of the black-bordered 600x400 picture, each of
    its pixels shown as a block of scale x scale, or None.

    Its top row is black but for the orange vertical axis at x = 300."""
    top = bytes(BLACK * 300 + ORANGE + BLACK * 299)
    top = b"".join(top[i : i + 3] * scale for i in range(0, len(top), 3))
    width, height = PICTURE_W * scale, PICTURE_H * scale
    stride = 3 * screen.width
    for y in range(screen.height - height + 1):
        row = screen.rgb[y * stride : (y + 1) * stride]
        at = row.find(top)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if (screen.pixel(x, y + height - 1) == BLACK
                        and screen.pixel(x + width - 1, y + height - 1) == BLACK
                        and screen.pixel(x + scale, y + scale) == WHITE
                        and screen.pixel(x, y + height // 2) == ORANGE):
                    return x, y
            at = row.find(top, at + 1)
    return None


def shrink(image, scale):
    """The picture that `image` shows with each pixel as a block of scale x
    scale device pixels; None when a block is not of one colour."""
    width, height = image.width // scale, image.height // scale
    stride = 3 * image.width
    rows = []
    for y in range(height):
        band = image.rgb[y * scale * stride : (y + 1) * scale * stride]
        row = band[:stride]
        pixels = [row[3 * x * scale : 3 * x * scale + 3] for x in range(width)]
        if band != row * scale or b"".join(p * scale for p in pixels) != row[: 3 * width * scale]:
            return None
        rows.append(b"".join(pixels))
    return Image(width, height, b"".join(rows))


# ---------------------------------------------------------------- checks of one frame


def glyph_cover(rgb, behind):
    """How much of a blue glyph a pixel shows over a known colour: 0 for none,
    1 for solid blue, None when the pixel is no blend of the two."""
    span = [b - a for a, b in zip(behind, BLUE)]
    a = sum(d * (c - p) for d, c, p in zip(span, rgb, behind)) / sum(d * d for d in span)
    if not -0.02 <= a <= 1.02:
        return None
    if any(abs(p + a * d - c) > 6 for d, c, p in zip(span, rgb, behind)):
        return None
    return a


def check_first_frame(pic):
    # Border: x 0 and 599, y 0 and 399, black but where the axes cross it.
    axis_points = {(300, 0), (300, 399), (0, 200), (599, 200)}
    for x in range(PICTURE_W):
        for y in (0, PICTURE_H - 1):
            want = ORANGE if (x, y) in axis_points else BLACK
            check(pic.pixel(x, y) == want, "border pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))
    for y in range(PICTURE_H):
        for x in (0, PICTURE_W - 1):
            want = ORANGE if (x, y) in axis_points else BLACK
            check(pic.pixel(x, y) == want, "border pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))

    # Axes, blue only where an edge crosses them.
    for y in range(PICTURE_H):
        want = BLUE if y in (66, 125, 275, 333) else ORANGE
        check(pic.pixel(300, y) == want, "vertical axis pixel (300, %d) is %s" % (y, pic.pixel(300, y)))
    for x in range(PICTURE_W):
        want = BLUE if x in (166, 225, 375, 433) else ORANGE
        check(pic.pixel(x, 200) == want, "horizontal axis pixel (%d, 200) is %s" % (x, pic.pixel(x, 200)))

    # The two squares, corners included.
    blue = set()
    for lo, hi in ((166, 433), (225, 375)):
        lo_y, hi_y = lo - 100, hi - 100
        for x in range(lo, hi + 1):
            blue.update({(x, lo_y), (x, hi_y)})
        for y in range(lo_y, hi_y + 1):
            blue.update({(lo, y), (hi, y)})
    for x, y in sorted(blue):
        check(pic.pixel(x, y) == BLUE, "cube pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))

    # The four edges from the front corners to the back ones: one pixel per row,
    # within a pixel of the exact line.
    near_diagonal = set()
    for (x0, y0), (x1, y1) in (((433, 66), (375, 125)), ((166, 66), (225, 125)),
                               ((166, 333), (225, 275)), ((433, 333), (375, 275))):
        step = 1 if y1 > y0 else -1
        for y in range(y0, y1, step):
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0)
            row = [(c, y) for c in range(int(math.floor(x)) - 1, int(math.ceil(x)) + 2)]
            near_diagonal.update(row)
            hits = [p for p in row if pic.pixel(*p) == BLUE]
            check(hits, "no blue pixel near (%.1f, %d) on the edge %s-%s" % (x, y, (x0, y0), (x1, y1)))

    # Buttons: blue outline, orange inside except where a glyph covers it.
    for left, top, right, bottom in BUTTONS:
        inside = orange = text = 0
        for y in range(top, bottom):
            for x in range(left, right):
                c = pic.pixel(x, y)
                if x in (left, right - 1) or y in (top, bottom - 1):
                    check(c == BLUE, "button outline pixel (%d, %d) is %s" % (x, y, c))
                    continue
                cover = glyph_cover(c, ORANGE)
                check(cover is not None,
                      "button pixel (%d, %d) is %s, neither orange nor a glyph" % (x, y, c))
                inside += 1
                orange += c == ORANGE
                text += cover > 0.5
        check(orange * 2 > inside, "button %s is mostly not orange" % ((left, top, right, bottom),))
        check(text > 0, "no label glyph over the button %s" % ((left, top, right, bottom),))

    # Each label goes on past the buttons with its axis or plane name.
    for top in (10, 35, 60, 90, 115, 140):
        after = [(x, y) for y in range(top, top + 20) for x in range(56, 250)
                 if (glyph_cover(pic.pixel(x, y), WHITE) or 0) > 0.5]
        check(after, "no label text right of the buttons in the row at y %d" % top)

    # Everything else is white background, away from the text of the panel.
    for y in range(1, PICTURE_H - 1):
        for x in range(1, PICTURE_W - 1):
            if x == 300 or y == 200 or (x, y) in blue or (x, y) in near_diagonal:
                continue
            if x < 260 and y < 175:
                continue
            check(pic.pixel(x, y) == WHITE, "background pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))


def check_frame_outline(pic):
    # Any frame: the border and the panel stay where they are.
    for x, y in ((0, 0), (599, 0), (0, 399), (599, 399), (0, 100), (599, 300)):
        check(pic.pixel(x, y) == BLACK, "border pixel (%d, %d) is %s" % (x, y, pic.pixel(x, y)))
    for left, top, right, bottom in BUTTONS:
        check(pic.pixel(left, top) == BLUE and pic.pixel(right - 1, bottom - 1) == BLUE,
              "button %s lost its outline" % ((left, top, right, bottom),))


# ---------------------------------------------------------------- scenarios


def scenario_shell(s):
    s.start_app()
    hint = s.hint_box()
    main = s.dismiss_hint(hint, "Escape")
    print("hint box shown alone, closed with Escape; main window up")

    picture = s.steady_picture()

    for closing_key in ("Escape", "Return"):
        s.open_menu(main)
        s.key(main, "a")
        about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
        check(len(about) == 1, "%d About boxes are open" % len(about))
        about = about[0]
        check(main in s.windows("^Velmora$"), "the main window went away when the About box opened")
        print("About box open; closing it with %s" % closing_key)

        # The main window takes no mouse input while the box is open.
        screen = s.steady_screen()
        s.hold(*PLUS_X, 0.5)
        time.sleep(0.3)
        area = changed_area(screen, s.screen())
        check(area is None, "a press on the main window changed the screen under the About box, "
                            "in the rectangle %s" % (area,))

        s.key(about, closing_key)
        deadline_loop(10, "the About box to close on %s" % closing_key,
                      lambda: not s.windows("^About Velmora$"))
        check(main in s.windows("^Velmora$"), "the main window went away with the About box")
        check(s.steady_picture() == picture, "the main window's picture changed with the About box")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_frame(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()

    shot = os.environ.get("VELMORA_SCREENSHOT")
    if shot:
        x, y, w, h = s.geometry(main)
        s.screen().crop(x, y, w, h).save_png(shot)
        print("saved the main window as %s" % shot)

    check_first_frame(first)
    check(steps_shown(first, [], move_x, 10) == [0], "the first frame does not show the starting cube")

    # A press off every button starts nothing.
    s.hold(300, 300, 0.5)
    check(s.after_release() == first, "a press away from the buttons changed the picture")

    # Holding the plus-x button moves the cube right by one step per tick.
    held = s.hold(*PLUS_X, HOLD)
    moved = s.after_release()
    check_frame_outline(moved)
    n_move = only(steps_shown(moved, [], move_x, 10), "plus x")
    print("plus x held %.2f s: %d steps" % (held, n_move))
    check(8 <= n_move <= 12, "holding plus x for %.2f s moved the cube %d steps" % (held, n_move))
    history = [(move_x, 10, n_move)]

    # Holding the plus-xy button turns it.
    held = s.hold(*PLUS_XY, HOLD)
    turned = s.after_release()
    check(turned != moved, "holding the plus-xy button did not change the picture")
    check_frame_outline(turned)
    # A quarter turn maps the cube onto itself, so the picture tells the steps
    # only up to nine of them; the length of the hold picks among those.
    found = steps_shown(turned, history, rotate_xy, 10)
    n_turn = min(found, key=lambda n: abs(n - held / TICK))
    print("plus xy held %.2f s: %d steps" % (held, n_turn))
    check(8 <= n_turn <= 12, "holding plus xy for %.2f s turned the cube %d steps" % (held, n_turn))
    history.append((rotate_xy, 10, n_turn))

    # A press whose release happens outside the window still ends the motion.
    # Leaving the window while the button is held does not stop the motion;
    # the release outside it does.
    away = s.point_outside(main)
    start = s.press(*MINUS_Y)
    time.sleep(0.4)
    s.move_pointer(*away)
    time.sleep(HOLD - 0.4)
    held = s.release() - start
    outside = s.after_release()
    n_out = only(steps_shown(outside, history, move_y, -10), "minus y")
    print("minus y released outside after %.2f s: %d steps" % (held, n_out))
    check(8 <= n_out <= 12, "holding minus y for %.2f s, partly outside the window, moved the cube %d steps"
          % (held, n_out))

    # The motion left nothing running that keeps the program from ending.
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_twins(s):
    # A second copy started beside the first runs on its own: nothing makes
    # the program single-instance.
    other = type(s)(s.binary, s.name)
    other.env, other.app_env = s.env, s.app_env
    s.start_app()
    other.start_app()
    try:
        hints = [deadline_loop(30, "the hint box of copy %d" % (i + 1),
                               lambda c=c: c.windows("^Velmora$")) for i, c in enumerate((s, other))]
        mains = []
        for i, (copy, hint) in enumerate(zip((s, other), hints)):
            check(len(hint) == 1, "a copy shows %d windows while its hint box is up" % len(hint))
            copy.key(hint[0], "Return")
            # The main window takes the focus as it appears, so the next key
            # waits for it: sent earlier, it could land there instead.
            main = deadline_loop(15, "the main window of copy %d" % (i + 1), copy.big_window)
            deadline_loop(10, "the main window of copy %d to take the focus" % (i + 1),
                          lambda: copy.has_focus(main))
            mains.append(main)
        print("two copies each show their main window")

        # Ending one leaves the other running.
        for copy, main, alive in ((other, mains[1], s), (s, mains[0], None)):
            copy.key(main, "Escape")
            copy.expect_exit("Escape on one copy's main window")
            if alive is not None:
                check(alive.big_window() is not None, "ending one copy took the other's window")
    except Failure:
        print("--- the second copy's output ---\n%s" % other.program_output(), file=sys.stderr)
        raise
    finally:
        other.close()


# ---------------------------------------------------------------- the About box against the main window


def open_about(s, main):
    """Opens the About box from the keyboard, Alt+V then A, and returns it."""
    s.open_menu(main)
    s.key(main, "a")
    about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
    check(len(about) == 1, "%d About boxes are open" % len(about))
    return about[0]


def close_about(s, about, key="Escape"):
    s.key(about, key)
    deadline_loop(10, "the About box to close on %s" % key, lambda: not s.windows("^About Velmora$"))


def scenario_about_held(s):
    # The box goes while the left button is held inside it; the window and
    # its widgets must come down without a message reaching them.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    picture = s.steady_picture()
    for closing_key in ("Escape", "Return", "space"):
        about = open_about(s, main)
        x, y = s.client_corner(about)
        # The top-left corner is clear of the icon, the text and the OK button.
        s.move_pointer(x + 4, y + 4)
        s.xdotool("mousedown", "1")
        close_about(s, about, closing_key)
        s.release()
        print("About box closed by %s with the left button held inside it" % closing_key)
        check(main in s.windows("^Velmora$"), "the main window went away with the About box")
        check(s.steady_picture() == picture, "the main window's picture changed with the About box")
    if isinstance(s, WaylandSession):
        # The box closes on the key that has just repainted its OK button,
        # while the compositor's answer to that frame is on its way.
        early = unanswered_at_destroy(s.read_log(s.app_log))
        check(not early, "windows went before the compositor's answer to their last frame, "
              "(surface id, seconds after the frame): %s" % early)
        print("every window that went had the compositor's answer to its last frame first")
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_close(s):
    # Every way to close the main window ends the program with status 0, each
    # in a run of its own.
    def menu_close(main):
        s.open_menu(main)
        s.key(main, "c")

    ways = [("Escape", lambda main: s.key(main, "Escape")),
            ("Return", lambda main: s.key(main, "Return")),
            ("Close on its menu", menu_close)]
    if s.has_title_bars():
        ways.append(("the title bar's close button", s.click_close_button))
    for what, close in ways:
        s.start_app()
        close(s.dismiss_hint(s.hint_box()))
        s.expect_exit(what)
        print("%s ended the program" % what)


def scenario_escape(s):
    # Esc ends the program whatever Alt did before, unless a menu is open:
    # then it closes the menu, and the next Esc ends the program. Each case
    # is a run of its own.
    for case in ("Alt", "Alt, the focus away and back", "Alt+V and Escape"):
        s.start_app()
        main = s.dismiss_hint(s.hint_box())
        s.focus(main)
        if case == "Alt+V and Escape":
            menu = s.open_menu(main)
            s.type_keys("Escape")
            deadline_loop(10, "the menu to close on Escape", lambda: not menu & s.all_visible())
            check(main in s.windows("^Velmora$"), "Escape on the open menu closed the main window")
        else:
            s.type_keys("alt")
            if case != "Alt":
                s.leave_and_regain_focus(main)
        check(s.has_focus(main), "the main window lost the focus after %s" % case)
        s.type_keys("Escape")
        s.expect_exit("%s, then Escape" % case, within=5)
        print("%s, then Escape: the program ended" % case)


def scenario_doubleclick(s):
    # The second press of a double-click is a press like the first: holding
    # it moves the cube.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.steady_picture()
    s.move_pointer(*s.client_point(*PLUS_X))
    start = time.monotonic()
    s.xdotool("click", "1", "sleep", "0.05", "mousedown", "1")
    time.sleep(HOLD)
    held = s.release() - start - 0.05
    moved = s.after_release()
    n = only(steps_shown(moved, [], move_x, 10), "plus x")
    print("plus x clicked, then held %.2f s: %d steps" % (held, n))
    check(8 <= n <= 12, "holding plus x for %.2f s right after a click moved the cube %d steps" % (held, n))


def overlaps(a, b, margin=20):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax - margin < bx + bw and bx - margin < ax + aw and ay - margin < by + bh and by - margin < ay + ah


def move_clear_of(s, window, main):
    """Moves a window (there is no window manager to refuse) to a corner of the
    screen clear of the main window, so that the whole picture shows."""
    _, _, w, h = s.geometry(window)
    for x, y in ((0, 0), (1280 - w, 0), (0, 1024 - h), (1280 - w, 1024 - h)):
        if not overlaps((x, y, w, h), s.geometry(main)):
            s.xdotool("windowmove", "--sync", window, str(x), str(y))
            return
    raise Failure("no corner of the screen is clear of the main window")


def minus_z_steps(s, what):
    """The number of minus-z steps the picture shows now, while it moves."""
    found = []

    def one():
        found[:] = steps_shown(s.picture(), [], move_z, -10, most=120)
        return len(found) == 1

    deadline_loop(5, "a picture of %s matching one number of steps" % what, one, interval=0.02)
    return found[0]


def hold_through_the_about_box(s, release_point):
    """Holds minus z, opens the About box from the keyboard during the hold,
    and releases the button at release_point(about, main). The motion goes on
    while the box is open and ends with the release, wherever it happens.

    On X11 only: a Wayland client can neither move its windows clear of each
    other nor take the pointer back from the menu's grab, so there a release
    outside the program's windows after the menu has closed goes unseen."""
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.press(*MINUS_Z)
    time.sleep(0.3)
    about = open_about(s, main)
    move_clear_of(s, about, main)
    opened = minus_z_steps(s, "the held minus z with the About box open")
    time.sleep(0.5)
    later = minus_z_steps(s, "the held minus z half a second later")
    print("minus z held with the About box open: %d steps, %d half a second later" % (opened, later))
    check(later - opened >= 3, "the cube made %d steps in half a second with the About box open"
          % (later - opened))

    s.move_pointer(*release_point(about, main))
    s.release()
    stopped = s.after_release()
    check(s.windows("^About Velmora$") == [about], "the About box went away with the release")
    n = only(steps_shown(stopped, [], move_z, -10, most=120), "minus z after the release")
    print("released: the cube stopped after %d steps" % n)

    close_about(s, about)
    time.sleep(0.5)
    check(s.steady_picture() == stopped, "the cube moved again once the About box closed")
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_hold_about(s):
    hold_through_the_about_box(s, lambda about, main: (s.geometry(about)[0] + 4, s.geometry(about)[1] + 4))


def scenario_hold_outside(s):
    def outside_both(about, main):
        for point in ((1275, 1019), (4, 4), (1275, 4), (4, 1019), (640, 1019), (640, 4)):
            if not any(overlaps(s.geometry(w), (point[0], point[1], 1, 1)) for w in (about, main)):
                return point
        raise Failure("no point of the screen lies outside both windows")

    hold_through_the_about_box(s, outside_both)


# ---------------------------------------------------------------- what the windows tell the desktop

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
    for line in log.splitlines():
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
        about = open_about(s, main)
        check_x_window(s, about, "the About box", modal=True, owner=main)
        close_about(s, about)


# ---------------------------------------------------------------- keyboard and screen reader


def subtree(tree, index):
    """The objects below tree[index]."""
    depth = tree[index]["depth"]
    below = []
    for node in tree[index + 1:]:
        if node["depth"] <= depth:
            break
        below.append(node)
    return below


def window_named(tree, role, name):
    """The objects of the top-level window with that role and name, or None."""
    for i, node in enumerate(tree):
        if node["depth"] == 0 and node["role"] == role and node["name"] == name:
            return subtree(tree, i)
    return None


def has(objects, role, name, action=None):
    return any(o["role"] == role and o["name"] == name and (action is None or action in o["actions"])
               for o in objects)


def picture_buttons(tree):
    """The push buttons in the main window's picture, or None before it shows."""
    main = window_named(tree, "dialog", "Velmora")
    if main is None:
        return None
    buttons = [o for o in main if o["role"] == "push button"]
    return buttons if len(buttons) == 12 else None


def with_focus_mark(first, button):
    """The first frame with the focus mark of `button` over it: every other
    pixel of the outline two pixels outside the button inverted."""
    left, top, right, bottom = BUTTONS[button]
    rgb = bytearray(first.rgb)
    for y in range(top - 2, bottom + 2):
        for x in range(left - 2, right + 2):
            on_outline = x in (left - 2, right + 1) or y in (top - 2, bottom + 1)
            if on_outline and (x + y) % 2 == 0:
                i = 3 * (y * first.width + x)
                rgb[i : i + 3] = bytes(255 - c for c in rgb[i : i + 3])
    return Image(first.width, first.height, bytes(rgb))


def scenario_keys(s):
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    first = s.steady_picture()
    check_first_frame(first)

    # Tab takes the focus from the first button to the second and shows its mark.
    s.key(main, "Tab")
    marked = with_focus_mark(first, 1)
    s.picture_until("the first frame with the focus mark around the plus-x button after Tab",
                    lambda pic: pic == marked,
                    lambda pic: "differs from that in the rectangle %s" % (changed_area(marked, pic),))
    print("Tab: the focus mark is around the plus-x button")

    # Space held on it is the left button held on it; the keyboard's
    # auto-repeat goes on while the key is down.
    s.focus(main)
    start = time.monotonic()
    s.xdotool("keydown", "space")
    time.sleep(HOLD)
    s.xdotool("keyup", "space")
    held = time.monotonic() - start
    moved = s.after_release()
    n = only(steps_shown(moved, [], move_x, 10), "Space held on plus x")
    print("Space held %.2f s on plus x: %d steps" % (held, n))
    check(8 <= n <= 12, "holding Space for %.2f s moved the cube %d steps" % (held, n))

    # A mouse press hides the mark: the buttons and the marks' room around
    # them are the first frame's again.
    s.press(300, 300)
    s.release()
    buttons = (0, 0, 60, 165)
    s.picture_until("the buttons as in the first frame, without the focus mark, after a mouse press",
                    lambda pic: pic.crop(*buttons) == first.crop(*buttons),
                    lambda pic: "differs from the first frame around the buttons in the rectangle %s"
                    % (changed_area(first.crop(*buttons), pic.crop(*buttons)),))
    pressed = s.after_release()
    check(pressed.crop(*buttons) == first.crop(*buttons), "the focus mark came back after a mouse press")
    print("a mouse press took the mark away")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_access(s):
    s.start_accessibility()
    s.start_app()
    hint = s.hint_box()

    # The hint box: its text, and its OK button, which a screen reader can press.
    box = deadline_loop(30, "the hint box in the accessible tree",
                        lambda: window_named(s.accessible_tree(), "alert", "Velmora"))
    check(has(box, "label", "To use the buttons keep those down."), "the hint's text is not readable")
    check(has(box, "push button", "OK", "Press"), "the hint box's OK button cannot be pressed")
    print("hint box read: \"To use the buttons keep those down.\" and OK")
    s.accessible_press("OK")
    deadline_loop(10, "the hint box to close", lambda: hint not in s.windows("^Velmora$"))
    main = s.main_window()
    first = s.steady_picture()

    # The twelve buttons in panel order, each where it is painted.
    buttons = deadline_loop(15, "the twelve buttons in the accessible tree",
                            lambda: picture_buttons(s.accessible_tree()))
    ox, oy = s.origin
    for i, (b, name, (left, top, right, bottom)) in enumerate(zip(buttons, BUTTON_NAMES, BUTTONS)):
        check(b["name"] == name, "button %d is named %r, not %r" % (i, b["name"], name))
        want = [ox + left, oy + top, right - left, bottom - top]
        check(b["extents"] == want, "%s lies at %s on screen, painted at %s" % (name, b["extents"], want))
        check(b["actions"] == ["Press"], "%s offers the actions %s" % (name, b["actions"]))
        check("focusable" in b["states"], "%s cannot take the focus" % name)
        check(("focused" in b["states"]) == (i == 0), "%s: focused is %s" % (name, "focused" in b["states"]))
        print("%-20s at %s" % (name, b["extents"]))

    # Press, twice: two steps, and nothing goes on moving.
    for _ in range(2):
        s.accessible_press("Move along x, plus")
    s.picture_until("the cube two steps along x", lambda pic: 2 in steps_matching(pic, [], move_x, 10),
                    lambda pic: "shows %s steps" % steps_matching(pic, [], move_x, 10))
    moved = s.after_release()
    check(moved != first, "pressing Move along x, plus changed nothing")
    n = only(steps_shown(moved, [], move_x, 10), "two presses of plus x")
    check(n == 2, "two presses of Move along x, plus moved the cube %d steps" % n)
    print("Press on \"Move along x, plus\" twice: 2 steps")

    # The focused state follows the keyboard.
    s.key(main, "Tab")
    buttons = deadline_loop(10, "the focus to reach the second button", lambda: (
        lambda b: b if b and "focused" in b[1]["states"] else None)(picture_buttons(s.accessible_tree())))
    check("focused" not in buttons[0]["states"], "the first button keeps the focused state after Tab")

    # The About box: its text, and its OK button.
    s.open_menu(main)
    s.key(main, "a")
    deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
    about = deadline_loop(15, "the About box in the accessible tree",
                          lambda: window_named(s.accessible_tree(), "dialog", "About Velmora"))
    check(has(about, "label", "Velmora, Version 1.0"), "the About box's text is not readable")
    check(has(about, "push button", "OK", "Press"), "the About box's OK button cannot be pressed")
    s.accessible_press("OK")
    deadline_loop(10, "the About box to close", lambda: not s.windows("^About Velmora$"))
    print("About box read: \"Velmora, Version 1.0\" and OK, closed with Press")

    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


def scenario_typeahead(s):
    # Keys typed ahead faster than the program reads them choose from the menu
    # again before the About box is up. What the second choice would do to the
    # main window must not happen while the box blocks it, nor afterwards.
    # On X11 only: on Wayland a menu opens a round trip later, so keys typed
    # that fast may reach the main window before the menu, as they should.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    for keys in (("alt+v", "a", "alt+v", "a"), ("alt+v", "a", "alt+v", "Return")):
        s.focus(main)
        # The program is stopped while the keys are typed, so that all of them
        # wait for it, sent to the main window, however slowly the keys go.
        # Running, it could open the About box before the last keys are
        # sent, and then they would be sent to the box: Return would close it.
        # Asking for the focus after them makes sure the server has sent them.
        s.app.send_signal(signal.SIGSTOP)
        try:
            s.xdotool("key", "--delay", "0", *keys, "getwindowfocus")
        finally:
            s.app.send_signal(signal.SIGCONT)
        about = deadline_loop(10, "the About box", lambda: s.windows("^About Velmora$"))
        time.sleep(1.0)
        about = s.windows("^About Velmora$")
        check(len(about) == 1, "%s opened %d About boxes" % (" ".join(keys), len(about)))
        close_about(s, about[0])
        time.sleep(1.0)
        check(main in s.windows("^Velmora$"), "the main window went away after %s" % " ".join(keys))
        check(not s.windows("^About Velmora$"), "another About box opened after %s" % " ".join(keys))
        print("%s: one About box, and the program runs on once it is closed" % " ".join(keys))
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


# ---------------------------------------------------------------- how the picture reaches the screen


def check_presenter(s):
    """The debug trace (ci and sanitize builds) names why the toolkit paints
    the main window's picture, where the session calls for that, and is
    silent where the picture goes straight from shared memory."""
    said = re.findall(r"the toolkit paints the window's picture: (.*)", s.program_output())
    if s.FALLBACK is None:
        check(not said, "the picture is not presented from shared memory: %s" % said)
    else:
        check(said == [s.FALLBACK], "the trace says %s, not that the toolkit paints the picture "
              "because %s" % (said, s.FALLBACK))


def shows(s, what, want):
    """Waits for the session's picture to be `want`, and fails saying where
    the last one differed."""
    return s.picture_until(what, lambda pic: pic == want,
                           lambda pic: "differs from it in the rectangle %s" % (changed_area(want, pic),))


def scenario_present(s):
    # What the screen shows is the surface at every turn: the first frame,
    # the frame with the focus mark, the frame a hold left, and that frame
    # again once the window has been minimised and restored and once a box
    # has covered it and gone. Where the toolkit paints the picture at scale
    # 1, a copy on an X server of the ordinary kind, presenting from shared
    # memory, shows the same first pictures pixel for pixel. (At scale 2 the
    # toolkit renders the font's glyphs a little differently, whichever way
    # the picture goes, so there the pictures are the ones the harness
    # computes, each pixel a uniform block.)
    reference = Session(s.binary, s.name) if s.FALLBACK is not None and s.SCALE == 1 else None
    try:
        s.start_app()
        main = s.dismiss_hint(s.hint_box())
        # The pointer waits outside the window, so that the cursor's image,
        # which is larger at scale 2, never covers the picture.
        s.move_pointer(*s.point_outside(main))
        first = s.steady_picture()
        check_first_frame(first)
        check_presenter(s)
        s.key(main, "Tab")
        marked = shows(s, "the first frame with the focus mark around the plus-x button after Tab",
                       with_focus_mark(first, 1))
        print("first frame, and the focus mark after Tab; %s"
              % ("presented from shared memory" if s.FALLBACK is None else "the toolkit paints: " + s.FALLBACK))

        if reference is not None:
            reference.start_server()
            reference.start_app()
            other = reference.dismiss_hint(reference.hint_box())
            check_presenter(reference)
            shows(reference, "the first frame of a copy that presents from shared memory", first)
            reference.key(other, "Tab")
            shows(reference, "the frame with the focus mark of a copy that presents from shared memory",
                  marked)
            reference.key(other, "Escape")
            reference.expect_exit("Escape on the main window")
            print("the same two pictures as a copy that presents from shared memory")

        held = s.hold(*PLUS_X, HOLD)
        s.move_pointer(*s.point_outside(main))
        moved = s.after_release()
        check_frame_outline(moved)
        n = only(steps_shown(moved, [], move_x, 10), "plus x")
        check(8 <= n <= 12, "holding plus x for %.2f s moved the cube %d steps" % (held, n))

        s.leave_and_regain_focus(main)
        shows(s, "the picture of before the window was minimised and restored", moved)
        about = open_about(s, main)
        x, y = s.origin
        s.xdotool("windowmove", "--sync", about, str(x + 150), str(y + 100))
        covered = s.geometry(about)
        check(overlaps(covered, (x, y, PICTURE_W * s.SCALE, PICTURE_H * s.SCALE), margin=0),
              "the About box at %s does not cover the picture" % (covered,))
        s.steady_screen()
        close_about(s, about)
        shows(s, "the picture of before the About box at %s covered it" % (covered,), moved)
        check(s.after_release() == moved, "the picture changed again after the About box went")
        print("plus x held %.2f s: %d steps; the same picture after minimise and restore and after "
              "the About box covered %s" % (held, n, covered))
        s.key(main, "Escape")
        s.expect_exit("Escape on the main window")
    finally:
        if reference is not None:
            reference.close()


def scenario_close_held(s):
    # Windows go while the left button holds a button and each tick puts a
    # new picture on screen: the About box opened and closed during the
    # hold, then the main window closed, with the button still down. The X
    # server refuses no request on the way (main() reads the output for
    # errors), and the program ends with status 0.
    s.start_app()
    main = s.dismiss_hint(s.hint_box())
    s.press(*MINUS_Z)
    time.sleep(0.3)
    about = open_about(s, main)
    time.sleep(0.3)
    close_about(s, about)
    time.sleep(0.3)
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window during a hold")
    s.release()
    print("About box and main window closed during a hold")


SCENARIOS = {"shell": scenario_shell, "frame": scenario_frame, "twins": scenario_twins,
             "about_held": scenario_about_held, "close": scenario_close, "escape": scenario_escape,
             "doubleclick": scenario_doubleclick, "hold_about": scenario_hold_about,
             "hold_outside": scenario_hold_outside, "hints": scenario_hints,
             "keys": scenario_keys, "access": scenario_access,
             "typeahead": scenario_typeahead, "present": scenario_present,
             "close_held": scenario_close_held}
# Scenarios that need a window manager on X11: to minimise and restore a
# window, or to say what it allows the windows.
NEED_WINDOW_MANAGER = {"escape", "hints", "present"}
PLATFORMS = {"x11": Session, "wayland": WaylandSession, "x11-without-mit-shm": WithoutSharedMemory,
             "x11-at-scale-2": AtScaleTwo}
TOOLS = {"x11": ("Xvfb", "xdotool", "import"),
         "wayland": ("Xvfb", "xdotool", "import", "weston", "weston-debug", "weston-simple-shm")}
TOOLS["x11-without-mit-shm"] = TOOLS["x11-at-scale-2"] = TOOLS["x11"]
WINDOW_MANAGER_TOOLS = ("openbox", "xprop")
# How the toolkit and the program's own presenter report an X error.
X_ERROR = re.compile(r"XCB error|refused a request")


def main(argv):
    parser = argparse.ArgumentParser(description="End-to-end runs of the real velmora program.")
    parser.add_argument("binary")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--platform", choices=sorted(PLATFORMS), default="x11")
    parser.add_argument("--limit", type=int, default=0,
                        help="seconds the caller allows the run; 10 s before that it fails and says where it was")
    args = parser.parse_args(argv[1:])
    binary, name = os.path.abspath(args.binary), args.scenario
    needs_wm = name in NEED_WINDOW_MANAGER and not issubclass(PLATFORMS[args.platform], WaylandSession)
    for tool in TOOLS[args.platform] + (WINDOW_MANAGER_TOOLS if needs_wm else ()):
        if shutil.which(tool) is None:
            print("e2e: %s is not installed" % tool, file=sys.stderr)
            return 1
    sys.stdout.reconfigure(line_buffering=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("e2e: terminated"))
    if args.limit:
        # CTest kills a test at its limit without a word; this says where the run was.
        def out_of_time(signum, frame):
            raise Failure("still running %d s after the start; it was at:\n%s"
                          % (args.limit - 10, "".join(traceback.format_stack(frame))))

        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(max(args.limit - 10, 1))

    s = PLATFORMS[args.platform](binary, name, window_manager=needs_wm)
    began = time.monotonic()
    try:
        s.start_server()
        SCENARIOS[name](s)
        signal.alarm(0)
    except Failure as failure:
        signal.alarm(0)
        print("FAIL: %s" % failure, file=sys.stderr)
        s.report_failure()
        return 1
    except Exception:
        signal.alarm(0)
        print("FAIL: the harness broke down:\n%s" % traceback.format_exc(), file=sys.stderr)
        s.report_failure()
        return 1
    finally:
        s.close()
    log = s.program_output() if s.app is not None else ""
    refused = [line for line in log.splitlines() if X_ERROR.search(line)]
    if refused:
        print("FAIL: the X server refused requests of the program:\n%s" % "\n".join(refused),
              file=sys.stderr)
        return 1
    print("%s on %s passed in %.1f s" % (name, args.platform, time.monotonic() - began))
    if log.strip():
        print("--- velmora output ---\n%s" % log)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
