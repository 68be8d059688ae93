#!/usr/bin/python3
"""End-to-end runs of the real velmora program.

Each scenario starts a private Xvfb server (no window manager, so windows have
no decorations and nothing else takes the keyboard focus), starts the program
on it and drives it with real X input through xdotool, reading the screen back
with ImageMagick's import. Everything started here is torn down on every way
out.

    velmora_e2e.py BINARY SCENARIO

The scenarios are the functions named in SCENARIOS at the end of this file;
run without arguments, the script lists them.

With VELMORA_SCREENSHOT=<file.png> set, the frame scenario also saves the
whole main window, menu bar included, as it looks right after start-up.
"""

import ctypes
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


def steps_shown(pic, history, transform, step, most=30):
    """The numbers of steps of transform(shape, step), applied after history,
    that the picture can show."""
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
    check(found, "the picture shows no number of steps of %s" % transform.__name__)
    return found


def only(found, what):
    check(len(found) == 1, "the picture of %s matches %s steps" % (what, found))
    return found[0]


# ---------------------------------------------------------------- the X session


class Session:
    def __init__(self, binary, name):
        self.binary = binary
        self.name = name
        self.xvfb = None
        self.app = None
        self.tmp = tempfile.mkdtemp(prefix="velmora-e2e-")
        self.origin = None  # screen position of the picture's top-left pixel

    # --- life cycle

    def start_server(self):
        read_end, write_end = os.pipe()
        self.xvfb_log = open(os.path.join(self.tmp, "xvfb.log"), "w+")
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-dpi", "96", "-nolisten", "tcp", "-noreset"],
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

    def start_app(self):
        self.app_log = open(os.path.join(self.tmp, "velmora.log"), "w+")
        self.app = subprocess.Popen([self.binary], env=self.env, stdout=self.app_log,
                                    stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

    def stop(self):
        for proc in (self.app, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.kill()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass

    def close(self):
        """Stops everything the session started and removes its files."""
        self.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def report_failure(self):
        """Tells what the screen and the program showed when a check failed."""
        path = self.save_failure_screen()
        if path:
            print("screen at the failure: %s" % path, file=sys.stderr)
        if self.app is not None:
            print("--- velmora output ---\n%s" % self.read_log(self.app_log), file=sys.stderr)

    def read_log(self, f):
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
        text = " ".join(self.xdotool("getwindowgeometry", "--shell", window))
        g = dict(re.findall(r"(\w+)=(-?\d+)", text))
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def all_visible(self):
        return set(self.xdotool("search", "--onlyvisible", "--name", "", ok=(0, 1)))

    def open_menu(self, main):
        """Opens the window's menu from the keyboard and waits for its popup."""
        before = self.all_visible()
        self.key(main, "alt+v")
        deadline_loop(10, "the menu to open on Alt+V", lambda: self.all_visible() - before)

    def point_outside(self, window):
        """A point of the screen well away from the window."""
        x, y, w, h = self.geometry(window)
        for px, py in ((1275, 1019), (4, 4), (1275, 4), (4, 1019)):
            if not (x - 20 <= px < x + w + 20 and y - 20 <= py < y + h + 20):
                return px, py
        raise Failure("the main window covers the whole screen")

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def key(self, window, *keys):
        self.focus(window)
        self.xdotool("key", "--delay", "50", *keys)

    def screen(self):
        return parse_ppm(self.run("import", "-window", "root", "-depth", "8", "ppm:-").stdout)

    def picture(self):
        x, y = self.origin
        return self.screen().crop(x, y, PICTURE_W, PICTURE_H)

    def steady_picture(self):
        """The picture once two reads in a row agree."""
        last = [self.picture()]

        def settled():
            now = self.picture()
            same = now == last[0]
            last[0] = now
            return same

        deadline_loop(10, "the picture to settle", settled, interval=0.1)
        return last[0]

    def save_failure_screen(self):
        if self.xvfb is None or self.xvfb.poll() is not None:
            return None
        path = os.path.abspath("e2e-%s-failure.png" % self.name)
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
        check(find_picture(self.screen()) is None, "the cube picture is on screen before the hint is closed")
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
                                    lambda: find_picture(self.screen()))
        px, py = self.origin
        check(wx <= px and wy <= py and px + PICTURE_W <= wx + ww and py + PICTURE_H <= wy + wh,
              "the picture at %s lies outside the main window %s" % (self.origin, (wx, wy, ww, wh)))
        return main

    def expect_exit(self, after):
        """Waits for the program to end on its own and checks its status is 0."""
        try:
            status = self.app.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("velmora is still running 15 s after %s" % after)
        check(status == 0, "velmora ended with status %d after %s" % (status, after))

    # --- mouse

    def client_point(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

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


def find_picture(screen):
    """The top-left corner of the black-bordered 600x400 picture, or None.

    Its top row is black but for the orange vertical axis at x = 300."""
    top = bytes(BLACK * 300 + ORANGE + BLACK * 299)
    stride = 3 * screen.width
    for y in range(screen.height - PICTURE_H + 1):
        row = screen.rgb[y * stride : (y + 1) * stride]
        at = row.find(top)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if (screen.pixel(x, y + PICTURE_H - 1) == BLACK
                        and screen.pixel(x + PICTURE_W - 1, y + PICTURE_H - 1) == BLACK
                        and screen.pixel(x + 1, y + 1) == WHITE
                        and screen.pixel(x, y + PICTURE_H // 2) == ORANGE):
                    return x, y
            at = row.find(top, at + 1)
    return None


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
        screen = s.screen()
        s.hold(*PLUS_X, 0.5)
        time.sleep(0.3)
        check(s.screen() == screen, "a press on the main window changed the screen under the About box")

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

    # Close on the window's menu ends the program.
    s.open_menu(main)
    s.key(main, "c")
    s.expect_exit("Close on its menu")


def scenario_twins(s):
    # A second copy started beside the first runs on its own: nothing makes
    # the program single-instance.
    other = Session(s.binary, s.name)
    other.env = s.env
    s.start_app()
    other.start_app()
    try:
        hints = [deadline_loop(30, "the hint box of copy %d" % (i + 1),
                               lambda c=c: c.windows("^Velmora$")) for i, c in enumerate((s, other))]
        for copy, hint in zip((s, other), hints):
            check(len(hint) == 1, "a copy shows %d windows while its hint box is up" % len(hint))
            copy.key(hint[0], "Return")

        mains = [deadline_loop(15, "the main window of copy %d" % (i + 1), c.big_window)
                 for i, c in enumerate((s, other))]
        print("two copies each show their main window")

        # Ending one leaves the other running.
        for copy, main, alive in ((other, mains[1], s), (s, mains[0], None)):
            copy.key(main, "Escape")
            copy.expect_exit("Escape on one copy's main window")
            if alive is not None:
                check(alive.big_window() is not None, "ending one copy took the other's window")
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
        x, y, _, _ = s.geometry(about)
        # The top-left corner is clear of the icon, the text and the OK button.
        s.move_pointer(x + 4, y + 4)
        s.xdotool("mousedown", "1")
        close_about(s, about, closing_key)
        s.release()
        print("About box closed by %s with the left button held inside it" % closing_key)
        check(main in s.windows("^Velmora$"), "the main window went away with the About box")
        check(s.steady_picture() == picture, "the main window's picture changed with the About box")
    s.key(main, "Escape")
    s.expect_exit("Escape on the main window")


SCENARIOS = {"shell": scenario_shell, "frame": scenario_frame, "twins": scenario_twins,
             "about_held": scenario_about_held}


def main(argv):
    if len(argv) != 3 or argv[2] not in SCENARIOS:
        print("usage: %s BINARY %s" % (argv[0], "|".join(SCENARIOS)), file=sys.stderr)
        return 2
    binary, name = os.path.abspath(argv[1]), argv[2]
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("e2e: %s is not installed" % tool, file=sys.stderr)
            return 1
    sys.stdout.reconfigure(line_buffering=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("e2e: terminated"))

    s = Session(binary, name)
    began = time.monotonic()
    try:
        s.start_server()
        SCENARIOS[name](s)
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        s.report_failure()
        return 1
    finally:
        s.close()
    print("%s passed in %.1f s" % (name, time.monotonic() - began))
    log = s.read_log(s.app_log) if s.app is not None else ""
    if log.strip():
        print("--- velmora output ---\n%s" % log)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
