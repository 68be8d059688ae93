# SPDX-License-Identifier: MIT
"""The program on a private X server.

Each scenario starts a private X server, Xvfb, starts the program and drives
it with real input through xdotool, reading the screen back with
ImageMagick's import. Everything started here is torn down on every way out.

On X11 (the default) the program runs on the Xvfb itself. There is no window
manager, so windows have no decorations and nothing else takes the keyboard
focus, unless the scenario needs one (minimising and restoring a window, or
reading what it allows a window, with xprop): then openbox manages the screen.

More X11 platforms run the program where the toolkit paints its picture
rather than the program presenting it from shared memory: on an Xvfb without
the MIT-SHM extension, on one it reaches over TCP, and with the toolkit's
switch QT_XCB_NO_MITSHM set. Others run it at a screen scale, where the
picture is drawn in device pixels, D(600) x D(400) by the program's rule
(pixels.py): at QT_SCALE_FACTOR=2, at QT_SCREEN_SCALE_FACTORS=1.5 and at
Xft.dpi 144. Yet others run it on small screens, at 1 and at 1.5, and on
two monitors at 1 and 2, where a segment of the larger size may not be had.

A Session reads the screen back (screen.py), drives the keyboard and the
pointer (input.py) and runs the accessibility bus (accessibility.py) through
the classes it is made of.
"""

import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

from .accessibility import AccessibilityBus
from .checks import Failure, check, deadline_loop
from .input import Input
from .layout import PICTURE_H, PICTURE_W
from .pixels import device, find_picture
from .processes import E2E_DIR, die_with_parent, kill_all, log_file
from .screen import Screen


class Session(Screen, Input, AccessibilityBus):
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
    # trace says it (a regular expression); None where it is presented from
    # shared memory.
    FALLBACK = None
    # Where openbox puts a new window, by its setting of that name; None
    # keeps the system's setting (the primary monitor).
    PLACE_ON_MONITOR = None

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
        # The program's English texts, whatever the locale the runs are
        # started in; a session in another language says so.
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "LOCPATH"):
            self.env.pop(name, None)
        self.env["LANG"] = "C.UTF-8"
        # Leaks inside system libraries are not ours to fix; ours still fail the run.
        self.env["LSAN_OPTIONS"] = "suppressions=%s:print_suppressions=0" % os.path.join(E2E_DIR, "lsan.supp")

    def start_window_manager(self):
        self.wm_log = log_file(os.path.join(self.tmp, "openbox.log"))
        config = os.path.join(self.tmp, "config")
        env = dict(self.env, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=os.path.join(self.tmp, "cache"))
        if self.PLACE_ON_MONITOR is not None:
            # The system's settings, but for the monitor new windows go to.
            with open(OPENBOX_SETTINGS) as f:
                text = f.read()
            text, n = re.subn(r"<monitor>\w+</monitor>", "<monitor>%s</monitor>" % self.PLACE_ON_MONITOR,
                              text, count=1)
            check(n == 1, "%s names no monitor to place windows on" % OPENBOX_SETTINGS)
            os.makedirs(os.path.join(config, "openbox"))
            with open(os.path.join(config, "openbox", "rc.xml"), "w") as f:
                f.write(text)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=self.wm_log,
                                   stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

        def managing():
            check(self.wm.poll() is None, "openbox ended at start: " + self.read_log(self.wm_log))
            done = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", ok=(0, 1))
            return b"window id" in done.stdout

        deadline_loop(15, "openbox to manage the screen", managing)

    def start_app(self):
        self.app_log = log_file(os.path.join(self.tmp, "velmora.log"))
        self.app = subprocess.Popen([self.binary], env=self.app_env, stdout=self.app_log,
                                    stderr=subprocess.STDOUT, preexec_fn=self.app_preexec)

    def app_preexec(self):
        """Runs in the program's process before it starts."""
        die_with_parent()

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
        self.save_window_tree(os.path.join(kept, "windows.txt"))
        print("the session's logs (on Wayland velmora.log holds the protocol): %s" % kept, file=sys.stderr)
        if self.app is not None:
            print("--- velmora output ---\n%s" % self.program_output(), file=sys.stderr)

    def save_window_tree(self, path):
        """Every window on the display, with its place, its parent and whether
        a window manager may manage it: what a picture of the screen cannot tell."""
        if self.xvfb is None or self.xvfb.poll() is not None:
            return
        try:
            tree = self.run("xwininfo", "-root", "-tree").stdout.decode(errors="replace")
            with open(path, "w") as f:
                f.write(tree)
                for line in tree.splitlines():
                    found = re.match(r"\s*(0x[0-9a-f]+) \"", line)
                    if found:
                        attributes = self.run("xwininfo", "-id", found.group(1), ok=(0, 1)).stdout
                        f.write("\n--- %s\n%s" % (line.strip(), attributes.decode(errors="replace")))
        except Failure as failure:
            print("the window tree could not be read: %s" % failure, file=sys.stderr)

    def run_name(self):
        """Names the files left behind by a failed run."""
        return "e2e-%s" % self.name

    def program_output(self):
        """What the program wrote to its standard output and error."""
        return self.read_log(self.app_log)

    def read_log(self, f):
        # At offsets of its own: reading back through the file object, whose
        # offset the child's appends move, now and then gives nothing. The
        # descriptor still reads the file once the session has removed it.
        fd = f.fileno()
        return os.pread(fd, os.fstat(fd).st_size, 0).decode(errors="replace")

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

    def has_title_bars(self):
        """Whether the toolkit draws the windows' title bars: not on X11, where
        that is the window manager's job."""
        return False

    def client_corner(self, window):
        """The screen point of the top-left pixel of the window's client area,
        which on X11 is the whole window."""
        x, y, _, _ = self.geometry(window)
        return x, y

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
        pw, ph = device(PICTURE_W, self.SCALE), device(PICTURE_H, self.SCALE)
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
        # Every workaround of the toolkit's internals found what it reaches for.
        missing = [line for line in self.program_output().splitlines()
                   if line.startswith("velmora: the toolkit has no ")]
        check(not missing, "velmora went without workarounds: %s" % missing)


class WithoutSharedMemory(Session):
    """The program on an X server without the MIT-SHM extension, as a remote
    display is: the toolkit paints the picture."""

    XVFB_OPTIONS = ("-extension", "MIT-SHM")
    FALLBACK = "the display has no MIT-SHM extension"


class OverTcp(Session):
    """The program on a display it reaches over TCP, as it does a remote one:
    the server cannot map the program's shared memory, and the toolkit paints
    the picture. The harness's own tools stay on the local socket."""

    XVFB_OPTIONS = ("-listen", "tcp")
    # ShmAttachFd's minor opcode is 6; the major one is the server's to give.
    FALLBACK = r"the display cannot attach the shared memory \(X error \d+, request \d+\.6\)"

    def start_server(self):
        Session.start_server(self)
        self.app_env["DISPLAY"] = "localhost" + self.env["DISPLAY"]

    def x_connections(self):
        """How many connections the program holds to the X server, each a
        TCP socket to the display's port."""
        port = 6000 + int(self.env["DISPLAY"].lstrip(":"))
        fds = os.path.join("/proc", str(self.app.pid), "fd")
        sockets = set()
        for fd in os.listdir(fds):
            try:
                target = os.readlink(os.path.join(fds, fd))
            except FileNotFoundError:
                continue
            m = re.fullmatch(r"socket:\[(\d+)\]", target)
            if m:
                sockets.add(m.group(1))
        count = 0
        for table in ("/proc/net/tcp", "/proc/net/tcp6"):
            with open(table) as rows:
                for row in list(rows)[1:]:
                    fields = row.split()
                    # remote address, state (01: established), inode
                    if (int(fields[2].rsplit(":", 1)[1], 16) == port and fields[3] == "01"
                            and fields[9] in sockets):
                        count += 1
        return count


class WithoutTheToolkitsSharedMemory(Session):
    """The program with the toolkit's own switch against MIT-SHM set: the
    toolkit paints the picture, as it paints everything else."""

    APP_ENV = {"QT_XCB_NO_MITSHM": "1"}
    FALLBACK = "QT_XCB_NO_MITSHM is set"


class AtScaleTwo(Session):
    """The program at a device scale of 2, presented from shared memory."""

    APP_ENV = {"QT_SCALE_FACTOR": "2"}
    SCALE = 2


class AtScaleTwoWithoutTheToolkitsSharedMemory(AtScaleTwo):
    """The program at a device scale of 2, the toolkit painting the picture."""

    APP_ENV = dict(AtScaleTwo.APP_ENV, **WithoutTheToolkitsSharedMemory.APP_ENV)
    FALLBACK = WithoutTheToolkitsSharedMemory.FALLBACK


class AtScaleOneAndAHalf(Session):
    """The program on a screen the toolkit is told to scale by 1.5."""

    APP_ENV = {"QT_SCREEN_SCALE_FACTORS": "1.5"}
    SCALE = Fraction(3, 2)


class AtScaleThree(Session):
    """The program on a screen the toolkit is told to scale by 3, large
    enough for its 1800x1200 picture."""

    SCREEN = (2000, 1500)
    APP_ENV = {"QT_SCREEN_SCALE_FACTORS": "3"}
    SCALE = 3


class AtXftDpi144(Session):
    """The program on a desktop whose resources say Xft.dpi: 144, as a
    user's 150 % setting does: the toolkit takes a scale of 1.5 from it."""

    SCALE = Fraction(3, 2)

    def start_server(self):
        Session.start_server(self)
        done = subprocess.run(["xrdb", "-merge"], input=b"Xft.dpi: 144\n", env=self.env,
                              capture_output=True, timeout=10)
        check(done.returncode == 0, "xrdb -merge failed: %s" % done.stderr.decode(errors="replace"))


class InArabic(Session):
    """The program in Egypt's Arabic, a language written right to left, with
    the locale made for the session from its source definition."""

    LOCALE = "ar_EG.UTF-8"

    def start_server(self):
        Session.start_server(self)
        locales = os.path.join(self.tmp, "locales")
        os.mkdir(locales)
        name, charset = self.LOCALE.split(".")
        self.run("localedef", "-i", name, "-f", charset, os.path.join(locales, self.LOCALE), timeout=60)
        # The program's environment in English, for a run to compare with.
        self.english_env = dict(self.app_env)
        self.app_env.update(LANG=self.LOCALE, LOCPATH=locales)


class WithSettingsDaemon(Session):
    """The program on a desktop whose settings daemon gives the screen's
    Xft/DPI through XSETTINGS, as desktops do, and changes it as a user's
    scale setting does: the toolkit takes its scale from it, at 96 dpi a
    scale of 1, and follows a change from 6.6 on."""

    DPI = 96

    def start_server(self):
        Session.start_server(self)
        self.settings = os.path.join(self.tmp, "xsettingsd.conf")
        self.write_settings(self.DPI)
        self.settings_log = log_file(os.path.join(self.tmp, "xsettingsd.log"))
        self.settings_daemon = subprocess.Popen(
            ["xsettingsd", "--config", self.settings], env=self.env, stdout=self.settings_log,
            stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

        def serving():
            check(self.settings_daemon.poll() is None,
                  "xsettingsd ended at start: " + self.read_log(self.settings_log))
            return "Took ownership of selection" in self.read_log(self.settings_log)

        deadline_loop(15, "xsettingsd to serve the settings", serving)

    def write_settings(self, dpi):
        # In 1024ths of a dot per inch, as XSETTINGS counts them.
        with open(self.settings, "w") as f:
            f.write("Xft/DPI %d\n" % (dpi * 1024))

    def set_dpi(self, dpi):
        """Changes the desktop's Xft/DPI: the daemon reads its file again on SIGHUP."""
        self.write_settings(dpi)
        self.settings_daemon.send_signal(signal.SIGHUP)

    def stop(self):
        kill_all(getattr(self, "settings_daemon", None))
        Session.stop(self)


def on_screen(width, height, scale=1):
    """Sessions on a screen of the size, which the toolkit is told to scale by
    QT_SCREEN_SCALE_FACTORS unless the scale is 1."""
    return type("OnScreen%dx%d" % (width, height), (Session,), {
        "SCREEN": (width, height), "SCALE": Fraction(scale),
        "APP_ENV": {"QT_SCREEN_SCALE_FACTORS": "%g" % scale} if scale != 1 else {}})


class OnTwoMonitors(Session):
    """One X screen split into two RandR monitors, the toolkit told to scale
    the left one by 1 and the right one by 2."""

    SCREEN = (3000, 1200)
    # name: (left, top, scale); the left one keeps the server's output.
    MONITORS = {"LEFT": (0, 0, 1), "RIGHT": (1000, 0, 2)}
    MONITOR_SIZES = {"LEFT": (1000, 1200), "RIGHT": (2000, 1200)}
    APP_ENV = {"QT_SCREEN_SCALE_FACTORS": "LEFT=1;RIGHT=2"}

    def start_server(self):
        Session.start_server(self)
        self.run("xrandr", "--setmonitor", "LEFT", "1000/264x1200/317+0+0", "screen")
        self.run("xrandr", "--setmonitor", "RIGHT", "2000/528x1200/317+1000+0", "none")

    def monitor_at(self, x, y):
        """The monitor the screen point is on; the window's scale becomes its."""
        name = max((m for m, (left, _, _) in self.MONITORS.items() if left <= x), key=lambda m: self.MONITORS[m][0])
        self.SCALE = self.MONITORS[name][2]
        return name


class OnTwoMonitorsPlacingUnderThePointer(OnTwoMonitors):
    """Two monitors, openbox placing a new window on the one that holds the
    pointer, as desktops do."""

    PLACE_ON_MONITOR = "Mouse"


# What sizing a segment past the limit on file sizes makes the toolkit paint for.
FILE_TOO_LARGE = r"cannot size the shared memory \(ftruncate: File too large\)"


class WithFileLimit:
    """Mixed into a session: no file of the program's may grow past
    FILE_LIMIT bytes, as under `ulimit -f`, its shared memory among them. The
    signal a file grown past it raises, SIGXFSZ, keeps its default action,
    which ends the process, as a shell leaves it: the program must not be
    ended by it."""

    FILE_LIMIT = None
    FALLBACK = FILE_TOO_LARGE

    def app_preexec(self):
        super().app_preexec()
        resource.setrlimit(resource.RLIMIT_FSIZE, (self.FILE_LIMIT, self.FILE_LIMIT))
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)


class OnTwoMonitorsWithSmallFiles(WithFileLimit, OnTwoMonitors):
    """Two monitors, the program allowed files of 2 MiB: the segment of the
    picture at scale 1 fits, the one at 2 does not, and the toolkit paints
    the picture from the move on."""

    FILE_LIMIT = 2 << 20


class WithSmallFiles(WithFileLimit, Session):
    """The program allowed files of 512 KiB: the picture's segment, 960,000
    bytes, does not fit, and the toolkit paints the picture from the first
    frame on."""

    FILE_LIMIT = 512 << 10


# openbox's settings as the system installs them.
OPENBOX_SETTINGS = "/etc/xdg/openbox/rc.xml"

# How the toolkit and the program's own presenter report an X error.
X_ERROR = re.compile(r"XCB error|refused a request")
